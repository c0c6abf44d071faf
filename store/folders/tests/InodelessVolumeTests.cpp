// A roll on a real exFAT volume (a camera card, a USB stick), which keeps no
// inode numbers and whose names ignore case: scans renamed while Rollkeep is
// closed keep their photos and values when the volume comes back.
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "ExfatVolume.h"
#include "FilmPhoto.h"
#include "FileIdentity.h"
#include "FilmRoll.h"
#include "RollManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime pinnedDate(QDate(2024, 6, 15), QTime(18, 30), Qt::UTC);

class InodelessVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        volume = ExfatVolume::stickIn(QDir(folder.path()));
        if (!volume->isMounted())
            GTEST_SKIP() << "no exFAT volume to test on: " << qPrintable(volume->reason());
    }

    void TearDown() override
    {
        manager.reset();
        volume.reset();
    }

    void open() { manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s)); }
    DatabaseQueue& queue() { return manager->dbQueue(); }

    // The photos by file name: each name with its id, aperture, shutter
    // speed and pinned date.
    QMap<QString, FilmPhoto> photos()
    {
        QMap<QString, FilmPhoto> found;
        for (const FilmPhoto& photo : queue().read([&](Database& db) {
                 return FilmPhoto::fetchAll(db, u"WHERE \"t\".\"filmRollId\" = ?"_s, {roll});
             }))
            found.insert(QFileInfo(photo.url).fileName(), photo);
        return found;
    }

    QTemporaryDir folder;
    std::unique_ptr<ExfatVolume> volume;
    std::unique_ptr<RollManager> manager;
    qint64 roll = 0;
};

// A scan renamed in case only while the folder is watched; then, while
// Rollkeep is closed, one scan renamed in case only and another outright,
// and the stick unplugged and plugged in again: each is one photo with its
// values under its new name, none blank beside it.
TEST_F(InodelessVolumeTest, ScansRenamedWhileClosedKeepTheirPhotosAndValues)
{
    const QString scans = volume->path() + u"/DCIM"_s;
    ASSERT_TRUE(QDir().mkpath(scans));
    for (int frame = 3; frame <= 6; ++frame) {
        QImage image(60 + frame, 40, QImage::Format_RGB32);
        image.fill(QColor(30 * frame, 90, 160));
        const QString path = scans + u"/IMG_%1.JPG"_s.arg(frame, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(image.save(path, "JPEG"));
        // A frame a minute, as a camera writes them.
        const struct utimbuf times{1714557600 + 60 * frame, 1714557600 + 60 * frame};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
    open();
    roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
    queue().write([&](Database& db) {
        db.execute(u"UPDATE filmRoll SET shutterSpeed = 0.008 WHERE id = ?"_s, {roll});
        db.execute(u"UPDATE filmPhoto SET shutterSpeed = ? WHERE filmRollId = ? AND filename = 'IMG_0004'"_s,
            {1.0 / 60, roll});
        db.execute(u"UPDATE filmPhoto SET captureDate = ?, datePinned = 1 WHERE filmRollId = ? AND filename = 'IMG_0005'"_s,
            {pinnedDate, roll});
    });
    const QMap<QString, FilmPhoto> before = photos();
    ASSERT_EQ(before.size(), 4);
    // As mv does it (QFile::rename refuses a name it finds taken, as a
    // name in another case is here).
    const auto rename = [&](const QString& from, const QString& to) {
        return std::rename(QFile::encodeName(scans + u'/' + from).constData(),
            QFile::encodeName(scans + u'/' + to).constData());
    };

    // Seen by the watch, a rename in case only moves the photo too.
    ASSERT_EQ(rename(u"IMG_0006.JPG"_s, u"img_0006.jpg"_s), 0);
    const QStringList afterLive{u"IMG_0003.JPG"_s, u"IMG_0004.JPG"_s, u"IMG_0005.JPG"_s, u"img_0006.jpg"_s};
    ASSERT_TRUE(eventually([&] { return photos().keys() == afterLive; })) << qPrintable(photos().keys().join(u", "_s));
    EXPECT_EQ(photos()[u"img_0006.jpg"_s].id, before[u"IMG_0006.JPG"_s].id);
    manager.reset();

    ASSERT_EQ(rename(u"IMG_0004.JPG"_s, u"img_0004.jpg"_s), 0);
    ASSERT_EQ(rename(u"IMG_0005.JPG"_s, u"FRAME_05.JPG"_s), 0);
    volume->unmount();
    volume->mount();
    ASSERT_TRUE(volume->isMounted()) << qPrintable(volume->reason());

    open();
    const QStringList expected{u"FRAME_05.JPG"_s, u"IMG_0003.JPG"_s, u"img_0004.jpg"_s, u"img_0006.jpg"_s};
    ASSERT_TRUE(eventually([&] { return photos().keys() == expected; })) << qPrintable(photos().keys().join(u", "_s));
    const QMap<QString, FilmPhoto> after = photos();
    EXPECT_EQ(after[u"img_0004.jpg"_s].id, before[u"IMG_0004.JPG"_s].id);
    EXPECT_EQ(after[u"img_0004.jpg"_s].shutterSpeed, 1.0 / 60);
    EXPECT_EQ(after[u"FRAME_05.JPG"_s].id, before[u"IMG_0005.JPG"_s].id);
    EXPECT_TRUE(after[u"FRAME_05.JPG"_s].datePinned);
    EXPECT_EQ(after[u"FRAME_05.JPG"_s].captureDate, pinnedDate);
    EXPECT_EQ(after[u"IMG_0003.JPG"_s].id, before[u"IMG_0003.JPG"_s].id);
}

// The frame whose colour the picture in the file shows; 0 for none.
int frameShownBy(const QString& path, const QList<QColor>& colours)
{
    const QImage image(path);
    return image.isNull() ? 0 : int(colours.indexOf(QColor(image.pixel(image.width() / 2, image.height() / 2)))) + 1;
}

// A scanner's batch on a stick: four uncompressed TIFFs of one size, saved
// in one second, each a picture of its own with a value of its own. Renamed
// while Rollkeep is closed (every name a new one, in another order) and the
// stick plugged in again, each picture is found by what it holds and its
// photo brings its value along.
TEST_F(InodelessVolumeTest, LookAlikeScansRenamedWhileClosedAreToldApartByTheirContents)
{
    const QString scans = volume->path() + u"/Scans"_s;
    ASSERT_TRUE(QDir().mkpath(scans));
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    const double apertures[] = {2.0, 4.0, 8.0, 16.0};
    const auto frameName = [](int frame) { return u"frame_%1.tif"_s.arg(frame, 2, 10, QLatin1Char('0')); };
    for (int frame = 1; frame <= 4; ++frame) {
        // Larger than the 128 KB a fingerprint reads: its first and last
        // 64 KB tell the pictures apart.
        QImage image(240, 240, QImage::Format_RGB32);
        image.fill(colours[frame - 1]);
        const QString path = scans + u'/' + frameName(frame);
        ASSERT_TRUE(image.save(path, "TIFF"));
        const struct utimbuf times{1714557600, 1714557600};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
    ASSERT_EQ(QFileInfo(scans + u'/' + frameName(1)).size(), QFileInfo(scans + u'/' + frameName(4)).size());
    ASSERT_GT(QFileInfo(scans + u'/' + frameName(1)).size(), 128 * 1024);
    open();
    roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
    queue().write([&](Database& db) {
        for (int frame = 1; frame <= 4; ++frame) {
            db.execute(u"UPDATE filmPhoto SET aperture = ? WHERE filmRollId = ? AND filename = ?"_s,
                {apertures[frame - 1], roll, frameName(frame).chopped(4)});
        }
    });
    const QMap<QString, FilmPhoto> before = photos();
    ASSERT_EQ(before.size(), 4);
    manager.reset();

    const QStringList renamed{u"d.tif"_s, u"b.tif"_s, u"a.tif"_s, u"c.tif"_s};
    for (int frame = 1; frame <= 4; ++frame)
        ASSERT_TRUE(QFile::rename(scans + u'/' + frameName(frame), scans + u'/' + renamed[frame - 1]));
    volume->unmount();
    volume->mount();
    ASSERT_TRUE(volume->isMounted()) << qPrintable(volume->reason());

    open();
    const QStringList expected{u"a.tif"_s, u"b.tif"_s, u"c.tif"_s, u"d.tif"_s};
    ASSERT_TRUE(eventually([&] { return photos().keys() == expected; })) << qPrintable(photos().keys().join(u", "_s));
    const QMap<QString, FilmPhoto> after = photos();
    for (const QString& name : expected) {
        SCOPED_TRACE(qPrintable(name));
        const int frame = frameShownBy(scans + u'/' + name, colours);
        ASSERT_GE(frame, 1);
        EXPECT_EQ(after[name].id, before[frameName(frame)].id);
        EXPECT_EQ(after[name].aperture, apertures[frame - 1]);
    }
}

// Fingerprints are read when a scan's identity is recorded, while the file
// is there; scans listed before fingerprints were kept (a catalogue of an
// earlier version) get theirs a while after the next start.
// A scan copied onto the stick as cp -p copies (written under its name, its
// original's time set afterwards) while the roll is watched, then renamed
// while Rollkeep is closed: its photo follows it with its value, as the
// identity recorded took the time the copy ended with.
TEST_F(InodelessVolumeTest, AScanWhoseTimeIsSetAfterItArrivedIsFollowedWhenRenamedWhileClosed)
{
    const QString scans = volume->path() + u"/DCIM"_s;
    ASSERT_TRUE(QDir().mkpath(scans));
    const auto save = [&](const QString& name, int frame) {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(QColor(50 * frame, 90, 160));
        return image.save(scans + u'/' + name, "JPEG");
    };
    ASSERT_TRUE(save(u"IMG_1.JPG"_s, 1));
    open();
    roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
    ASSERT_TRUE(save(u"IMG_2.JPG"_s, 2));
    const QString copy = scans + u"/IMG_2.JPG"_s;
    ASSERT_TRUE(eventually([&] { return photos().contains(u"IMG_2.JPG"_s); }));
    const struct utimbuf original{1714557600, 1714557600};
    ASSERT_EQ(::utime(QFile::encodeName(copy).constData(), &original), 0);
    const qint64 modified = FileIdentity::of(copy)->modified;
    const auto recorded = [&] {
        return queue().read([&](Database& db) {
            return db.scalar(u"SELECT fileModified FROM filmPhoto WHERE filmRollId = ? AND filename = 'IMG_2'"_s, {roll})
                .toLongLong();
        });
    };
    EXPECT_TRUE(eventually([&] { return recorded() == modified; })) << recorded() << " recorded, " << modified << " on disk";
    queue().write([&](Database& db) {
        db.execute(u"UPDATE filmPhoto SET aperture = 8 WHERE filmRollId = ? AND filename = 'IMG_2'"_s, {roll});
    });
    const std::optional<qint64> id = photos()[u"IMG_2.JPG"_s].id;
    manager.reset();

    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(scans + u"/KEEP_2.JPG"_s).constData()), 0);
    volume->unmount();
    volume->mount();
    ASSERT_TRUE(volume->isMounted()) << qPrintable(volume->reason());
    open();
    const QStringList expected{u"IMG_1.JPG"_s, u"KEEP_2.JPG"_s};
    ASSERT_TRUE(eventually([&] { return photos().keys() == expected; })) << qPrintable(photos().keys().join(u", "_s));
    EXPECT_EQ(photos()[u"KEEP_2.JPG"_s].id, id);
    EXPECT_EQ(photos()[u"KEEP_2.JPG"_s].aperture, 8.0);
}

TEST_F(InodelessVolumeTest, EveryScanOnTheStickHasItsFingerprintRecorded)
{
    const QString scans = volume->path() + u"/DCIM"_s;
    ASSERT_TRUE(QDir().mkpath(scans));
    for (int frame = 1; frame <= 3; ++frame) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(60 * frame, 90, 160));
        ASSERT_TRUE(image.save(scans + u"/IMG_%1.JPG"_s.arg(frame), "JPEG"));
    }
    open();
    roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
    const auto fingerprinted = [&] {
        return queue().read([&](Database& db) {
            return db.scalar(u"SELECT count(*) FROM filmPhoto WHERE filmRollId = ? AND fileFingerprint IS NOT NULL"_s,
                         {roll})
                .toInt();
        });
    };
    EXPECT_EQ(fingerprinted(), 3);
    queue().write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET fileFingerprint = NULL"_s); });
    manager.reset();

    open();
    EXPECT_TRUE(eventually([&] { return fingerprinted() == 3; }, 60000)) << fingerprinted();
}

} // namespace
