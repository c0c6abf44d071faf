#include "CustomsManager.h"

#include "BackupDocument.h"
#include "CustomsManagerLog.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "JsonCoding.h"
#include "ModelsBackupError.h"
#include "PropertyListCoding.h"
#include "RollkeepError.h"

#include <QFile>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Old identifier in the backup -> identifier of the stored row.
using IdentifierMap = std::map<qint64, qint64>;

bool sameModel(const RKCamera& stored, const RKCamera& imported)
{
    return stored.make == imported.make && stored.model == imported.model;
}

bool sameModel(const RKLens& stored, const RKLens& imported)
{
    return stored.make == imported.make && stored.model == imported.model;
}

bool sameModel(const RKFilmStock& stored, const RKFilmStock& imported)
{
    return stored.manufacturer == imported.manufacturer && stored.name == imported.name
        && stored.speed == imported.speed;
}

// Stores one record and notes, for a record that came with an identifier,
// under which identifier it now lives.
template <typename Record> void store(Database& database, Record record, IdentifierMap& identifiers)
{
    const std::optional<qint64> original = record.id;
    if (original) {
        const std::optional<Record> existing = Record::fetchOne(database, original);
        if (!existing || sameModel(*existing, record)) {
            record.save(database);
            identifiers[*original] = *original;
            return;
        }
        // The identifier belongs to another model: that row is the user's.
        // The model itself may be stored under another identifier already
        // (the same backup imported before): then that row is updated.
        for (const Record& stored : Record::fetchAll(database)) {
            if (sameModel(stored, record)) {
                record.id = stored.id;
                record.save(database);
                identifiers[*original] = *stored.id;
                return;
            }
        }
        record.id.reset();
    }
    record.insert(database);
    if (original)
        identifiers[*original] = database.lastInsertRowId();
}

std::optional<qint64> mapped(const IdentifierMap& identifiers, std::optional<qint64> id)
{
    if (!id)
        return id;
    const auto found = identifiers.find(*id);
    return found == identifiers.end() ? id : std::optional<qint64>(found->second);
}

bool leftOut(const CustomsManager::ImportList::Choices& choices, qint64 id)
{
    return !CustomsManager::ImportList::includes(choices, id);
}

template <typename Record>
nlohmann::json recordList(const QList<Record>& records)
{
    nlohmann::json list = nlohmann::json::array();
    for (const Record& record : records)
        list.push_back(record.toJson());
    return list;
}

template <typename Record>
QList<Record> recordList(const nlohmann::json& document, const char* key)
{
    const auto found = document.find(key);
    if (found == document.end())
        throw ModelsBackupError({}, u"the list \u201C%1\u201D is missing."_s.arg(QString::fromUtf8(key)));
    if (!found->is_array())
        throw ModelsBackupError({}, u"\u201C%1\u201D is not a list."_s.arg(QString::fromUtf8(key)));
    QList<Record> records;
    records.reserve(qsizetype(found->size()));
    for (const nlohmann::json& element : *found) {
        try {
            records.append(Record::fromJson(element));
        } catch (const RollkeepError& error) {
            throw ModelsBackupError({}, u"an entry of \u201C%1\u201D cannot be read: %2"_s
                                            .arg(QString::fromUtf8(key), error.description()));
        } catch (const nlohmann::json::exception& error) {
            throw ModelsBackupError({}, u"an entry of \u201C%1\u201D cannot be read: %2"_s
                                            .arg(QString::fromUtf8(key), QString::fromUtf8(error.what())));
        }
    }
    return records;
}

} // namespace

CustomsManager CustomsManager::read(DatabaseQueue& dbQueue)
{
    return dbQueue.read([](Database& database) { return read(database); });
}

CustomsManager CustomsManager::read(Database& database)
{
    return CustomsManager{
        .cameras = RKCamera::fetchAll(database),
        .lenses = RKLens::fetchAll(database),
        .filmStocks = RKFilmStock::ordered(database, false, true),
        .cameraLenses = CameraLens::fetchAll(database),
    };
}

nlohmann::json CustomsManager::toJson() const
{
    nlohmann::json document = nlohmann::json::object();
    document["cameras"] = recordList(cameras);
    document["lenses"] = recordList(lenses);
    document["filmStocks"] = recordList(filmStocks);
    document["cameraLenses"] = recordList(cameraLenses);
    return document;
}

CustomsManager CustomsManager::fromJson(const nlohmann::json& document)
{
    if (!document.is_object())
        throw ModelsBackupError({}, u"it holds no list of models."_s);
    return CustomsManager{
        .cameras = recordList<RKCamera>(document, "cameras"),
        .lenses = recordList<RKLens>(document, "lenses"),
        .filmStocks = recordList<RKFilmStock>(document, "filmStocks"),
        .cameraLenses = recordList<CameraLens>(document, "cameraLenses"),
    };
}

QByteArray CustomsManager::plistData() const
{
    qCInfo(lcCustomsManager, "Encoding models to a property list");
    return PropertyListCoding::serialize(toJson(), PropertyListFormat::xml);
}

QByteArray CustomsManager::jsonData() const
{
    qCInfo(lcCustomsManager, "Encoding models to JSON");
    // The tree's objects keep their keys sorted, and slashes are never escaped.
    return JsonCoding::serialize(toJson(), 2);
}

QByteArray CustomsManager::data(BackupContentType type) const
{
    return type == BackupContentType::json ? jsonData() : plistData();
}

CustomsManager CustomsManager::decode(const QByteArray& bytes, BackupContentType contentType, const QString& source)
{
    const nlohmann::json document = BackupDocument::parse(bytes, contentType, source);
    try {
        return fromJson(document);
    } catch (const ModelsBackupError& error) {
        throw ModelsBackupError(source, error.reason());
    }
}

CustomsManager CustomsManager::fromFile(const QString& path, std::optional<BackupContentType> contentType)
{
    return decode(BackupDocument::readFile(path), contentType.value_or(BackupContentType::propertyList), path);
}

CustomsManager CustomsManager::loadModels(const QString& resourcePath)
{
    qCInfo(lcCustomsManager, "Attempting to read default models from app bundle");
    if (!QFile::exists(resourcePath)) {
        qCCritical(lcCustomsManager, "Could not locate `Rollkeep Backup.plist` in app bundle.");
        return {};
    }
    try {
        return fromFile(resourcePath, BackupContentType::propertyList);
    } catch (const RollkeepError& error) {
        qCCritical(lcCustomsManager, "Failed to decode default models with error: %s",
                   qUtf8Printable(error.description()));
        return {};
    }
}

const CustomsManager& CustomsManager::defaultModels()
{
    static const CustomsManager models = loadModels(u":/rollkeep/shell/Rollkeep Backup.plist"_s);
    return models;
}

void CustomsManager::importModels(Database& database, const ImportList& importList) const
{
    qCInfo(lcCustomsManager, "Beginning model import into database: %lld cameras, %lld lenses, %lld film stocks",
           static_cast<long long>(cameras.size()), static_cast<long long>(lenses.size()),
           static_cast<long long>(filmStocks.size()));

    IdentifierMap filmStockIDs;
    for (const RKFilmStock& filmStock : filmStocks) {
        if (ImportList::includes(importList.filmStocks(), filmStock.id))
            store(database, filmStock, filmStockIDs);
    }
    IdentifierMap cameraIDs;
    for (RKCamera camera : cameras) {
        if (!ImportList::includes(importList.cameras(), camera.id))
            continue;
        camera.loadedFilmID = mapped(filmStockIDs, camera.loadedFilmID);
        store(database, camera, cameraIDs);
    }
    IdentifierMap lensIDs;
    for (const RKLens& lens : lenses) {
        if (ImportList::includes(importList.lenses(), lens.id))
            store(database, lens, lensIDs);
    }
    for (const CameraLens& pairing : cameraLenses) {
        // A pairing naming a model left out could only link someone else's.
        if (leftOut(importList.cameras(), pairing.cameraID) || leftOut(importList.lenses(), pairing.lensID))
            continue;
        CameraLens link;
        link.cameraID = *mapped(cameraIDs, pairing.cameraID);
        link.lensID = *mapped(lensIDs, pairing.lensID);
        link.save(database);
    }
}

CustomsManager::ImportList::ImportList(bool importByDefault, QObject* parent)
    : QObject(parent)
    , m_importByDefault(importByDefault)
{
}

void CustomsManager::ImportList::setCameras(Choices choices)
{
    if (choices == m_cameras)
        return;
    m_cameras = std::move(choices);
    Q_EMIT camerasChanged();
}

void CustomsManager::ImportList::setLenses(Choices choices)
{
    if (choices == m_lenses)
        return;
    m_lenses = std::move(choices);
    Q_EMIT lensesChanged();
}

void CustomsManager::ImportList::setFilmStocks(Choices choices)
{
    if (choices == m_filmStocks)
        return;
    m_filmStocks = std::move(choices);
    Q_EMIT filmStocksChanged();
}

bool CustomsManager::ImportList::includes(const Choices& choices, const std::optional<qint64>& id)
{
    const auto found = choices.find(id);
    return found == choices.end() || found->second;
}
