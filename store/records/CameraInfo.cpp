/*
 * Pairs each camera with its lenses, looked up camera by camera, or reads such a pair from a keyed
 * document.
 */
#include "CameraInfo.h"

#include "KeyedDocument.h"
#include "StoreError.h"

std::optional<CameraInfo> CameraInfo::fetchOne(Database& database, std::optional<qint64> cameraID)
{
    std::optional<RKCamera> camera = RKCamera::fetchOne(database, cameraID);
    if (!camera)
        return std::nullopt;
    const QList<RKLens> lenses = camera->lenses(database);
    // The set drops the order of the lens list; callers that show lenses must sort them.
    return CameraInfo{*camera, QSet<RKLens>(lenses.begin(), lenses.end())};
}

QList<CameraInfo> CameraInfo::fetchAll(Database& database)
{
    QList<CameraInfo> result;
    for (const RKCamera& camera : RKCamera::fetchAll(database)) {
        const QList<RKLens> lenses = camera.lenses(database);
        result.append(CameraInfo{camera, QSet<RKLens>(lenses.begin(), lenses.end())});
    }
    return result;
}

CameraInfo CameraInfo::fromJson(const nlohmann::json& document)
{
    CameraInfo info{RKCamera::fromJson(KeyedDocument::requiredObject(document, "camera")), {}};
    const nlohmann::json* lenses = KeyedDocument::optionalValue(document, "lenses");
    // A missing key and a value that is no list both throw; an empty list passes and gives a
    // camera without lenses.
    if (!lenses || !lenses->is_array())
        throw StoreError::decoding(QStringLiteral("The key lenses is missing or holds no list."));
    // Equal lenses in the list collapse into one entry.
    for (const nlohmann::json& lens : *lenses)
        info.lenses.insert(RKLens::fromJson(lens));
    return info;
}
