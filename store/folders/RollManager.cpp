/*
 * Creates, fills and deletes film rolls in one database and keeps storage coordinators for rolls
 * that mirror a folder. Operations that return a future run on the manager's own pool and reach
 * the database through m_dbQueue. One mutex guards the coordinator map, another the sets of away
 * and unwatched rolls. A coordinator is destroyed outside the map's lock and outside database
 * accesses, because its destruction may wait for a write. A new folder roll is watched once its
 * row is committed, and watching ends before the row is deleted.
 */
#include "RollManager.h"

#include "Database.h"
#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "FolderRollMatch.h"
#include "FolderScans.h"
#include "RollFolderChanges.h"
#include "RollManagerError.h"
#include "RollFolderPresence.h"
#include "RollManagerLog.h"
#include "SqlStatement.h"
#include "StorageCoordinator.h"
#include "StoreError.h"
#include "StoredPath.h"
#include "TableRecord.h"

#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

Q_LOGGING_CATEGORY(lcRollManager, ROLLKEEP_BUNDLE_ID ".RollManager")

namespace {

// Saves the roll and reads back the row it wrote (with the id the database
// chose for a new one).
FilmRoll savedRoll(Database& database, const FilmRoll& roll)
{
    roll.save(database);
    // The roll is const here, so a new id cannot come back in it. It has to be asked for right
    // after the save, before another insert on this connection changes the answer.
    const qint64 id = roll.id ? *roll.id : database.lastInsertRowId();
    std::optional<FilmRoll> stored = FilmRoll::fetchOne(database, id);
    if (!stored)
        throw StoreError(StoreError::Kind::recordNotFound, QStringLiteral("The saved roll %1 could not be read back.").arg(id));
    return *stored;
}

template <typename Record>
QList<std::optional<qint64>> idsOf(const QList<Record>& records)
{
    QList<std::optional<qint64>> ids;
    ids.reserve(records.size());
    for (const Record& record : records)
        ids.append(record.id);
    return ids;
}

// The rolls that the saved ones among these photos belong to now, before
// they are moved.
QSet<qint64> rollsHolding(Database& database, const QList<FilmPhoto>& photos)
{
    QList<std::optional<qint64>> ids;
    for (const FilmPhoto& photo : photos)
        ids.append(photo.id);
    QSet<qint64> rolls;
    // Asks the table and not each photo's filmRollID, since the copies passed in may name another
    // roll than the stored rows do. Ten photos of two rolls give two ids; a row without a roll
    // gives null and is skipped.
    database.forEachRow(QStringLiteral("SELECT DISTINCT \"filmRollId\" FROM \"filmPhoto\" "
                                       "WHERE \"id\" IN (SELECT value FROM json_each(?))"),
                        {TableRecord::idList(ids)}, [&](const SqlStatement& row) {
                            if (const std::optional<qint64> roll = row.int64(0))
                                rolls.insert(*roll);
                        });
    return rolls;
}

// Images for a roll without a row cannot be stored. Nothing to add is no
// loss; anything else would vanish without a word, so the caller is told.
// True when the roll is saved.
bool canAddImages(std::optional<qint64> rollID, qsizetype imageCount)
{
    if (rollID)
        return true;
    // A count of 0 ends in false and the caller returns quietly. A count of 3 ends in an exception
    // that carries the 3.
    qCCritical(lcRollManager, "Can't add images to a roll that hasn't been saved yet");
    if (imageCount > 0)
        throw RollManagerError::unsavedRoll(imageCount);
    return false;
}

} // namespace

RollManager::RollManager(const QString& path, bool enableTrace, QObject* parent)
    : QObject(parent), m_dbQueue(std::make_unique<DatabaseQueue>(path, enableTrace))
{
    // Comes before the first query on the database and before a coordinator is given the queue.
    DatabaseManager::prepare(*m_dbQueue);
    // The timer fires in this object's thread and needs an event loop there. A tick costs little:
    // it ends at once when no roll is away.
    m_remountCheck = new QTimer(this);
    m_remountCheck->setInterval(2000);
    connect(m_remountCheck, &QTimer::timeout, this, &RollManager::lookForRemountedDrives);
    m_remountCheck->start();

    struct FolderRoll {
        qint64 id;
        QString stored;
    };
    const QList<FolderRoll> rolls = m_dbQueue->read([](Database& database) {
        QList<FolderRoll> found;
        database.forEachRow(QStringLiteral("SELECT \"id\", \"directoryURL\" FROM \"filmRoll\" WHERE \"directoryURL\" IS NOT NULL"),
                            {}, [&](const SqlStatement& row) {
                                found.append({row.requiredInt64(0), row.requiredText(1)});
                            });
        return found;
    });
    // The watchers start after the read has released the queue: the map is
    // only ever changed outside database accesses, since dropping a watcher
    // waits for the write it may be making.
    for (const FolderRoll& roll : rolls) {
        const std::optional<QString> folder = StoredPath::decode(roll.stored);
        if (!folder) {
            qCCritical(lcRollManager, "The folder of roll %lld cannot be read from '%s'; it is not watched",
                       roll.id, qUtf8Printable(roll.stored));
            continue;
        }
        addStorageCoordinator(roll.id, *folder);
    }
}

RollManager::~RollManager()
{
    // Operations still running use the queue and the map.
    m_pool.waitForDone();
    // Swapped out under the lock and destroyed after it, so that nothing waits for a coordinator
    // while holding the mutex. The queue is a member and outlives this body, so a coordinator can
    // still finish its write.
    std::map<qint64, std::unique_ptr<StorageCoordinator>> coordinators;
    {
        QMutexLocker lock(&m_coordinatorsMutex);
        coordinators.swap(m_storageCoordinators);
    }
    coordinators.clear();
}

QStringList RollManager::acceptedTypes()
{
    return {QStringLiteral("text/uri-list")};
}

// Uses the manager's own pool, which is what lets the destructor wait for every task started here.
// The body outlives the call that made it, so it must capture the caller's arguments by value. An
// exception it throws reaches whoever waits for the future's result.
template <typename F>
auto RollManager::run(F body) -> QFuture<std::invoke_result_t<F&>>
{
    return QtConcurrent::run(&m_pool, std::move(body));
}

// The coordinator map

QList<qint64> RollManager::storageCoordinatorIDs() const
{
    QMutexLocker lock(&m_coordinatorsMutex);
    // The ids come out in ascending order, as the map is sorted by roll.
    QList<qint64> ids;
    for (const auto& entry : m_storageCoordinators)
        ids.append(entry.first);
    return ids;
}

bool RollManager::hasStorageCoordinator(std::optional<qint64> rollID) const
{
    QMutexLocker lock(&m_coordinatorsMutex);
    return rollID && m_storageCoordinators.contains(*rollID);
}

std::optional<QString> RollManager::storageCoordinatorFolder(std::optional<qint64> rollID) const
{
    QMutexLocker lock(&m_coordinatorsMutex);
    if (!rollID)
        return std::nullopt;
    const auto found = m_storageCoordinators.find(*rollID);
    if (found == m_storageCoordinators.end())
        return std::nullopt;
    return found->second->sourceFolder();
}

// Serves for replacing too: a moved folder and a drive mounted again are both taken up by a second
// call for the same roll. When no coordinator can be created, the old one still goes, and the roll
// stays without a watcher until a later call succeeds.
void RollManager::addStorageCoordinator(std::optional<qint64> rollID, const QString& folder)
{
    if (!rollID)
        return;
    qCInfo(lcRollManager, "Adding Storage Coordinator for %s", qUtf8Printable(StoredPath::lastPathComponent(folder)));
    // Declared outside the locked block, so that the old coordinator lives until the mutex is free
    // again.
    std::unique_ptr<StorageCoordinator> replaced;
    {
        std::unique_ptr<StorageCoordinator> coordinator = StorageCoordinator::create(*rollID, folder, *m_dbQueue);
        QMutexLocker lock(&m_coordinatorsMutex);
        const auto found = m_storageCoordinators.find(*rollID);
        if (found != m_storageCoordinators.end()) {
            replaced = std::move(found->second);
            m_storageCoordinators.erase(found);
        }
        if (coordinator) {
            // The callbacks are set before begin() starts the stream, so that no early report is
            // missed. They hold copies of the id and the folder, not a pointer to the coordinator.
            coordinator->onFolderChecked([this, id = *rollID](bool away) { noteFolderChecked(id, away); });
            coordinator->onLiveUpdates([this, id = *rollID, source = coordinator->sourceFolder()](
                                           const std::optional<QString>& refusal) {
                noteLiveUpdates(id, source, refusal);
            });
            coordinator->onLeftFromSubfolders([this, source = coordinator->sourceFolder()](const QStringList& files) {
                // Names are given relative to the folder: with the source "/Scans/Roll 3", the
                // file "/Scans/Roll 3/day2/a.tif" becomes "day2/a.tif". The slash in the prefix
                // keeps "/Scans/Roll 30/b.tif" from matching.
                const QString prefix = source + u'/';
                QStringList names;
                for (const QString& file : files)
                    names.append(file.startsWith(prefix) ? file.mid(prefix.size()) : file);
                Q_EMIT photosLeftFromSubfolders(source, names);
            });
            coordinator->onFolderMoved([this](const QList<RollFolderMove::MovedRoll>& moved) {
                // Not on the coordinator's own thread, which its
                // replacement would wait for.
                run([this, moved] {
                    // The roll may have been deleted while this task waited for a thread. Without
                    // the look at the map it would be given a watcher again.
                    for (const RollFolderMove::MovedRoll& roll : moved) {
                        if (hasStorageCoordinator(roll.roll))
                            addStorageCoordinator(roll.roll, roll.folder);
                    }
                });
            });
            coordinator->onContentChanged([this](const QString& path, bool isFolder) {
                if (isFolder)
                    Q_EMIT folderChangedOnDisk(path);
                else
                    Q_EMIT fileChangedOnDisk(path);
            });
            // Begun under the lock, so that no deletion can drop it in between;
            // beginning only starts the stream.
            StorageCoordinator& begun = *coordinator;
            // The move leaves the local pointer empty but the object at its address, so the
            // reference taken above stays good.
            m_storageCoordinators.emplace(*rollID, std::move(coordinator));
            begun.begin();
        }
    }
    replaced.reset();
    Q_EMIT storageCoordinatorsChanged();
}

void RollManager::removeStorageCoordinator(std::optional<qint64> rollID)
{
    std::unique_ptr<StorageCoordinator> dropped;
    if (rollID) {
        QMutexLocker lock(&m_coordinatorsMutex);
        const auto found = m_storageCoordinators.find(*rollID);
        if (found != m_storageCoordinators.end()) {
            dropped = std::move(found->second);
            m_storageCoordinators.erase(found);
        }
    }
    // Destroyed outside the lock: destruction waits for a change the
    // coordinator may be writing through the queue.
    dropped.reset();
    // Done once the coordinator is gone, so that a last report from it cannot put the roll back
    // into either set.
    if (rollID) {
        QMutexLocker lock(&m_awayMutex);
        m_awayRolls.remove(*rollID);
        m_unwatchedRolls.remove(*rollID);
    }
    Q_EMIT storageCoordinatorsChanged();
}

QSet<qint64> RollManager::awayRolls() const
{
    // Gives a copy, so the caller can go through it while coordinators go on reporting.
    QMutexLocker lock(&m_awayMutex);
    return m_awayRolls;
}

void RollManager::noteFolderChecked(qint64 rollID, bool away)
{
    {
        QMutexLocker lock(&m_awayMutex);
        if (away)
            m_awayRolls.insert(rollID);
        else
            m_awayRolls.remove(rollID);
    }
    // Emitted after the lock is released: a slot connected directly may call awayRolls(), which
    // takes the same mutex and would block for good.
    Q_EMIT rollFolderChecked(rollID, away);
}

void RollManager::noteLiveUpdates(qint64 rollID, const QString& folder, const std::optional<QString>& refusal)
{
    {
        QMutexLocker lock(&m_awayMutex);
        // Success clears the mark, so a later refusal is news again. Refused, refused, accepted,
        // refused gives two signals: one for the first refusal and one for the last.
        if (!refusal) {
            m_unwatchedRolls.remove(rollID);
            return;
        }
        // A coordinator made anew for the roll is refused again: said once.
        if (m_unwatchedRolls.contains(rollID))
            return;
        m_unwatchedRolls.insert(rollID);
    }
    // Through the event loop, so that whoever connects right after the
    // manager is made hears of the rolls found so at its start.
    QMetaObject::invokeMethod(
        this, [this, rollID, folder, reason = *refusal] { Q_EMIT liveUpdatesOff(rollID, folder, reason); },
        Qt::QueuedConnection);
}

bool RollManager::mayLagBehind(std::optional<qint64> rollID) const
{
    QMutexLocker lock(&m_coordinatorsMutex);
    // A missing id is treated like a roll without a coordinator: both end at end() and answer
    // false.
    const auto found = rollID ? m_storageCoordinators.find(*rollID) : m_storageCoordinators.end();
    return found != m_storageCoordinators.end() && found->second->mayLagBehind();
}

void RollManager::readFolderIfLagging(std::optional<qint64> rollID)
{
    // Held through both calls, because the map owns the coordinator and another thread could drop
    // it between the question and the request.
    QMutexLocker lock(&m_coordinatorsMutex);
    const auto found = rollID ? m_storageCoordinators.find(*rollID) : m_storageCoordinators.end();
    if (found != m_storageCoordinators.end() && found->second->mayLagBehind())
        found->second->readFolderLater();
}

QFuture<QStringList> RollManager::bringInStep(qint64 rollID)
{
    return run([this, rollID] {
        // Taken out under the lock but called after it. The reading is given a time limit of over
        // two seconds, and holding the mutex that long would block every other user of the map.
        std::function<bool(std::chrono::milliseconds)> readFolder;
        QString folder;
        {
            QMutexLocker lock(&m_coordinatorsMutex);
            const auto found = m_storageCoordinators.find(rollID);
            if (found == m_storageCoordinators.end())
                return QStringList();
            readFolder = found->second->folderReader();
            folder = found->second->sourceFolder();
        }
        // Long enough for a catalogue another program holds a moment.
        readFolder(std::chrono::milliseconds(Database::busyTimeoutMs + 2000));
        const QSet<QString> listed
            = m_dbQueue->read([&](Database& database) { return RollFolderChanges::storedFiles(database, rollID); });
        // What is left over after the reading: with a, b and c in the folder and a and b listed,
        // the result is c. Only the folder itself is looked at, not its subfolders. Both sides are
        // compared in the stored form, which has one text for one file.
        QStringList outside;
        for (const QString& scan : FolderScans::in(folder)) {
            if (!listed.contains(StoredPath::encode(scan)))
                outside.append(scan);
        }
        return outside;
    });
}

void RollManager::lookForRemountedDrives()
{
    // Only the rolls away now can be on an empty mount point.
    const QSet<qint64> away = awayRolls();
    if (away.isEmpty())
        return;
    struct Waiting {
        qint64 id;
        QString folder;
        QString mount;
    };
    // Collected under the map's lock, while the away set was copied under its own before. The two
    // mutexes are never held together here, so their order cannot matter.
    QList<Waiting> waiting;
    {
        QMutexLocker lock(&m_coordinatorsMutex);
        for (const qint64 id : away) {
            const auto found = m_storageCoordinators.find(id);
            if (found == m_storageCoordinators.end())
                continue;
            if (const std::optional<QString> mount = found->second->awaitedMount())
                waiting.append({id, found->second->sourceFolder(), *mount});
        }
    }
    if (waiting.isEmpty())
        return;
    // The disk is asked on the pool: a drive being mounted can be slow to answer.
    run([this, waiting] {
        // A roll deleted since the tick is passed over, and the map is asked first because it
        // answers faster than the disk. A mount that is still missing is left to a later tick.
        for (const Waiting& roll : waiting) {
            if (hasStorageCoordinator(roll.id) && RollFolderPresence::isMounted(roll.mount))
                addStorageCoordinator(roll.id, roll.folder);
        }
    });
}

// Naming and creating rolls

QString RollManager::chooseRollName()
{
    const QSet<QString> names = m_dbQueue->read([](Database& database) {
        QSet<QString> found;
        database.forEachRow(QStringLiteral("SELECT \"name\" FROM \"filmRoll\" WHERE \"name\" LIKE ?"),
                            {QStringLiteral("Roll%")},
                            [&](const SqlStatement& row) { found.insert(row.text(0).value_or(QString())); });
        return found;
    });
    // LIKE ignores the case of ASCII letters; the comparison here does not.
    qint64 number = 1;
    // Takes the lowest free number: with "Roll 1" and "Roll 3" stored it gives "Roll 2". A stored
    // "roll 2" is fetched by the query but does not block "Roll 2".
    while (names.contains(QStringLiteral("Roll %1").arg(number)))
        ++number;
    return QStringLiteral("Roll %1").arg(number);
}

// A suggestion only: nothing is reserved, and the addRoll() that makes an empty roll chooses a
// name again.
QFuture<QString> RollManager::nextRollName()
{
    return run([this] { return chooseRollName(); });
}

QFuture<FilmRoll> RollManager::addRoll(FileSource fileSource)
{
    return run([this, fileSource] {
        const QString name = chooseRollName();
        qCInfo(lcRollManager, "Creating new empty film roll called '%s'", qUtf8Printable(name));
        const FilmRoll roll = FilmRoll::collection(name, fileSource);
        return m_dbQueue->write([&](Database& database) { return savedRoll(database, roll); });
    });
}

QFuture<FilmRoll> RollManager::addRoll(const FilmRoll& roll)
{
    return run([this, roll] { return m_dbQueue->write([&](Database& database) { return savedRoll(database, roll); }); });
}

FilmRoll RollManager::storeRollForPhotos(QList<FilmPhoto> photos, FileSource fileSource)
{
    qCInfo(lcRollManager, "Creating new film roll for %lld images", static_cast<long long>(photos.size()));
    // Chosen before the write begins, because chooseRollName() makes a database access of its own.
    const QString name = chooseRollName();
    return m_dbQueue->write([&](Database& database) {
        const FilmRoll roll = savedRoll(database, FilmRoll::collection(name, fileSource));
        // The new roll has no dates to step; the rolls the photos leave may.
        const QSet<qint64> left = rollsHolding(database, photos);
        for (FilmPhoto& photo : photos) {
            photo.filmRollID = roll.id;
            photo.save(database);
        }
        FilmRoll::advanceDatesAgain(left, database);
        return roll;
    });
}

QFuture<FilmRoll> RollManager::addRoll(const QList<FilmPhoto>& photos, FileSource fileSource)
{
    return run([this, photos, fileSource] { return storeRollForPhotos(photos, fileSource); });
}

std::optional<FilmRoll> RollManager::storeRollForFiles(const QStringList& files, FileSource fileSource)
{
    if (files.isEmpty())
        return std::nullopt;
    QList<FilmPhoto> photos;
    for (const QString& file : files) {
        // The photo is made without a roll, since none exists yet. storeRollForPhotos() fills in
        // the id once the new row has one.
        if (std::optional<FilmPhoto> photo = FilmPhoto::fromImage(file, std::nullopt))
            photos.append(std::move(*photo));
    }
    return storeRollForPhotos(std::move(photos), fileSource);
}

QFuture<std::optional<FilmRoll>> RollManager::addRoll(const QStringList& files, FileSource fileSource)
{
    return run([this, files, fileSource] { return storeRollForFiles(files, fileSource); });
}

FilmRoll RollManager::storeDirectoryRoll(const QString& folder, FileSource fileSource, bool reuseMirroring)
{
    std::optional<FilmRoll> mirroring;
    QStringList leftOut;
    // Gives either the roll found or the one just stored. Which of the two it was shows afterwards
    // in `mirroring`, which is filled from inside the access.
    const FilmRoll roll = m_dbQueue->write([&](Database& database) {
        // Looked for in the transaction that would insert the roll, so that
        // one folder added twice at once still makes one roll.
        if (reuseMirroring && (mirroring = FolderRollMatch::rollMirroring(database, folder)))
            return *mirroring;
        // The row is saved first because its photos need its id. Both belong to one transaction,
        // so a folder that fails to be read leaves no roll behind.
        const FilmRoll stored = savedRoll(database, FilmRoll::forDirectory(folder, fileSource));
        leftOut = stored.readDirectoryContents(database);
        return stored;
    });
    if (mirroring) {
        qCInfo(lcRollManager, "The folder %s is already roll %lld",
               qUtf8Printable(StoredPath::lastPathComponent(*roll.directoryURL)),
               static_cast<long long>(roll.id.value_or(-1)));
        // Added again, it is meant to be mirrored: a roll whose watcher
        // could not be started gets another try.
        if (!hasStorageCoordinator(roll.id))
            addStorageCoordinator(roll.id, *roll.directoryURL);
        return roll;
    }
    // Only a committed roll is watched.
    addStorageCoordinator(roll.id, folder);
    if (!leftOut.isEmpty())
        Q_EMIT scansLeftOut(*roll.directoryURL, leftOut);
    return roll;
}

QFuture<FilmRoll> RollManager::addRoll(const QString& folder, FileSource fileSource)
{
    return run([this, folder, fileSource] { return storeDirectoryRoll(folder, fileSource); });
}

// Adding images

void RollManager::storeImages(QList<FilmPhoto> photos, std::optional<qint64> rollID)
{
    if (!canAddImages(rollID, photos.size()))
        return;
    m_dbQueue->write([&](Database& database) {
        QSet<qint64> changed = rollsHolding(database, photos);
        // The receiving roll changes as well as those that lose photos. Moving a photo from roll 4
        // to roll 7 gives 4 and 7, and a photo already in roll 7 adds no second entry.
        changed.insert(*rollID);
        for (FilmPhoto& photo : photos) {
            photo.filmRollID = rollID;
            // A file the roll already lists is ignored by the table.
            photo.save(database);
        }
        FilmRoll::advanceDatesAgain(changed, database);
    });
}

void RollManager::storeImageFiles(const QStringList& files, std::optional<qint64> rollID)
{
    // The files are not even looked at for a roll without a row.
    if (!canAddImages(rollID, files.size()))
        return;
    QList<FilmPhoto> photos;
    for (const QString& file : files) {
        if (std::optional<FilmPhoto> photo = FilmPhoto::fromImage(file, rollID))
            photos.append(std::move(*photo));
    }
    storeImages(std::move(photos), rollID);
}

QFuture<void> RollManager::addImages(const QList<FilmPhoto>& photos, std::optional<qint64> rollID)
{
    return run([this, photos, rollID] { storeImages(photos, rollID); });
}

QFuture<void> RollManager::addImages(const QStringList& files, std::optional<qint64> rollID)
{
    return run([this, files, rollID] { storeImageFiles(files, rollID); });
}

// Deleting records

qint64 RollManager::deleteRows(const QString& table, const QList<std::optional<qint64>>& ids)
{
    // The table name is put into the statement's text because SQL cannot bind a name as a
    // parameter. It must therefore come from the record types, as it does in the callers here, and
    // not from input.
    return m_dbQueue->write([&](Database& database) -> qint64 {
        if (ids.isEmpty())
            return 0;
        // One statement whatever the number of ids: the list is one bound JSON text.
        database.execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"id\" IN (SELECT value FROM json_each(?))").arg(table),
                         {TableRecord::idList(ids)});
        // Counts the rows that were there: of three ids with one already gone, it gives 2. The
        // early return above matters for this, since without a statement of its own the count
        // would be that of an earlier one.
        return database.changes();
    });
}

QFuture<void> RollManager::deleteCameras(const QList<RKCamera>& cameras)
{
    // The ids are taken out on the caller's thread, so the task carries them alone and not the
    // whole records.
    return deleteCameras(idsOf(cameras));
}

QFuture<void> RollManager::deleteCameras(const QList<std::optional<qint64>>& ids)
{
    return run([this, ids] {
        const qint64 count = deleteRows(RKCamera::databaseTableName(), ids);
        qCInfo(lcRollManager, "Deleted %lld cameras", static_cast<long long>(count));
    });
}

QFuture<void> RollManager::deleteLenses(const QList<RKLens>& lenses)
{
    return deleteLenses(idsOf(lenses));
}

QFuture<void> RollManager::deleteLenses(const QList<std::optional<qint64>>& ids)
{
    return run([this, ids] {
        const qint64 count = deleteRows(RKLens::databaseTableName(), ids);
        qCInfo(lcRollManager, "Deleted %lld lenses", static_cast<long long>(count));
    });
}

QFuture<void> RollManager::deleteFilmStocks(const QList<RKFilmStock>& filmStocks)
{
    return deleteFilmStocks(idsOf(filmStocks));
}

QFuture<void> RollManager::deleteFilmStocks(const QList<std::optional<qint64>>& ids)
{
    return run([this, ids] {
        const qint64 count = deleteRows(RKFilmStock::databaseTableName(), ids);
        qCInfo(lcRollManager, "Deleted %lld film stocks", static_cast<long long>(count));
    });
}

// Must be called outside a database access. Removing a coordinator may wait for its write through
// the same queue, and from within an access the two would wait for each other.
void RollManager::dropRolls(const QList<std::optional<qint64>>& ids, bool asList)
{
    // Watching stops before the rows go, so that no event of the folder
    // reaches a roll being deleted.
    for (const std::optional<qint64>& id : ids)
        removeStorageCoordinator(id);
    if (asList) {
        deleteRows(FilmRoll::databaseTableName(), ids);
        return;
    }
    m_dbQueue->write([&](Database& database) {
        // value(0) gives an empty optional both for an empty list and for a first entry without an
        // id, so in neither case is a row deleted.
        if (ids.value(0))
            database.execute(QStringLiteral("DELETE FROM \"filmRoll\" WHERE \"id\" = ?"), {*ids.value(0)});
    });
}

QFuture<void> RollManager::deleteRoll(const FilmRoll& roll)
{
    return deleteRoll(roll.id);
}

QFuture<void> RollManager::deleteRoll(std::optional<qint64> id)
{
    return run([this, id] { dropRolls({id}, false); });
}

QFuture<void> RollManager::deleteRolls(const QList<std::optional<qint64>>& ids)
{
    return run([this, ids] { dropRolls(ids, true); });
}

QFuture<void> RollManager::deleteImages(const QList<FilmPhoto>& photos)
{
    QList<std::optional<qint64>> ids;
    // Photos that were never saved are dropped here, so the number logged for the deletion counts
    // only those with an id.
    for (const FilmPhoto& photo : photos) {
        if (photo.id)
            ids.append(photo.id);
    }
    return deleteImages(ids);
}

QFuture<void> RollManager::deleteImages(const QList<std::optional<qint64>>& ids)
{
    return run([this, ids] {
        qCInfo(lcRollManager, "Deleting %lld images from database.", static_cast<long long>(ids.size()));
        m_dbQueue->write([&](Database& database) {
            if (ids.isEmpty())
                return;
            // The statement that deletes the rows also returns their rolls, which could not be
            // looked up once the rows are gone. Deleting two photos of roll 4 and one of roll 7
            // gives 4 and 7, whose dates are then stepped in the same access.
            const QSet<qint64> left = FilmPhoto::rollsChangedBy(
                database,
                QStringLiteral("DELETE FROM \"filmPhoto\" WHERE \"id\" IN (SELECT value FROM json_each(?)) "
                               "RETURNING \"filmRollId\""),
                {TableRecord::idList(ids)});
            FilmRoll::advanceDatesAgain(left, database);
        });
    });
}

// Importing files

std::optional<FilmRoll> RollManager::importItems(const QStringList& items, const std::optional<FilmRoll>& selectedRoll,
                                                 bool addImagesToNewRoll, FileSource fileSource)
{
    // Every item is looked at before anything is written, so a missing one
    // fails the import with nothing created.
    QStringList folders;
    QStringList files;
    for (const QString& item : items) {
        const QFileInfo info(item);
        // exists() follows a symbolic link and answers false when its target is gone. isSymLink()
        // lets such a link through, and since isDir() is false for it too, it goes with the files.
        if (!info.exists() && !info.isSymLink())
            throw RollManagerError::itemUnavailable(item);
        (info.isDir() ? folders : files).append(item);
    }

    // Holds the roll handled last: with loose files and two folders, that of the second folder is
    // returned. It stays empty when files only join the selected roll and there is no folder.
    std::optional<FilmRoll> result;
    // Loose files never join a roll that mirrors a folder: they would vanish
    // from it at its next refresh.
    if (selectedRoll && !addImagesToNewRoll && !selectedRoll->directoryURL)
        storeImageFiles(files, selectedRoll->id);
    else
        result = storeRollForFiles(files, fileSource);

    for (qsizetype index = 0; index < folders.size(); ++index) {
        const QString& folder = folders.at(index);
        qCInfo(lcRollManager, "Adding new roll from directory %s", qUtf8Printable(StoredPath::lastPathComponent(folder)));
        try {
            // A folder a roll mirrors already gives that roll, not a second
            // one mirroring the same files.
            result = storeDirectoryRoll(folder, fileSource, true);
        } catch (const RollkeepError& error) {
            // Each folder is stored in a write of its own, so those done before stay. With A, B
            // and C failing at B, the error names A as done, B as failed and C as not begun. Loose
            // files were stored before the first folder and stay too.
            throw RollManagerError::partialImport(folders.mid(0, index), folder, folders.mid(index + 1), error);
        }
    }
    return result;
}

QFuture<std::optional<FilmRoll>> RollManager::fileImport(const QStringList& items,
                                                         const std::optional<FilmRoll>& selectedRoll,
                                                         bool addImagesToNewRoll, FileSource fileSource)
{
    return run([this, items, selectedRoll, addImagesToNewRoll, fileSource] {
        return importItems(items, selectedRoll, addImagesToNewRoll, fileSource);
    });
}
