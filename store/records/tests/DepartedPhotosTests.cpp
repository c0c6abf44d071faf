// Values kept for photos whose files went away, and the changes a roll's
// folder makes to the photo list, on a real catalogue file.
#include "DepartedPhotos.h"
#include "ObservedCatalogueFixture.h"
#include "RollFolderChanges.h"
#include "SqlStatement.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QDateTime rollStart(QDate(2024, 12, 4), QTime(18, 31, 6), Qt::UTC);
const QDateTime pinnedDate(QDate(2024, 12, 4), QTime(21, 0), Qt::UTC);

class DepartedPhotosTest : public ObservedCatalogueFixture {
protected:
    qint64 folderRoll(const QString& path) { return addRoll(QString(), path); }

    qint64 photoAt(qint64 roll, const QString& path)
    {
        return write([&](Database& db) { return inserted(db, FilmPhoto::fromFilePath(path, roll)); });
    }

    // The user's own values on a photo: an aperture, a shutter speed, a
    // lens and a pinned date.
    FilmPhoto giveValues(qint64 id, qint64 lens, double aperture)
    {
        FilmPhoto photo = this->photo(id);
        photo.aperture = aperture;
        photo.shutterSpeed = 1.0 / 250;
        photo.lensID = lens;
        photo.captureDate = pinnedDate;
        photo.datePinned = true;
        write([&](Database& db) { photo.save(db); });
        return photo;
    }

    template <typename F>
    QSet<qint64> change(F&& body)
    {
        return write([&](Database& db) { return body(db); });
    }

    std::optional<FilmPhoto> photoOf(qint64 roll, const QString& path)
    {
        return read([&](Database& db) -> std::optional<FilmPhoto> {
            const QList<FilmPhoto> found = FilmPhoto::fetchAll(
                db, u"WHERE \"t\".\"filmRollId\" = ? AND \"t\".\"url\" = ?"_s, {roll, path});
            return found.isEmpty() ? std::nullopt : std::optional<FilmPhoto>(found.first());
        });
    }

    qint64 kept()
    {
        return read([](Database& db) { return db.scalar(u"SELECT count(*) FROM departedPhoto"_s).toLongLong(); });
    }
};

TEST_F(DepartedPhotosTest, AFileThatComesBackBringsItsPhotoWithItsIdAndEveryValue)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const qint64 lens = addLens(u"Nikon"_s, u"50mm"_s);
    const QString file = u"/scans/Roll/frame_05.jpg"_s;
    const FilmPhoto before = giveValues(photoAt(roll, file), lens, 5.6);

    EXPECT_EQ(change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {file}); }), QSet<qint64>{roll});
    EXPECT_FALSE(photoOf(roll, file));
    EXPECT_EQ(kept(), 1);

    EXPECT_EQ(change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); }), QSet<qint64>{roll});
    EXPECT_EQ(photoOf(roll, file), before);
    EXPECT_EQ(kept(), 0);
    // Once back, it is an ordinary photo: arriving again changes nothing.
    EXPECT_TRUE(change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); }).isEmpty());
}

TEST_F(DepartedPhotosTest, AnUnpinnedDateComesBackAsTheRollsDate)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const QString file = u"/scans/Roll/a.jpg"_s;
    const qint64 id = photoAt(roll, file);
    write([&](Database& db) {
        db.execute(u"UPDATE filmPhoto SET captureDate = ?, aperture = 4 WHERE id = ?"_s, {rollStart, id});
    });
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {file}); });
    // The roll's date changed while the file was away.
    const QDateTime later = rollStart.addDays(2);
    write([&](Database& db) { db.execute(u"UPDATE filmRoll SET captureDate = ? WHERE id = ?"_s, {later, roll}); });

    change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); });
    const FilmPhoto back = *photoOf(roll, file);
    EXPECT_EQ(back.id, id);
    EXPECT_EQ(back.aperture, 4.0);
    EXPECT_FALSE(back.datePinned);
    EXPECT_EQ(back.captureDate, later);
}

// A roll on 2024/ and another on 2024/RollB/, and a collection holding one
// of RollB's scans: what the outer roll's folder does never touches the
// inner roll's photos, and the inner roll's own changes are its own. The
// outer roll holds a photo of the file, as an earlier version added scans
// of subfolders: once it left, it never comes back to the outer roll.
TEST_F(DepartedPhotosTest, TheOuterRollsChangesLeaveTheInnerRollsPhotosAlone)
{
    const qint64 outer = folderRoll(u"/scans/2024"_s);
    const qint64 inner = folderRoll(u"/scans/2024/RollB/"_s);
    const qint64 picks = addRoll(u"Picks"_s);
    const QString file = u"/scans/2024/RollB/b1.jpg"_s;
    photoAt(outer, file);
    const qint64 innerPhoto = photoAt(inner, file);
    const qint64 picksPhoto = photoAt(picks, file);
    const qint64 lens = addLens(u"Leica"_s, u"Summicron"_s);
    giveValues(innerPhoto, lens, 2.0);
    giveValues(picksPhoto, lens, 8.0);

    struct Case {
        const char* name;
        std::function<QSet<qint64>(Database&)> leave;
        QSet<qint64> changed;
    };
    const Case cases[] = {
        {"a file deleted", [&](Database& db) { return RollFolderChanges::filesLeft(db, outer, {file}); },
            {outer, picks}},
        {"the folder moved away",
            [&](Database& db) { return RollFolderChanges::folderLeft(db, outer, u"/scans/2024/RollB"_s); }, {picks}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(change(c.leave), c.changed);
        EXPECT_FALSE(photoOf(outer, file));
        EXPECT_FALSE(photoOf(picks, file));
        ASSERT_TRUE(photoOf(inner, file));
        EXPECT_EQ(photoOf(inner, file)->aperture, 2.0);

        // Back: the outer roll brings back the collection's; a file in a
        // subfolder is none of its own.
        EXPECT_EQ(change([&](Database& db) { return RollFolderChanges::fileArrived(db, outer, file); }),
            (QSet<qint64>{picks}));
        EXPECT_FALSE(photoOf(outer, file));
        EXPECT_EQ(photoOf(picks, file)->id, picksPhoto);
        EXPECT_EQ(photoOf(picks, file)->aperture, 8.0);
    }

    // The inner roll's photo left through its own folder: the outer roll's
    // watch seeing the file again does not decide for it.
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, inner, {file}); });
    EXPECT_FALSE(photoOf(inner, file));
    EXPECT_FALSE(photoOf(picks, file)) << "a collection's photo goes with the file";
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, outer, file); });
    EXPECT_FALSE(photoOf(inner, file));
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, inner, file); });
    EXPECT_EQ(photoOf(inner, file)->id, innerPhoto);
    EXPECT_EQ(photoOf(inner, file)->aperture, 2.0);

    // Renames made by the outer roll's folder move only what it answers for.
    change([&](Database& db) {
        return RollFolderChanges::folderRenamed(db, outer, u"/scans/2024/RollB"_s, u"/scans/2024/RollC"_s);
    });
    EXPECT_EQ(photoOf(inner, file)->id, innerPhoto);
    EXPECT_FALSE(photoOf(outer, u"/scans/2024/RollC/b1.jpg"_s));
}

TEST_F(DepartedPhotosTest, ANameReturningElsewhereOrAfterADeletionInTheApplicationComesBackBlank)
{
    const qint64 roll = folderRoll(u"/scans/X/"_s);
    const qint64 lens = addLens(u"Zeiss"_s, u"Planar"_s);
    const QString file = u"/scans/X/a.jpg"_s;
    giveValues(photoAt(roll, file), lens, 11.0);
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {file}); });

    // The same name in another roll's folder, and the same file in a new
    // roll made on the same folder: no values come with it.
    const qint64 other = folderRoll(u"/scans/Y/"_s);
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, other, u"/scans/Y/a.jpg"_s); });
    const qint64 second = folderRoll(u"/scans/X/"_s);
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, second, file); });
    for (const auto& [inRoll, path] : {std::pair{other, u"/scans/Y/a.jpg"_s}, std::pair{second, file}}) {
        const std::optional<FilmPhoto> blank = photoOf(inRoll, path);
        ASSERT_TRUE(blank);
        EXPECT_FALSE(blank->aperture || blank->lensID || blank->datePinned);
    }
    EXPECT_FALSE(photoOf(roll, file));

    // The roll's own photo comes back; deleted in the application, it is
    // gone for good, even when its file leaves and comes back once more.
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); });
    const qint64 id = photoOf(roll, file)->id.value();
    write([&](Database& db) { db.execute(u"DELETE FROM filmPhoto WHERE id = ?"_s, {id}); });
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {file}); });
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); });
    const FilmPhoto blank = *photoOf(roll, file);
    EXPECT_NE(blank.id, id);
    EXPECT_FALSE(blank.aperture || blank.lensID || blank.datePinned);
}

// A photo of the file comes into the roll another way while its old values
// are kept (added by hand, or moved from another roll), then the user deletes
// it: the old values do not come back with the file.
TEST_F(DepartedPhotosTest, APhotoOfTheFileComingInAnotherWayDropsWhatWasKept)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const qint64 picks = addRoll(u"Picks"_s);
    const qint64 lens = addLens(u"Pentax"_s, u"SMC 50"_s);
    const QStringList files{u"/scans/Roll/a.jpg"_s, u"/scans/Roll/b.jpg"_s, u"/scans/Roll/c.jpg"_s};
    for (const QString& file : files)
        giveValues(photoAt(roll, file), lens, 2.0);
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, files); });
    ASSERT_EQ(kept(), 3);

    const qint64 added = photoAt(roll, files[0]);
    const qint64 moved = photoAt(picks, files[1]);
    write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET filmRollId = ? WHERE id = ?"_s, {roll, moved}); });
    EXPECT_EQ(kept(), 1) << "what was kept for another file stays";
    write([&](Database& db) {
        db.execute(u"DELETE FROM filmPhoto WHERE id IN (?, ?)"_s, {added, moved});
    });
    for (const QString& file : files)
        change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); });
    EXPECT_FALSE(photoOf(roll, files[0])->aperture);
    EXPECT_FALSE(photoOf(roll, files[1])->aperture);
    EXPECT_EQ(photoOf(roll, files[2])->aperture, 2.0);
}

// Only what the user gave is kept: a photo that showed nothing but its
// roll's values (a program's preview file, made and deleted) leaves no row
// behind and comes back blank; one with a value of its own or a pinned date
// comes back with its id and values.
TEST_F(DepartedPhotosTest, OnlyPhotosCarryingTheUsersValuesAreKept)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const qint64 lens = addLens(u"Canon"_s, u"FD 50mm"_s);
    struct Case {
        QString name;
        std::function<void(FilmPhoto&)> give;
        bool kept;
    };
    const QList<Case> cases{
        {u"blank"_s, [](FilmPhoto&) {}, false},
        {u"roll date"_s, [](FilmPhoto& photo) { photo.captureDate = rollStart; }, false},
        {u"aperture"_s, [](FilmPhoto& photo) { photo.aperture = 4.0; }, true},
        {u"shutter speed"_s, [](FilmPhoto& photo) { photo.shutterSpeed = 1.0 / 60; }, true},
        {u"focal length"_s, [](FilmPhoto& photo) { photo.focalLength = 35.0; }, true},
        {u"lens"_s, [&](FilmPhoto& photo) { photo.lensID = lens; }, true},
        {u"pinned date"_s, [](FilmPhoto& photo) {
             photo.captureDate = pinnedDate;
             photo.datePinned = true;
         }, true},
    };
    for (const Case& test : cases) {
        const QString file = u"/scans/Roll/%1.jpg"_s.arg(test.name);
        const qint64 id = photoAt(roll, file);
        FilmPhoto photo = this->photo(id);
        test.give(photo);
        write([&](Database& db) { photo.save(db); });
        change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {file}); });
        EXPECT_FALSE(photoOf(roll, file)) << qPrintable(test.name);
        const qint64 rows = read([&](Database& db) {
            return db.scalar(u"SELECT count(*) FROM departedPhoto WHERE url = ?"_s, {file}).toLongLong();
        });
        EXPECT_EQ(rows, test.kept ? 1 : 0) << qPrintable(test.name);
        change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); });
        const std::optional<FilmPhoto> back = photoOf(roll, file);
        ASSERT_TRUE(back) << qPrintable(test.name);
        EXPECT_EQ(back->id == id, test.kept) << qPrintable(test.name);
        if (test.kept) {
            EXPECT_EQ(back->aperture, photo.aperture) << qPrintable(test.name);
            EXPECT_EQ(back->shutterSpeed, photo.shutterSpeed) << qPrintable(test.name);
            EXPECT_EQ(back->focalLength, photo.focalLength) << qPrintable(test.name);
            EXPECT_EQ(back->lensID, photo.lensID) << qPrintable(test.name);
            EXPECT_EQ(back->datePinned, photo.datePinned) << qPrintable(test.name);
        }
    }
}

// A photo that comes into the roll with its file's identity drops nothing
// kept: values kept at its name for another file (a scan that left and may
// come back under another name) stay, whatever the volume keeps of
// identities, and so do rows kept before identities were recorded. Only a
// photo without identity (added by hand) drops what was kept at its name.
TEST_F(DepartedPhotosTest, APhotoInsertedAtANameDropsNothingKeptForAnotherFile)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const QString file = u"/scans/Roll/a.tif"_s;
    // Kept rows at the name: one from before identities, one on a stick,
    // one on a disk.
    write([&](Database& db) {
        const QString insert = u"INSERT INTO departedPhoto (id, filmRollId, url, filename, aperture, departedAt, "
                               "fileDevice, fileInode, fileSize, fileModified, fileBorn, fileFingerprint) "
                               "VALUES (?, ?, ?, 'a', ?, '2024-12-04 18:00:00', ?, ?, ?, ?, ?, ?)"_s;
        db.execute(insert, {901, roll, file, 2.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        db.execute(insert, {902, roll, file, 4.0, QVariant(), QVariant(), 1000, 7, QVariant(), 22});
        db.execute(insert, {903, roll, file, 8.0, 2049, 33, 1000, 7, 330, 33});
    });
    const auto keptIds = [&] {
        return read([&](Database& db) {
            QList<qint64> ids;
            db.forEachRow(u"SELECT id FROM departedPhoto ORDER BY id"_s, {},
                [&](const SqlStatement& row) { ids.append(row.requiredInt64(0)); });
            return ids;
        });
    };
    const QString insertPhoto = u"INSERT INTO filmPhoto (filmRollId, url, filename, fileDevice, fileInode, fileSize, "
                                "fileModified, fileBorn, fileFingerprint) VALUES (?, ?, 'a', ?, ?, ?, ?, ?, ?)"_s;
    // A new scan on a stick, of the same size and time, other contents;
    // then one on a disk, given a freed inode.
    write([&](Database& db) { db.execute(insertPhoto, {roll, file, QVariant(), QVariant(), 1000, 7, QVariant(), 99}); });
    EXPECT_EQ(keptIds(), (QList<qint64>{901, 902, 903}));
    write([&](Database& db) {
        db.execute(u"DELETE FROM filmPhoto WHERE filmRollId = ?"_s, {roll});
        db.execute(insertPhoto, {roll, file, 2049, 33, 1000, 7, 440, 44});
    });
    EXPECT_EQ(keptIds(), (QList<qint64>{901, 902, 903}));
    // Given another identity at its name, it drops none either.
    write([&](Database& db) {
        db.execute(u"UPDATE filmPhoto SET fileInode = 55, fileBorn = 550, fileFingerprint = 55 WHERE url = ?"_s, {file});
    });
    EXPECT_EQ(keptIds(), (QList<qint64>{901, 902, 903}));
    // A photo added by hand, without identity: nothing tells its file from
    // the others, and the roll never has both.
    write([&](Database& db) {
        db.execute(u"DELETE FROM filmPhoto WHERE filmRollId = ?"_s, {roll});
        db.execute(insertPhoto, {roll, file, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    });
    EXPECT_TRUE(keptIds().isEmpty());
}

// Keeping one never deletes another: a photo renamed onto a name where
// values are kept for a file that left it drops none of them, and, leaving
// in its turn, is kept beside them.
TEST_F(DepartedPhotosTest, APhotoRenamedOntoANameWithKeptValuesDropsNoneOfThem)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const qint64 lens = addLens(u"Minolta"_s, u"Rokkor 58"_s);
    const QString first = u"/scans/Roll/a.jpg"_s;
    const QString second = u"/scans/Roll/b.jpg"_s;
    giveValues(photoAt(roll, first), lens, 2.0);
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {first}); });
    ASSERT_EQ(kept(), 1);

    const qint64 moving = photoAt(roll, second);
    giveValues(moving, lens, 8.0);
    change([&](Database& db) { return RollFolderChanges::fileRenamed(db, roll, second, first); });
    ASSERT_TRUE(photoOf(roll, first));
    EXPECT_EQ(photoOf(roll, first)->id, moving);
    EXPECT_EQ(kept(), 1) << "what was kept for the file that left a.jpg stays";
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {first}); });
    EXPECT_EQ(kept(), 2);
}

TEST_F(DepartedPhotosTest, ASecondDepartureKeepsTheLatestValues)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const QString file = u"/scans/Roll/a.jpg"_s;
    const qint64 id = photoAt(roll, file);
    write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 4 WHERE id = ?"_s, {id}); });
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {file}); });
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); });
    write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 16 WHERE id = ?"_s, {id}); });
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {file}); });
    EXPECT_EQ(kept(), 1);
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); });
    EXPECT_EQ(photoOf(roll, file)->id, id);
    EXPECT_EQ(photoOf(roll, file)->aperture, 16.0);
}

// Drives holding finished rolls are unplugged for months: what was kept
// goes only with its roll.
// A listing is read in two steps: the names and sizes, then the contents of
// look-alikes. A file renamed or deleted in between leaves the listing
// (its own event tells what became of it); it is never decided by size and
// time alone, which would take it for any of its look-alikes.
TEST_F(DepartedPhotosTest, AFileGoneBeforeItsContentsAreReadLeavesTheListing)
{
    const QString scans = folder.filePath(u"Roll"_s);
    ASSERT_TRUE(QDir().mkpath(scans));
    QStringList paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        paths.append(scans + u'/' + QLatin1StringView(name));
        QFile file(paths.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, name[0]));
    }
    RollFolderChanges::Listing listing = RollFolderChanges::identify(paths);
    ASSERT_EQ(listing.size(), 3);
    ASSERT_TRUE(QFile::rename(paths[0], scans + u"/moved.jpg"_s));
    ASSERT_TRUE(QFile::remove(paths[2]));
    RollFolderChanges::readContents(*queue, folderRoll(scans), listing, RollFolderChanges::Reading::all);
    ASSERT_EQ(listing.size(), 1);
    EXPECT_EQ(listing.first().path, paths[1]);
    EXPECT_TRUE(listing.first().identity && listing.first().identity->fingerprint);
}

TEST_F(DepartedPhotosTest, KeptValuesStayWhileTheirRollExistsAndGoWithItOrWithoutTheirModels)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const qint64 gone = folderRoll(u"/scans/Deleted/"_s);
    const qint64 lens = addLens(u"Canon"_s, u"FD 50"_s);
    giveValues(photoAt(roll, u"/scans/Roll/recent.jpg"_s), lens, 2.8);
    giveValues(photoAt(gone, u"/scans/Deleted/x.jpg"_s), lens, 4.0);
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addYears(-3);
    write([&](Database& db) {
        const QList<FilmPhoto> all = FilmPhoto::fetchAll(db);
        QList<qint64> ids;
        for (const FilmPhoto& photo : all)
            ids.append(*photo.id);
        DepartedPhotos::remove(db, ids, longAgo);
    });
    EXPECT_EQ(kept(), 2);

    write([&](Database& db) { db.execute(u"DELETE FROM filmRoll WHERE id = ?"_s, {gone}); });
    EXPECT_EQ(kept(), 1);

    // A lens deleted meanwhile: the photo comes back without it.
    write([&](Database& db) { db.execute(u"DELETE FROM lens WHERE id = ?"_s, {lens}); });
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, u"/scans/Roll/recent.jpg"_s); });
    const FilmPhoto back = *photoOf(roll, u"/scans/Roll/recent.jpg"_s);
    EXPECT_EQ(back.aperture, 2.8);
    EXPECT_FALSE(back.lensID);
    EXPECT_EQ(back.captureDate, pinnedDate);
}

TEST_F(DepartedPhotosTest, APhotoWhoseIdWasTakenComesBackUnderANewOne)
{
    const qint64 roll = folderRoll(u"/scans/Roll/"_s);
    const QString file = u"/scans/Roll/a.jpg"_s;
    const qint64 id = photoAt(roll, file);
    write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 4 WHERE id = ?"_s, {id}); });
    change([&](Database& db) { return RollFolderChanges::filesLeft(db, roll, {file}); });
    // Only a catalogue changed by hand gives an old id to another photo.
    write([&](Database& db) {
        db.execute(u"INSERT INTO filmPhoto (id, filmRollId, url, filename) VALUES (?, ?, '/scans/Roll/b.jpg', 'b')"_s,
            {id, roll});
    });
    change([&](Database& db) { return RollFolderChanges::fileArrived(db, roll, file); });
    const FilmPhoto back = *photoOf(roll, file);
    EXPECT_NE(back.id, id);
    EXPECT_EQ(back.aperture, 4.0);
    EXPECT_EQ(photoOf(roll, u"/scans/Roll/b.jpg"_s)->id, id);
}

} // namespace
