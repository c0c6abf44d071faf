#include "StorageCoordinatorWorker.h"

#include "Database.h"
#include "DatabaseQueue.h"
#include "DelayedCalls.h"
#include "FileSystemStream.h"
#include "FileUtilities.h"
#include "FilesOpenForWriting.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "FolderScans.h"
#include "OwnRewrites.h"
#include "PhotoIdentities.h"
#include "RollFolderChanges.h"
#include "RollFolderPresence.h"
#include "StorageCoordinatorLog.h"
#include "StoreError.h"
#include "StoredPath.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <utility>
#include <exception>

#include <sys/stat.h>

namespace {

// The transaction a drain holds on this thread while it handles a batch of
// changes, and the rolls whose photos the batch changed so far; none outside
// a drain.
struct Batch {
    Database& database;
    QSet<qint64> changedRolls;
    // The catalogue refused a change for now (it is locked, the disk is
    // full): the whole batch is undone and tried again.
    std::optional<StoreError> refusal;
};
thread_local Batch* t_batch = nullptr;

// One catch-up at a time in the whole process: at start-up every folder
// roll catches up at once, and they would otherwise crowd out the reads the
// window makes to show its first roll.
std::mutex s_catchUpMutex;

// At most this many changes share one transaction, so that other users of
// the database queue never wait long behind a burst.
constexpr qsizetype batchLimit = 256;

// A failure of the catalogue file that passes (another program holds its
// lock, the disk is full), not of the change itself.
bool isRefusal(const std::exception& error)
{
    const auto* store = dynamic_cast<const StoreError*>(&error);
    return store && store->kind() == StoreError::Kind::database && Database::isStorageFailure(store->sqliteCode());
}

QString describe(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const RollkeepError*>(&error))
        return ours->description();
    return QString::fromLocal8Bit(error.what());
}

using FolderScans::isImage;
using FolderScans::isScratchName;

} // namespace

StorageCoordinatorWorker::StorageCoordinatorWorker(qint64 filmRoll, QString sourceFolder, DatabaseQueue& dbQueue)
    : m_filmRoll(filmRoll), m_sourceFolder(std::move(sourceFolder)), m_dbQueue(dbQueue),
      m_folderNode(MovedFolder::nodeOf(m_sourceFolder))
{
}

void StorageCoordinatorWorker::consume(std::shared_ptr<EventSequence<EventGroup>> groups)
{
    m_groups = std::move(groups);
    std::weak_ptr<StorageCoordinatorWorker> weak = weak_from_this();
    // Runs on the event thread after each group: it only schedules a drain.
    m_groups->setReadyHandler([weak] {
        if (const auto self = weak.lock())
            self->scheduleDrain();
    });
}

void StorageCoordinatorWorker::onFolderChecked(std::function<void(bool away)> checked)
{
    m_checked = std::move(checked);
}

std::optional<QString> StorageCoordinatorWorker::awaitedMount() const
{
    std::lock_guard lock(m_awaitedMutex);
    return m_awaitedMount;
}

void StorageCoordinatorWorker::reportChecked(bool away)
{
    if (m_checked)
        m_checked(away);
}

void StorageCoordinatorWorker::onFolderMoved(std::function<void(const QList<RollFolderMove::MovedRoll>&)> moved)
{
    m_moved = std::move(moved);
}

void StorageCoordinatorWorker::onLeftFromSubfolders(std::function<void(const QStringList&)> left)
{
    m_leftFromSubfolders = std::move(left);
}

void StorageCoordinatorWorker::onLiveUpdates(std::function<void(std::optional<QString>)> changed)
{
    m_liveUpdates = std::move(changed);
}

void StorageCoordinatorWorker::noteUnwatched(const QString& refusal)
{
    if (!m_unwatched.exchange(true)) {
        qCWarning(lcStorageCoordinator, "Live updates are off for %s: %s. It is read again every %lld s, "
            "when its roll is selected and before it is written, until it can be watched",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), qUtf8Printable(refusal),
            static_cast<long long>(unwatchedReadInterval.count()));
        if (m_liveUpdates)
            m_liveUpdates(refusal);
    }
    readAgainLater();
}

void StorageCoordinatorWorker::readAgainLater()
{
    std::weak_ptr<StorageCoordinatorWorker> weak = weak_from_this();
    DelayedCalls::after(unwatchedReadInterval, [weak] {
        const auto self = weak.lock();
        if (!self || self->m_shutDown || !self->m_unwatched)
            return;
        self->catchUpLater();
        self->readAgainLater();
    });
}

bool StorageCoordinatorWorker::mayLagBehind() const
{
    return m_unwatched || m_refused;
}

bool StorageCoordinatorWorker::readFolderNow(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_readMutex);
    const std::uint64_t wanted = ++m_readsWanted;
    lock.unlock();
    catchUpLater();
    lock.lock();
    return m_readStored.wait_for(lock, limit, [&] { return m_readsDone >= wanted || m_shutDown; }) && !m_shutDown;
}

void StorageCoordinatorWorker::reportCommitted()
{
    const QStringList left = std::exchange(m_subfolderFilesLeft, {});
    if (!left.isEmpty() && m_leftFromSubfolders)
        m_leftFromSubfolders(left);
    const QList<RollFolderMove::MovedRoll> moved = std::exchange(m_movedRolls, {});
    if (!moved.isEmpty() && m_moved)
        m_moved(moved);
}

void StorageCoordinatorWorker::catchUpLater()
{
    m_catchUpWanted = true;
    scheduleDrain();
}

void StorageCoordinatorWorker::scheduleDrain()
{
    if (m_shutDown)
        return;
    std::lock_guard lock(m_scheduleMutex);
    if (m_drainScheduled)
        return;
    m_drainScheduled = true;
    std::weak_ptr<StorageCoordinatorWorker> weak = weak_from_this();
    // Below the shared pool's other work: at start every folder roll queues
    // its catch-up here, and the window's sorts and list updates, queued on
    // the same pool, must not wait behind two hundred of them.
    QThreadPool::globalInstance()->start([weak] { drain(weak); }, -1);
}

void StorageCoordinatorWorker::drain(const std::weak_ptr<StorageCoordinatorWorker>& weak)
{
    const auto self = weak.lock();
    if (!self)
        return;
    self->m_drainingThread = QThread::currentThreadId();
    for (;;) {
        QList<EventGroup> batch;
        qsizetype changes = 0;
        bool catchUp = false;
        bool retrying = false;
        std::uint64_t readsWanted = 0;
        {
            // Popping and clearing the flag under one lock: a group that
            // arrives after the last pop finds no drain scheduled and
            // schedules one.
            std::lock_guard lock(self->m_scheduleMutex);
            // A batch the catalogue refused goes first, with what follows.
            if (std::optional<Retry> retry = std::exchange(self->m_retry, std::nullopt)) {
                retrying = true;
                batch = std::move(retry->batch);
                catchUp = retry->catchUp;
                for (const EventGroup& group : std::as_const(batch))
                    changes += group.events.size();
            }
            {
                // Asked for before this catch-up's listing: it answers them.
                std::lock_guard reads(self->m_readMutex);
                readsWanted = self->m_readsWanted;
            }
            catchUp = (!self->m_shutDown && self->m_catchUpWanted.exchange(false)) || catchUp;
            while (!self->m_shutDown && changes < batchLimit) {
                std::optional<EventGroup> group = self->m_groups->tryNext();
                if (!group)
                    break;
                changes += group->events.size();
                batch.append(std::move(*group));
            }
            if (batch.isEmpty() && !catchUp) {
                self->m_drainScheduled = false;
                break;
            }
        }
        if (!self->handleBatch(batch, catchUp)) {
            // The drain stays scheduled, so that nothing newer is handled
            // before the refused batch is stored.
            std::lock_guard lock(self->m_scheduleMutex);
            self->m_retry = Retry{std::move(batch), catchUp};
            DelayedCalls::after(retryDelay, [weak] {
                if (const auto waiting = weak.lock(); waiting && !waiting->m_shutDown)
                    QThreadPool::globalInstance()->start([weak] { drain(weak); }, -1);
            });
            break;
        }
        if (retrying)
            self->m_refused = false;
        if (catchUp) {
            {
                std::lock_guard reads(self->m_readMutex);
                self->m_readsDone = std::max(self->m_readsDone, readsWanted);
            }
            self->m_readStored.notify_all();
        }
    }
    self->m_drainingThread = nullptr;
}

bool StorageCoordinatorWorker::handleBatch(QList<EventGroup>& batch, bool catchUp)
{
    // The changes waiting are handled in one transaction, each inside a
    // savepoint of its own: a failing change is undone and logged alone, the
    // others commit together and are announced in one change notice. The
    // handling lock covers the commit too, so that once shutDown() returns
    // nothing touches the database queue any more.
    std::lock_guard handling(m_handlingMutex);
    if (m_shutDown)
        return true;
    if (!batch.isEmpty() && m_settling)
        m_lastChange = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::uint64_t spentBefore = m_spentBefore;
    // The folder is listed before the transaction, so that the catalogue is
    // not held while the disk answers.
    std::optional<RollFolderChanges::Listing> images;
    std::unique_lock<std::mutex> oneCatchUp(s_catchUpMutex, std::defer_lock);
    // Whether the folder is read for this batch; a reading is reported as a check.
    const bool listed = catchUp || renamesScans(batch);
    passOverOwnEvents(batch);
    if (batch.isEmpty() && !listed)
        return true;
    if (listed) {
        oneCatchUp.lock();
        if (!catchUp) {
            qCInfo(lcStorageCoordinator, "Scans of %s were renamed; which file is which is read from the folder",
                qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
        }
        // Not there: a catch-up waits for the folder's return; renames are
        // applied as they come.
        images = settledListing(catchUp);
    }
    // What the listing has seen is never undone by the events of before it.
    const auto isSpentByListing = [&](const FSEvent& event) {
        return images && event.id < m_listedFrom && !isAboutTheFolder(event);
    };
    const bool eventsLeft = std::any_of(batch.begin(), batch.end(), [&](const EventGroup& group) {
        return !std::all_of(group.events.begin(), group.events.end(), isSpentByListing);
    });
    try {
        // Mostly the folder holds what the roll lists: a read tells, and
        // nothing waits behind a write for it.
        const bool recordNow = catchUp && m_recordingWanted.exchange(false);
        // The contents of look-alikes are read before the step is judged
        // (settledListing), the others' only once they are to be recorded:
        // never in the write.
        const RollFolderChanges::Step step
            = images && !eventsLeft ? stepOf(*images) : RollFolderChanges::Step::changed;
        if (step == RollFolderChanges::Step::inStep || (step == RollFolderChanges::Step::unrecorded && !recordNow)) {
            qCInfo(lcStorageCoordinator, "The shotlist of %s is in step with its folder",
                qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
            m_spentBefore = std::max(m_spentBefore, m_listedFrom);
            // Recorded after the other rolls may catch up: a write waits
            // behind the watches' batches.
            if (oneCatchUp.owns_lock())
                oneCatchUp.unlock();
            if (m_mountToRecord)
                m_dbQueue.writeOwnChange([&](Database& db) { recordMount(db); });
            reportChecked(false);
            if (step == RollFolderChanges::Step::unrecorded)
                recordIdentitiesLater();
            return true;
        }
        if (images)
            RollFolderChanges::readContents(m_dbQueue, m_filmRoll, *images, RollFolderChanges::Reading::all);
        m_dbQueue.writeOwnChange([&](Database& db) {
            Batch handled{db, {}, {}};
            t_batch = &handled;
            if (images)
                reconcileWith(*images);
            for (const EventGroup& group : batch) {
                if (handled.refusal)
                    break;
                handleGroup(group);
            }
            if (!handled.refusal)
                addMadeFiles();
            if (handled.refusal)
                throw *handled.refusal;
            // The rolls that gained, lost or renamed photos take their dates
            // again once for the whole batch.
            advanceDatesAgain(db, handled.changedRolls);
            recordMount(db);
            t_batch = nullptr;
        });
        reportCommitted();
    } catch (const std::exception& error) {
        t_batch = nullptr;
        m_madeFiles.clear();
        m_movedRolls.clear();
        m_subfolderFilesLeft.clear();
        m_spentBefore = spentBefore;
        if (isRefusal(error)) {
            // Said before the batch waits, so that whoever reads the log
            // finds the roll lagging behind.
            m_refused = true;
            qCWarning(lcStorageCoordinator, "The catalogue cannot take the changes of %s for now (%s); "
                "they are tried again in a moment",
                qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), qUtf8Printable(describe(error)));
            return false;
        }
        qCCritical(lcStorageCoordinator, "Failed to save the changes of %s: %s",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), qUtf8Printable(describe(error)));
        if (listed)
            reportChecked(!images);
        return true;
    }
    if (images) {
        qCInfo(lcStorageCoordinator, "The shotlist of %s is in step with its folder",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
    }
    if (listed)
        reportChecked(!images);
    return true;
}

void StorageCoordinatorWorker::writeChange(const std::function<QSet<qint64>(Database&)>& change)
{
    if (t_batch) {
        try {
            Savepoint savepoint(t_batch->database);
            const QSet<qint64> changedRolls = change(t_batch->database);
            savepoint.release();
            // Only once released: a change undone changed no roll.
            t_batch->changedRolls.unite(changedRolls);
        } catch (const StoreError& error) {
            if (!isRefusal(error))
                throw;
            // Not this change's fault: the batch is tried again whole.
            t_batch->refusal = error;
        }
    } else {
        m_dbQueue.writeOwnChange([&](Database& db) { advanceDatesAgain(db, change(db)); });
    }
}

void StorageCoordinatorWorker::advanceDatesAgain(Database& db, const QSet<qint64>& rolls)
{
    if (rolls.isEmpty())
        return;
    // A roll whose dates cannot be stepped keeps its new photos: they are
    // the user's scans, and its dates are stepped again at its next change.
    try {
        Savepoint savepoint(db);
        FilmRoll::advanceDatesAgain(rolls, db);
        savepoint.release();
    } catch (const std::exception& error) {
        qCCritical(lcStorageCoordinator, "Failed to advance the dates of the roll of %s: %s",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), qUtf8Printable(describe(error)));
    }
}

void StorageCoordinatorWorker::shutDown()
{
    m_shutDown = true;
    // Wait for a change being handled elsewhere; never for this thread's own.
    if (m_drainingThread.load() != QThread::currentThreadId()) {
        std::lock_guard wait(m_handlingMutex);
    }
}

void StorageCoordinatorWorker::handleGroup(const EventGroup& group)
{
    const QList<FSEvent>& events = group.events;
    for (qsizetype index = 0; index < events.size(); ++index) {
        if (m_shutDown || (t_batch && t_batch->refusal))
            return;
        // A listing made after it has seen what it tells of.
        if (isSpent(events[index]))
            continue;
        if (holdMadeFile(events[index]))
            continue;
        if (!changesNothing(events[index]))
            addMadeFiles();
        if (index + 1 < events.size() && isMove(events[index], events[index + 1])) {
            qCDebug(lcStorageCoordinator, "Event Path: '%s', %s", qUtf8Printable(relativePath(events[index].url)),
                qUtf8Printable(events[index].event.debugDescription()));
            m_departure.follow(events[index]);
            if (events[index].event.contains(StreamEventFlag::itemIsDir))
                renameFolder(events[index].url, events[index + 1].url);
            else
                renameFile(events[index].url, events[index + 1].url);
            ++index;
            continue;
        }
        handle(events[index]);
    }
}

bool StorageCoordinatorWorker::renamesScans(const QList<EventGroup>& batch) const
{
    const StreamEventFlag renamedFile = StreamEventFlag::itemRenamed | StreamEventFlag::itemIsFile;
    const auto isScan = [&](const QString& url) {
        return !isScratchName(url) && !isHidden(url) && FilmPhoto::hasImageName(url);
    };
    for (const EventGroup& group : batch) {
        const QList<FSEvent>& events = group.events;
        for (qsizetype index = 0; index + 1 < events.size(); ++index) {
            const FSEvent& from = events[index];
            const FSEvent& to = events[index + 1];
            // A file moved in or out alone is decided by itself.
            if (from.cookie == 0 || to.cookie != from.cookie || isSpent(from) || !from.event.contains(renamedFile))
                continue;
            ++index;
            // The last step of Rollkeep's own rewrite, or exiftool moving a
            // scan aside as its backup.
            if (OwnRewrites::isOwnTemporary(from.url) || to.url == from.url + QStringLiteral("_original"))
                continue;
            if (isScan(from.url) || isScan(to.url))
                return true;
        }
    }
    return false;
}

bool StorageCoordinatorWorker::changesScans(const EventGroup& group, std::uint64_t since) const
{
    const QList<FSEvent>& events = group.events;
    for (qsizetype index = 0; index < events.size(); ++index) {
        const FSEvent& event = events[index];
        if (event.id < since || changesNothing(event))
            continue;
        if (!(event.event & (StreamEventFlag::mustScanSubDirs | StreamEventFlag::rootChanged | StreamEventFlag::unmount))
                 .isEmpty())
            return true;
        // Both halves of the rename that ends an own rewrite.
        if (OwnRewrites::isOwnTemporary(event.url)) {
            if (index + 1 < events.size() && event.cookie != 0 && events[index + 1].cookie == event.cookie)
                ++index;
            continue;
        }
        if (FilmPhoto::hasImageName(event.url))
            return true;
    }
    return false;
}

std::optional<RollFolderChanges::Listing> StorageCoordinatorWorker::settledListing(bool catchUp)
{
    constexpr int readings = 3;
    std::optional<RollFolderChanges::Listing> images;
    for (int reading = 1; reading <= readings; ++reading) {
        if (catchUp)
            images = catchUpListing();
        else if (folderIsThere())
            images = listFolder();
        if (!images)
            return std::nullopt;
        RollFolderChanges::readContents(m_dbQueue, m_filmRoll, *images, RollFolderChanges::Reading::whereDeciding);
        // What changed meanwhile reaches this worker's queue now.
        FileSystemStream::deliverPending();
        const std::uint64_t since = m_listedFrom;
        if (!m_groups || !m_groups->anyWaiting([&](const EventGroup& group) { return changesScans(group, since); }))
            break;
        if (reading < readings) {
            qCInfo(lcStorageCoordinator, "Scans of %s changed while it was read; it is read again",
                qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
        }
    }
    return images;
}

bool StorageCoordinatorWorker::isAboutTheFolder(const FSEvent& event) const
{
    // Its removal, move or unmount: the listing cannot tell where it went.
    return event.url == m_sourceFolder
        && !(event.event & (StreamEventFlag::rootChanged | StreamEventFlag::unmount)).isEmpty();
}

bool StorageCoordinatorWorker::isSpent(const FSEvent& event) const
{
    return event.id < m_spentBefore && !isAboutTheFolder(event);
}

bool StorageCoordinatorWorker::isMove(const FSEvent& from, const FSEvent& to) const
{
    const StreamEventFlag kind = from.event & (StreamEventFlag::itemIsFile | StreamEventFlag::itemIsDir);
    const StreamEventFlag renamed = StreamEventFlag::itemRenamed | kind;
    return from.cookie != 0 && from.cookie == to.cookie && from.url != to.url && !kind.isEmpty()
        && from.event.contains(renamed) && to.event.contains(renamed) && !isScratchName(from.url)
        && !isScratchName(to.url) && !isHidden(from.url) && !isHidden(to.url);
}

bool StorageCoordinatorWorker::holdMadeFile(const FSEvent& event)
{
    const StreamEventFlag flags = event.event;
    if (!flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemCreated)
        || !(flags & (StreamEventFlag::itemRemoved | StreamEventFlag::itemRenamed | StreamEventFlag::mustScanSubDirs))
                .isEmpty()
        || event.url == m_sourceFolder || isScratchName(event.url) || isHidden(event.url))
        return false;
    m_departure.follow(event);
    qCDebug(lcStorageCoordinator, "Event Path: '%s', %s", qUtf8Printable(relativePath(event.url)),
        qUtf8Printable(flags.debugDescription()));
    qCInfo(lcStorageCoordinator, "Event URL is a created file, adding file");
    m_madeFiles.append(event.url);
    return true;
}

bool StorageCoordinatorWorker::changesNothing(const FSEvent& event) const
{
    const StreamEventFlag flags = event.event;
    if (!(flags & (StreamEventFlag::mustScanSubDirs | StreamEventFlag::rootChanged | StreamEventFlag::unmount))
             .isEmpty())
        return false;
    if (isScratchName(event.url) || isHidden(event.url))
        return true;
    // A file closed after writing: the photo list has nothing to do.
    return flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemModified)
        && (flags & (StreamEventFlag::itemCreated | StreamEventFlag::itemRemoved | StreamEventFlag::itemRenamed))
               .isEmpty();
}

void StorageCoordinatorWorker::addMadeFiles()
{
    const QStringList made = std::exchange(m_madeFiles, {});
    if (made.isEmpty() || m_shutDown)
        return;
    if (made.size() == 1) {
        addFile(made.first());
        return;
    }
    QStringList images;
    for (const QString& url : made) {
        const QString name = StoredPath::lastPathComponent(url);
        if (!FilmPhoto::hasImageName(url)) {
            qCInfo(lcStorageCoordinator, "Not adding to shotlist file %s, it's not an image", qUtf8Printable(name));
            continue;
        }
        qCInfo(lcStorageCoordinator, "Adding file at %s to shotlist", qUtf8Printable(name));
        images.append(url);
    }
    if (images.isEmpty())
        return;
    try {
        writeChange([&](Database& db) { return RollFolderChanges::filesSeen(db, m_filmRoll, images); });
    } catch (const std::exception&) {
        // One file that fails must not keep the others out: each alone,
        // with its own outcome logged.
        for (const QString& url : std::as_const(images))
            addFile(url);
    }
}

void StorageCoordinatorWorker::passOverOwnEvents(QList<EventGroup>& batch)
{
    for (EventGroup& group : batch) {
        const QList<FSEvent>& events = group.events;
        QList<FSEvent> others;
        for (qsizetype index = 0; index < events.size(); ++index) {
            const FSEvent& event = events[index];
            if (index + 1 < events.size() && isOwnRewrite(event, events[index + 1])) {
                ++index;
                continue;
            }
            if (!event.event.contains(StreamEventFlag::mustScanSubDirs) && OwnRewrites::isOwnTemporary(event.url)) {
                m_departure.follow(event);
                continue;
            }
            others.append(event);
        }
        if (others.size() != events.size())
            group.events = std::move(others);
    }
    batch.removeIf([](const EventGroup& group) { return group.events.isEmpty(); });
}

bool StorageCoordinatorWorker::isOwnRewrite(const FSEvent& from, const FSEvent& to)
{
    const StreamEventFlag renamedFile = StreamEventFlag::itemRenamed | StreamEventFlag::itemIsFile;
    if (from.cookie == 0 || from.cookie != to.cookie || !from.event.contains(renamedFile)
        || !to.event.contains(renamedFile))
        return false;
    std::uint64_t write = 0;
    if (!OwnRewrites::claim(from.url, to.url, &write))
        return false;
    m_departure.follow(to);
    // The write records the identities of the scans it rewrote.
    if (write != m_ownWriteTold) {
        m_ownWriteTold = write;
        qCInfo(lcStorageCoordinator, "Scans of %s are being rewritten by Rollkeep; their own events are passed over",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
    }
    return true;
}

bool StorageCoordinatorWorker::isHidden(const QString& path) const
{
    // Below the folder only: a roll may well live inside a hidden folder.
    const QString relative = path.startsWith(m_sourceFolder + u'/') ? path.mid(m_sourceFolder.size() + 1)
                                                                    : StoredPath::lastPathComponent(path);
    const QStringList components = relative.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(components.begin(), components.end(),
        [](const QString& component) { return component.startsWith(u'.'); });
}

QString StorageCoordinatorWorker::relativePath(const QString& path) const
{
    return path.startsWith(m_sourceFolder) ? path.mid(m_sourceFolder.size()) : path;
}

void StorageCoordinatorWorker::handle(const FSEvent& event)
{
    const StreamEventFlag flags = event.event;
    // Lost events concern the whole folder, whatever the folder is called;
    // the folder coming back after it went away is reported the same way.
    if (flags.contains(StreamEventFlag::mustScanSubDirs)) {
        if (flags.contains(StreamEventFlag::kernelDropped)) {
            rescanFolder();
            return;
        }
        // A folder the kernel refused to watch is reported back once it
        // grants the watch.
        if (m_unwatched.exchange(false)) {
            qCInfo(lcStorageCoordinator, "Live updates are on again for %s",
                qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
            if (m_liveUpdates)
                m_liveUpdates(std::nullopt);
        }
        folderReturned();
        return;
    }
    if (event.url == m_sourceFolder
        && !(flags & (StreamEventFlag::rootChanged | StreamEventFlag::unmount)).isEmpty()) {
        // Renamed in the file manager: the roll follows it.
        if (!flags.contains(StreamEventFlag::unmount) && followMovedFolder())
            return;
        // Its photos stay: an unplugged drive must never empty a roll. The
        // stream looks for the folder and says when it is back.
        noteFolderGone();
        keepWhatLeftWithTheFolder();
        return;
    }
    // Hidden entries are never scans (other systems' "._scan.jpg" files, the
    // roll writer's ".rollkeep-replace-*" folders), as in a folder refresh.
    if (isScratchName(event.url) || isHidden(event.url))
        return;
    // The file exiftool writes for a scan Rollkeep rewrites: its rename
    // over the scan is the one event of it that counts (isOwnRewrite).
    if (OwnRewrites::isOwnTemporary(event.url)) {
        m_departure.follow(event);
        return;
    }
    m_departure.follow(event);
    qCDebug(lcStorageCoordinator, "Event Path: '%s', %s", qUtf8Printable(relativePath(event.url)),
        qUtf8Printable(flags.debugDescription()));
    if (flags.contains(StreamEventFlag::itemIsDir)) {
        qCInfo(lcStorageCoordinator, "Event URL is directory, updating shot");
        // A folder deleted in place reports each file first; one moved away
        // or brought in reports only itself.
        if (flags.contains(StreamEventFlag::itemRenamed))
            reconcileFolder(event.url);
    }

    if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemRemoved)) {
        qCInfo(lcStorageCoordinator, "Event URL is a deleted file, removing file");
        removeFile(event.url);
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemCreated)) {
        qCInfo(lcStorageCoordinator, "Event URL is a created file, adding file");
        addFile(event.url);
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemRenamed)) {
        qCInfo(lcStorageCoordinator, "File has been renamed, reconcile the shotlist");
        reconcile(event.url);
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemModified)) {
        qCInfo(lcStorageCoordinator, "Event URL is a modified file, updating metadata");
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemInodeMetaMod)) {
        timesChanged(event.url);
    }
}

void StorageCoordinatorWorker::timesChanged(const QString& url)
{
    // A copy that keeps its original's times (cp -p) gets them only once
    // it has its name, and so does a scan whose program sets its time after
    // writing it: its photo's recorded identity follows, or a later rename
    // would not find the file by it. A change of mode or owner changes
    // nothing.
    if (!FilmPhoto::hasImageName(url))
        return;
    const std::optional<FileIdentity> now = FileIdentity::of(url);
    if (!now)
        return;
    const QString stored = StoredPath::encode(url);
    const auto recordedAt = [&](Database& db) { return PhotoIdentities::photoAt(db, m_filmRoll, stored); };
    const std::optional<PhotoIdentities::Stored> photo
        = t_batch ? recordedAt(t_batch->database) : m_dbQueue.read(recordedAt);
    if (photo && photo->identity && photo->identity->sameContentSignature(*now))
        return;
    qCInfo(lcStorageCoordinator, "The times of %s changed, reading it again", qUtf8Printable(StoredPath::lastPathComponent(url)));
    addFile(url);
}

void StorageCoordinatorWorker::reconcile(const QString& url)
{
    bool isDirectory = false;
    const QString name = StoredPath::lastPathComponent(url);
    if (FileUtilities::fileExists(url, isDirectory)) {
        qCInfo(lcStorageCoordinator, "%s does exists, adding to shotlist", qUtf8Printable(name));
        addFile(url);
    } else if (!FolderScans::leftOutByName(url)) {
        qCInfo(lcStorageCoordinator, "%s does not exist, removing from shotlist", qUtf8Printable(name));
        removeFile(url);
    }
}

void StorageCoordinatorWorker::removeFile(const QString& url)
{
    // A folder deleted whole reports each file before itself. Seen once the
    // folder is gone, such a removal changes nothing: the roll keeps its
    // photos while its folder is away.
    if (!FileUtilities::fileIsDirectory(m_sourceFolder))
        return;
    try {
        QList<DepartedPhotos::Unkept> unkept;
        writeChange([&](Database& db) {
            unkept.clear();
            return RollFolderChanges::filesLeft(db, m_filmRoll, {StoredPath::encode(url)}, &unkept);
        });
        m_departure.leftUnkept(unkept);
    } catch (const std::exception& error) {
        qCCritical(lcStorageCoordinator, "Failed to remove url %s from file list: %s",
            qUtf8Printable(StoredPath::lastPathComponent(url)), qUtf8Printable(describe(error)));
    }
}

void StorageCoordinatorWorker::addFile(const QString& url)
{
    const QString name = StoredPath::lastPathComponent(url);
    try {
        if (!isImage(url)) {
            qCInfo(lcStorageCoordinator, "Not adding to shotlist file %s, it's not an image", qUtf8Printable(name));
            return;
        }
        qCInfo(lcStorageCoordinator, "Adding file at %s to shotlist", qUtf8Printable(name));
        writeChange([&](Database& db) { return RollFolderChanges::filesSeen(db, m_filmRoll, {url}); });
    } catch (const std::exception& error) {
        if (FolderScans::leftOutByName(url))
            return;
        // A file that went again before it was read (a short-lived file, or
        // one whose folder moved on) is no failure: its own event follows.
        bool isDirectory = false;
        if (!FileUtilities::fileExists(url, isDirectory)) {
            qCInfo(lcStorageCoordinator, "Not adding to shotlist file %s, it is gone already", qUtf8Printable(name));
            return;
        }
        qCCritical(lcStorageCoordinator, "Failed to save file at %s to shotlist: %s", qUtf8Printable(name),
            qUtf8Printable(describe(error)));
    }
}

void StorageCoordinatorWorker::renameFile(const QString& from, const QString& to)
{
    // exiftool keeping a backup moves the scan aside to "<scan>_original"
    // and then renames its rewritten copy to the scan's name: the photo
    // stays, whichever of the two renames is seen first.
    if (to == from + QStringLiteral("_original"))
        return;
    // Applied to the photo of the old name whatever the names hold by now:
    // in a chain of renames (A to a temporary name, B to A, the temporary
    // name to B) each rename moves the photo its file had, and the later
    // ones follow.
    qCInfo(lcStorageCoordinator, "%s has been renamed to %s, updating the shotlist",
        qUtf8Printable(StoredPath::lastPathComponent(from)), qUtf8Printable(StoredPath::lastPathComponent(to)));
    try {
        writeChange([&](Database& db) { return RollFolderChanges::fileRenamed(db, m_filmRoll, from, to); });
    } catch (const std::exception& error) {
        qCCritical(lcStorageCoordinator, "Failed to rename url %s in file list: %s",
            qUtf8Printable(StoredPath::lastPathComponent(from)), qUtf8Printable(describe(error)));
    }
}

void StorageCoordinatorWorker::renameFolder(const QString& from, const QString& to)
{
    qCInfo(lcStorageCoordinator, "Folder %s has been renamed to %s, updating the shotlist",
        qUtf8Printable(StoredPath::lastPathComponent(from)), qUtf8Printable(StoredPath::lastPathComponent(to)));
    try {
        writeChange([&](Database& db) { return RollFolderChanges::folderRenamed(db, m_filmRoll, from, to); });
    } catch (const std::exception& error) {
        qCCritical(lcStorageCoordinator, "Failed to update the shotlist for folder %s: %s",
            qUtf8Printable(StoredPath::lastPathComponent(from)), qUtf8Printable(describe(error)));
    }
}

void StorageCoordinatorWorker::reconcileFolder(const QString& url)
{
    const QString name = StoredPath::lastPathComponent(url);
    QStringList images;
    const bool arrived = FileUtilities::fileIsDirectory(url);
    if (arrived) {
        // Its images are in a subfolder and never join the roll; other rolls
        // may have kept photos of them.
        qCInfo(lcStorageCoordinator, "Folder %s has been moved in", qUtf8Printable(name));
        images = FolderScans::below(url);
    } else {
        qCInfo(lcStorageCoordinator, "Folder %s has gone, removing its photos", qUtf8Printable(name));
    }
    try {
        writeChange([&](Database& db) {
            QSet<qint64> changedRolls;
            if (!arrived)
                changedRolls = RollFolderChanges::folderLeft(db, m_filmRoll, url);
            for (const QString& image : std::as_const(images))
                changedRolls.unite(RollFolderChanges::fileArrived(db, m_filmRoll, image));
            return changedRolls;
        });
    } catch (const std::exception& error) {
        qCCritical(lcStorageCoordinator, "Failed to update the shotlist for folder %s: %s", qUtf8Printable(name),
            qUtf8Printable(describe(error)));
    }
}

bool StorageCoordinatorWorker::followMovedFolder()
{
    // A folder being deleted reports its files' removal first; its node may
    // be another folder's soon.
    if (!m_folderNode || m_departure.isLeaving())
        return false;
    const auto storedFiles = [&](Database& db) { return RollFolderChanges::storedFiles(db, m_filmRoll); };
    const QSet<QString> stored = t_batch ? storedFiles(t_batch->database) : m_dbQueue.read(storedFiles);
    const QString prefix = StoredPath::encode(m_sourceFolder) + u'/';
    QSet<QString> scans;
    for (const QString& file : stored) {
        if (file.startsWith(prefix) && file.indexOf(u'/', prefix.size()) < 0)
            scans.insert(file.mid(prefix.size()));
    }
    const std::optional<QString> movedTo = MovedFolder::find(m_sourceFolder, *m_folderNode, scans);
    if (!movedTo)
        return false;
    qCInfo(lcStorageCoordinator, "The folder %s was renamed to %s; its roll follows it",
        qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)),
        qUtf8Printable(StoredPath::lastPathComponent(*movedTo)));
    try {
        writeChange([&](Database& db) {
            m_movedRolls = RollFolderMove::follow(db, m_sourceFolder, *movedTo);
            return QSet<qint64>{};
        });
    } catch (const std::exception& error) {
        m_movedRolls.clear();
        qCCritical(lcStorageCoordinator, "Failed to follow the folder %s to its new name: %s",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), qUtf8Printable(describe(error)));
        return false;
    }
    // What the stream tells of the old path from now on is no longer this
    // roll's folder.
    m_shutDown = true;
    if (!t_batch)
        reportCommitted();
    return true;
}

void StorageCoordinatorWorker::recordMount(Database& db)
{
    if (!m_mountToRecord)
        return;
    try {
        Savepoint savepoint(db);
        RollFolderPresence::recordMount(db, m_filmRoll, *m_mountToRecord);
        savepoint.release();
        m_mountToRecord.reset();
    } catch (const std::exception& error) {
        qCWarning(lcStorageCoordinator, "Failed to record where the folder %s lies: %s",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), qUtf8Printable(describe(error)));
    }
}

void StorageCoordinatorWorker::noteFolderGone()
{
    if (!m_folderGone.exchange(true)) {
        qCWarning(lcStorageCoordinator,
            "The folder %s is not there; its roll keeps its photos until it is back",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
    }
    reportChecked(true);
}

void StorageCoordinatorWorker::keepWhatLeftWithTheFolder()
{
    const FolderDeparture::Left removed = m_departure.take();
    if (removed.files.isEmpty())
        return;
    qCInfo(lcStorageCoordinator, "%lld files of %s were removed with it; its roll keeps their photos",
        static_cast<long long>(removed.files.size()), qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
    try {
        writeChange([&](Database& db) {
            QSet<qint64> changed = RollFolderChanges::keptWhileAway(db, m_filmRoll, removed.files);
            changed.unite(DepartedPhotos::restoreUnkept(db, removed.unkept));
            return changed;
        });
    } catch (const std::exception& error) {
        qCCritical(lcStorageCoordinator, "Failed to keep the photos of %s: %s",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), qUtf8Printable(describe(error)));
    }
}

bool StorageCoordinatorWorker::folderIsThere()
{
    const auto presenceOf = [&](Database& db) { return RollFolderPresence::of(db, m_filmRoll); };
    const RollFolderPresence presence = t_batch ? presenceOf(t_batch->database) : m_dbQueue.read(presenceOf);
    const RollFolderPresence::State state = presence.stateOf(m_sourceFolder);
    {
        std::lock_guard lock(m_awaitedMutex);
        m_awaitedMount = state == RollFolderPresence::State::emptyMountPoint
            ? std::optional<QString>(presence.awaitedMount(m_sourceFolder))
            : std::nullopt;
    }
    if (state != RollFolderPresence::State::there) {
        noteFolderGone();
        return false;
    }
    m_folderGone = false;
    if (const std::optional<MovedFolder::Node> node = MovedFolder::nodeOf(m_sourceFolder))
        m_folderNode = node;
    // Where the folder lies is kept with the roll (once the drive is gone,
    // its bare mount point is told from an emptied folder by it), in the
    // write of the batch that found it there.
    if (const std::optional<QString> mount = presence.mountToRecord(m_sourceFolder))
        m_mountToRecord = mount;
    return true;
}

void StorageCoordinatorWorker::folderReturned()
{
    if (!folderIsThere())
        return;
    qCInfo(lcStorageCoordinator, "The folder %s is there again; it is read once nothing changes in it for a moment",
        qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
    m_lastChange = std::chrono::steady_clock::now().time_since_epoch().count();
    m_settlingSince = m_lastChange.load();
    m_heldBackLogged = false;
    m_settling = true;
    checkSettledAfter(settleTime);
}

void StorageCoordinatorWorker::checkSettledAfter(std::chrono::milliseconds delay)
{
    std::weak_ptr<StorageCoordinatorWorker> weak = weak_from_this();
    DelayedCalls::after(delay, [weak] {
        if (const auto self = weak.lock())
            self->checkSettled();
    });
}

void StorageCoordinatorWorker::checkSettled()
{
    if (m_shutDown || !m_settling)
        return;
    using namespace std::chrono;
    const auto quiet = steady_clock::now().time_since_epoch() - steady_clock::duration(m_lastChange.load());
    if (quiet < settleTime) {
        checkSettledAfter(duration_cast<milliseconds>(settleTime - quiet) + milliseconds(1));
        return;
    }
    // A copy that pauses within a scan for longer than the settle time (a
    // slow drive, a busy machine) is not over while its program still
    // writes it. Other files (a log a program keeps appending to) never
    // hold the folder back, and scans only for so long: those still being
    // written then are marked so, which keeps them out of any write.
    const QStringList writing = scansBeingWritten();
    const auto settling = steady_clock::now().time_since_epoch() - steady_clock::duration(m_settlingSince.load());
    if (!writing.isEmpty() && settling < readAnywayAfter) {
        if (!m_heldBackLogged.exchange(true)) {
            qCInfo(lcStorageCoordinator, "The folder %s waits for %lld scans still being written, for %lld s at most",
                qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), static_cast<long long>(writing.size()),
                static_cast<long long>(duration_cast<seconds>(readAnywayAfter).count()));
        }
        checkSettledAfter(std::min(settleTime, duration_cast<milliseconds>(readAnywayAfter - settling) + milliseconds(1)));
        return;
    }
    for (const QString& scan : writing)
        FileSystemStream::markBeingWritten(scan);
    m_settling = false;
    qCInfo(lcStorageCoordinator, "The folder %s is there again, reconciling the shotlist with it",
        qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
    catchUpLater();
}

QStringList StorageCoordinatorWorker::scansBeingWritten() const
{
    // The folder's events were not heard while it was away, so no scan of
    // it is marked as being written: /proc tells who holds one open.
    QHash<FileKey, QString> scans;
    const QDir folder(m_sourceFolder);
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QString path = folder.filePath(name);
        if (isScratchName(path) || !FilmPhoto::hasImageName(path))
            continue;
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) == 0)
            scans.insert(FileKey{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)}, path);
    }
    // Not known (/proc unreadable, or the look took too long): the settle
    // time alone decides, as it must where /proc hides other processes.
    const QList<FileKey> keys = scans.keys();
    const std::optional<QSet<FileKey>> open = FilesOpenForWriting::among(QSet<FileKey>(keys.begin(), keys.end()));
    QStringList writing;
    for (const FileKey& key : open.value_or(QSet<FileKey>()))
        writing.append(scans.value(key));
    return writing;
}

void StorageCoordinatorWorker::rescanFolder()
{
    // A folder that is not there lists nothing; reconciling with that would
    // delete every photo of the roll.
    if (!folderIsThere())
        return;
    qCWarning(lcStorageCoordinator, "Events were lost for %s, reconciling the shotlist with the folder",
        qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
    reconcileWithFolder();
    reportChecked(false);
}

std::optional<RollFolderChanges::Listing> StorageCoordinatorWorker::catchUpListing()
{
    // A folder that is not there lists nothing: an unplugged drive must not
    // empty the roll. The stream says when it is back.
    if (!folderIsThere())
        return std::nullopt;
    qCInfo(lcStorageCoordinator, "Watching %s from now on, reconciling the shotlist with what it holds",
        qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
    return listFolder();
}

std::optional<RollFolderChanges::Listing> StorageCoordinatorWorker::listFolder()
{
    // Every event queued before the listing begins is spent once it is
    // applied: the listing sees where the files went.
    m_listedFrom = FileSystemStream::deliverPending();
    const std::optional<MovedFolder::Node> listed = MovedFolder::nodeOf(m_sourceFolder);
    RollFolderChanges::Listing listing = RollFolderChanges::identify(FolderScans::in(m_sourceFolder));
    // A folder moved away or deleted while it was read lists nothing, or
    // only some of its scans: the photos of the others must stay.
    if (!listed || MovedFolder::nodeOf(m_sourceFolder) != listed) {
        noteFolderGone();
        return std::nullopt;
    }
    return listing;
}

RollFolderChanges::Step StorageCoordinatorWorker::stepOf(const RollFolderChanges::Listing& listing)
{
    return m_dbQueue.read([&](Database& db) { return RollFolderChanges::stepOf(db, m_filmRoll, listing); });
}

void StorageCoordinatorWorker::recordIdentitiesLater()
{
    // Spread over a few seconds, so that the rolls do not all write at once.
    const std::chrono::milliseconds delay(5000 + (m_filmRoll % 64) * 150);
    std::weak_ptr<StorageCoordinatorWorker> weak = weak_from_this();
    DelayedCalls::after(delay, [weak] {
        if (const auto self = weak.lock()) {
            self->m_recordingWanted = true;
            self->catchUpLater();
        }
    });
}

void StorageCoordinatorWorker::reconcileWithFolder()
{
    if (const std::optional<RollFolderChanges::Listing> listing = listFolder())
        reconcileWith(*listing);
}

void StorageCoordinatorWorker::reconcileWith(const RollFolderChanges::Listing& listing)
{
    try {
        QStringList left;
        writeChange([&](Database& db) {
            left.clear();
            return RollFolderChanges::reconcile(db, m_filmRoll, m_sourceFolder, listing, &left);
        });
        m_spentBefore = std::max(m_spentBefore, m_listedFrom);
        m_subfolderFilesLeft.append(left);
        if (!left.isEmpty())
            qCWarning(lcStorageCoordinator, "%lld photos of %s were of scans in its subfolders and left the roll",
                static_cast<long long>(left.size()), qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)));
        if (!t_batch)
            reportCommitted();
    } catch (const std::exception& error) {
        qCCritical(lcStorageCoordinator, "Failed to reconcile the shotlist with %s: %s",
            qUtf8Printable(StoredPath::lastPathComponent(m_sourceFolder)), qUtf8Printable(describe(error)));
    }
}
