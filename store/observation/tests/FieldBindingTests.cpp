/*
 * Tests the writes behind the editors by reading the stored rows back after each one. One fixture
 * has photos in two rolls, for edits that select by id or by file; the other has a single roll
 * dated frame by frame, for the bindings of a photo and of a roll. Column edits give a future that
 * must be waited for before the rows are read. A binding's setValue gives an optional error, so
 * EXPECT_FALSE around it means that the write succeeded.
 */
#include "FilmRollMetadataBindings.h"
#include "ObservedCatalogueFixture.h"
#include "PhotoColumnEdit.h"
#include "PhotoMetadataBindings.h"
#include "ShownValueUpdates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Ids = QList<std::optional<qint64>>;

// Photo a lies in the first roll, b and c in the second. All three start with the same lens of
// their own, so a reset that reaches too far or not far enough shows.
class ColumnEdits : public ObservedCatalogueFixture
{
protected:
    void SetUp() override
    {
        ObservedCatalogueFixture::SetUp();
        firstRoll = addRoll(QStringLiteral("First"));
        secondRoll = addRoll(QStringLiteral("Second"));
        lens = addLens(QStringLiteral("Nikon"), QStringLiteral("50mm"));
        a = addPhoto(firstRoll, QStringLiteral("a.jpg"));
        b = addPhoto(secondRoll, QStringLiteral("b.jpg"));
        c = addPhoto(secondRoll, QStringLiteral("c.jpg"));
        // Waited for, so that each test starts with the lens stored.
        PhotoColumnEdit::setValue(FilmPhoto::Columns::lensID, Ids { a, b, c }, lens, *queue)
            .waitForFinished();
    }

    // Reads the photo's own column, not the lens a view would show, so nullopt means the photo has
    // none of its own.
    std::optional<qint64> lensOf(qint64 id) { return photo(id).lensID; }

    qint64 firstRoll = 0, secondRoll = 0, lens = 0, a = 0, b = 0, c = 0;
};

TEST_F(ColumnEdits, byIdsAcrossRollsAndNothingForEmptyOrUnknownIds)
{
    EXPECT_EQ(lensOf(a), lens);
    // The two ids lie in different rolls, while c shares its roll with b and is not listed: the
    // selection goes by photo, not by roll.
    PhotoColumnEdit::resetValue(FilmPhoto::Columns::lensID, Ids { a, b }, *queue).waitForFinished();
    EXPECT_EQ(lensOf(a), std::nullopt);
    EXPECT_EQ(lensOf(b), std::nullopt);
    EXPECT_EQ(lensOf(c), lens);

    PhotoColumnEdit::resetValue(FilmPhoto::Columns::lensID, Ids {}, *queue).waitForFinished();
    // An absent id and one that no photo has are both passed over without an error. That c keeps
    // its lens shows that neither this nor the empty list turned into an update of every row.
    PhotoColumnEdit::resetValue(FilmPhoto::Columns::lensID, Ids { std::nullopt, 9999 }, *queue)
        .waitForFinished();
    EXPECT_EQ(lensOf(c), lens);

    const QDateTime date = utc(QStringLiteral("2024-05-01T10:00:00Z"));
    // A date and a number go through the same call as the lens id, so the edit is not tied to one
    // type of value.
    PhotoColumnEdit::setValue(FilmPhoto::Columns::captureDate, Ids { c }, date, *queue).waitForFinished();
    PhotoColumnEdit::setValue(FilmPhoto::Columns::aperture, Ids { c }, 5.6, *queue).waitForFinished();
    EXPECT_EQ(photo(c).captureDate, date);
    EXPECT_EQ(photo(c).aperture, 5.6);
}

// A value committed for photos goes to those that do not hold it, judged by
// each photo's own value; one that holds it keeps its own digits, and one
// that only shows its roll's value gets the value as its own. A roll that
// holds it is left as it is.
TEST_F(ColumnEdits, aCommittedValueGoesOnlyToThePhotosNotHoldingIt)
{
    // As a field showing one decimal judges them.
    const auto shownAs = [](double value) {
        // The tolerance is half a step of the last decimal shown. Against 2.8, a stored 2.8284 is
        // off by 0.0284 and 2.83 by 0.03, so both hold it, while 8 is off by 5.2. A row without a
        // value does not hold it, whatever the value is.
        return [value](const std::optional<double>& stored) { return stored && std::abs(*stored - value) < 0.05; };
    };
    // Photo a is left without an aperture, so what it shows comes from its roll.
    write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE filmRoll SET aperture = 2.8284 WHERE id = ?"), { firstRoll });
        db.execute(QStringLiteral("UPDATE filmPhoto SET aperture = 2.83 WHERE id = ?"), { b });
        db.execute(QStringLiteral("UPDATE filmPhoto SET aperture = 8 WHERE id = ?"), { c });
    });
    // The stored 2.8284 passes the test, so no UPDATE runs and the result is false.
    const bool rollWritten = write([&](Database& db) {
        return ShownValueUpdates::setRollValue(db, firstRoll, FilmRoll::Columns::aperture, 2.8, shownAs(2.8));
    });
    EXPECT_FALSE(rollWritten);
    EXPECT_EQ(roll(firstRoll).aperture, 2.8284);

    // The absent and the unknown id ride along to show that they do not disturb the others.
    write([&](Database& db) {
        ShownValueUpdates::setPhotoValues(
            db, Ids { a, b, c, std::nullopt, 9999 }, FilmPhoto::Columns::aperture, 2.8, shownAs(2.8));
    });
    // Photo a has NULL in its own column and is written although its roll's value would have
    // passed; b passes and keeps 2.83; c held 8 and is replaced.
    EXPECT_EQ(photo(a).aperture, 2.8); // showed its roll's 2.8284
    EXPECT_EQ(photo(b).aperture, 2.83);
    EXPECT_EQ(photo(c).aperture, 2.8);
    // Its own now: the roll's next value leaves it.
    write([&](Database& db) {
        // 11 is far from the stored 2.8284, so this time the roll is written and the result is
        // true.
        EXPECT_TRUE(ShownValueUpdates::setRollValue(db, firstRoll, FilmRoll::Columns::aperture, 11, shownAs(11)));
    });
    EXPECT_EQ(photo(a).aperture, 2.8);

    write([&](Database& db) {
        // The roll holds 11 already, but a is judged by its own 2.8 and b by its own 2.83, so both
        // are written. The roll's step to 4 afterwards must not reach them.
        ShownValueUpdates::setPhotoValues(db, Ids { a, b }, FilmPhoto::Columns::aperture, 11, shownAs(11));
        EXPECT_TRUE(ShownValueUpdates::setRollValue(db, firstRoll, FilmRoll::Columns::aperture, 4, shownAs(4)));
    });
    EXPECT_EQ(photo(a).aperture, 11);
    EXPECT_EQ(photo(b).aperture, 11);
    EXPECT_EQ(roll(firstRoll).aperture, 4);
}

TEST_F(ColumnEdits, byFilesSelectsThePhotosOfThoseFilesInAnyRoll)
{
    // The same file in two rolls; a path spelled differently is the same file.
    const qint64 again = addPhoto(firstRoll, QStringLiteral("c.jpg"));
    // The list names c.jpg with a needless "./" in its path, and it must still find both the photo
    // in the second roll and the one just added to the first.
    PhotoColumnEdit::resetValue(
        FilmPhoto::Columns::lensID, QStringList { QStringLiteral("/scans/./c.jpg") }, *queue)
        .waitForFinished();
    EXPECT_EQ(lensOf(c), std::nullopt);
    EXPECT_EQ(lensOf(again), std::nullopt);
    EXPECT_EQ(lensOf(a), lens);

    PhotoColumnEdit::setValue(
        FilmPhoto::Columns::shutterSpeed, QStringList { QStringLiteral("/scans/a.jpg") }, 0.004, *queue)
        .waitForFinished();
    EXPECT_EQ(photo(a).shutterSpeed, 0.004);
    // An empty list of files matches no photo; had it matched a, its 0.004 would now read 1.0.
    PhotoColumnEdit::setValue(FilmPhoto::Columns::shutterSpeed, QStringList {}, 1.0, *queue)
        .waitForFinished();
    EXPECT_EQ(photo(a).shutterSpeed, 0.004);
}

TEST_F(ColumnEdits, aDatabaseErrorReachesTheCallerAndChangesNothing)
{
    // The file column may not be NULL: the first row fails, and the whole
    // statement with it.
    QFuture<void> edit = PhotoColumnEdit::resetValue(FilmPhoto::Columns::url, Ids { a, b }, *queue);
    // The edit itself returns a future without throwing; the error is thrown again where the
    // future is waited for.
    EXPECT_THROW(edit.waitForFinished(), StoreError);
    EXPECT_EQ(photo(a).url, QStringLiteral("/scans/a.jpg"));
    EXPECT_EQ(photo(b).url, QStringLiteral("/scans/b.jpg"));
}

// A roll dated from 2024-05-01 10:00 by one minute a frame, three photos.
class FieldBindings : public ObservedCatalogueFixture
{
protected:
    // Gives the roll a camera and a lens of its own, so that a photo without them has something to
    // fall back on, and keeps a second camera and lens for the photos to choose.
    void SetUp() override
    {
        ObservedCatalogueFixture::SetUp();
        rollID = addRoll(QStringLiteral("Roll"));
        p1 = addPhoto(rollID, QStringLiteral("1.jpg"));
        p2 = addPhoto(rollID, QStringLiteral("2.jpg"));
        p3 = addPhoto(rollID, QStringLiteral("3.jpg"));
        camera = addCamera(QStringLiteral("Nikon"), QStringLiteral("F3"));
        otherCamera = addCamera(QStringLiteral("Canon"), QStringLiteral("F-1"));
        lens = addLens(QStringLiteral("Nikon"), QStringLiteral("50mm"));
        rollLens = addLens(QStringLiteral("Nikon"), QStringLiteral("28mm"));
        stock = addFilmStock(QStringLiteral("Ilford"), QStringLiteral("HP5"));
        // The advance is in seconds and must be stored before the roll is dated below, so that the
        // first dating already spaces the photos.
        write([&](Database& db) {
            db.execute(
                QStringLiteral("UPDATE filmRoll SET lensId = ?, cameraId = ?, dateAdvance = 60 WHERE id = ?"),
                { rollLens, camera, rollID });
        });
        // Goes through the binding because that also dates the photos: 10:00, 10:01 and 10:02.
        EXPECT_FALSE(FilmRollMetadataBindings::captureDate(rollRecord(), *queue).setValue(start));
    }

    // Reads the record afresh at each call, so a binding made from it starts from what is stored
    // now. The photo must exist, since the result is dereferenced unchecked.
    PhotoMetadata photoRecord(qint64 id)
    {
        return *read([&](Database& db) { return PhotoMetadata::filterPhoto(db, id); });
    }

    // The roll must still exist when this is called; the test that deletes it takes its record
    // beforehand.
    FilmRollMetadata rollRecord()
    {
        return *read([&](Database& db) { return FilmRollMetadata::fetchOne(db, rollID); });
    }

    template <typename Model> std::optional<Model> model(qint64 id)
    {
        return read([&](Database& db) { return Model::fetchOne(db, id); });
    }

    // The photos' stored dates in frame order, so one comparison covers the whole roll.
    QList<std::optional<QDateTime>> dates()
    {
        return { photo(p1).captureDate, photo(p2).captureDate, photo(p3).captureDate };
    }

    // A negative count gives a time before the start: minutes(-10) is 09:50.
    QDateTime minutes(int count) const { return start.addSecs(60 * count); }

    const QDateTime start = utc(QStringLiteral("2024-05-01T10:00:00Z"));
    qint64 rollID = 0, p1 = 0, p2 = 0, p3 = 0, camera = 0, otherCamera = 0, lens = 0, rollLens = 0, stock = 0;
};

// Follows the roll's dating through a longer advance, no advance and no date, with no photo
// pinned.
TEST_F(FieldBindings, aRollDateOrAdvanceDatesItsUnpinnedPhotosAgain)
{
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>> { start, minutes(1), minutes(2) }));
    EXPECT_EQ(FilmRollMetadataBindings::dateAdvance(rollRecord(), *queue).value(), 60.0);
    // With 120 seconds a frame the photos move to 10:00, 10:02 and 10:04.
    EXPECT_FALSE(FilmRollMetadataBindings::dateAdvance(rollRecord(), *queue).setValue(120.0));
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>> { start, minutes(2), minutes(4) }));

    // Without an advance every unpinned photo takes the roll's date.
    EXPECT_FALSE(FilmRollMetadataBindings::dateAdvance(rollRecord(), *queue).setValue(std::nullopt));
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>> { start, start, start }));
    // With the roll's date gone there is nothing to count from, so the unpinned photos lose theirs
    // as well.
    EXPECT_FALSE(FilmRollMetadataBindings::captureDate(rollRecord(), *queue).setValue(std::nullopt));
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>> { std::nullopt, std::nullopt, std::nullopt }));
}

TEST_F(FieldBindings, aPhotoDatePinsItAndRestartsTheCountClearingUnpins)
{
    const QDateTime noon = utc(QStringLiteral("2024-05-01T12:00:00Z"));
    // Before the write the binding shows the date the roll gave the second frame, 10:01.
    EXPECT_EQ(PhotoMetadataBindings::captureDate(photoRecord(p2), *queue).value(), minutes(1));
    EXPECT_FALSE(PhotoMetadataBindings::captureDate(photoRecord(p2), *queue).setValue(noon));
    EXPECT_TRUE(photo(p2).datePinned);
    // The first photo still counts from the roll, while the third counts on from the pinned one
    // before it: 12:00 plus one minute is 12:01.
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>> { start, noon, noon.addSecs(60) }));

    // A pinned photo keeps its date when the roll is dated again.
    EXPECT_FALSE(FilmRollMetadataBindings::captureDate(rollRecord(), *queue).setValue(minutes(-10)));
    // The roll now starts at 09:50, which moves the first photo alone; the third still follows the
    // pinned second.
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>> { minutes(-10), noon, noon.addSecs(60) }));

    // Clearing stores no date at first, but the roll is dated again in the same write, so the
    // photo ends up with a counted date: 09:50, 09:51 and 09:52 for the three.
    EXPECT_FALSE(PhotoMetadataBindings::captureDate(photoRecord(p2), *queue).setValue(std::nullopt));
    EXPECT_FALSE(photo(p2).datePinned);
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>> { minutes(-10), minutes(-9), minutes(-8) }));
}

// Compares two readings throughout: photo() gives the row's own columns, photoRecord() the values
// a view shows, with the roll's in place of those missing.
TEST_F(FieldBindings, aPhotoCameraClearsThePhotosOwnLensSoTheRollsShowsAgain)
{
    EXPECT_FALSE(PhotoMetadataBindings::lens(photoRecord(p1), *queue).setValue(model<RKLens>(lens)));
    EXPECT_EQ(photoRecord(p1).lens->id, lens);
    EXPECT_EQ(photo(p1).lensID, lens);

    EXPECT_FALSE(
        PhotoMetadataBindings::camera(photoRecord(p1), *queue).setValue(model<RKCamera>(otherCamera)));
    EXPECT_EQ(photo(p1).cameraID, otherCamera);
    EXPECT_EQ(photo(p1).lensID, std::nullopt);
    // The photo's own lens is NULL now, so the record shows the roll's 28mm.
    EXPECT_EQ(photoRecord(p1).lens->id, rollLens);

    // No camera, or one never stored, clears both.
    PhotoMetadataBindings::lens(photoRecord(p1), *queue).setValue(model<RKLens>(lens)).reset();
    // A new camera has no id yet, so it is written as NULL like no camera at all. The lens was set
    // again just before, so that its clearing can be seen here too.
    EXPECT_FALSE(PhotoMetadataBindings::camera(photoRecord(p1), *queue).setValue(RKCamera::new_()));
    EXPECT_EQ(photo(p1).cameraID, std::nullopt);
    EXPECT_EQ(photo(p1).lensID, std::nullopt);
    // The record falls back to the roll's camera, although the photo's own column is empty.
    EXPECT_EQ(photoRecord(p1).camera->id, camera);

    EXPECT_FALSE(
        PhotoMetadataBindings::filmStock(photoRecord(p3), *queue).setValue(model<RKFilmStock>(stock)));
    // The stock is set on the third photo; the second one shows that its neighbours in the roll
    // are left alone.
    EXPECT_EQ(photo(p3).filmStockID, stock);
    EXPECT_EQ(photo(p2).filmStockID, std::nullopt);
}

TEST_F(FieldBindings, aFailedPhotoWriteIsReturnedAndTheFilmStockFailurePrintsOneLine)
{
    // A copy of a stored stock with an id that no row has: it looks like a proper choice to the
    // binding and fails in the database.
    RKFilmStock missing = *model<RKFilmStock>(stock);
    missing.id = 9999; // the reference check refuses it
    // The capture must start before the write, since the line is printed while setValue runs.
    testing::internal::CaptureStdout();
    const std::optional<StoreError> error
        = PhotoMetadataBindings::filmStock(photoRecord(p1), *queue).setValue(missing);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), StoreError::Kind::database);
    // Comparing the whole output shows that the line holds the description, ends in one line break
    // and is printed once.
    EXPECT_EQ(printed, error->description().toStdString() + "\n");
    EXPECT_EQ(photo(p1).filmStockID, std::nullopt);

    RKLens missingLens = *model<RKLens>(lens);
    missingLens.id = 9999;
    // The same kind of failure on the lens comes back as an error but prints nothing, as its
    // binding does not ask for the line.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(PhotoMetadataBindings::lens(photoRecord(p1), *queue).setValue(missingLens));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(photo(p1).lensID, std::nullopt);
}

TEST_F(FieldBindings, aRollCameraClearsTheRollLensAndKeepsWhatChangedMeanwhile)
{
    // Kept on purpose while the row changes below, as an open editor would keep it, and used for
    // all the writes that follow.
    const FilmRollMetadata asRead = rollRecord();
    EXPECT_EQ(FilmRollMetadataBindings::camera(asRead, *queue).value()->id, camera);
    write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE filmRoll SET name = 'Renamed', focalLength = 35 WHERE id = ?"),
            { rollID });
    });

    // Had these writes put back the whole record as read, the new name and the focal length of 35
    // would be lost; both are checked below.
    EXPECT_FALSE(FilmRollMetadataBindings::camera(asRead, *queue).setValue(model<RKCamera>(otherCamera)));
    EXPECT_FALSE(FilmRollMetadataBindings::filmStock(asRead, *queue).setValue(model<RKFilmStock>(stock)));
    FilmRoll stored = roll(rollID);
    EXPECT_EQ(stored.cameraID, otherCamera);
    // Nothing set the lens to NULL but the camera write, so the roll's camera clears its lens just
    // as a photo's does.
    EXPECT_EQ(stored.lensID, std::nullopt);
    EXPECT_EQ(stored.filmStockID, stock);
    EXPECT_EQ(stored.name, QStringLiteral("Renamed"));
    EXPECT_EQ(stored.focalLength, 35.0);

    // Choosing a lens comes after the camera and must leave it alone: the clearing goes one way.
    EXPECT_FALSE(FilmRollMetadataBindings::lens(asRead, *queue).setValue(model<RKLens>(lens)));
    EXPECT_EQ(roll(rollID).lensID, lens);
    EXPECT_EQ(roll(rollID).cameraID, otherCamera);
}

// Unlike a photo, whose missing row is passed over in silence, a missing roll must be reported.
TEST_F(FieldBindings, aDeletedRollStaysDeletedAndEveryRollWriteSaysSo)
{
    // Read before the DELETE, because afterwards there is no row to build the record from.
    const FilmRollMetadata asRead = rollRecord();
    write([&](Database& db) { db.execute(QStringLiteral("DELETE FROM filmRoll WHERE id = ?"), { rollID }); });

    // Covers the five roll bindings, with the lens being cleared rather than set, so that writing
    // no value to a missing row is reported as well.
    const std::optional<StoreError> errors[] = {
        FilmRollMetadataBindings::camera(asRead, *queue).setValue(model<RKCamera>(camera)),
        FilmRollMetadataBindings::lens(asRead, *queue).setValue(std::nullopt),
        FilmRollMetadataBindings::filmStock(asRead, *queue).setValue(model<RKFilmStock>(stock)),
        FilmRollMetadataBindings::captureDate(asRead, *queue).setValue(start),
        FilmRollMetadataBindings::dateAdvance(asRead, *queue).setValue(30.0),
    };
    for (const std::optional<StoreError>& error : errors) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), StoreError::Kind::recordNotFound);
    }
    // Counts the rolls to show that none of the failed writes put the deleted row back.
    EXPECT_EQ(
        read([](Database& db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM filmRoll")).toInt(); }),
        0);
}

} // namespace
