/*
 * Keeps camera–lens pairs as table rows and converts them to and from JSON; the database-value
 * form wraps the same JSON as text.
 */
#include "CameraLens.h"

#include "Database.h"
#include "KeyedDocument.h"
#include "StoreError.h"

std::optional<CameraLens> CameraLens::make(std::optional<qint64> cameraID, std::optional<qint64> lensID)
{
    // Only absence counts: ids 0 and 5 still make a link.
    if (!cameraID || !lensID)
        return std::nullopt;
    return CameraLens{*cameraID, *lensID};
}

void CameraLens::save(Database& database) const
{
    database.execute(QStringLiteral("INSERT INTO \"cameraLens\" (\"cameraId\", \"lensId\") VALUES (?, ?)"),
                     {cameraID, lensID});
}

QList<CameraLens> CameraLens::fetchAll(Database& database)
{
    QList<CameraLens> links;
    // Without an ORDER BY, callers cannot rely on the order of the links.
    database.forEachRow(QStringLiteral("SELECT \"cameraId\", \"lensId\" FROM \"cameraLens\""), {},
                        [&](const SqlStatement& row) {
                            links.append(CameraLens{row.requiredInt64(0), row.requiredInt64(1)});
                        });
    return links;
}

nlohmann::json CameraLens::toJson() const
{
    // These keys end in "ID" while the table's columns end in "Id"; fromJson reads the same
    // spelling.
    return nlohmann::json{{"cameraID", cameraID}, {"lensID", lensID}};
}

CameraLens CameraLens::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    return CameraLens{requiredInteger(document, "cameraID"), requiredInteger(document, "lensID")};
}

QString CameraLens::toDatabaseValue() const
{
    return QString::fromStdString(toJson().dump());
}

CameraLens CameraLens::fromDatabaseValue(const QString& text)
{
    // With exceptions turned off, malformed text yields a discarded value, reported below as a
    // StoreError.
    const nlohmann::json document = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (document.is_discarded())
        throw StoreError::decoding(QStringLiteral("A camera–lens link is no JSON text."));
    return fromJson(document);
}
