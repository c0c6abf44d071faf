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
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString coordinatorLog = u"RollkeepCore.StorageCoordinator"_s;
constexpr const char* folderVariable = "ROLLKEEP_UNWATCHED_FOLDER";

class UnwatchedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString given = qEnvironmentVariable(folderVariable);
        // The child test below works in the folder its parent made for it.
        root = given.isEmpty() ? folder.path() : given;
        ASSERT_TRUE(folder.isValid());
        scans = root + u"/Roll1"_s;
        ASSERT_TRUE(QDir().mkpath(scans));
        for (int frame = 1; frame <= 3; ++frame)
            writeScan(frame);
    }

    void TearDown() override
    {
        manager.reset();
        FileSystemStream::refuseWatchesForTesting(false);
    }

    void open() { manager = std::make_unique<RollManager>(root + u"/Rollkeep.db"_s); }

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

    // Opens the catalogue and adds the roll while the kernel refuses to
    // watch its folder: its three scans are listed, and the roll said once
    // to be without live updates. Gives the reason said.
    QString addUnwatchedRoll()
    {
        open();
        QSignalSpy off(manager.get(), &RollManager::liveUpdatesOff);
        FolderChecks checks(*manager);
        roll = *await(manager->addRoll(scans, FileSource::filmScanner)).id;
        EXPECT_TRUE(checks.waitFor(roll));
        EXPECT_EQ(photoCount(), 3);
        if (!eventually([&] { return off.size() == 1; }))
            return {};
        EXPECT_EQ(off.at(0).at(0).toLongLong(), roll);
        EXPECT_EQ(off.at(0).at(1).toString(), scans);
        EXPECT_TRUE(manager->mayLagBehind(roll));
        return off.at(0).at(2).toString();
    }

    // Once the kernel grants the watch, it is taken, and frame `frame`
    // copied in joins without being asked for.
    void expectWatchedAgain(int frame)
    {
        FolderChecks checks(*manager);
        ASSERT_TRUE(eventually([&] { return log.contains(coordinatorLog, u"Live updates are on again for Roll1"_s); }));
        EXPECT_FALSE(manager->mayLagBehind(roll));
        ASSERT_TRUE(checks.waitFor(roll));
        const qsizetype before = photoCount();
        writeScan(frame);
        EXPECT_TRUE(eventually([&] { return photoCount() == before + 1; }));
    }

    StoreLogCapture log;
    QTemporaryDir folder;
    QString root;
    QString scans;
    std::unique_ptr<RollManager> manager;
    qint64 roll = 0;
};

TEST_F(UnwatchedFolderTest, IsListedReadAgainWhenAskedAndWatchedOnceTheKernelGrantsIt)
{
    FileSystemStream::refuseWatchesForTesting(true);
    const QString reason = addUnwatchedRoll();
    EXPECT_TRUE(reason.contains(u"fs.inotify.max_user_watches"_s)) << qPrintable(reason);
    QSignalSpy saidAgain(manager.get(), &RollManager::liveUpdatesOff);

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
    FolderChecks checks(*manager);
    manager->addStorageCoordinator(roll, scans);
    ASSERT_TRUE(checks.waitFor(roll));
    QCoreApplication::processEvents();
    EXPECT_EQ(saidAgain.size(), 0);

    // The kernel grants watches again: the folder is watched, and a scan
    // copied in joins without being asked for.
    FileSystemStream::refuseWatchesForTesting(false);
    expectWatchedAgain(6);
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

// With every inotify instance the system allows a user taken by other
// programs (file managers and editors each take some), Rollkeep started by
// that user lists the roll, says why live updates are off, and watches the
// folder once an instance is free again. Run as an ordinary user of its own,
// so that no other program's instances are touched.
TEST_F(UnwatchedFolderTest, WithNoInotifyInstanceLeftForTheUserTheRollIsListedAndWatchedOnceOneIsFree)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "Starting the child as a user of its own takes root.";
    if (QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        GTEST_SKIP() << "No setpriv to run the child as an ordinary user.";
    // A user no one else runs as, so its instances are the child's alone.
    const uid_t user = 47000 + uid_t(::getpid() % 10000);
    const QString program = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    // The folders and scans the child writes again are its user's.
    QStringList owned{root, scans};
    for (const QString& name : QDir(scans).entryList(QDir::Files))
        owned.append(scans + u'/' + name);
    for (const QString& path : std::as_const(owned))
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user, user), 0);
    ASSERT_TRUE(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadOther | QFile::ExeOther));
    const QStringList asUser = {u"--reuid=%1"_s.arg(user), u"--regid=%1"_s.arg(user), u"--clear-groups"_s};
    QProcess probe;
    probe.start(u"setpriv"_s, asUser + QStringList{program, u"--gtest_list_tests"_s});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        GTEST_SKIP() << "An ordinary user cannot run " << qPrintable(program) << ": a folder above it is closed.";

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(folderVariable), root);
    environment.insert(u"HOME"_s, root);
    environment.remove(u"XDG_RUNTIME_DIR"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(u"setpriv"_s, asUser + QStringList{program, u"--gtest_also_run_disabled_tests"_s,
        u"--gtest_filter=UnwatchedFolderChild.*"_s});
    ASSERT_TRUE(child.waitForFinished(180000));
    const QByteArray output = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

using UnwatchedFolderChild = UnwatchedFolderTest;

// Run only by the test above, as a user of its own.
TEST_F(UnwatchedFolderChild, DISABLED_WithNoInstanceLeft)
{
    ASSERT_NE(::geteuid(), 0u);
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(folderVariable));
    // Each watcher holds an inotify instance, as other programs' do.
    QFile limitFile(u"/proc/sys/fs/inotify/max_user_instances"_s);
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    ASSERT_GT(limit, 0);
    std::vector<std::unique_ptr<QFileSystemWatcher>> others;
    for (int instance = 0; instance < limit; ++instance)
        others.push_back(std::make_unique<QFileSystemWatcher>(QStringList{root}));

    const QString reason = addUnwatchedRoll();
    EXPECT_TRUE(reason.contains(u"fs.inotify.max_user_instances"_s)) << qPrintable(reason);
    writeScan(4);
    EXPECT_TRUE(await(manager->bringInStep(roll)).isEmpty());
    EXPECT_EQ(photoCount(), 4);

    others.clear();
    expectWatchedAgain(5);
}

} // namespace
