#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class Database;

// What a change in a roll's folder does to the photo list: for the roll's
// folder watch and for Film Roll › Refresh Folder.
//
// Each change is made for one roll, the one whose folder changed, and
// answers for the photos of that roll and of every roll whose own folder
// does not hold the file (collections, above all). A roll whose folder
// holds the file learns of the change through its own watch or refresh and
// decides for itself: a roll on a folder inside another roll's folder is
// never emptied by the outer roll's watch, and keeps its photos while its
// own folder is away.
//
// Photos whose files left are deleted with their values kept
// (DepartedPhotos); a file that comes back brings them back. Each change
// gives the rolls whose photos it added, removed or moved, for the caller
// to advance their dates again (FilmRoll::advanceDatesAgain). All run inside
// the caller's transaction.
namespace RollFolderChanges {

// The files at these stored locations (as the rows hold them) are gone.
QSet<qint64> filesLeft(Database& database, qint64 roll, const QStringList& storedFiles);
// The folder, with everything below it, is gone.
QSet<qint64> folderLeft(Database& database, qint64 roll, const QString& folder);
// The image file is in the roll's folder: the photos kept for it come back,
// and the roll gets a new photo of it when it had none kept.
QSet<qint64> fileArrived(Database& database, qint64 roll, const QString& file);
// Renamed or moved within the folder: the photos follow with their values.
// Where the new name has a photo already (a file renamed over another, as
// metadata writers do), that one stays and the one left behind goes.
QSet<qint64> fileRenamed(Database& database, qint64 roll, const QString& from, const QString& to);
QSet<qint64> folderRenamed(Database& database, qint64 roll, const QString& from, const QString& to);
// The roll's own photos of these files, deleted while its folder was going
// away, come back: a roll keeps its photos while its folder is away.
QSet<qint64> keptWhileAway(Database& database, qint64 roll, const QStringList& files);
// The stored locations of the roll's photos.
QSet<QString> storedFiles(Database& database, qint64 roll);

} // namespace RollFolderChanges
