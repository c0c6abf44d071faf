#pragma once

#include <QList>
#include <QString>

class Database;

// A roll's folder renamed or moved within its parent while it was watched:
// the roll follows it, with every photo, every value and every value kept
// for its departed photos (DepartedPhotos), as the file manager shows the
// folder under its new name. Rolls whose folders lie inside it follow too,
// and so do the photos of other rolls (collections) of files inside it.
namespace RollFolderMove {

struct MovedRoll {
    qint64 roll = 0;
    QString folder; // where its folder is now
};

// Every location at or below `from` is rewritten to the same place below
// `to`, inside the caller's transaction. A roll named after its folder
// takes the folder's new name; a name the user gave stays. Gives the folder
// rolls whose folders moved, each with its new folder. The photos keep their
// file names, and so their places in their rolls' dates.
QList<MovedRoll> follow(Database& database, const QString& from, const QString& to);

} // namespace RollFolderMove
