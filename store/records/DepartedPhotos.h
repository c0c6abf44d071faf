#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;

// Values kept for photos whose scan files went away (table "departedPhoto").
//
// A photo deleted because its file left the roll's folder (deleted, moved
// away, or gone with the folder) is kept here with every value it had,
// under its own id. When a file comes back to the same location in the same
// roll (restored from a backup, moved back, the folder brought back), the
// photo comes back as it was, under that id, so that what refers to the
// photo (a selection, an open viewer) finds it again. A photo the user
// deletes in the application is never kept.
//
// What is kept goes with its roll, goes once the roll has a photo of the
// file again (however it got it), and is forgotten after `retentionDays`.
// Days rather than minutes: a folder is moved to another drive for a trip,
// or restored from a backup after a disk failed, and comes back days or weeks
// later. Not for ever: a file returning under an old name long after is more
// likely a new scan than the old one, and should not take its values.
class DepartedPhotos {
public:
    static constexpr int retentionDays = 30;

    // Deletes the photos with these ids and keeps their values, as gone at
    // `when`; what was kept before for the same file in the same roll is
    // replaced. Gives the rolls that lost a photo.
    static QSet<qint64> remove(Database& database, const QList<qint64>& photoIDs, const QDateTime& when);
    // The rolls that keep a photo of the file (a stored location).
    static QSet<qint64> rollsKeeping(Database& database, const QString& file);
    // The photos kept for these files (stored locations) in these rolls come
    // back, each into a roll that has no photo of its file now. A pinned date
    // comes back as it was; an unpinned one takes the roll's date, as date
    // advancing would give it (a roll that steps its dates steps it again
    // afterwards). Gives the rolls that got a photo back.
    static QSet<qint64> bringBack(Database& database, const QStringList& files, const QSet<qint64>& rolls);
    // Forgets what went away more than `retentionDays` before `now`; gives
    // how many photos were forgotten.
    static qint64 purge(Database& database, const QDateTime& now);
};
