// A roll whose folder the kernel refuses to watch (every inotify watch the
// user may have is taken by sync clients, editors and file managers): the
// roll is listed and kept in step by reading its folder again, the user is
// told once that live updates are off and why, and the watch is taken once
// the kernel grants it.
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "FileSystemStream.h"
#include "FilmPhoto.h"
#include "FolderChecks.h"
#include "RollManager.h"
#include "StoreLogCapture.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString coordinatorLog = u"RollkeepCore.StorageCoordinator"_s;

class UnwatchedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        scans = folder.filePath(u"Roll1"_s);
        ASSERT_TRUE(QDir().mkpath(scans));
        for (int frame = 1; frame <= 3; ++frame)
            writeScan(frame);
    }

    void TearDown() override
    {
        manager.reset();
        FileSystemStream::refuseWatchesForTesting(false);
    }

    void open() { manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s)); }

    void writeScan(int frame)
    {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(scans + u"/frame_%1.jpg"_s.arg(frame, 2, 10, QLatin1Char('0')), "JPEG"));
    }

    qsizetype photoCount()
    {
        return manager->dbQueue().read([&](Database& db) {
            return FilmPhoto::fetchAll(db, u"WHERE \"t\".\"filmRollId\" = ?"_s, {roll}).size();
        });
    }

    StoreLogCapture log;
    QTemporaryDir folder;
    QString scans;
    std::unique_ptr<RollManager> manager;
    qint64 roll = 0;
};

TEST_F(UnwatchedFolderTest, IsListedReadAgainWhenAskedAndWatchedOnceTheKernelGrantsIt)
{
    FileSystemStream::refuseWatchesForTesting(true);
    open();
    QSignalSpy off(manager.get(), &RollManager::liveUpdatesOff);
    FolderChecks checks(*manager);
    roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
    ASSERT_TRUE(checks.waitFor(roll));
    EXPECT_EQ(photoCount(), 3);
    ASSERT_TRUE(eventually([&] { return off.size() == 1; }));
    EXPECT_EQ(off.at(0).at(0).toLongLong(), roll);
    EXPECT_EQ(off.at(0).at(1).toString(), scans);
    EXPECT_TRUE(off.at(0).at(2).toString().contains(u"fs.inotify.max_user_watches"_s)) << qPrintable(off.at(0).at(2).toString());
    EXPECT_TRUE(manager->mayLagBehind(roll));

    // Selected: the folder is read again.
    writeScan(4);
    manager->readFolderIfLagging(roll);
    EXPECT_TRUE(eventually([&] { return photoCount() == 4; }));
    // Before a write: read again, and nothing left out.
    writeScan(5);
    EXPECT_TRUE(await(manager->bringInStep(roll)).isEmpty());
    EXPECT_EQ(photoCount(), 5);

    // Its watch started anew (as at the next start) is refused again, and
    // not said again.
    manager->addStorageCoordinator(roll, scans);
    ASSERT_TRUE(checks.waitFor(roll));
    QCoreApplication::processEvents();
    EXPECT_EQ(off.size(), 1);

    // The kernel grants watches again: the folder is watched, and a scan
    // copied in joins without being asked for.
    FileSystemStream::refuseWatchesForTesting(false);
    ASSERT_TRUE(eventually([&] { return log.contains(coordinatorLog, u"Live updates are on again for Roll1"_s); }));
    EXPECT_FALSE(manager->mayLagBehind(roll));
    ASSERT_TRUE(checks.waitFor(roll));
    writeScan(6);
    EXPECT_TRUE(eventually([&] { return photoCount() == 6; }));
}

// Started while the kernel refuses watches, on a roll whose folder took
// scans while Rollkeep was closed: they are taken in all the same.
TEST_F(UnwatchedFolderTest, ScansAddedWhileClosedJoinAtAStartWithoutAWatch)
{
    open();
    FolderChecks first(*manager);
    roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
    ASSERT_TRUE(first.waitFor(roll));
    manager.reset();
    writeScan(4);

    FileSystemStream::refuseWatchesForTesting(true);
    open();
    // Told once the event loop runs, however early it was found.
    QSignalSpy off(manager.get(), &RollManager::liveUpdatesOff);
    EXPECT_TRUE(eventually([&] { return photoCount() == 4 && off.size() == 1; }));
    EXPECT_TRUE(manager->mayLagBehind(roll));
    EXPECT_TRUE(log.mentions(coordinatorLog, u"Live updates are off for Roll1: every inotify watch"_s));
}

} // namespace
