/*
 * Tests the records of rolls and photos, first as plain values and then as rows of a catalogue.
 * The value tests cover building from a path, ordering, documents and the stepping of capture
 * dates. RollStore adds helpers that each do one write or read; RollFolder puts a real folder of
 * images beside the catalogue, to be read into a roll; PhotoMetadataStore stores models and a roll
 * whose values its photos fall back on. The stored tests share one path: store rows, change rows
 * or files, run the operation inside a write, and read the result back in file name order.
 */
#include "CatalogueFixture.h"
#include "DateAdvancing.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "FilmRollMetadata.h"
#include "KeyedDocument.h"
#include "LocalTimeZone.h"
#include "PhotoMetadata.h"
#include "StoreError.h"
#include "StoredPath.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A time on 1 May 2024 in UTC, so that the dates expected do not hang on the zone of the machine.
QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second), Qt::UTC);
}

// Sends a record through JSON text and through a property list and expects an equal one back.
// Going through dump() and parse() checks the written form, digits of numbers included, and not
// only the tree in memory.
template <typename R>
void expectDocumentsRoundTrip(const R& record)
{
    const nlohmann::json document = record.toJson();
    EXPECT_EQ(R::fromJson(nlohmann::json::parse(document.dump())), record) << document.dump();
    EXPECT_EQ(R::fromJson(KeyedDocument::fromPropertyList(KeyedDocument::toPropertyList(document))), record);
}

TEST(PhotoValues, madeFromAFileOrderedByNameAndHashedByFile)
{
    // The file name kept is without folder and extension, while url holds the whole path. Nothing
    // is looked up on disk, so the path need not exist.
    const FilmPhoto photo = FilmPhoto::fromFilePath(s("/Scans/Roll 3/IMG_0042.tif"), 3);
    EXPECT_EQ(photo.url, s("/Scans/Roll 3/IMG_0042.tif"));
    EXPECT_EQ(photo.filename, s("IMG_0042"));
    EXPECT_EQ(photo.description(), s("IMG_0042"));
    EXPECT_EQ(photo.filmRollID, 3);
    EXPECT_FALSE(photo.datePinned || photo.captureDate || photo.cameraID || photo.lensID || photo.filmStockID ||
                 photo.aperture || photo.focalLength || photo.shutterSpeed || photo.id);

    const FilmPhoto a = FilmPhoto::fromFilePath(s("/one/frame.tif"));
    const FilmPhoto b = FilmPhoto::fromFilePath(s("/two/frame.tif"));
    // Neither comes before the other, so they tie in the order, which goes by file name. They are
    // still different photos, as their folders differ.
    EXPECT_FALSE(FilmPhoto::filenameLess(a, b) || FilmPhoto::filenameLess(b, a));
    EXPECT_NE(a, b);
    FilmPhoto dated = a;
    dated.captureDate = at(10, 0);
    EXPECT_NE(dated, a);
    // Unequal values may share a hash, but equal ones must not differ in it. As the date takes no
    // part, a photo keeps its hash when its date is stepped.
    EXPECT_EQ(qHash(dated), qHash(a));
    // Canonically equivalent names are equal: "é" precomposed and decomposed.
    const FilmPhoto composed = FilmPhoto::fromFilePath(QStringLiteral(u"/x/caf\u00e9.tif"));
    const FilmPhoto decomposed = FilmPhoto::fromFilePath(QStringLiteral(u"/x/cafe\u0301.tif"));
    EXPECT_FALSE(FilmPhoto::filenameLess(composed, decomposed) || FilmPhoto::filenameLess(decomposed, composed));

    FilmPhoto full = FilmPhoto::fromFilePath(s("/Scans/a b/c.tif"), 2);
    full.id = 9;
    full.cameraID = 1;
    // The 678 milliseconds and the 1/125 below, which has no exact binary form, have to come back
    // unchanged, since the records are compared with ==.
    full.captureDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    full.datePinned = true;
    full.shutterSpeed = 1.0 / 125;
    expectDocumentsRoundTrip(full);
    expectDocumentsRoundTrip(photo);
}

TEST(RollValues, initialisersDescriptionsAndDocuments)
{
    // The name is the last folder without its extension, so "Trip.2023" gives "Trip", and the
    // slash at the end does not count. directoryURL keeps the path as given, slash included.
    const FilmRoll trip = FilmRoll::forDirectory(s("/Scans/Trip.2023/"), FileSource::reflectionPrintScanner);
    EXPECT_EQ(trip.name, s("Trip"));
    EXPECT_EQ(trip.description(), s("Directory Film Roll (Trip)"));
    EXPECT_EQ(trip.directoryURL, s("/Scans/Trip.2023/"));
    EXPECT_TRUE(trip.isDirectory());
    EXPECT_EQ(FilmRoll::forDirectory(s("/Scans/Beach Day"), FileSource::filmScanner).description(),
              s("Directory Film Roll (Beach Day)"));
    // A collection has no folder to be described by and goes by its id, with 0 standing for a roll
    // not stored yet.
    FilmRoll collection = FilmRoll::collection(s("Loose"), FileSource::digitalCamera);
    EXPECT_EQ(collection.description(), s("Film Roll 0"));
    collection.id = 7;
    EXPECT_EQ(collection.description(), s("Film Roll 7"));
    EXPECT_FALSE(collection.directoryName().has_value());
    EXPECT_EQ(collection.exposureCompensation, 0);

    // A collection's document carries a null folder in JSON, none in a property list.
    EXPECT_TRUE(collection.toJson().at("directoryURL").is_null());
    expectDocumentsRoundTrip(collection);
    FilmRoll full = trip;
    full.id = 1;
    full.captureDate = at(10, 0);
    full.dateAdvance = -30.5;
    full.aperture = 8;
    full.exposureCompensation = -0.7;
    expectDocumentsRoundTrip(full);
    nlohmann::json broken = full.toJson();
    // A document without a name is refused; the roll is not given an empty one.
    broken.erase("name");
    EXPECT_THROW(FilmRoll::fromJson(broken), StoreError);
}

TEST(DateStepping, theRuleInFileNameOrder)
{
    // The stepping works on any type with these three members, so a small struct does in place of
    // a photo.
    struct Item {
        QString filename;
        std::optional<QDateTime> captureDate;
        bool datePinned = false;
    };
    // IMG_9 is put first on purpose. Names compare character by character and '1' comes before
    // '9', so it is the last frame of the five.
    QList<Item> items{{s("IMG_9"), {}, false}, {s("IMG_10"), {}, false}, {s("IMG_11"), at(12, 0), true},
                      {s("IMG_12"), {}, true}, {s("IMG_13"), {}, false}};
    // The dates are written into items itself, whose own order stays as it was, so the indexes
    // below are those of the list above.
    DateAdvancing::apply(DateAdvancing::inFileNameOrder(items), at(10, 0), 60);
    // IMG_10, IMG_11 (pinned), IMG_12 (pinned, no date), IMG_13, IMG_9.
    EXPECT_EQ(items.at(1).captureDate, at(10, 0));
    EXPECT_EQ(items.at(2).captureDate, at(12, 0));
    EXPECT_FALSE(items.at(3).captureDate.has_value());
    // IMG_11 restarts the count at 12:00. IMG_12 stays without a date but still takes its step,
    // 12:01, so IMG_13 gets 12:02 and IMG_9 12:03.
    EXPECT_EQ(items.at(4).captureDate, at(12, 2));
    EXPECT_EQ(items.at(0).captureDate, at(12, 3));

    QList<Item> backwards{{s("a"), {}, false}, {s("b"), {}, false}};
    DateAdvancing::apply(DateAdvancing::inFileNameOrder(backwards), at(10, 0), -0.5);
    // A negative advance goes back in time along the names, and half a second is kept as 500 ms.
    EXPECT_EQ(backwards.at(1).captureDate, at(10, 0).addMSecs(-500));
    QList<Item> none;
    DateAdvancing::apply(DateAdvancing::inFileNameOrder(none), at(10, 0), 60);
    EXPECT_TRUE(none.isEmpty());
}

TEST(DateStepping, wholeDaysStepTheCalendarAndShorterAdvancesAreExactDurations)
{
    // Only whole multiples of 86400 seconds other than 0 count as days. 90000 is 25 hours and
    // 86400.5 is half a second over, so both stay plain durations.
    const struct {
        double seconds;
        std::optional<qint64> days;
    } advances[] = {{86400, 1}, {604800, 7}, {-86400, -1}, {172800, 2}, {0, std::nullopt},
                    {3600, std::nullopt}, {90000, std::nullopt}, {86400.5, std::nullopt}, {-43200, std::nullopt}};
    for (const auto& a : advances)
        EXPECT_EQ(DateAdvancing::calendarDays(a.seconds), a.days) << a.seconds;

    struct Item {
        QString filename;
        std::optional<QDateTime> captureDate;
        bool datePinned = false;
    };
    // Reads a clock time in the zone in force at the moment of the call. Dates expected for Berlin
    // therefore have to be made before newYork is set up below.
    const auto local = [](int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime).toUTC();
    };
    const auto utc = [](int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
    };
    // Steps count undated frames from start. The frames are numbered without padding, so up to ten
    // of them sort by name as they stand in the list; IMG_10 would come before IMG_2.
    const auto stepped = [](const QDateTime& start, double seconds, int count) {
        QList<Item> items;
        for (int i = 0; i < count; ++i)
            items.append({s("IMG_%1").arg(i), {}, false});
        DateAdvancing::apply(DateAdvancing::inFileNameOrder(items), start, seconds);
        QList<QDateTime> dates;
        for (const Item& item : items)
            dates.append(*item.captureDate);
        return dates;
    };

    // Held for its effect alone: from here on Qt::LocalTime means Berlin's clocks, until the zone
    // is changed further down.
    const LocalTimeZone berlin("Europe/Berlin");
    // The clocks go forward on 29 March and back on 25 October.
    EXPECT_EQ(stepped(local(3, 27, 10), 86400, 4),
              (QList<QDateTime>{local(3, 27, 10), local(3, 28, 10), local(3, 29, 10), local(3, 30, 10)}));
    // 10:00 is 08:00 UTC on the 24th and 09:00 UTC on the 25th, so this one day is 25 hours long;
    // adding 86400 seconds would give 09:00 by the clock.
    EXPECT_EQ(stepped(local(10, 23, 10), 86400, 4),
              (QList<QDateTime>{local(10, 23, 10), local(10, 24, 10), local(10, 25, 10), local(10, 26, 10)}));
    // Backwards over the same night in March: 10:00 is 08:00 UTC on the 29th and 09:00 UTC on the
    // 28th, only 23 hours apart.
    EXPECT_EQ(stepped(local(3, 30, 10), -86400, 3),
              (QList<QDateTime>{local(3, 30, 10), local(3, 29, 10), local(3, 28, 10)}));
    // A week is stepped as seven calendar days: 08:30 UTC on the 22nd becomes 07:30 UTC on the
    // 29th, both 09:30 by the clock.
    EXPECT_EQ(stepped(local(3, 22, 9, 30), 604800, 3),
              (QList<QDateTime>{local(3, 22, 9, 30), local(3, 29, 9, 30), local(4, 5, 9, 30)}));
    // 02:30 does not exist on the 29th: that frame takes the time the
    // clocks show then, and the next day is 02:30 again.
    EXPECT_EQ(stepped(local(3, 28, 2, 30), 86400, 3),
              (QList<QDateTime>{utc(3, 28, 1, 30), utc(3, 29, 1, 30), utc(3, 30, 0, 30)}));
    // Shorter advances stay exact, across the night the clocks go back too:
    // 02:00 and 02:30 summer time, then 02:00 and 02:30 winter time.
    EXPECT_EQ(stepped(utc(10, 25, 0), 1800, 4),
              (QList<QDateTime>{utc(10, 25, 0), utc(10, 25, 0, 30), utc(10, 25, 1), utc(10, 25, 1, 30)}));
    // 25 hours are longer than a day but no whole number of days, so they are added as they are:
    // 10:00 on the 28th leads to 12:00 summer time on the 29th.
    EXPECT_EQ(stepped(local(3, 28, 10), 90000, 2), (QList<QDateTime>{local(3, 28, 10), local(3, 28, 10).addSecs(90000)}));

    // A pinned date restarts the count: the days after it keep its clock time.
    QList<Item> pinned{{s("a"), {}, false}, {s("b"), local(3, 28, 18), true}, {s("c"), {}, false}, {s("d"), {}, false}};
    // The roll's own 10:00 holds for a alone. After b it is 18:00 that is kept, although the
    // clocks change in the night between b and c.
    DateAdvancing::apply(DateAdvancing::inFileNameOrder(pinned), local(3, 27, 10), 86400);
    EXPECT_EQ(pinned.at(0).captureDate, local(3, 27, 10));
    EXPECT_EQ(pinned.at(1).captureDate, local(3, 28, 18));
    EXPECT_EQ(pinned.at(2).captureDate, local(3, 29, 18));
    EXPECT_EQ(pinned.at(3).captureDate, local(3, 30, 18));
    // A pinned frame in the second of the two hours 02:00 stands for keeps
    // its moment, and the count goes on from it.
    QList<Item> fold{{s("a"), utc(10, 25, 1, 30), true}, {s("b"), {}, false}};
    // 01:30 UTC is 02:30 winter time, the second 02:30 of that night; the first was 00:30 UTC. The
    // start of 24 October goes unused, as the first frame is pinned.
    DateAdvancing::apply(DateAdvancing::inFileNameOrder(fold), local(10, 24, 10), 86400);
    EXPECT_EQ(fold.at(0).captureDate, utc(10, 25, 1, 30));
    EXPECT_EQ(fold.at(1).captureDate, local(10, 26, 2, 30));

    // The days are those of the zone the dates are shown in.
    const LocalTimeZone newYork("America/New_York");
    // New York's clocks go forward on 8 March 2026, so 10:00 is 15:00 UTC on the 7th and 14:00 UTC
    // from the 8th on.
    EXPECT_EQ(stepped(local(3, 7, 10), 86400, 3), (QList<QDateTime>{utc(3, 7, 15), utc(3, 8, 14), utc(3, 9, 14)}));
}

// A catalogue with short ways to store and read rolls and photos, each in a write or read of its
// own. What one call stored is thus there for the next.
class RollStore : public CatalogueFixture {
protected:
    // Takes the roll by value and gives back the new row's id. The caller's roll has no id until
    // it is set from this, and saving it or stepping its photos goes by that id.
    qint64 storeRoll(FilmRoll roll)
    {
        return write([&](Database& db) {
            roll.insert(db);
            return db.lastInsertRowId();
        });
    }
    qint64 storePhoto(qint64 roll, const QString& path, std::optional<QDateTime> date = {}, bool pinned = false)
    {
        FilmPhoto photo = FilmPhoto::fromFilePath(path, roll);
        photo.captureDate = date;
        photo.datePinned = pinned;
        return write([&](Database& db) {
            photo.insert(db);
            return db.lastInsertRowId();
        });
    }
    // In file name order, which the tests rely on when they pick photos by index.
    QList<FilmPhoto> photosOf(qint64 roll)
    {
        return read([&](Database& db) {
            return FilmPhoto::fetchAll(db, s("WHERE t.filmRollId = ? ORDER BY t.filename"), {roll});
        });
    }
    // The roll has to exist, as the result is dereferenced unchecked.
    FilmRoll rollNumber(qint64 id)
    {
        return *read([&](Database& db) { return FilmRoll::fetchOne(db, id); });
    }
};

TEST_F(RollStore, rollsAndPhotosRoundTripAndSaveInsertsWhenTheRowIsGone)
{
    FilmRoll roll = FilmRoll::forDirectory(s("/Scans/Roll 1/"), FileSource::filmScanner);
    roll.captureDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 125), Qt::UTC);
    roll.dateAdvance = 1.5;
    roll.shutterSpeed = 0.004;
    const qint64 id = storeRoll(roll);
    roll.id = id;
    EXPECT_EQ(rollNumber(id), roll);
    const qint64 photoID = storePhoto(id, s("/Scans/Roll 1/a.tif"), at(9, 0), true);
    FilmPhoto photo = read([&](Database& db) { return *FilmPhoto::fetchOne(db, photoID); });
    EXPECT_EQ(photo.url, s("/Scans/Roll 1/a.tif"));
    EXPECT_TRUE(photo.datePinned);
    // The same file twice in one roll is stored once.
    storePhoto(id, s("/Scans/Roll 1/./a.tif"));
    // "/Scans/Roll 1/./a.tif" has to be reduced to the first path, or it would count as a second
    // file.
    EXPECT_EQ(photosOf(id).size(), 1);
    // A row stored as a file URL reads as the same location.
    write([&](Database& db) {
        db.execute(s("UPDATE filmPhoto SET url = 'file:///Scans/Roll%201/a.tif' WHERE id = ?"), {photoID});
    });
    EXPECT_EQ(photosOf(id).first().url, s("/Scans/Roll 1/a.tif"));
    // An absent id and one without a photo are passed over, so the list can be shorter than the
    // ids asked for.
    EXPECT_EQ(read([&](Database& db) { return FilmPhoto::fileURLs(db, {photoID, std::nullopt, 999}); }),
              QStringList{s("/Scans/Roll 1/a.tif")});
    EXPECT_TRUE(read([&](Database& db) { return FilmPhoto::fileURLs(db, {}); }).isEmpty());

    // Saving never replaces the row: the roll's photos survive a save.
    roll.name = s("Renamed");
    // A save that deleted the row and put a new one in its place could take the photos that refer
    // to it along.
    write([&](Database& db) { roll.save(db); });
    EXPECT_EQ(rollNumber(id).name, s("Renamed"));
    EXPECT_EQ(photosOf(id).size(), 1);
    write([&](Database& db) { db.execute(s("DELETE FROM filmRoll WHERE id = ?"), {id}); });
    // The roll still holds its old id, and the row has to come back under that id, not under a new
    // one.
    write([&](Database& db) { roll.save(db); });
    EXPECT_EQ(rollNumber(id), roll);
}

TEST_F(RollStore, deletingByFileRemovesThePhotosOfEveryRoll)
{
    const qint64 one = storeRoll(FilmRoll::collection(s("One"), FileSource::filmScanner));
    const qint64 two = storeRoll(FilmRoll::collection(s("Two"), FileSource::filmScanner));
    storePhoto(one, s("/shared/x.tif"));
    storePhoto(two, s("/shared/x.tif"));
    storePhoto(two, s("/shared/y.tif"));
    // Each roll that lost a photo, once.
    EXPECT_EQ(write([](Database& db) { return FilmPhoto::deleteOne(db, s("/shared/x.tif")); }), (QSet<qint64>{one, two}));
    // A file no roll holds is no error and gives an empty set.
    EXPECT_TRUE(write([](Database& db) { return FilmPhoto::deleteOne(db, s("/shared/none.tif")); }).isEmpty());
    EXPECT_TRUE(photosOf(one).isEmpty());
    EXPECT_EQ(photosOf(two).size(), 1);
}

TEST_F(RollStore, rollDateAdvancingStepsPinsAndFallsBack)
{
    FilmRoll roll = FilmRoll::collection(s("R"), FileSource::filmScanner);
    roll.captureDate = at(10, 0);
    roll.dateAdvance = 60;
    roll.id = storeRoll(roll);
    // Stored as D, B, A, C, so that stepping in the order of storing would show.
    storePhoto(*roll.id, s("/r/D.tif"));
    storePhoto(*roll.id, s("/r/B.tif"), at(12, 0), true);
    storePhoto(*roll.id, s("/r/A.tif"));
    storePhoto(*roll.id, s("/r/C.tif"));
    const auto dates = [&] {
        QList<std::optional<QDateTime>> result;
        for (const FilmPhoto& photo : photosOf(*roll.id))
            result << photo.captureDate;
        return result;
    };
    write([&](Database& db) { roll.advanceDates(db); });
    // A takes the roll's date and B its pinned one, from which the count goes on: C at 12:01, D at
    // 12:02.
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>>{at(10, 0), at(12, 0), at(12, 1), at(12, 2)}));

    roll.dateAdvance = 0;
    write([&](Database& db) { roll.advanceDates(db); });
    // An advance of 0 is still an advance: the pinned date restarts the count, so C and D repeat
    // 12:00.
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>>{at(10, 0), at(12, 0), at(12, 0), at(12, 0)}));

    roll.dateAdvance.reset();
    write([&](Database& db) { roll.advanceDates(db); });
    // With no advance there is nothing to count. Frames that are not pinned get the roll's own
    // date, and B's 12:00 no longer affects C and D.
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>>{at(10, 0), at(12, 0), at(10, 0), at(10, 0)}));

    roll.captureDate.reset();
    roll.dateAdvance = 60;
    // The roll has to be saved first: advanced() is given ids only, so it works from the stored
    // row and not from this object.
    write([&](Database& db) { roll.save(db); });
    write([&](Database& db) { FilmRoll::advanced({*roll.id, 12345}, db); });
    // A roll without a date takes the dates of its frames away, except the pinned one. The id
    // 12345, which names no roll, does not stop the other from being done.
    EXPECT_EQ(dates(), (QList<std::optional<QDateTime>>{std::nullopt, at(12, 0), std::nullopt, std::nullopt}));
    // No roll with these ids: nothing happens.
    write([](Database& db) { FilmRoll::advanced({777}, db); });

    // An empty roll is no error either way.
    FilmRoll empty = FilmRoll::collection(s("E"), FileSource::filmScanner);
    empty.captureDate = at(8, 0);
    empty.dateAdvance = 10;
    empty.id = storeRoll(empty);
    write([&](Database& db) { empty.advanceDates(db); });
}

TEST_F(RollStore, advancingOrdersByBinaryFileNameAndRollsBackAFailedSave)
{
    FilmRoll roll = FilmRoll::collection(s("R"), FileSource::filmScanner);
    roll.captureDate = at(10, 0);
    roll.dateAdvance = 60;
    roll.id = storeRoll(roll);
    const qint64 nine = storePhoto(*roll.id, s("/r/IMG_9.tif"));
    const qint64 ten = storePhoto(*roll.id, s("/r/IMG_10.tif"));
    write([&](Database& db) { roll.advanceDates(db); });
    // IMG_9 was stored first, but '1' sorts before '9', so IMG_10 is the first frame and IMG_9 the
    // second.
    read([&](Database& db) {
        EXPECT_EQ(FilmPhoto::fetchOne(db, ten)->captureDate, at(10, 0));
        EXPECT_EQ(FilmPhoto::fetchOne(db, nine)->captureDate, at(10, 1));
    });

    // The second save of the list fails: neither photo keeps a new date.
    write([&](Database& db) {
        // The trigger refuses IMG_9, the second to be saved. By then IMG_10 already has its new
        // date, so there is something to undo.
        db.execute(s("CREATE TRIGGER refuse BEFORE UPDATE ON filmPhoto WHEN OLD.filename = 'IMG_9' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    roll.captureDate = at(20, 0);
    EXPECT_THROW(write([&](Database& db) { roll.advanceDates(db); }), StoreError);
    QList<FilmPhoto> photos = photosOf(*roll.id);
    EXPECT_EQ(photos.at(0).captureDate, at(10, 0));
    EXPECT_EQ(photos.at(1).captureDate, at(10, 1));
    // Inside a write that goes on, the savepoint alone undoes the list.
    write([&](Database& db) {
        // The error is caught inside the write, so the write itself ends well and would keep
        // IMG_10's new date if advanceDates did not undo its own work. The list in memory has to
        // be as before too, or the caller would go on with dates that are not stored.
        QList<FilmPhoto> list = FilmPhoto::fetchAll(db, s("WHERE t.filmRollId = ?"), {*roll.id});
        const QList<FilmPhoto> before = list;
        EXPECT_THROW(FilmPhoto::advanceDates(list, at(20, 0), 60, db), StoreError);
        EXPECT_EQ(list, before);
        EXPECT_EQ(FilmPhoto::fetchOne(db, ten)->captureDate, at(10, 0));
    });
}

TEST_F(RollStore, advancingAgainGivesJoiningPhotosTheirPlaceAndWritesOnlyChangedDates)
{
    // A dated roll, 15 minutes a frame, B pinned; its dates already stepped.
    FilmRoll roll = FilmRoll::collection(s("Dated"), FileSource::filmScanner);
    // This first stepping gives A 18:31:06, B its pinned 20:00 and D 20:15.
    roll.captureDate = at(18, 31, 6);
    roll.dateAdvance = 900;
    roll.id = storeRoll(roll);
    storePhoto(*roll.id, s("/r/A.tif"));
    storePhoto(*roll.id, s("/r/B.tif"), at(20, 0), true);
    storePhoto(*roll.id, s("/r/D.tif"));
    write([&](Database& db) { roll.advanceDates(db); });
    // Rolls that do not step their dates: their photos keep what they have.
    FilmRoll undated = FilmRoll::collection(s("Undated"), FileSource::filmScanner);
    // One roll has an advance but no date, the other a date but no advance. Stepping again needs
    // both; unlike advanceDates, it neither clears nor fills in the dates of such rolls.
    undated.dateAdvance = 900;
    undated.id = storeRoll(undated);
    FilmRoll noAdvance = FilmRoll::collection(s("No advance"), FileSource::filmScanner);
    noAdvance.captureDate = at(7, 0);
    noAdvance.id = storeRoll(noAdvance);
    const qint64 undatedPhoto = storePhoto(*undated.id, s("/u/A.tif"));
    const qint64 noAdvancePhoto = storePhoto(*noAdvance.id, s("/n/A.tif"), at(7, 0));

    // C joins between B and D, and A's file is renamed to E (after D).
    const qint64 joined = storePhoto(*roll.id, s("/r/C.tif"));
    write([&](Database& db) { db.execute(s("UPDATE filmPhoto SET filename = 'E' WHERE filename = 'A'")); });
    // Written on this thread, the queue announces at once.
    QList<DatabaseChange> changes;
    // Connected only now, so that the writes that set up the rolls are not in the list. The queue
    // is also the context object, so the connection ends with it.
    QObject::connect(queue.get(), &DatabaseQueue::rowsChanged, queue.get(),
                     [&](const DatabaseChange& change) { changes.append(change); });
    write([&](Database& db) { FilmRoll::advanceDatesAgain({*roll.id, *undated.id, *noAdvance.id, 4242}, db); });

    QList<std::pair<QString, std::optional<QDateTime>>> dates;
    for (const FilmPhoto& photo : photosOf(*roll.id))
        dates.append({photo.filename, photo.captureDate});
    using Dates = QList<std::pair<QString, std::optional<QDateTime>>>;
    // B is now the first frame and pinned, so the roll's 18:31:06 is given to none. From 20:00 on
    // it is 15 minutes a frame, which moves D from 20:15 to 20:30.
    EXPECT_EQ(dates, (Dates{{s("B"), at(20, 0)}, {s("C"), at(20, 15)}, {s("D"), at(20, 30)}, {s("E"), at(20, 45)}}));
    read([&](Database& db) {
        EXPECT_FALSE(FilmPhoto::fetchOne(db, undatedPhoto)->captureDate);
        EXPECT_EQ(FilmPhoto::fetchOne(db, noAdvancePhoto)->captureDate, at(7, 0));
    });
    // B kept its date and is not written again.
    ASSERT_EQ(changes.size(), 1);
    // If the change names no rows for the table, the empty set makes the size check below fail in
    // place of an unchecked access.
    const QSet<qint64> written = changes.at(0).rows(s("filmPhoto")).value_or(QSet<qint64>{});
    const qint64 pinned =
        read([](Database& db) { return db.scalar(s("SELECT id FROM filmPhoto WHERE filename = 'B'")).toLongLong(); });
    // C and D and the renamed E, and no others.
    EXPECT_EQ(written.size(), 3);
    EXPECT_FALSE(written.contains(pinned));
    EXPECT_TRUE(written.contains(joined));

    // Nothing to change: nothing written.
    changes.clear();
    // The dates are right already, and a write that changes no row is not announced.
    write([&](Database& db) { FilmRoll::advanceDatesAgain({*roll.id}, db); });
    EXPECT_TRUE(changes.isEmpty());
}

// Adds a folder on disk that a roll can be read from, with helpers that put files into it.
class RollFolder : public RollStore {
protected:
    void SetUp() override
    {
        RollStore::SetUp();
        scans = folder.filePath(s("Scans"));
        ASSERT_TRUE(QDir().mkpath(scans + s("/sub")));
    }
    // The format is given because save() would otherwise go by the suffix, and a name such as "a
    // copy" has none. The picture is the same each time, so files differ by name and not by
    // content. A name may lead into a subfolder, which has to exist.
    void image(const char* name, const char* format = "JPEG")
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ASSERT_TRUE(picture.save(scans + u'/' + s(name), format));
    }
    void textFile(const char* name)
    {
        QFile file(scans + u'/' + s(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image\n");
    }
    QStringList filenames(qint64 roll)
    {
        QStringList names;
        for (const FilmPhoto& photo : photosOf(roll))
            names << photo.filename;
        return names;
    }
    QString scans;
};

// Files that hold JPEG data under names that are no scan's, as exiftool and
// other systems leave them beside real scans.
const char* const foreignNames[] = {
    "a.jpg_original", "a.jpg_exiftool_tmp", "a copy", "._a.jpg", ".hidden.jpg",
};

TEST_F(RollFolder, theImageTestGoesByTheNameAlone)
{
    const struct {
        const char* name;
        bool isScan;
    } cases[] = {
        {"a.jpg", true},
        {"b.tif", true},
        {"C.JPG", true},
        {"d.png", true},
        {"text-in-disguise.jpg", true}, // the content is never read
        {"a.jpg_original", false},
        {"a.jpg_exiftool_tmp", false},
        {"a copy", false},
        {"._a.jpg", false},
        {".hidden.jpg", false},
        {"photo.txt", false},
    };
    for (const auto& testCase : cases) {
        if (s(testCase.name) == s("text-in-disguise.jpg"))
            textFile(testCase.name);
        else
            image(testCase.name, "JPEG");
        const QString path = scans + u'/' + s(testCase.name);
        // hasImageName goes by the path's text. fromImage also needs a file to be there, which is
        // why each case is written to disk first.
        EXPECT_EQ(FilmPhoto::hasImageName(path), testCase.isScan) << testCase.name;
        EXPECT_EQ(FilmPhoto::fromImage(path, 1).has_value(), testCase.isScan) << testCase.name;
    }
    // A folder, even one with an image's name, and a missing file are no scans.
    ASSERT_TRUE(QDir().mkpath(scans + s("/folder.jpg")));
    // The name alone would pass here, so this is refused for being a folder.
    EXPECT_FALSE(FilmPhoto::fromImage(scans + s("/folder.jpg"), 1).has_value());
    EXPECT_FALSE(FilmPhoto::fromImage(scans + s("/sub"), 1).has_value());
    EXPECT_FALSE(FilmPhoto::fromImage(scans + s("/missing.jpg"), 1).has_value());
}

TEST_F(RollFolder, refreshTakesNoBackupWorkFileOrHiddenFileForAScan)
{
    image("frame-1.jpg");
    image("frame-2.jpg");
    for (const char* name : foreignNames)
        image(name);
    FilmRoll roll = FilmRoll::forDirectory(scans, FileSource::filmScanner);
    roll.captureDate = at(10, 0);
    roll.dateAdvance = 60;
    roll.id = storeRoll(roll);
    write([&](Database& db) { roll.readDirectoryContents(db); });
    EXPECT_EQ(filenames(*roll.id), (QStringList{s("frame-1"), s("frame-2")}));
    // The refresh of a dated roll steps the frames that joined it, as the
    // only two of the roll.
    QList<QDateTime> dates;
    for (const FilmPhoto& photo : photosOf(*roll.id))
        dates << *photo.captureDate;
    // Sorted, so that the check is about the two dates given out. Had one of the foreign files
    // been counted as a frame, a step would be missing between them.
    std::sort(dates.begin(), dates.end());
    EXPECT_EQ(dates, (QList<QDateTime>{at(10, 0), at(10, 1)}));
}

TEST_F(RollFolder, refreshMirrorsTheFolderAndKeepsTheValuesOfUnchangedFiles)
{
    image("keep.jpg");
    image("removed.jpg");
    image("old name.jpg");
    image("hidden-later.jpg");
    textFile("notes.txt");
    FilmRoll roll = FilmRoll::forDirectory(scans, FileSource::filmScanner);
    roll.id = storeRoll(roll);
    write([&](Database& db) { roll.readDirectoryContents(db); });
    EXPECT_EQ(filenames(*roll.id),
              (QStringList{s("hidden-later"), s("keep"), s("old name"), s("removed")}));

    // Values set on a photo, and the same file in another roll.
    write([&](Database& db) {
        // Done before the other roll gets its own "keep", so that only this roll's photo has the
        // value.
        db.execute(s("UPDATE filmPhoto SET aperture = 5.6 WHERE filename = 'keep'"));
    });
    const qint64 other = storeRoll(FilmRoll::collection(s("Other"), FileSource::filmScanner));
    storePhoto(other, scans + s("/removed.jpg"));
    storePhoto(other, scans + s("/keep.jpg"));

    image("added.jpg");
    ASSERT_TRUE(QFile::remove(scans + s("/removed.jpg")));
    // The rename on disk is to be mirrored as well. The one to ".hidden.jpg" counts as a scan that
    // left, since a hidden name is no scan's.
    ASSERT_TRUE(QFile::rename(scans + s("/old name.jpg"), scans + s("/new name.jpg")));
    ASSERT_TRUE(QFile::rename(scans + s("/hidden-later.jpg"), scans + s("/.hidden.jpg")));
    write([&](Database& db) { roll.readDirectoryContents(db); });
    EXPECT_EQ(filenames(*roll.id), (QStringList{s("added"), s("keep"), s("new name")}));
    // The other roll is a collection and has no folder to read, yet it loses "removed" as well,
    // because the file itself is gone.
    EXPECT_EQ(filenames(other), QStringList{s("keep")});
    read([&](Database& db) {
        // Asked for by roll too, as both rolls now hold a photo named "keep".
        EXPECT_EQ(db.scalar(s("SELECT aperture FROM filmPhoto WHERE filename = 'keep' AND filmRollId = ?"),
                            {*roll.id}).toDouble(), 5.6);
    });

    // A folder that is gone: the error is thrown and nothing changes.
    QDir(scans).removeRecursively();
    try {
        write([&](Database& db) { roll.readDirectoryContents(db); });
        FAIL() << "no error";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::folderListing);
        EXPECT_TRUE(error.description().contains(scans)) << error.description().toStdString();
    }
    // The three photos of the last refresh are still there. Taking a missing folder for an empty
    // one would have removed them all.
    EXPECT_EQ(filenames(*roll.id).size(), 3);

    // A collection has nothing to refresh.
    write([&](Database& db) { FilmRoll::collection(s("C"), FileSource::filmScanner).readDirectoryContents(db); });
}

// A roll holds the scans directly in its folder. An earlier version's
// folder watch added scans saved below it (exported copies in "web/"):
// they leave the roll at a refresh, their values kept as for any file gone.
TEST_F(RollFolder, refreshLetsTheScansOfSubfoldersLeaveWithTheirValuesKept)
{
    image("top.jpg");
    ASSERT_TRUE(QDir().mkpath(scans + s("/web")));
    image("web/top.jpg");
    image("web/other.jpg");
    FilmRoll roll = FilmRoll::forDirectory(scans, FileSource::filmScanner);
    roll.id = storeRoll(roll);
    write([&](Database& db) { roll.readDirectoryContents(db); });
    EXPECT_EQ(filenames(*roll.id), QStringList{s("top")});
    // Puts the subfolder's scan into the roll by hand, since a refresh does not add it.
    storePhoto(*roll.id, scans + s("/web/other.jpg"));
    write([&](Database& db) { db.execute(s("UPDATE filmPhoto SET aperture = 8 WHERE filename = 'other'")); });

    write([&](Database& db) { roll.readDirectoryContents(db); });
    EXPECT_EQ(filenames(*roll.id), QStringList{s("top")});
    read([&](Database& db) {
        // The row has moved to departedPhoto with its aperture, from where the value can be had
        // again if the file comes back.
        EXPECT_EQ(db.scalar(s("SELECT aperture FROM departedPhoto WHERE filename = 'other'")).toDouble(), 8.0);
    });
}

// A roll of many scans (read through one look at the roll), renamed and
// swapped while nothing watched, with new scans beside: each photo follows
// its file at the refresh, and the new ones join.
TEST_F(RollFolder, refreshOfManyScansFindsEachPhotoByItsFile)
{
    const auto name = [](int frame) { return QString::asprintf("f_%02d.jpg", frame); };
    for (int frame = 1; frame <= 20; ++frame)
        image(qPrintable(name(frame)));
    FilmRoll roll = FilmRoll::forDirectory(scans, FileSource::filmScanner);
    roll.id = storeRoll(roll);
    write([&](Database& db) { roll.readDirectoryContents(db); });
    // The aperture serves as a mark: photo n carries the value n, so it tells later which file the
    // photo began with. File names are stored without the extension, hence its removal.
    write([&](Database& db) {
        for (int frame = 1; frame <= 20; ++frame)
            db.execute(s("UPDATE filmPhoto SET aperture = ? WHERE filename = ?"),
                {frame, StoredPath::deletingPathExtension(name(frame))});
    });
    const auto rename = [&](const QString& from, const QString& to) {
        ASSERT_TRUE(QFile::rename(scans + u'/' + from, scans + u'/' + to));
    };
    rename(name(3), s("renamed.jpg"));
    // QFile::rename does not overwrite an existing file, so 5 and 6 change places by way of a
    // third name. Their pictures are alike, so content cannot tell which is which.
    rename(name(5), s("swap.jpg"));
    rename(name(6), name(5));
    rename(s("swap.jpg"), name(6));
    image("f_30.jpg");

    write([&](Database& db) { roll.readDirectoryContents(db); });
    const auto apertureOf = [&](const char* filename) {
        return read([&](Database& db) {
            return db.scalar(s("SELECT aperture FROM filmPhoto WHERE filename = ?"), {s(filename)});
        });
    };
    EXPECT_EQ(apertureOf("renamed").toInt(), 3);
    // The photo that was f_06 now has the name f_05 and kept its 6. Going by names would have left
    // 5 here.
    EXPECT_EQ(apertureOf("f_05").toInt(), 6);
    EXPECT_EQ(apertureOf("f_06").toInt(), 5);
    EXPECT_EQ(apertureOf("f_07").toInt(), 7);
    EXPECT_TRUE(apertureOf("f_30").isNull());
    // An invalid value means no row at all, while f_30 has a row without an aperture. isNull() is
    // true for both, so the count below settles it: 20 photos and one new make 21.
    EXPECT_FALSE(apertureOf("f_03").isValid());
    EXPECT_EQ(filenames(*roll.id).size(), 21);
}

TEST_F(RollFolder, refreshStepsEveryDatedRollThatGainedOrLostAPhoto)
{
    image("a.jpg");
    image("c.jpg");
    FilmRoll roll = FilmRoll::forDirectory(scans, FileSource::filmScanner);
    roll.captureDate = at(10, 0);
    roll.dateAdvance = 60;
    // The first refresh gives a 10:00 and c 10:01. When a leaves and b joins, b takes 10:00 and c
    // keeps its date.
    roll.id = storeRoll(roll);
    write([&](Database& db) { roll.readDirectoryContents(db); });
    // A dated collection holding the folder's first scan before its own.
    FilmRoll picks = FilmRoll::collection(s("Picks"), FileSource::filmScanner);
    picks.captureDate = at(9, 0);
    picks.dateAdvance = 30;
    picks.id = storeRoll(picks);
    storePhoto(*picks.id, scans + s("/a.jpg"), at(9, 0));
    // z is the second frame of the collection, 30 seconds after a. Once a is gone it is the first
    // and has to move to 9:00, though only the other roll is refreshed.
    const qint64 own = storePhoto(*picks.id, s("/elsewhere/z.jpg"), at(9, 0, 30));

    image("b.jpg");
    ASSERT_TRUE(QFile::remove(scans + s("/a.jpg")));
    write([&](Database& db) { roll.readDirectoryContents(db); });
    QList<QDateTime> dates;
    for (const FilmPhoto& photo : photosOf(*roll.id))
        dates << *photo.captureDate;
    EXPECT_EQ(filenames(*roll.id), (QStringList{s("b"), s("c")}));
    EXPECT_EQ(dates, (QList<QDateTime>{at(10, 0), at(10, 1)}));
    EXPECT_EQ(read([&](Database& db) { return FilmPhoto::fetchOne(db, own)->captureDate; }), at(9, 0));
}

// A roll with a camera, a film stock, a date and an advance but no lens, and three photos: a with
// values of its own and a pinned date, b and c with nothing but their file.
class PhotoMetadataStore : public RollStore {
protected:
    void SetUp() override
    {
        RollStore::SetUp();
        write([](Database& db) {
            db.execute(s("INSERT INTO camera (id, make, model) VALUES (1, 'Nikon', 'F3'), (2, 'Leica', 'M6')"));
            // Lens 1 has no minimum aperture and no maximum focal length, lens 2 has both. Which
            // values a photo shows depends on that in the tests below.
            db.execute(s("INSERT INTO lens (id, make, model, maxAperture, minFocalLength) VALUES (1, 'Nikon', '50', 1.4, 50)"));
            db.execute(s("INSERT INTO lens (id, make, model, maxAperture, minAperture, minFocalLength, maxFocalLength) "
                         "VALUES (2, 'Zoom', 'Z', 2.8, 22, 24, 70)"));
            db.execute(s("INSERT INTO filmStock (id, manufacturer, name, speed, colorBalance, isReversal, filmProcessID) "
                         "VALUES (1, 'Kodak', 'Portra', 400, 'daylight', 0, 2)"));
        });
        FilmRoll roll = FilmRoll::collection(s("R"), FileSource::filmScanner);
        roll.cameraID = 1;
        roll.filmStockID = 1;
        roll.shutterSpeed = 0.008;
        roll.aperture = 4;
        roll.captureDate = at(10, 0);
        roll.dateAdvance = 60;
        rollID = storeRoll(roll);
        plain = storePhoto(rollID, s("/r/b.tif"));
        // Written out here because storePhoto sets no models or shutter speed.
        own = write([&](Database& db) {
            FilmPhoto photo = FilmPhoto::fromFilePath(s("/r/a.tif"), rollID);
            photo.cameraID = 2;
            photo.lensID = 2;
            photo.shutterSpeed = 0.5;
            photo.captureDate = at(11, 0);
            photo.datePinned = true;
            photo.insert(db);
            return db.lastInsertRowId();
        });
        storePhoto(rollID, s("/r/c.tif"));
    }
    qint64 rollID = 0;
    qint64 plain = 0;
    qint64 own = 0;
};

TEST_F(PhotoMetadataStore, photosTakeTheRollsValuesWhereTheyHaveNone)
{
    const PhotoMetadata b = *read([&](Database& db) { return PhotoMetadata::filterPhoto(db, plain); });
    EXPECT_EQ(b.camera->model, s("F3"));
    EXPECT_EQ(b.shutterSpeed, 0.008);
    EXPECT_EQ(b.filmStock->name, s("Portra"));
    EXPECT_EQ(b.filmProcess, FilmProcess::c41());
    EXPECT_EQ(b.filmRoll.id, rollID);
    // The roll's date as it is, not a stepped 10:01: a single read fills in what is missing and
    // does not count frames.
    EXPECT_EQ(b.captureDate, at(10, 0));
    EXPECT_FALSE(b.datePinned);
    EXPECT_EQ(b.cameraDescription(), s("Nikon F3"));
    EXPECT_EQ(b.lensDescription(), QString());
    EXPECT_EQ(b.filmDescription(), s("Kodak Portra"));
    EXPECT_EQ(b.apertureValue(), 4);
    EXPECT_TRUE(b.description().startsWith(s("Photo 'b' on roll %1, film stock 'Portra', camera 'Nikon F3', capture date ").arg(rollID)));

    const PhotoMetadata a = *read([&](Database& db) { return PhotoMetadata::filterPhoto(db, own); });
    EXPECT_EQ(a.camera->model, s("M6"));
    EXPECT_EQ(a.shutterSpeed, 0.5);
    EXPECT_TRUE(a.datePinned);
    // No focal length is recorded for a, and a zoom from 24 to 70 does not give one, so the value
    // is 0.
    EXPECT_EQ(a.focalLengthValue(), 0);
    EXPECT_EQ(a.apertureValue(), 4);

    PhotoMetadata prime = b;
    prime.lens = read([](Database& db) { return RKLens::fetchOne(db, 1); });
    // Lens 1 has a single aperture and focal length, so its 1.4 counts even before the 4 taken
    // from the roll. With lens 2, which has a range, photo a above shows the 4.
    EXPECT_EQ(prime.apertureValue(), 1.4);
    EXPECT_EQ(prime.focalLengthValue(), 50);
    prime.camera.reset();
    EXPECT_EQ(prime.cameraDescription(), QString());
    EXPECT_FALSE(prime.description().contains(s("camera")));

    // Ids that are absent or name nothing give fewer records or none, but no error.
    read([&](Database& db) {
        EXPECT_EQ(PhotoMetadata::filterFilmRoll(db, rollID, s("ORDER BY m.filename")).size(), 3);
        EXPECT_TRUE(PhotoMetadata::filterFilmRoll(db, std::nullopt).isEmpty());
        EXPECT_TRUE(PhotoMetadata::filterPhotos(db, {}).isEmpty());
        EXPECT_EQ(PhotoMetadata::filterPhotos(db, {plain, std::nullopt, 4242}).size(), 1);
        EXPECT_FALSE(PhotoMetadata::filterPhoto(db, std::nullopt).has_value());
        EXPECT_EQ(PhotoMetadata::fetchAll(db).size(), 3);
    });
    expectDocumentsRoundTrip(a);
    expectDocumentsRoundTrip(b);
    nlohmann::json broken = a.toJson();
    broken.erase("filmRoll");
    EXPECT_THROW(PhotoMetadata::fromJson(broken), StoreError);
}

TEST_F(PhotoMetadataStore, listsAreSteppedInFileNameOrderWithoutWriting)
{
    // Read in stored-location order reversed: the stepping still follows
    // the file names, and the list keeps its own order.
    const QList<PhotoMetadata> list =
        read([&](Database& db) { return PhotoMetadata::filterFilmRoll(db, rollID, s("ORDER BY m.url DESC")); });
    // In file name order a is pinned at 11:00, b follows at 11:01 and c at 11:02. The list was
    // read as c, b, a and comes back in that order.
    const QList<PhotoMetadata> stepped = read([&](Database& db) { return PhotoMetadata::advanceDates(list, rollID, db); });
    ASSERT_EQ(stepped.size(), 3);
    EXPECT_EQ(stepped.at(0).filename, s("c"));
    EXPECT_EQ(stepped.at(0).captureDate, at(11, 2));
    EXPECT_EQ(stepped.at(1).captureDate, at(11, 1));
    EXPECT_EQ(stepped.at(2).captureDate, at(11, 0)); // a, pinned
    // Nothing was written.
    EXPECT_EQ(read([&](Database& db) { return FilmPhoto::fetchOne(db, plain); })->captureDate, std::nullopt);

    // This form is given start and step directly and needs no catalogue. b comes first by name and
    // takes 10:00, c one minute less.
    const QList<PhotoMetadata> backwards = PhotoMetadata::advanceDates(
        QList<PhotoMetadata>{list.at(0), list.at(1)}, at(10, 0), -60);
    EXPECT_EQ(backwards.at(1).captureDate, at(10, 0)); // b
    EXPECT_EQ(backwards.at(0).captureDate, at(9, 59)); // c

    write([&](Database& db) { db.execute(s("UPDATE filmRoll SET dateAdvance = NULL")); });
    // Without an advance, or for a roll that does not exist, the list comes back as it was.
    EXPECT_EQ(read([&](Database& db) { return PhotoMetadata::advanceDates(list, rollID, db); }), list);
    EXPECT_EQ(read([&](Database& db) { return PhotoMetadata::advanceDates(list, 999, db); }), list);
    EXPECT_TRUE(PhotoMetadata::advanceDates({}, at(10, 0), 5).isEmpty());
}

TEST_F(PhotoMetadataStore, rollMetadataResolvesItsModelsAndComposesTheScanFileName)
{
    const FilmRollMetadata metadata = *read([&](Database& db) { return FilmRollMetadata::fetchOne(db, rollID); });
    EXPECT_EQ(metadata.id(), rollID);
    EXPECT_EQ(metadata.camera->model, s("F3"));
    EXPECT_FALSE(metadata.lens.has_value());
    EXPECT_EQ(metadata.captureDate, metadata.filmRoll.captureDate);
    EXPECT_EQ(metadata.shutterSpeed, metadata.filmRoll.shutterSpeed);
    // The stock's name and speed, a space, then the camera's make and model joined. The
    // manufacturer "Kodak" is left out, and the roll has no lens to add.
    EXPECT_EQ(metadata.scanFilename(), s("Portra400 NikonF3"));
    EXPECT_FALSE(read([](Database& db) { return FilmRollMetadata::fetchOne(db, 999); }).has_value());

    const RKCamera camera{.id = 1, .make = s("Nikon"), .model = s("F3"), .serialNumber = {}, .format = {},
                          .customName = {}, .loadedFilmID = {}};
    RKLens lens = RKLens::new_();
    lens.make = s("Nikon");
    lens.model = s("50 mm");
    RKFilmStock stock = RKFilmStock::new_();
    stock.name = s("HP5");
    stock.speed = 400;
    const struct {
        bool stock, camera, lens;
        const char* expected;
    } cases[] = {{true, true, true, "HP5400 NikonF3 Nikon50mm"}, {true, true, false, "HP5400 NikonF3"},
                 {false, true, false, "NikonF3"},                  {true, false, true, "HP5400 Nikon50mm"},
                 {false, false, true, "Nikon50mm"},                {false, false, false, ""}};
    // Parts that are missing leave no space behind, and spaces within a part are dropped: "50 mm"
    // becomes "50mm" after "Nikon".
    for (const auto& c : cases) {
        FilmRollMetadata record;
        if (c.stock)
            record.filmStock = stock;
        if (c.camera)
            record.camera = camera;
        if (c.lens)
            record.lens = lens;
        EXPECT_EQ(record.scanFilename(), s(c.expected)) << c.expected;
    }

    // A camera id that names no camera reads as no camera.
    queue->writeWithoutTransaction([&](Database& db) {
        // SQLite ignores this setting inside a transaction, hence the write without one. With the
        // keys enforced, the id 55 below would be refused.
        db.execute(s("PRAGMA foreign_keys = OFF"));
        db.execute(s("UPDATE filmRoll SET cameraId = 55"));
        db.execute(s("PRAGMA foreign_keys = ON"));
    });
    const FilmRollMetadata dangling = *read([&](Database& db) { return FilmRollMetadata::fetchOne(db, rollID); });
    EXPECT_FALSE(dangling.camera.has_value());
    // The id itself stays in the roll, so that reading a record does not lose what is stored.
    EXPECT_EQ(dangling.filmRoll.cameraID, 55);

    const nlohmann::json document = metadata.toJson();
    const FilmRollMetadata decoded = FilmRollMetadata::fromJson(document);
    EXPECT_EQ(decoded.filmRoll, metadata.filmRoll);
    EXPECT_EQ(decoded.camera, metadata.camera);
    EXPECT_EQ(decoded.captureDate, metadata.captureDate);
    // Only filmRoll is required. Keys that are missing read as no value and are not filled in from
    // the roll, and the unknown "other" is passed over.
    const FilmRollMetadata bare =
        FilmRollMetadata::fromJson(nlohmann::json{{"filmRoll", metadata.filmRoll.toJson()}, {"other", 1}});
    EXPECT_FALSE(bare.camera || bare.captureDate || bare.dateAdvance);
    EXPECT_THROW(FilmRollMetadata::fromJson(nlohmann::json::object()), StoreError);
}

} // namespace
