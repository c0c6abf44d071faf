/*
 * Moves the model catalogue between the database and backup documents. On export, read() gathers
 * the lists in one database read, toJson() turns them into a keyed tree, and data() picks the
 * encoder that makes the bytes. On the way back, fromFile() and loadModels() lead through decode()
 * and fromJson() to a value whose importModels() or addMissingModels() hands the writing to
 * ModelImport. Errors raised while the tree is read carry no source, and decode() puts it in.
 */
#include "CustomsManager.h"

#include "BackupDocument.h"
#include "CustomsManagerLog.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "JsonCoding.h"
#include "ModelImport.h"
#include "ModelImportProgress.h"
#include "ModelsBackupError.h"
#include "PropertyListCoding.h"
#include "RollkeepError.h"

#include <QFile>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

template <typename Record>
nlohmann::json recordList(const QList<Record>& records)
{
    // Starts as an array because a default-constructed json value is null. An empty list has to be
    // written as [], or the reader below would refuse it as not being a list.
    nlohmann::json list = nlohmann::json::array();
    for (const Record& record : records)
        list.push_back(record.toJson());
    return list;
}

// Whether a document may lack a list altogether; it says nothing about the list's contents.
enum class Presence { required, optional };

template <typename Record>
QList<Record> recordList(const nlohmann::json& document, const char* key, Presence presence = Presence::required)
{
    const auto found = document.find(key);
    // Optional excuses only a missing key. A key that is present with another kind of value, such
    // as null, still fails the array test below.
    if (found == document.end() && presence == Presence::optional)
        return {};
    if (found == document.end())
        throw ModelsBackupError({}, u"the list \u201C%1\u201D is missing."_s.arg(QString::fromUtf8(key)));
    if (!found->is_array())
        throw ModelsBackupError({}, u"\u201C%1\u201D is not a list."_s.arg(QString::fromUtf8(key)));
    QList<Record> records;
    records.reserve(qsizetype(found->size()));
    for (const nlohmann::json& element : *found) {
        try {
            // One unreadable record fails the whole list, so a partly read backup is not returned.
            // Both catch clauses turn the error into a ModelsBackupError that names the list;
            // exceptions of other types pass through unchanged.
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

void logImport(const CustomsManager& backup)
{
    qCInfo(lcCustomsManager, "Beginning model import into database: %lld cameras, %lld lenses, %lld film stocks",
           static_cast<long long>(backup.cameras.size()), static_cast<long long>(backup.lenses.size()),
           static_cast<long long>(backup.filmStocks.size()));
}

} // namespace

CustomsManager CustomsManager::read(DatabaseQueue& dbQueue)
{
    // All the lists are fetched inside one read call. With a call for each, a write could come
    // between them and a pairing could name a camera that the backup lacks.
    return dbQueue.read([](Database& database) { return read(database); });
}

CustomsManager CustomsManager::read(Database& database)
{
    return CustomsManager{
        .cameras = RKCamera::fetchAll(database),
        .lenses = RKLens::fetchAll(database),
        .filmStocks = RKFilmStock::ordered(database, false, true),
        .cameraLenses = CameraLens::fetchAll(database),
        .filmProcesses = FilmProcess::fetchAll(database, u"WHERE NOT \"t\".\"isDefault\" ORDER BY \"t\".\"id\""_s),
    };
}

nlohmann::json CustomsManager::toJson() const
{
    nlohmann::json document = nlohmann::json::object();
    document["cameras"] = recordList(cameras);
    document["lenses"] = recordList(lenses);
    document["filmStocks"] = recordList(filmStocks);
    document["cameraLenses"] = recordList(cameraLenses);
    document["filmProcesses"] = recordList(filmProcesses);
    return document;
}

CustomsManager CustomsManager::fromJson(const nlohmann::json& document)
{
    // Checked before any lookup: find() on a value that is not an object reports the key as
    // missing, which would give a misleading reason.
    if (!document.is_object())
        throw ModelsBackupError({}, u"it holds no list of models."_s);
    return CustomsManager{
        .cameras = recordList<RKCamera>(document, "cameras"),
        .lenses = recordList<RKLens>(document, "lenses"),
        .filmStocks = recordList<RKFilmStock>(document, "filmStocks"),
        .cameraLenses = recordList<CameraLens>(document, "cameraLenses"),
        .filmProcesses = recordList<FilmProcess>(document, "filmProcesses", Presence::optional),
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
    // Stays outside the try block because parse() is given the source itself. Errors from
    // fromJson() have an empty source, so they are rebuilt with the real one and keep only their
    // reason.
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
        // A RollkeepError ends here as a log line and an empty value, so callers cannot tell a
        // failed load from a backup without models.
        qCCritical(lcCustomsManager, "Failed to decode default models with error: %s",
                   qUtf8Printable(error.description()));
        return {};
    }
}

const CustomsManager& CustomsManager::defaultModels()
{
    // A function-local static is initialised once, even when several threads call first. An empty
    // result from a failed load is kept as well, so there is no second attempt in the same
    // process.
    static const CustomsManager models = loadModels(u":/rollkeep/shell/Rollkeep Backup.plist"_s);
    return models;
}

void CustomsManager::importModels(Database& database, const ImportList& importList,
                                  ModelImportProgress* progress) const
{
    logImport(*this);
    // ModelImport::run() is given an object, not a pointer, so a caller without progress gets a
    // local one that nobody watches.
    ModelImportProgress untracked;
    ModelImport::run(*this, database, importList, ModelImport::ExistingModels::update,
                     progress ? *progress : untracked);
}

void CustomsManager::addMissingModels(Database& database) const
{
    logImport(*this);
    // A list without entries leaves nothing out, since includes() answers true for an identifier
    // it does not find.
    const ImportList everything;
    ModelImportProgress untracked;
    ModelImport::run(*this, database, everything, ModelImport::ExistingModels::keep, untracked);
}

CustomsManager::ImportList::ImportList(bool importByDefault, QObject* parent)
    : QObject(parent)
    , m_importByDefault(importByDefault)
{
}

void CustomsManager::ImportList::setCameras(Choices choices)
{
    // Equal choices return without a signal, so a slot that sets the same value back cannot start
    // a loop. Otherwise the value is stored before the signal, and slots already read the new
    // choices. The other two setters keep the same order.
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
    // With the choices {3: false, 5: true}, record 3 is left out while 5 and the unlisted 7 are
    // let in. The key may be empty, so records without an identifier share one entry.
    const auto found = choices.find(id);
    return found == choices.end() || found->second;
}
