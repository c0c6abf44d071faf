// Scans that look alike to all but their contents (one size, one time, as a
// scanner's batch saves them), renamed over one another, swapped, rotated
// or restored from a copy while Rollkeep is closed or watching: every value
// the user gave stays on its own picture, or is kept for it, and none is
// lost to a new scan that takes a name. On a real exFAT volume (no inode
// numbers, names that ignore case) where the machine allows it, and on the
// work disk.
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "ExfatVolume.h"
#include "FilmPhoto.h"
#include "LookAlikeScans.h"
#include "RollManager.h"
#include "SqlStatement.h"
#include "WatchMarker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 batchTime = 1714557600;

class LookAlikeScanTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void TearDown() override
    {
        manager.reset();
        volume.reset();
    }

    // The scans' folder on a fresh exFAT stick; empty where there is none.
    QString onStick(const QString& name)
    {
        volume = ExfatVolume::stickIn(QDir(folder.path()));
        if (!volume->isMounted())
            return {};
        const QString path = volume->path() + u'/' + name;
        return QDir().mkpath(path) ? path : QString();
    }

    void replug()
    {
        volume->unmount();
        volume->mount();
        ASSERT_TRUE(volume->isMounted()) << qPrintable(volume->reason());
    }

    void open() { manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s)); }
    DatabaseQueue& queue() { return manager->dbQueue(); }

    // Adds the folder as a roll, once each scan's fingerprint is recorded.
    void addRoll(const QString& scans)
    {
        open();
        roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
        ASSERT_TRUE(eventually([&] {
            return queue().read([&](Database& db) {
                return db.scalar(u"SELECT count(*) FROM filmPhoto WHERE filmRollId = ? AND fileFingerprint IS NULL"_s,
                             {roll})
                           .toInt()
                    == 0;
            });
        }));
    }

    void setAperture(const QString& name, double aperture)
    {
        queue().write([&](Database& db) {
            db.execute(u"UPDATE filmPhoto SET aperture = ? WHERE filmRollId = ? AND filename = ?"_s,
                {aperture, roll, QFileInfo(name).completeBaseName()});
        });
    }

    // Every change made so far is handled (WatchMarker).
    void settle(const QString& scans) { ASSERT_TRUE(markerSeen(queue(), roll, scans, ++markers)) << "the watch fell silent"; }

    // Each photo's aperture by its file's name, markers left out.
    QMap<QString, std::optional<double>> apertures()
    {
        QMap<QString, std::optional<double>> found;
        for (const FilmPhoto& photo : queue().read([&](Database& db) {
                 return FilmPhoto::fetchAll(db, u"WHERE \"t\".\"filmRollId\" = ?"_s, {roll});
             })) {
            if (!photo.filename.startsWith(u"zz_marker"))
                found.insert(QFileInfo(photo.url).fileName(), photo.aperture);
        }
        return found;
    }

    QList<double> keptApertures()
    {
        return queue().read([&](Database& db) {
            QList<double> kept;
            db.forEachRow(u"SELECT aperture FROM departedPhoto WHERE filmRollId = ? AND aperture IS NOT NULL ORDER BY aperture"_s,
                {roll}, [&](const SqlStatement& row) { kept.append(row.value(0).toDouble()); });
            return kept;
        });
    }

    QTemporaryDir folder;
    std::unique_ptr<ExfatVolume> volume;
    std::unique_ptr<RollManager> manager;
    qint64 roll = 0;
    int markers = 0;
};

int rename(const QString& folder, const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(folder + u'/' + from).constData(), QFile::encodeName(folder + u'/' + to).constData());
}

// Four scans of one size and time on a stick, picture n with aperture n,
// renamed while Rollkeep is closed, the stick plugged in again: each
// picture's photo has its value, and a picture renamed over keeps its value
// kept.
TEST_F(LookAlikeScanTest, OnAStickLookAlikesRenamedWhileClosedKeepTheirValues)
{
    struct Case {
        const char* what;
        std::function<bool(const QString&)> gesture;
        QStringList keptFor; // pictures whose values are kept, not shown
    };
    const QList<Case> cases{
        {"mv frame_2.tif frame_1.tif",
            [](const QString& scans) { return rename(scans, u"frame_2.tif"_s, u"frame_1.tif"_s) == 0; }, {u"1"_s}},
        {"a swap through a temporary name",
            [](const QString& scans) {
                return rename(scans, u"frame_1.tif"_s, u"swap.tmp"_s) == 0
                    && rename(scans, u"frame_2.tif"_s, u"frame_1.tif"_s) == 0
                    && rename(scans, u"swap.tmp"_s, u"frame_2.tif"_s) == 0;
            },
            {}},
        {"a rotation of three",
            [](const QString& scans) {
                return rename(scans, u"frame_1.tif"_s, u"rot.tmp"_s) == 0
                    && rename(scans, u"frame_3.tif"_s, u"frame_1.tif"_s) == 0
                    && rename(scans, u"frame_2.tif"_s, u"frame_3.tif"_s) == 0
                    && rename(scans, u"rot.tmp"_s, u"frame_2.tif"_s) == 0;
            },
            {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const QString scans = onStick(u"Scans"_s);
        if (scans.isEmpty())
            GTEST_SKIP() << "no exFAT volume to test on: " << qPrintable(volume->reason());
        for (int picture = 1; picture <= 4; ++picture)
            ASSERT_TRUE(LookAlikeScans::save(scans + u"/frame_%1.tif"_s.arg(picture), picture, batchTime));
        addRoll(scans);
        for (int picture = 1; picture <= 4; ++picture)
            setAperture(u"frame_%1.tif"_s.arg(picture), picture);
        manager.reset();
        ASSERT_TRUE(test.gesture(scans));
        replug();
        open();
        settle(scans);
        const QMap<QString, std::optional<double>> after = apertures();
        const QStringList files = QDir(scans).entryList({u"*.tif"_s}, QDir::Files, QDir::Name);
        EXPECT_EQ(after.keys(), files);
        for (const QString& name : files) {
            SCOPED_TRACE(qPrintable(name));
            EXPECT_EQ(after.value(name), double(LookAlikeScans::shownBy(scans + u'/' + name)));
        }
        QList<double> keptFor;
        for (const QString& picture : test.keptFor)
            keptFor.append(picture.toDouble());
        EXPECT_EQ(keptApertures(), keptFor);
        manager.reset();
        volume.reset();
        QFile::remove(folder.filePath(u"Rollkeep.db"_s));
        QFile::remove(folder.filePath(u"Rollkeep.db-wal"_s));
        QFile::remove(folder.filePath(u"Rollkeep.db-shm"_s));
    }
}

// A scan with its value leaves the stick; while Rollkeep is closed it comes
// back under another name as a new scan takes its old name: the value
// comes back with its picture, and the new scan is new.
TEST_F(LookAlikeScanTest, OnAStickAScanBackUnderAnotherNameKeepsItsValueFromTheNewScanAtItsName)
{
    const QString scans = onStick(u"Scans"_s);
    if (scans.isEmpty())
        GTEST_SKIP() << "no exFAT volume to test on: " << qPrintable(volume->reason());
    const QString aside = folder.filePath(u"aside.tif"_s);
    ASSERT_TRUE(LookAlikeScans::save(scans + u"/a.tif"_s, 1, batchTime));
    ASSERT_TRUE(LookAlikeScans::save(scans + u"/b.tif"_s, 2, batchTime + 60));
    addRoll(scans);
    setAperture(u"a.tif"_s, 5.6);
    ASSERT_TRUE(LookAlikeScans::copyKeepingTime(scans + u"/a.tif"_s, aside));
    ASSERT_TRUE(QFile::remove(scans + u"/a.tif"_s));
    settle(scans);
    ASSERT_EQ(keptApertures(), QList<double>{5.6});
    manager.reset();

    ASSERT_TRUE(LookAlikeScans::copyKeepingTime(aside, scans + u"/z.tif"_s));
    ASSERT_TRUE(LookAlikeScans::save(scans + u"/a.tif"_s, 3, batchTime + 120));
    replug();
    open();
    settle(scans);
    const QMap<QString, std::optional<double>> after = apertures();
    EXPECT_EQ(after.value(u"z.tif"_s), 5.6);
    ASSERT_TRUE(after.contains(u"a.tif"_s));
    EXPECT_FALSE(after.value(u"a.tif"_s));
    EXPECT_TRUE(keptApertures().isEmpty());
}

// On the work disk: three scans of their own times, copied aside with their
// times; two swap names through a temporary name while watched, and the
// photos follow. The folder is deleted and the copy restored with
// `rsync -a`, closed or watched: every file has a new inode and birth time,
// and each picture's value is on it again.
TEST_F(LookAlikeScanTest, AnOlderCopyRestoredAfterFollowedSwapsBringsEachValueToItsPicture)
{
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "restored while watched" : "restored while closed");
        const QString scans = folder.filePath(watched ? u"Watched"_s : u"Closed"_s);
        const QString backup = scans + u"-backup"_s;
        ASSERT_TRUE(QDir().mkpath(scans));
        for (int picture = 1; picture <= 3; ++picture)
            ASSERT_TRUE(LookAlikeScans::save(scans + u"/p%1.tif"_s.arg(picture), picture, batchTime + 60 * picture));
        addRoll(scans);
        for (int picture = 1; picture <= 3; ++picture)
            setAperture(u"p%1.tif"_s.arg(picture), picture);
        QProcess copy;
        copy.start(u"cp"_s, {u"-a"_s, scans, backup});
        ASSERT_TRUE(copy.waitForFinished() && copy.exitCode() == 0);

        ASSERT_EQ(rename(scans, u"p1.tif"_s, u"swap.tmp"_s), 0);
        ASSERT_EQ(rename(scans, u"p2.tif"_s, u"p1.tif"_s), 0);
        ASSERT_EQ(rename(scans, u"swap.tmp"_s, u"p2.tif"_s), 0);
        settle(scans);
        ASSERT_EQ(apertures().value(u"p1.tif"_s), 2.0);
        ASSERT_EQ(apertures().value(u"p2.tif"_s), 1.0);

        if (!watched)
            manager.reset();
        ASSERT_TRUE(QDir(scans).removeRecursively());
        QProcess rsync;
        rsync.start(u"rsync"_s, {u"-a"_s, backup + u'/', scans});
        ASSERT_TRUE(rsync.waitForFinished() && rsync.exitCode() == 0) << rsync.readAllStandardError().toStdString();
        if (!watched)
            open();
        settle(scans);
        for (int picture = 1; picture <= 3; ++picture) {
            SCOPED_TRACE(picture);
            EXPECT_EQ(apertures().value(u"p%1.tif"_s.arg(picture)), double(picture));
        }
        manager.reset();
    }
}

} // namespace
