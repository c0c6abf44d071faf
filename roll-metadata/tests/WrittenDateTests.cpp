#include "DatabaseMigrator.h"
#include "FilmRollWriterFixture.h"
#include "LocalTimeZone.h"

#include <gtest/gtest.h>

namespace {

// A written date as exiftool reads it back: the text and its offset.
struct WrittenDate {
    QString text;
    QString offset;
    friend bool operator==(const WrittenDate&, const WrittenDate&) = default;
};

void PrintTo(const WrittenDate& date, std::ostream* out)
{
    *out << date.text.toStdString() << ' ' << date.offset.toStdString();
}

QList<WrittenDate> writtenDates(const QStringList& scans)
{
    QList<WrittenDate> dates;
    for (const QString& scan : scans) {
        const QJsonObject tags = readBack(scan);
        dates.append({tags[u"EXIF:DateTimeOriginal"_s].toString(), tags[u"EXIF:OffsetTimeOriginal"_s].toString()});
    }
    return dates;
}

// The moment a written date names.
QDateTime moment(const WrittenDate& date)
{
    return QDateTime::fromString(date.text + date.offset, u"yyyy:MM:dd HH:mm:sst"_s).toUTC();
}

QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

class WrittenDateTest : public FilmRollWriterTest {
protected:
    QStringList scans(int count)
    {
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths.append(scan(u"frame_%1.jpg"_s.arg(i)));
        return paths;
    }

    // Sets the roll's date and advance and steps its photos, as the roll
    // inspector does.
    void dateRoll(const QDateTime& start, double advance)
    {
        queue->write([&](Database& db) {
            FilmRoll roll = *FilmRoll::fetchOne(db, rollID);
            roll.captureDate = start;
            roll.dateAdvance = advance;
            roll.save(db);
            roll.advanceDates(db);
        });
    }

    void write()
    {
        FilmRollWriter writer(rollID);
        awaitFuture(writer.writeMetadata(*queue));
    }

    QList<QDateTime> storedDates()
    {
        return queue->read([&](Database& db) {
            QList<QDateTime> dates;
            for (const PhotoMetadata& photo : PhotoMetadata::filterFilmRoll(db, rollID, u"ORDER BY \"m\".\"url\""_s))
                dates.append(*photo.captureDate);
            return dates;
        });
    }
};

// The same roll written on machines set to three zones: each scan states
// the clock time there with that zone's offset, so all name the same moment.
TEST_F(WrittenDateTest, ARollWrittenUnderThreeZonesStatesTheSameMoments)
{
    const QStringList paths = scans(2);
    dateRoll(utc(6, 1, 8, 1), 60);
    const struct {
        const char* zone;
        QList<WrittenDate> expected;
    } cases[] = {
        {"Europe/Berlin", {{u"2026:06:01 10:01:00"_s, u"+02:00"_s}, {u"2026:06:01 10:02:00"_s, u"+02:00"_s}}},
        {"America/New_York", {{u"2026:06:01 04:01:00"_s, u"-04:00"_s}, {u"2026:06:01 04:02:00"_s, u"-04:00"_s}}},
        {"UTC", {{u"2026:06:01 08:01:00"_s, u"+00:00"_s}, {u"2026:06:01 08:02:00"_s, u"+00:00"_s}}},
    };
    for (const auto& c : cases) {
        const LocalTimeZone zone(c.zone);
        write();
        const QList<WrittenDate> written = writtenDates(paths);
        EXPECT_EQ(written, c.expected) << c.zone;
        ASSERT_EQ(written.size(), 2);
        EXPECT_EQ(moment(written[0]), utc(6, 1, 8, 1)) << c.zone;
        EXPECT_EQ(moment(written[1]), utc(6, 1, 8, 2)) << c.zone;
    }
}

// Europe/Berlin's two nights: the hour the clocks go back is told apart by
// its offset, the hour they skip never shows, and a roll advanced by a day
// keeps its time of day across the change.
TEST_F(WrittenDateTest, TheNightsTheClocksChangeKeepEachFramesMoment)
{
    const LocalTimeZone zone("Europe/Berlin");
    const QStringList paths = scans(4);
    const auto berlin = [](int month, int day, int hour) {
        return QDateTime(QDate(2026, month, day), QTime(hour, 0), Qt::LocalTime).toUTC();
    };
    const struct {
        const char* name;
        QDateTime start;
        double advance;
        QList<WrittenDate> expected;
    } cases[] = {
        {"back, every 30 minutes", utc(10, 25, 0), 1800,
         {{u"2026:10:25 02:00:00"_s, u"+02:00"_s}, {u"2026:10:25 02:30:00"_s, u"+02:00"_s},
          {u"2026:10:25 02:00:00"_s, u"+01:00"_s}, {u"2026:10:25 02:30:00"_s, u"+01:00"_s}}},
        {"forward, every 30 minutes", utc(3, 29, 0), 1800,
         {{u"2026:03:29 01:00:00"_s, u"+01:00"_s}, {u"2026:03:29 01:30:00"_s, u"+01:00"_s},
          {u"2026:03:29 03:00:00"_s, u"+02:00"_s}, {u"2026:03:29 03:30:00"_s, u"+02:00"_s}}},
        {"forward, every day", berlin(3, 27, 10), 86400,
         {{u"2026:03:27 10:00:00"_s, u"+01:00"_s}, {u"2026:03:28 10:00:00"_s, u"+01:00"_s},
          {u"2026:03:29 10:00:00"_s, u"+02:00"_s}, {u"2026:03:30 10:00:00"_s, u"+02:00"_s}}},
        {"back, every day", berlin(10, 23, 10), 86400,
         {{u"2026:10:23 10:00:00"_s, u"+02:00"_s}, {u"2026:10:24 10:00:00"_s, u"+02:00"_s},
          {u"2026:10:25 10:00:00"_s, u"+01:00"_s}, {u"2026:10:26 10:00:00"_s, u"+01:00"_s}}},
    };
    for (const auto& c : cases) {
        dateRoll(c.start, c.advance);
        write();
        const QList<WrittenDate> written = writtenDates(paths);
        EXPECT_EQ(written, c.expected) << c.name;
        QList<QDateTime> moments;
        for (const WrittenDate& date : written)
            moments.append(moment(date));
        EXPECT_EQ(moments, storedDates()) << c.name;
    }
}

// A catalogue of the version before, whose "1 Day" roll across the night
// the clocks go forward holds 10:00, 10:00, 11:00, 11:00: it opens with the
// roll stepped by the calendar and writes each date with its offset.
TEST(WrittenDateCatalogue, ACatalogueFromBeforeOpensAndWritesEachDayAtItsTimeWithItsOffset)
{
    const LocalTimeZone zone("Europe/Berlin");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const PrivateRuntimeFolder runtime;
    DatabaseQueue queue(folder.filePath(u"Rollkeep.db"_s));
    DatabaseManager::migrator().migrate(queue, u"v7_DepartedPhoto"_s);

    const QDateTime start = QDateTime(QDate(2026, 3, 27), QTime(10, 0), Qt::LocalTime).toUTC();
    QStringList paths;
    const qint64 rollID = queue.write([&](Database& db) {
        FilmRoll roll;
        roll.name = u"Easter"_s;
        roll.captureDate = start;
        roll.dateAdvance = 86400;
        roll.insert(db);
        const qint64 id = db.lastInsertRowId();
        for (int i = 0; i < 4; ++i) {
            const QString path = folder.filePath(u"frame_%1.jpg"_s.arg(i + 1));
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            EXPECT_TRUE(image.save(path, "JPEG"));
            paths.append(path);
            FilmPhoto photo = FilmPhoto::fromFilePath(path, id);
            // What that version stored: exact 24-hour steps.
            photo.captureDate = start.addSecs(86400 * i);
            photo.insert(db);
        }
        return id;
    });

    DatabaseManager::prepare(queue);
    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(queue));
    EXPECT_EQ(writtenDates(paths),
              (QList<WrittenDate>{{u"2026:03:27 10:00:00"_s, u"+01:00"_s}, {u"2026:03:28 10:00:00"_s, u"+01:00"_s},
                                  {u"2026:03:29 10:00:00"_s, u"+02:00"_s}, {u"2026:03:30 10:00:00"_s, u"+02:00"_s}}));
}
