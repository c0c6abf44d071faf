#pragma once

#include "FileSource.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>

class DatabaseQueue;
class StorageCoordinator;

// The one long-lived owner of the catalogue: it opens and migrates the
// database queue, keeps one storage coordinator (folder watcher) per roll
// that has a folder, and names, creates, fills, imports and deletes records.
//
// Every asynchronous operation leaves the caller's thread at once, runs on the
// roll manager's pool, does each write as one transaction on the database
// queue and reports through its QFuture (errors as RollkeepError subclasses:
// the store's StoreError for the database, RollManagerError for its own).
// Continue on the GUI thread with QFuture::then(qApp, ...).
//
// Where photos join or leave rolls (added, moved, deleted), the same
// transaction advances the dates of those rolls again
// (FilmRoll::advanceDatesAgain), so that a roll that steps its dates gives
// every photo its place.
//
// The coordinator map changes from several threads (start-up, folder rolls
// made or imported, rolls deleted) under one mutex. A coordinator's
// destruction waits for the change it may be writing, so coordinators are
// only ever destroyed after that mutex is released and outside any access to
// the database queue.
class RollManager : public QObject {
    Q_OBJECT

public:
    // Opens (creating when missing) the catalogue at `path`, migrates it and
    // starts the watchers of the rolls that have a folder. Throws the first
    // error of opening, migrating or the start-up read.
    explicit RollManager(const QString& path, bool enableTrace = false, QObject* parent = nullptr);
    ~RollManager() override;

    DatabaseQueue& dbQueue() const { return *m_dbQueue; }
    // What may be dropped on the library: file locations.
    static QStringList acceptedTypes();

    // The watcher map, read from any thread. storageCoordinatorsChanged() is
    // emitted after each change, from the thread that made it.
    QList<qint64> storageCoordinatorIDs() const;
    bool hasStorageCoordinator(std::optional<qint64> rollID) const;
    std::optional<QString> storageCoordinatorFolder(std::optional<qint64> rollID) const;
    // Starts watching `folder` for the roll (an absent id does nothing); a
    // coordinator already kept for the roll is replaced. Never throws.
    void addStorageCoordinator(std::optional<qint64> rollID, const QString& folder);
    // Drops the roll's coordinator, if any, which stops watching its folder.
    // Announced as a change even when there was none. Must not be called
    // inside an access to the database queue.
    void removeStorageCoordinator(std::optional<qint64> rollID);

    // The rolls whose folders were last found away (missing, or an empty
    // mount point where their drive was): they keep their photos meanwhile.
    QSet<qint64> awayRolls() const;

    // Whether the roll may not be in step with its folder: the kernel
    // refused to watch it (its folder is read again at an interval), or
    // changes the catalogue refused wait to be tried again.
    bool mayLagBehind(std::optional<qint64> rollID) const;
    // For such a roll, its folder is read again in the background (the roll
    // was selected).
    void readFolderIfLagging(std::optional<qint64> rollID);
    // Reads the roll's folder again and waits, on the pool, a few seconds at
    // most for the roll to be stored in step with it; yields the scans of
    // the folder the roll still does not list, which a write would leave
    // out (nothing for a roll without a watched folder).
    QFuture<QStringList> bringInStep(qint64 rollID);

    // "Roll N" with the smallest N from 1 that no roll is named exactly.
    QFuture<QString> nextRollName();

    // An empty collection with the next roll name.
    QFuture<FilmRoll> addRoll(FileSource fileSource);
    // The roll saved as it stands (no watcher even when it names a folder).
    QFuture<FilmRoll> addRoll(const FilmRoll& roll);
    // A new collection holding these photos (moved from their rolls if saved).
    QFuture<FilmRoll> addRoll(const QList<FilmPhoto>& photos, FileSource fileSource);
    // A new collection of the image files among `files`; nothing for an empty list.
    QFuture<std::optional<FilmRoll>> addRoll(const QStringList& files, FileSource fileSource);
    // A new roll for the folder, filled with its image files and watched once stored.
    QFuture<FilmRoll> addRoll(const QString& folder, FileSource fileSource);

    // Add to a saved roll. For a roll with no id, a non-empty list fails with
    // RollManagerError::Kind::unsavedRoll; nothing is written either way.
    QFuture<void> addImages(const QList<FilmPhoto>& photos, std::optional<qint64> rollID);
    QFuture<void> addImages(const QStringList& files, std::optional<qint64> rollID);

    // Each deletion is one transaction with at most one DELETE statement;
    // what refers to the rows is left to the schema's foreign keys.
    QFuture<void> deleteCameras(const QList<RKCamera>& cameras);
    QFuture<void> deleteCameras(const QList<std::optional<qint64>>& ids);
    QFuture<void> deleteLenses(const QList<RKLens>& lenses);
    QFuture<void> deleteLenses(const QList<std::optional<qint64>>& ids);
    QFuture<void> deleteFilmStocks(const QList<RKFilmStock>& filmStocks);
    QFuture<void> deleteFilmStocks(const QList<std::optional<qint64>>& ids);
    // Rolls drop their coordinators first, then their rows (and, through the
    // schema, their photos); folders and files stay on disk.
    QFuture<void> deleteRoll(const FilmRoll& roll);
    QFuture<void> deleteRoll(std::optional<qint64> id);
    QFuture<void> deleteRolls(const QList<std::optional<qint64>>& ids);
    QFuture<void> deleteImages(const QList<FilmPhoto>& photos);
    QFuture<void> deleteImages(const QList<std::optional<qint64>>& ids);

    // Dropped or chosen items: each folder becomes a new watched roll, or
    // gives the roll that mirrors it already (FolderRollMatch); loose files
    // join the selected collection, or (with addImagesToNewRoll, with no
    // selection or with a folder roll selected) make one new roll. Yields
    // the last folder's roll, else the loose files' new roll. A folder that
    // fails keeps the rolls made before it and fails with
    // RollManagerError::Kind::partialImport naming them.
    QFuture<std::optional<FilmRoll>> fileImport(const QStringList& items, const std::optional<FilmRoll>& selectedRoll,
                                                bool addImagesToNewRoll, FileSource fileSource);

Q_SIGNALS:
    void storageCoordinatorsChanged();
    // A file below a watched folder was written, replaced or moved in, or a
    // folder was moved in or is back after it was away (everything below
    // it): what they hold may differ from what was read of them, though no
    // photo changed. Emitted on the watcher's thread, for views that show
    // what the files hold (thumbnails).
    void fileChangedOnDisk(const QString& path);
    void folderChangedOnDisk(const QString& folder);
    // A folder made into a roll held scans whose names are not valid UTF-8,
    // which had to be left out (FilmRoll::readDirectoryContents): the user is
    // to rename them. Emitted from the thread that made the roll.
    void scansLeftOut(const QString& folder, const QStringList& names);
    // Photos of scans in a roll folder's subfolders, which an earlier version
    // listed, left the roll as it was brought in step with its folder (a
    // roll holds the images directly in its folder): `names` are the scans'
    // paths below the folder. What the user gave them is kept, and comes
    // back should a scan be moved up into the folder. Emitted on the
    // watcher's thread, once for each roll, when it happens.
    void photosLeftFromSubfolders(const QString& folder, const QStringList& names);
    // A roll's watch found its folder there, the roll in step with it, or
    // away (awayRolls()): after the reading that follows the start of the
    // watch, after the folder came back, or when it went. Emitted on the
    // watcher's thread.
    void rollFolderChecked(qint64 rollID, bool away);
    // The kernel refused to watch the roll's folder (`reason`, for the
    // user): it is still listed and read again at an interval, when
    // selected, on Refresh Folder and before a write. Emitted once until a
    // watch is taken, on the manager's thread through its event loop (so
    // the rolls found so at start-up are told of too).
    void liveUpdatesOff(qint64 rollID, const QString& folder, const QString& reason);

private:
    // The bodies of the operations, run on the pool; each database access
    // blocks that pool thread, never the caller's.
    QString chooseRollName();
    FilmRoll storeRollForPhotos(QList<FilmPhoto> photos, FileSource fileSource);
    std::optional<FilmRoll> storeRollForFiles(const QStringList& files, FileSource fileSource);
    // With `reuseMirroring`, a roll that mirrors the folder already is
    // returned as it is instead.
    FilmRoll storeDirectoryRoll(const QString& folder, FileSource fileSource, bool reuseMirroring = false);
    void storeImages(QList<FilmPhoto> photos, std::optional<qint64> rollID);
    void storeImageFiles(const QStringList& files, std::optional<qint64> rollID);
    qint64 deleteRows(const QString& table, const QList<std::optional<qint64>>& ids);
    void dropRolls(const QList<std::optional<qint64>>& ids, bool asList);
    std::optional<FilmRoll> importItems(const QStringList& items, const std::optional<FilmRoll>& selectedRoll,
                                        bool addImagesToNewRoll, FileSource fileSource);

    template <typename F>
    auto run(F body) -> QFuture<std::invoke_result_t<F&>>;

    void noteFolderChecked(qint64 rollID, bool away);
    void noteLiveUpdates(qint64 rollID, const QString& folder, const std::optional<QString>& refusal);
    // A drive mounted again on an empty mount point is not seen by the
    // roll's watch, which watches the folder below: those rolls are looked
    // at every few seconds, and watched anew once something is mounted there.
    void lookForRemountedDrives();

    std::unique_ptr<DatabaseQueue> m_dbQueue;
    mutable QMutex m_awayMutex;
    QSet<qint64> m_awayRolls;
    QSet<qint64> m_unwatchedRolls; // guarded by m_awayMutex: told of once
    QTimer* m_remountCheck = nullptr;
    mutable QMutex m_coordinatorsMutex;
    std::map<qint64, std::unique_ptr<StorageCoordinator>> m_storageCoordinators;
    QThreadPool m_pool;
};
