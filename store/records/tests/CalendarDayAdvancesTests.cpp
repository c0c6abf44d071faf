/*
 * Takes a catalogue as it stood at an older migration, with capture dates laid out in exact
 * seconds, and checks which of them the upgrade rewrites. The steps depend on their order: set the
 * time zone, migrate to v7_DepartedPhoto, insert the rolls and their photos, then run
 * DatabaseManager::prepare and read the dates back per roll. Dates are built in Berlin time and
 * compared as UTC instants, across the night of 28 to 29 March 2026, when clocks there go forward.
 */
#include "DatabaseManager.h"
#include "DatabaseMigrator.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "LocalTimeZone.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Qt::LocalTime is whatever zone the process has at that moment, so a LocalTimeZone for Berlin has
// to be alive when this is called.
QDateTime berlin(int month, int day, int hour)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0), Qt::LocalTime).toUTC();
}

} // namespace

// A catalogue of the version before whole-day advances stepped the calendar,
// holding the dates that version stored: a "1 Day" roll across the night the
// clocks go forward has its frames at 10:00, 10:00, 11:00, 11:00.
TEST(CalendarDayAdvances, aCatalogueFromBeforeOpensWithItsWholeDayRollsSteppedByTheCalendar)
{
    const LocalTimeZone zone("Europe/Berlin");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DatabaseQueue queue(folder.filePath(QStringLiteral("Rollkeep.db")));
    DatabaseManager::migrator().migrate(queue, QStringLiteral("v7_DepartedPhoto"));

    const QDateTime start = berlin(3, 27, 10);
    struct Roll {
        double advance;
        QList<std::pair<QDateTime, bool>> photos; // date, pinned
    };
    // Steps by elapsed seconds and so ignores the clock change: 86400 from 27 March 10:00 gives 28
    // March 10:00, then 29 March 11:00.
    const auto exactSteps = [&](double seconds, int count) {
        QList<std::pair<QDateTime, bool>> photos;
        for (int i = 0; i < count; ++i)
            photos.append({start.addSecs(qint64(seconds * i)), false});
        return photos;
    };
    QList<Roll> rolls{
        {86400, exactSteps(86400, 4)},
        // Pinned in the second frame: the ones after count from its clock time.
        {86400, {{start, false}, {berlin(3, 28, 18), true}, {berlin(3, 29, 19), false}, {berlin(3, 30, 19), false}}},
        {604800, exactSteps(604800, 2)},
        // Exact durations stay as they were.
        {3600 * 25, exactSteps(3600 * 25, 3)},
    };
    // The ids come back in the order of rolls, so ids.at(n) belongs to rolls.at(n) in the checks
    // below.
    const QList<qint64> ids = queue.write([&](Database& db) {
        QList<qint64> inserted;
        for (const Roll& r : rolls) {
            FilmRoll roll;
            roll.name = QStringLiteral("Roll");
            roll.captureDate = start;
            roll.dateAdvance = r.advance;
            roll.insert(db);
            inserted.append(db.lastInsertRowId());
            for (qsizetype i = 0; i < r.photos.size(); ++i) {
                FilmPhoto photo = FilmPhoto::fromFilePath(QStringLiteral("/scans/%1/frame_%2.jpg").arg(inserted.size()).arg(i),
                                                          inserted.last());
                photo.captureDate = r.photos.at(i).first;
                photo.datePinned = r.photos.at(i).second;
                photo.insert(db);
            }
        }
        return inserted;
    });
    const auto datesOf = [&](qint64 roll) {
        return queue.read([&](Database& db) {
            QList<QDateTime> dates;
            // Sorting by file name gives frame order only while a roll has at most ten frames:
            // frame_10 would sort before frame_2.
            for (const FilmPhoto& photo :
                 FilmPhoto::fetchAll(db, QStringLiteral("WHERE t.filmRollId = ? ORDER BY t.filename"), {roll}))
                dates.append(*photo.captureDate);
            return dates;
        });
    };
    // Makes sure the old, shifted date is really stored; otherwise the checks after prepare could
    // pass without any rewriting.
    ASSERT_EQ(datesOf(ids.at(0)).at(2), berlin(3, 29, 11));

    DatabaseManager::prepare(queue);
    EXPECT_EQ(datesOf(ids.at(0)), (QList<QDateTime>{berlin(3, 27, 10), berlin(3, 28, 10), berlin(3, 29, 10),
                                                    berlin(3, 30, 10)}));
    EXPECT_EQ(datesOf(ids.at(1)), (QList<QDateTime>{berlin(3, 27, 10), berlin(3, 28, 18), berlin(3, 29, 18),
                                                    berlin(3, 30, 18)}));
    // A week is a whole number of days too: 604800 seconds had put the second frame at 3 April
    // 11:00, and it moves to 10:00.
    EXPECT_EQ(datesOf(ids.at(2)), (QList<QDateTime>{berlin(3, 27, 10), berlin(4, 3, 10)}));
    EXPECT_EQ(datesOf(ids.at(3)), (QList<QDateTime>{start, start.addSecs(90000), start.addSecs(180000)}));
    queue.read([](Database& db) {
        EXPECT_TRUE(DatabaseMigrator::appliedIdentifiers(db).contains(QStringLiteral("v8_CalendarDays")));
    });
}
