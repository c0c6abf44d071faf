#pragma once

#include "FileArrivals.h"
#include "PhotoIdentities.h"
#include "FileIdentity.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Values kept for photos whose scan files went away (table "departedPhoto").
//
// A photo deleted because its file left the roll's folder (deleted, moved
// away, or gone with the folder) is kept here with every value it had, the
// identity of its file (FileIdentity) among them, under its own id, when it
// carried a value the user gave: one of its own (a film stock, camera,
// lens, focal length, aperture or shutter speed of its own) or a pinned
// date. A photo that only showed its roll's values is not kept: a program
// that makes and deletes preview files in the folder would otherwise fill
// the catalogue with rows that hold nothing. Keeping a photo never deletes
// what was kept for another file, at its name or elsewhere. When the
// file comes back (restored from a backup, moved back, the folder brought
// back, or found under another name by its identity), the photo comes back
// as it was, under that id, so that what refers to the photo (a selection,
// an open viewer) finds it again. A photo the user deletes in the
// application is never kept.
//
// What is kept stays while its roll exists: drives holding finished rolls
// are unplugged for months, and their scans must find their values when they
// come back. It goes with its roll, and once the roll has a photo of the
// same file again, however it got it (the table's triggers).
class DepartedPhotos {
public:
    // A photo deleted without being kept (it carried no value of the
    // user's): what it takes to bring it back with its id for a while (see
    // restoreUnkept).
    struct Unkept {
        qint64 id = 0;
        qint64 roll = 0;
        QString url;
        std::optional<FileIdentity> identity;
    };

    // Deletes the photos with these ids and keeps the values of those that
    // carried the user's, as gone at `when`. The others are added to
    // `unkept` when given. Gives the rolls that lost a photo.
    static QSet<qint64> remove(Database& database, const QList<qint64>& photoIDs, const QDateTime& when,
        QList<Unkept>* unkept = nullptr);
    // The photos come back as they were, each under its id, unless its id
    // was taken since or its roll lists its file again. Gives the rolls that
    // got a photo back.
    static QSet<qint64> restoreUnkept(Database& database, const QList<Unkept>& photos);
    // The condition, over the columns of a photo or a kept row, that it
    // carries a value the user gave.
    static QString hasOwnValue();
    // The rolls that keep a photo of the file (a stored location).
    static QSet<qint64> rollsKeeping(Database& database, const QString& file);
    // The photos kept for these files (stored locations) in these rolls come
    // back, the latest kept for each file, each into a roll that has no
    // photo of its file now. A pinned date comes back as it was; an unpinned
    // one takes the roll's date, as date advancing would give it (a roll
    // that steps its dates steps it again afterwards). Gives the rolls that
    // got a photo back.
    static QSet<qint64> bringBack(Database& database, const QStringList& files, const QSet<qint64>& rolls);
    // Everything the roll keeps: the kept photos' ids, locations, their
    // files' identities and when they left, for FileArrivals to decide with.
    static QList<FileArrivals::Known> keptIn(Database& database, qint64 roll);
    // Those of them the arriving files may be, in the same order.
    static QList<FileArrivals::Known> keptIn(
        Database& database, qint64 roll, const PhotoIdentities::Candidates& near);
    // The kept photo comes back at the stored location `file` (its file
    // found there, under its old name or another), with that identity;
    // gives its roll, or nothing when it did not come back.
    static std::optional<qint64> bringBackAt(Database& database, qint64 keptID, const QString& file,
        const std::optional<FileIdentity>& identity);
};
