#pragma once

#include "EventSequence.h"
#include "FSEvent.h"
#include "FolderDeparture.h"
#include "MovedFolder.h"
#include "RollFolderMove.h"
#include "RollFolderChanges.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Database;
class DatabaseQueue;

// The part of a storage coordinator that handles changes. It is shared with
// the drain job that runs on the global thread pool while changes wait, so
// that a coordinator destroyed meanwhile leaves nothing dangling: the job
// sees the worker shut down and returns.
class StorageCoordinatorWorker : public std::enable_shared_from_this<StorageCoordinatorWorker> {
public:
    StorageCoordinatorWorker(qint64 filmRoll, QString sourceFolder, DatabaseQueue& dbQueue);

    qint64 filmRoll() const { return m_filmRoll; }
    const QString& sourceFolder() const { return m_sourceFolder; }

    // Reads `groups` from now on: each group that arrives is handled on a
    // pool thread, in order, one change after the other.
    void consume(std::shared_ptr<EventSequence<EventGroup>> groups);
    // Once the watch has begun: on a pool thread, before the changes that
    // wait, the roll is reconciled with its folder as it is now (what changed
    // while nothing watched it), unless the folder is not there.
    void catchUpLater();
    // Called, on the thread that handled it, each time the folder was found
    // there (after a catch-up, or a reconciliation after it was back or
    // events were lost) or away. Set before consume().
    void onFolderChecked(std::function<void(bool away)> checked);
    // Called, on the thread that handled it, once the folder was renamed or
    // moved within its parent and the catalogue follows it
    // (RollFolderMove): the rolls whose folders moved, with their new
    // folders. This worker handles nothing more; whoever owns it watches the
    // new folders. Set before consume().
    void onFolderMoved(std::function<void(const QList<RollFolderMove::MovedRoll>&)> moved);
    // Called, on the thread that handled it, when photos of files in
    // subfolders (listed so by an earlier version) left the roll on a
    // reconciliation: the files' paths. Set before consume().
    void onLeftFromSubfolders(std::function<void(const QStringList&)> left);
    // Called when live updates of the folder go off (the kernel refused to
    // watch it: why) and when they are on again (nothing). Set before
    // consume().
    void onLiveUpdates(std::function<void(std::optional<QString> refusal)> changed);
    // The folder is there but the kernel refused to watch it: said once,
    // and the folder is read every unwatchedReadInterval until the stream
    // reports it watched (as a folder back).
    void noteUnwatched(const QString& refusal);
    static constexpr std::chrono::seconds unwatchedReadInterval{30};
    // Whether the folder is not watched (noteUnwatched) or changes the
    // catalogue could not take yet wait to be tried again: the roll may not
    // be in step with its folder.
    bool mayLagBehind() const;
    // Reads the folder again on a pool thread, as after the watch began,
    // and waits up to `limit` for that to be stored. Whether it was.
    bool readFolderNow(std::chrono::milliseconds limit);
    // When the folder was last found to be an empty mount point, the mount
    // point a drive must be mounted on again for it to be there (the stream
    // cannot see that).
    std::optional<QString> awaitedMount() const;
    // No change is handled after this returns, and no batch is being handled
    // or committed on another thread (one on this thread finishes afterwards).
    void shutDown();

    void handleGroup(const EventGroup& group);
    void handle(const FSEvent& event);
    void reconcile(const QString& url);
    void removeFile(const QString& url);
    // A file's times or attributes changed (StreamEventFlag::itemInodeMetaMod).
    void timesChanged(const QString& url);
    void addFile(const QString& url);
    // The two halves of a move within the watched folder.
    void renameFile(const QString& from, const QString& to);
    void renameFolder(const QString& from, const QString& to);
    // A folder moved in or out of the watched folder, judged by whether it
    // exists now: its images join the roll, or its photos go.
    void reconcileFolder(const QString& url);
    // Brings the photo list in step with the folder after events were lost.
    void rescanFolder();
    // The folder is not at its path any more: when it was renamed or moved
    // within its parent (MovedFolder), the catalogue follows it and this
    // worker stops. Whether it did.
    bool followMovedFolder();
    // Logs, once until it is back, that the folder is not there; its photos stay.
    void noteFolderGone();
    // The photos of the files removed on the way to the folder's own removal
    // come back (FolderDeparture).
    void keepWhatLeftWithTheFolder();
    // The folder is there again: once nothing has changed in it for
    // settleTime (a folder copied back arrives file by file, from a drive
    // that may pause) and no program writes one of its scans, the photo
    // list is brought in step with it. Until then its photos stay, and the
    // files that arrive join one by one as usual.
    void folderReturned();
    static constexpr std::chrono::milliseconds settleTime{2000};
    // A folder that came back is read after this even while a program
    // still writes one of its scans; the scans being written are marked so
    // (FileSystemStream::markBeingWritten), which keeps them out of writes.
    static constexpr std::chrono::milliseconds readAnywayAfter{10000};
    // A batch whose write the catalogue refused (it is locked by another
    // program, or the disk is full) is tried again after this, before
    // anything that followed it.
    static constexpr std::chrono::milliseconds retryDelay{1000};

private:
    void scheduleDrain();
    // Checks, after `delay`, whether a folder that came back has settled.
    void checkSettledAfter(std::chrono::milliseconds delay);
    void checkSettled();
    // The scans directly in the folder that some program holds open for
    // writing (FilesOpenForWriting); nothing when that is not known.
    QStringList scansBeingWritten() const;
    static void drain(const std::weak_ptr<StorageCoordinatorWorker>& weak);
    // With `catchUp`, the roll is first reconciled with its folder. False
    // when the catalogue could not store the batch for now (a storage
    // failure: Database::isStorageFailure); it is to be tried again, as
    // `batch` is left: without the events passed over (passOverOwnEvents).
    bool handleBatch(QList<EventGroup>& batch, bool catchUp);
    // Whether an event is older than the last listing applied, which has
    // seen what it tells of; events about the folder itself never are.
    bool isSpent(const FSEvent& event) const;
    // The folder's own removal, move or unmount.
    bool isAboutTheFolder(const FSEvent& event) const;
    // Reads the folder again after unwatchedReadInterval, while unwatched.
    void readAgainLater();
    // One change, which gives the rolls whose photos it added, removed or
    // renamed: inside the drain's transaction when called from a drain,
    // where those rolls are advanced again once the batch is handled, else
    // in one write of its own together with that advancing.
    void writeChange(const std::function<QSet<qint64>(Database&)>& change);
    // FilmRoll::advanceDatesAgain, logged rather than thrown.
    void advanceDatesAgain(Database& db, const QSet<qint64>& rolls);
    bool isMove(const FSEvent& from, const FSEvent& to) const;
    // Takes the events of Rollkeep's own rewrites out of the batch: the
    // rename that ends each (isOwnRewrite) and every event of the temporary
    // file exiftool writes for it. None of them is the catalogue's to
    // decide, so a batch of nothing else holds no transaction.
    void passOverOwnEvents(QList<EventGroup>& batch);
    // The two halves of the rename that ends Rollkeep's own rewrite of a
    // scan (OwnRewrites): nothing to decide, the write records the scan's
    // identity. Said once per write in the log.
    bool isOwnRewrite(const FSEvent& from, const FSEvent& to);
    // Files made one after the other (scans copied in) join the roll in one
    // decision (addMadeFiles), not one each: each alone reads the roll's
    // photos near it, which for a thousand scans took most of a second.
    // Whether the event is such a file, now held.
    bool holdMadeFile(const FSEvent& event);
    // Whether handling the event leaves the photo list as it is, so that
    // the files held may wait past it: a file closed after writing, a
    // hidden or scratch name.
    bool changesNothing(const FSEvent& event) const;
    // The files held join the roll, in one change.
    void addMadeFiles();
    // Whether the path, or a folder it lies in below the watched folder, is hidden.
    bool isHidden(const QString& path) const;
    QString relativePath(const QString& path) const;
    // Whether the folder is there (RollFolderPresence); when not, says so.
    bool folderIsThere();
    void reportChecked(bool away);
    // Records, in the caller's transaction, the mount point the folder was
    // last found on, when it changed (RollFolderPresence).
    void recordMount(Database& db);
    // Tells of the folders followed and the photos that left from
    // subfolders, once the changes are committed.
    void reportCommitted();
    // The images the folder holds, when it is there, for a catch-up.
    std::optional<RollFolderChanges::Listing> catchUpListing();
    // Whether the batch renames a scan (other than Rollkeep's own rewrite):
    // a swap, a rotation through a temporary name, a save renamed over a
    // scan. Renames are decided from a listing made after them, as a
    // catch-up decides them: each applied in turn once the folder has moved
    // on would read files that have changed places since.
    bool renamesScans(const QList<EventGroup>& batch) const;
    // Whether the events of a group change which scans the folder holds
    // (not Rollkeep's own rewrites, nor a file merely written), counting
    // only those from `since`.
    bool changesScans(const EventGroup& group, std::uint64_t since) const;
    // The folder listed, with the fingerprints that decide read: read
    // again, a few times at most, while scans were renamed, made or deleted
    // meanwhile, since a listing that mixes moments may take a file for
    // its look-alike. Nothing when the folder is not there.
    std::optional<RollFolderChanges::Listing> settledListing(bool catchUp);
    // The images the folder holds; none when it went while it was listed.
    std::optional<RollFolderChanges::Listing> listFolder();
    // RollFolderChanges::stepOf, read outside a transaction.
    RollFolderChanges::Step stepOf(const RollFolderChanges::Listing& listing);
    // The identities of photos made before identities were kept are
    // recorded a while after the catch-up that found them, not by it: on the
    // first start after an upgrade every folder roll has them, and a write
    // for each would hold the catalogue while the window reads its rolls.
    void recordIdentitiesLater();
    void reconcileWithFolder();
    // RollFolderChanges::reconcile, logged rather than thrown.
    void reconcileWith(const RollFolderChanges::Listing& listing);

    const qint64 m_filmRoll;
    const QString m_sourceFolder;
    DatabaseQueue& m_dbQueue;

    std::shared_ptr<EventSequence<EventGroup>> m_groups;
    mutable std::mutex m_scheduleMutex; // guards m_drainScheduled and the pop-or-finish step of a drain
    bool m_drainScheduled = false;
    std::mutex m_handlingMutex; // held while a drain handles and commits a batch
    std::atomic<bool> m_shutDown = false;
    // A batch the catalogue refused, to be handled before anything newer;
    // guarded by m_scheduleMutex.
    struct Retry {
        QList<EventGroup> batch;
        bool catchUp = false;
    };
    std::optional<Retry> m_retry;
    // Events with a lower id happened before the last listing applied.
    std::uint64_t m_spentBefore = 0; // only touched while handling changes
    // Events with a lower id happened before the last listing began.
    std::uint64_t m_listedFrom = 0; // only touched while handling changes
    // Folder reads asked for by readFolderNow(), and those stored.
    mutable std::mutex m_readMutex;
    std::condition_variable m_readStored;
    std::uint64_t m_readsWanted = 0; // guarded by m_readMutex
    std::uint64_t m_readsDone = 0;   // guarded by m_readMutex
    std::atomic<bool> m_unwatched = false;
    // A batch the catalogue refused waits to be stored, being tried again
    // or not.
    std::atomic<bool> m_refused = false;
    std::function<void(std::optional<QString>)> m_liveUpdates;
    std::atomic<bool> m_folderGone = false;
    mutable std::mutex m_awaitedMutex;
    std::optional<QString> m_awaitedMount; // guarded by m_awaitedMutex
    std::atomic<bool> m_settling = false;
    std::atomic<std::chrono::steady_clock::rep> m_lastChange{0}; // while settling
    std::atomic<std::chrono::steady_clock::rep> m_settlingSince{0};
    std::atomic<bool> m_heldBackLogged = false; // once a return
    std::function<void(bool away)> m_checked;
    std::function<void(const QList<RollFolderMove::MovedRoll>&)> m_moved;
    QList<RollFolderMove::MovedRoll> m_movedRolls; // only touched while handling changes
    std::function<void(const QStringList&)> m_leftFromSubfolders;
    QStringList m_subfolderFilesLeft; // only touched while handling changes
    std::optional<MovedFolder::Node> m_folderNode; // only touched while handling changes
    std::optional<QString> m_mountToRecord; // only touched while handling changes
    std::atomic<bool> m_catchUpWanted = false;
    std::atomic<bool> m_recordingWanted = false;
    std::atomic<Qt::HANDLE> m_drainingThread = nullptr;
    FolderDeparture m_departure; // only touched while handling changes
    std::uint64_t m_ownWriteTold = 0; // only touched while handling changes
    QStringList m_madeFiles; // only touched while handling changes
};
