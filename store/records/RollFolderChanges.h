#pragma once

#include "DepartedPhotos.h"
#include "FileIdentity.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class DatabaseQueue;

// What a change in a roll's folder does to the photo list: for the roll's
// folder watch and for Film Roll › Refresh Folder.
//
// A folder roll holds the images directly inside its folder: a file in a
// subfolder (exported copies in "web/", another roll's folder nested inside)
// never joins it, and a photo of such a file leaves it.
//
// What each arriving file is (the photo of its name, a photo or kept values
// that follow it from another name, or new) is decided by FileArrivals for
// every file of a listing at once; these apply its decisions.
//
// Each change also answers for the photos of every roll whose own folder
// does not hold the file (collections, above all), by the file's location.
// A roll whose folder holds the file learns of the change through its own
// watch or refresh and decides for itself: a roll on a folder inside
// another roll's folder is never emptied by the outer roll's watch, and
// keeps its photos while its own folder is away.
//
// Photos whose files left are deleted with their values kept
// (DepartedPhotos); a file that comes back brings them back. Each change
// gives the rolls whose photos it added, removed or moved, for the caller
// to advance their dates again (FilmRoll::advanceDatesAgain). All run inside
// the caller's transaction.
namespace RollFolderChanges {

// An image found in the roll's folder, and the identity of its file when
// it was listed (none when it was gone by then).
struct ListedFile {
    QString path;
    std::optional<FileIdentity> identity;
};
using Listing = QList<ListedFile>;
// Looks each file up on disk; outside a transaction, since disks can be slow.
Listing identify(const QStringList& paths);
// Which files' contents readContents reads: those whose fingerprints decide
// what they are, or every file without one recorded.
enum class Reading { whereDeciding, all };
// Gives each listed file the fingerprint of its contents: the one recorded
// for it where the catalogue shows it unchanged, else read from the file
// (as `reading` says). Outside any transaction, one read of the catalogue
// and then of the files, so that the catalogue's write never waits for a
// disk reading the contents of a folder's scans; reconcile and stepOf then
// compare them. A file gone since it was listed leaves the listing: its own
// event tells what became of it.
void readContents(DatabaseQueue& queue, qint64 roll, Listing& listing, Reading reading);

// The files at these stored locations (as the rows hold them) are gone.
// The photos deleted without being kept (DepartedPhotos) are added to
// `unkept` when given.
QSet<qint64> filesLeft(Database& database, qint64 roll, const QStringList& storedFiles,
    QList<DepartedPhotos::Unkept>* unkept = nullptr);
// The folder, with everything below it, is gone.
QSet<qint64> folderLeft(Database& database, qint64 roll, const QString& folder);
// The file at `file` is as the disk shows it now: an image directly in the
// roll's folder joins the roll by its identity, as above (the photo of its
// file, the values kept for it, the photo of its name, or a new photo); the
// other rolls get back the photos kept for its location.
QSet<qint64> fileArrived(Database& database, qint64 roll, const QString& file);
// These files are as the disk shows them now, whether there or gone (after
// a batch of changes): those that are gone lose their photos, and those
// that are there join as by fileArrived, every file found by its identity
// before any is taken by its name, so that a chain of renames handled late
// ends with each photo on its file.
QSet<qint64> filesSeen(Database& database, qint64 roll, const QStringList& files);
// Renamed or moved within the watched folder: the photo at `from` follows
// the file to `to`, whatever the two names hold when this is handled (a
// later change tells where the file went on to). Where the new name has a
// photo already (a file renamed over another), the moving photo takes the
// name and the other leaves, its values kept, as a catch-up would find it.
// A file moved into a subfolder leaves the roll.
QSet<qint64> fileRenamed(Database& database, qint64 roll, const QString& from, const QString& to);
QSet<qint64> folderRenamed(Database& database, qint64 roll, const QString& from, const QString& to);
// The roll's own photos of these files, deleted while its folder was going
// away, come back: a roll keeps its photos while its folder is away.
QSet<qint64> keptWhileAway(Database& database, qint64 roll, const QStringList& files);
// The scans were rewritten under their names by Rollkeep's own write
// (exiftool writes through a copy, which gives each a new inode): the
// roll's photos of them take the identities the files have now, at once,
// since the watch may hear of the rewrite too late (the application quit
// right after the write).
void scansRewritten(Database& database, qint64 roll, const QStringList& files);
// The stored locations of the roll's photos.
QSet<QString> storedFiles(Database& database, qint64 roll);

// Whether the roll's photos are exactly those of the listed images, each
// with the identity its file has now, or but for photos whose identities
// (or, on volumes without stable inodes, fingerprints) were never recorded
// (made before they were kept), or not.
enum class Step { inStep, unrecorded, changed };
Step stepOf(Database& database, qint64 roll, const Listing& listing);
// Brings the roll in step with `listing`, every image directly in its
// folder `folder`: photos of files that are gone, or lie in a subfolder,
// leave; a photo of a file the listing passes over (a name that cannot be
// read) stays while the file is there; every listed image joins by its
// identity, as by filesSeen. A photo that leaves because its file lies in a
// subfolder (listed so by an earlier version) takes its file's identity
// first, so that what it kept comes back should the file be moved up into
// the folder; the paths of those files are added to `leftFromSubfolders`
// when given.
QSet<qint64> reconcile(Database& database, qint64 roll, const QString& folder, const Listing& listing,
    QStringList* leftFromSubfolders = nullptr);

} // namespace RollFolderChanges
