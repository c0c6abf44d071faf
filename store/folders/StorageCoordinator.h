#pragma once

#include "RollFolderMove.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <functional>
#include <memory>

class DatabaseQueue;
class FileSystemStream;
class StorageCoordinatorWorker;
struct FSEvent;
template <typename T>
class EventSequence;

// Keeps one roll's photo list in step with the roll's folder: image files
// that appear directly in the folder become photos of the roll, files that
// disappear lose their photos, a file renamed or moved within the folder
// keeps its photo (and every value set on it) under the new name, and a file
// renamed while nothing watched finds its photo by its identity
// (RollFolderChanges). A file is an image by its name
// (FilmPhoto::hasImageName); hidden files and whatever lies below a hidden
// folder are passed over. It reports only through its log
// ("RollkeepCore.StorageCoordinator") and never throws.
//
// Subfolders are watched too, although their files never join the roll: a
// collection's photos of their files follow their renames and leave with
// them, and a file moved up from a subfolder arrives as one rename.
//
// Changes are handled one at a time, in the order the kernel reported them,
// on a pool thread that is borrowed only while changes wait. The changes
// waiting at one moment (up to a few hundred) share one write transaction on
// the database queue, each in a savepoint of its own, so a burst of new scans
// costs one commit and one change notice, on which the observed queries
// fetch again. Once its watch has begun, and whenever the kernel dropped
// events, the coordinator reconciles the roll with everything below its
// folder in the background, so that what changed while nothing watched is
// taken in. The rolls whose photos a batch added, removed or renamed have
// their dates advanced again in the same transaction
// (FilmRoll::advanceDatesAgain). A folder renamed or moved within its
// parent while watched is followed: the roll takes the new folder with
// every photo and value (MovedFolder, RollFolderMove), and its owner
// watches the new folder. When the folder itself goes
// away (its drive unmounted, the folder deleted or moved, missing from the
// start, or an empty mount point where the roll's drive was:
// RollFolderPresence) the roll keeps its photos and this is logged once,
// also when the folder's files were deleted one by one before it
// (FolderDeparture); when the folder is there again it is watched anew, and
// once nothing has changed in it for a moment (a folder copied back arrives
// file by file) the roll is reconciled with it.
//
// What the watch reports is evidence, not a list of steps to replay: an
// event that happened before a listing of the folder began is spent once
// the listing is applied (the listing saw where the files went), so the
// catch-up, a rescan after lost events and a returning folder end as the
// live path does. A batch the catalogue refuses for now (another program
// holds its lock, the disk is full) is tried again until it is stored,
// before anything newer, and is never reported as a failure of the user's.
// A folder the kernel refuses to watch (no inotify instance or watch left
// for the user) is read again at an interval, and whenever its owner asks,
// until the kernel grants the watch.
//
// A photo removed because its file left is not forgotten: a file that comes
// back to the same place brings it back with its id and values
// (RollFolderChanges, DepartedPhotos). The coordinator changes the photos of
// its own roll and of rolls whose folders do not hold the file; a roll whose
// folder lies inside this one's keeps its photos for its own coordinator.
//
// The coordinator may be destroyed on any thread. Destruction stops the
// stream and waits for a batch being handled on another thread to commit,
// so it must not happen inside an access to the database queue.
class StorageCoordinator {
public:
    // Nothing, after logging, when no event stream can be made for the folder.
    // The new coordinator does not watch until begin().
    static std::unique_ptr<StorageCoordinator> create(qint64 filmRoll, const QString& sourceFolder, DatabaseQueue& dbQueue);
    ~StorageCoordinator();
    StorageCoordinator(const StorageCoordinator&) = delete;
    StorageCoordinator& operator=(const StorageCoordinator&) = delete;

    qint64 filmRoll() const;
    const QString& sourceFolder() const;

    void begin();
    void stop();

    // Whoever shows what the files hold (thumbnails) hears, on the watcher's
    // thread, of every path below the folder whose content may differ from
    // what was read of it: a file closed after writing (each time, so a
    // scanner that writes in several goes is heard of several times),
    // created, or moved in or within; a folder moved in, or the watched
    // folder back after it was away or after changes were lost (`isFolder`:
    // everything below it). The photo list does not change for a file
    // rewritten under its name, so this is the only word of it. Set before
    // begin().
    using ContentChanged = std::function<void(const QString& path, bool isFolder)>;
    void onContentChanged(ContentChanged changed);
    // Called on a worker thread each time the folder was found there (once
    // the roll was brought in step with it: after the catch-up that follows
    // begin(), after the folder came back or events were lost) or away
    // (missing, or an empty mount point: RollFolderPresence). Set before
    // begin().
    void onFolderChecked(std::function<void(bool away)> checked);
    // Called on a worker thread once the folder was renamed or moved within
    // its parent and the catalogue follows it (RollFolderMove): the rolls
    // whose folders moved, with their new folders. The coordinator handles
    // nothing more; its owner makes coordinators for the new folders. Set
    // before begin().
    using FolderMoved = std::function<void(const QList<RollFolderMove::MovedRoll>&)>;
    void onFolderMoved(FolderMoved moved);
    // Called on a worker thread when photos of files in subfolders (listed
    // so by an earlier version: a roll holds the images directly in its
    // folder) left the roll as it was brought in step with its folder: the
    // files' paths. Set before begin().
    void onLeftFromSubfolders(std::function<void(const QStringList& files)> left);
    // Called on any thread when live updates of the folder go off (the
    // kernel refused to watch it: why, for the user) and once they are on
    // again (nothing). Set before begin().
    void onLiveUpdates(std::function<void(std::optional<QString> refusal)> changed);
    // Whether the roll may not be in step with its folder: live updates
    // are off, or changes the catalogue refused wait to be tried again.
    bool mayLagBehind() const;
    // Reads the folder again in the background, as after the watch began.
    void readFolderLater();
    // A function that reads the folder again and waits, at most the time it
    // is given, for the roll to be stored in step with it; whether it was.
    // It outlives the coordinator safely (false once it is gone), and is
    // for a pool thread.
    std::function<bool(std::chrono::milliseconds)> folderReader() const;
    // When the folder was last found to be an empty mount point, the mount
    // point its drive must be mounted on again (RollFolderPresence). A drive
    // mounted there again is not seen by the watch (it watches the folder
    // below the mount); whoever owns the coordinator looks for it and makes
    // a new one.
    std::optional<QString> awaitedMount() const;

    // What the event task does with each change; callable directly.
    void handle(const FSEvent& event);
    void reconcile(const QString& url);
    void removeFile(const QString& url);
    void addFile(const QString& url);

private:
    StorageCoordinator(std::shared_ptr<StorageCoordinatorWorker> worker, std::unique_ptr<FileSystemStream> stream);

    std::shared_ptr<StorageCoordinatorWorker> m_worker;
    std::unique_ptr<FileSystemStream> m_stream;
    std::shared_ptr<EventSequence<FSEvent>> m_contentEvents;
};
