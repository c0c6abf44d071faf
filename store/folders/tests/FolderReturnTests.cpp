// A roll's folder that goes away and comes back, as users move folders:
// deleted with `rm -rf` and restored from a copy, moved to another drive and
// back, a roll's folder inside another roll's folder moved out and back.
// The rolls keep their photos while the folders are away, and every photo
// comes back with its id, its values and its place in the roll's dates.
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "ExfatVolume.h"
#include "FilmPhoto.h"
#include "FileSystemStream.h"
#include "FilmRoll.h"
#include "FolderChecks.h"
#include "FolderRollMatch.h"
#include "RKLens.h"
#include "RollManager.h"
#include "SmallTmpfs.h"
#include "StorageCoordinatorWorker.h"
#include "StoreError.h"
#include "StoreLogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString coordinatorLog = u"RollkeepCore.StorageCoordinator"_s;
const QDateTime rollStart(QDate(2024, 12, 4), QTime(18, 31, 6), Qt::UTC);
const QDateTime pinnedDate(QDate(2024, 12, 4), QTime(21, 0), Qt::UTC);

void writeImage(const QString& path)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    ASSERT_TRUE(image.save(path, "JPEG")) << qPrintable(path);
}

// As a user types it in a terminal (no shell: the arguments as they are).
void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(120000)) << qPrintable(program);
    ASSERT_EQ(process.exitCode(), 0) << qPrintable(program) << ": " << process.readAllStandardError().toStdString();
}

class FolderReturnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s));
    }

    DatabaseQueue& queue() { return manager->dbQueue(); }

    QString scanFolder(const QString& name, int frames)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        for (int frame = 1; frame <= frames; ++frame)
            writeImage(path + u"/frame_%1.jpg"_s.arg(frame, 2, 10, QLatin1Char('0')));
        return path;
    }

    qint64 addFolderRoll(const QString& path) { return *await(manager->addRoll(path, FileSource::filmScanner)).id; }

    // The roll's photos by file name, markers left out.
    QList<FilmPhoto> photosOf(qint64 roll)
    {
        QList<FilmPhoto> photos = queue().read([&](Database& db) {
            return FilmPhoto::fetchAll(db, u"WHERE \"t\".\"filmRollId\" = ? ORDER BY \"t\".\"filename\""_s, {roll});
        });
        photos.removeIf([](const FilmPhoto& photo) { return photo.filename.startsWith(u"zz_marker"); });
        return photos;
    }

    // Dates the roll from 18:31:06 with a frame every 15 minutes, and gives
    // frames 2 to 5 the user's own values, frame 5 a pinned date.
    void giveValues(qint64 roll)
    {
        queue().write([&](Database& db) {
            RKLens lens = RKLens::new_();
            lens.make = u"Nikon"_s;
            lens.model = u"Nikkor 50mm f/1.4"_s;
            lens.insert(db);
            const qint64 lensID = db.lastInsertRowId();
            db.execute(u"UPDATE filmRoll SET captureDate = ?, dateAdvance = 900 WHERE id = ?"_s, {rollStart, roll});
            db.execute(u"UPDATE filmPhoto SET aperture = 5.6 WHERE filmRollId = ? AND filename = 'frame_02'"_s, {roll});
            db.execute(u"UPDATE filmPhoto SET shutterSpeed = 0.004 WHERE filmRollId = ? AND filename = 'frame_03'"_s, {roll});
            db.execute(u"UPDATE filmPhoto SET lensId = ? WHERE filmRollId = ? AND filename = 'frame_04'"_s, {lensID, roll});
            db.execute(u"UPDATE filmPhoto SET captureDate = ?, datePinned = 1 WHERE filmRollId = ? AND filename = 'frame_05'"_s,
                {pinnedDate, roll});
            FilmRoll::advanced({roll}, db);
        });
    }

    // Changes are handled in order: once a marker written last into the
    // folder has its photo in the roll, every change before it is handled.
    void settle(const QString& path, qint64 roll)
    {
        const QString marker = path + u"/zz_marker_%1.jpg"_s.arg(++markers);
        writeImage(marker);
        ASSERT_TRUE(eventually([&] {
            return queue().read([&](Database& db) {
                return db.scalar(u"SELECT count(*) FROM filmPhoto WHERE filmRollId = ? AND url = ?"_s, {roll, marker})
                           .toInt()
                    == 1;
            });
        })) << "the watch of " << qPrintable(path) << " fell silent";
    }

    QString goneLine(const QString& name) const
    {
        return u"The folder %1 is not there; its roll keeps its photos until it is back"_s.arg(name);
    }
    QString backLine(const QString& name) const
    {
        return u"The folder %1 is there again, reconciling the shotlist with it"_s.arg(name);
    }

    // The folder goes by `leave` and comes back by `bringBack`: the roll
    // shows the same photos throughout, once each change is handled.
    void expectKeptThroughout(const QString& path, qint64 roll, const std::function<void()>& leave,
        const std::function<void()>& bringBack)
    {
        const QString name = QFileInfo(path).fileName();
        const QList<FilmPhoto> before = photosOf(roll);
        ASSERT_EQ(before.size(), 6);
        leave();
        ASSERT_TRUE(eventually([&] { return log.contains(coordinatorLog, goneLine(name)); }));
        EXPECT_TRUE(eventually([&] { return photosOf(roll) == before; })) << "kept while away";
        const qsizetype returns = log.lines(coordinatorLog).count(backLine(name));
        bringBack();
        ASSERT_TRUE(eventually([&] { return log.lines(coordinatorLog).count(backLine(name)) > returns; }));
        settle(path, roll);
        EXPECT_EQ(photosOf(roll), before);
    }

    // A roll of three scans whose folder is moved out of its parent and back
    // while a program keeps the file `held` in it open for writing; a scan,
    // frame_04, is added while it is away. Gives the file's descriptor (-1
    // on failure) once the folder is back at its place.
    struct HeldThroughReturn {
        QString roll;
        qint64 id = 0;
        int descriptor = -1;
    };
    HeldThroughReturn moveOutAndBackHolding(const QString& held)
    {
        HeldThroughReturn moved{scanFolder(u"Roll"_s, 3), 0, -1};
        moved.id = addFolderRoll(moved.roll);
        returnsBefore = log.lines(coordinatorLog).count(backLine(u"Roll"_s));
        const int descriptor = ::open(QFile::encodeName(moved.roll + u'/' + held).constData(),
            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (descriptor < 0 || ::write(descriptor, "12:00 scanned frame 1\n", 22) != 22)
            return moved;
        const QString away = folder.filePath(u"Elsewhere/Away"_s);
        if (!QDir().mkpath(folder.filePath(u"Elsewhere"_s)) || !QDir().rename(moved.roll, away)
            || !eventually([&] { return log.contains(coordinatorLog, goneLine(u"Roll"_s)); }))
            return moved;
        writeImage(away + u"/frame_04.jpg"_s);
        if (QDir().rename(away, moved.roll))
            moved.descriptor = descriptor;
        return moved;
    }
    // Whether the folder that came back is read again; the bound only ends
    // a wait that would never end.
    bool readAgain()
    {
        const int bound = int(StorageCoordinatorWorker::readAnywayAfter.count()) + 30000;
        return eventually([&] { return log.lines(coordinatorLog).count(backLine(u"Roll"_s)) > returnsBefore; },
            bound);
    }
    bool heldBack() const
    {
        return log.contains(coordinatorLog, u"The folder Roll waits for 1 scans still being written, for 10 s at most"_s);
    }
    qsizetype returnsBefore = 0;

    StoreLogCapture log;
    QTemporaryDir folder;
    std::unique_ptr<RollManager> manager;
    int markers = 0;
};

TEST_F(FolderReturnTest, AFolderDeletedAndRestoredFromACopyKeepsEveryPhotoAndValue)
{
    const QString roll = scanFolder(u"Roll"_s, 6);
    const qint64 id = addFolderRoll(roll);
    giveValues(id);
    const QList<FilmPhoto> photos = photosOf(id);
    ASSERT_EQ(photos.at(4).captureDate, pinnedDate);
    ASSERT_EQ(photos.at(5).captureDate, pinnedDate.addSecs(900));
    const QString backup = folder.filePath(u"Backup of Roll"_s);
    run(u"cp"_s, {u"-a"_s, roll, backup});

    expectKeptThroughout(roll, id, [&] { run(u"rm"_s, {u"-rf"_s, roll}); },
        [&] { run(u"cp"_s, {u"-a"_s, backup, roll}); });
}

dev_t deviceOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(-1);
}

TEST_F(FolderReturnTest, AFolderMovedToAnotherDriveAndBackKeepsEveryPhotoAndValue)
{
    const QString roll = scanFolder(u"Roll"_s, 6);
    // The other drive: a small tmpfs where the test may mount one, else
    // /dev/shm when it lies on another device than the test's folder.
    SmallTmpfs tmpfs(folder.filePath(u"Drive"_s), 64 * 1024 * 1024);
    std::unique_ptr<QTemporaryDir> shared;
    QString drive = tmpfs.path();
    if (!tmpfs.isMounted()) {
        if (deviceOf(u"/dev/shm"_s) == deviceOf(folder.path()))
            GTEST_SKIP() << qPrintable(tmpfs.reason()) << ", and /dev/shm is on the same device";
        shared = std::make_unique<QTemporaryDir>(u"/dev/shm/rollkeep-test-XXXXXX"_s);
        if (!shared->isValid())
            GTEST_SKIP() << qPrintable(tmpfs.reason()) << ", and /dev/shm cannot be written";
        drive = shared->path();
    }
    const qint64 id = addFolderRoll(roll);
    giveValues(id);
    const QString away = drive + u"/Roll"_s;

    // mv copies across file systems and then deletes the folder file by file.
    expectKeptThroughout(roll, id, [&] { run(u"mv"_s, {roll, away}); }, [&] { run(u"mv"_s, {away, roll}); });
}

TEST_F(FolderReturnTest, ARollInsideAnotherRollsFolderKeepsItsPhotosWhenItsFolderMovesOutAndBack)
{
    const QString outerFolder = scanFolder(u"2024"_s, 2);
    const QString innerFolder = outerFolder + u"/RollB"_s;
    ASSERT_TRUE(QDir().mkpath(innerFolder));
    for (int frame = 1; frame <= 6; ++frame)
        writeImage(innerFolder + u"/frame_%1.jpg"_s.arg(frame, 2, 10, QLatin1Char('0')));
    FolderChecks checks(*manager);
    const qint64 outer = addFolderRoll(outerFolder);
    // The outer roll holds the scans directly in its folder, also once its
    // watch has read the folder.
    ASSERT_TRUE(checks.waitFor(outer));
    EXPECT_EQ(photosOf(outer).size(), 2);
    const qint64 inner = addFolderRoll(innerFolder);
    giveValues(inner);
    queue().write([&](Database& db) {
        db.execute(u"UPDATE filmPhoto SET aperture = 16 WHERE filmRollId = ? AND filename = 'frame_01'"_s, {outer});
    });
    const QList<FilmPhoto> outerBefore = photosOf(outer);
    const QString elsewhere = folder.filePath(u"Elsewhere"_s);
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    expectKeptThroughout(innerFolder, inner,
        [&] {
            ASSERT_TRUE(QDir().rename(innerFolder, elsewhere + u"/RollB"_s));
        },
        [&] { ASSERT_TRUE(QDir().rename(elsewhere + u"/RollB"_s, innerFolder)); });
    // The outer roll's own scans are as they were.
    settle(outerFolder, outer);
    EXPECT_EQ(photosOf(outer), outerBefore);
}

TEST_F(FolderReturnTest, AScanDeletedInTheApplicationComesBackWithoutItsValues)
{
    const QString roll = scanFolder(u"Roll"_s, 6);
    const qint64 id = addFolderRoll(roll);
    giveValues(id);
    const QString scan = roll + u"/frame_02.jpg"_s;
    const QString copy = folder.filePath(u"frame_02.jpg"_s);
    ASSERT_TRUE(QFile::copy(scan, copy));
    // Once the watch has read the folder, which would add the scan again.
    ASSERT_TRUE(eventually([&] {
        return log.contains(coordinatorLog, u"The shotlist of Roll is in step with its folder"_s);
    }));
    const qint64 deleted = photosOf(id).at(1).id.value();
    await(manager->deleteImages(QList<std::optional<qint64>>{deleted}));
    ASSERT_EQ(photosOf(id).size(), 5);

    // The file leaves the folder and comes back.
    ASSERT_TRUE(QFile::remove(scan));
    settle(roll, id);
    ASSERT_TRUE(QFile::copy(copy, scan));
    ASSERT_TRUE(eventually([&] { return photosOf(id).size() == 6; }));
    const FilmPhoto back = photosOf(id).at(1);
    EXPECT_EQ(back.filename, u"frame_02"_s);
    EXPECT_NE(back.id, deleted);
    EXPECT_FALSE(back.aperture);
}

// A scan named in Latin-1 ("café.jpg" as the byte E9) that Qt cannot name.
TEST_F(FolderReturnTest, AScanWhoseNameIsNotUtf8IsLeftOutAndSaidSo)
{
    const QString roll = scanFolder(u"Roll"_s, 2);
    const QByteArray latin1 = QFile::encodeName(roll) + "/caf\xe9.jpg";
    ASSERT_TRUE(QFile::copy(roll + u"/frame_01.jpg"_s, roll + u"/copy.jpg"_s));
    ASSERT_EQ(::rename(QFile::encodeName(roll + u"/copy.jpg"_s).constData(), latin1.constData()), 0);
    const QString leftOut = u"Left out caf\\xe9.jpg of Roll: its name is not valid UTF-8; it must be renamed"_s;

    // Made into a roll: the roll manager says so, and so does its watch
    // when it reads the folder.
    QSignalSpy said(manager.get(), &RollManager::scansLeftOut);
    const qint64 id = addFolderRoll(roll);
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), roll);
    EXPECT_EQ(said.at(0).at(1).toStringList(), QStringList{u"caf\\xe9.jpg"_s});
    EXPECT_TRUE(eventually([&] { return log.lines(coordinatorLog).contains(leftOut); }));
    EXPECT_TRUE(log.lines(u"" ROLLKEEP_BUNDLE_ID ".FilmRoll"_s).contains(leftOut));

    // Another one written into the watched folder.
    const int descriptor = ::open(QByteArray(QFile::encodeName(roll) + "/\xff.jpg").constData(),
        O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    ::close(descriptor);
    EXPECT_TRUE(eventually([&] {
        return log.lines(coordinatorLog).contains(
            u"Left out \\xff.jpg of Roll: its name is not valid UTF-8; it must be renamed"_s);
    }));
    settle(roll, id);
    EXPECT_EQ(photosOf(id).size(), 2);
}

// A folder copied back file by file, slowly, from a drive that stalls once
// within a file for longer than the settle time: the roll's rows never
// vanish while the copy runs, and once the folder has settled the roll is
// reconciled with it, every photo with its values.
TEST_F(FolderReturnTest, AFolderCopiedBackSlowlyKeepsEveryRowWhileItArrives)
{
    const QString roll = scanFolder(u"Roll"_s, 6);
    const qint64 id = addFolderRoll(roll);
    giveValues(id);
    const QList<FilmPhoto> before = photosOf(id);
    // Moved out of its parent: a folder renamed within it would be followed.
    const QString away = folder.filePath(u"Elsewhere/Away"_s);
    ASSERT_TRUE(QDir().mkpath(folder.filePath(u"Elsewhere"_s)));
    ASSERT_TRUE(QDir().rename(roll, away));
    ASSERT_TRUE(eventually([&] { return log.contains(coordinatorLog, goneLine(u"Roll"_s)); }));

    std::atomic<bool> copied = false;
    std::thread copier([&] {
        QDir().mkpath(roll);
        // Each file in pieces. The copier opens each file before it closes
        // the one before (as copiers working ahead do), so that however
        // long this thread is kept waiting on a loaded machine, some file
        // of the folder is being written until the copy ends.
        std::unique_ptr<QFile> previous;
        const QStringList names = QDir(away).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QFile source(away + u'/' + name);
            auto target = std::make_unique<QFile>(roll + u'/' + name);
            if (!source.open(QIODevice::ReadOnly) || !target->open(QIODevice::WriteOnly))
                break;
            previous.reset();
            const QByteArray bytes = source.readAll();
            const qsizetype piece = bytes.size() / 6 + 1;
            for (qsizetype offset = 0; offset < bytes.size(); offset += piece) {
                target->write(bytes.mid(offset, piece));
                target->flush();
                const bool stall = name == names.at(2) && offset == 0;
                QThread::msleep(stall ? 2 * StorageCoordinatorWorker::settleTime.count() : 80);
            }
            previous = std::move(target);
        }
        previous.reset();
        copied = true;
    });
    qsizetype fewest = before.size();
    while (!copied) {
        fewest = std::min(fewest, photosOf(id).size());
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    copier.join();
    EXPECT_EQ(fewest, before.size()) << "rows vanished while the folder was copied back\n"
                                     << qPrintable(log.lines(coordinatorLog).join(u'\n'));
    ASSERT_TRUE(eventually([&] { return log.contains(coordinatorLog, backLine(u"Roll"_s)); }));
    settle(roll, id);
    EXPECT_EQ(photosOf(id), before);
}

// A log a scanner keeps appending to never keeps the roll from its folder:
// moved out and back with the log open, the folder is read once it has
// settled, and a scan added meanwhile joins.
TEST_F(FolderReturnTest, AFileHeldOpenThatIsNoScanNeverKeepsTheFolderFromBeingRead)
{
    const HeldThroughReturn moved = moveOutAndBackHolding(u"scanner.log"_s);
    ASSERT_GE(moved.descriptor, 0);
    ASSERT_TRUE(readAgain()) << qPrintable(log.lines(coordinatorLog).join(u'\n'));
    EXPECT_FALSE(heldBack()) << qPrintable(log.lines(coordinatorLog).join(u'\n'));
    EXPECT_TRUE(eventually([&] { return photosOf(moved.id).size() == 4; }));
    ::close(moved.descriptor);
}

// A scan still being written when its folder comes back holds the folder
// back only for a bound: then the folder is read, the scan among the rest,
// and the scan is marked as being written, which keeps it out of any write
// until its program closes it.
TEST_F(FolderReturnTest, AScanStillBeingWrittenHoldsItsFolderBackOnlyForABoundAndIsMarkedSo)
{
    const HeldThroughReturn moved = moveOutAndBackHolding(u"frame_05.jpg"_s);
    ASSERT_GE(moved.descriptor, 0);
    ASSERT_TRUE(readAgain()) << qPrintable(log.lines(coordinatorLog).join(u'\n'));
    EXPECT_TRUE(heldBack()) << qPrintable(log.lines(coordinatorLog).join(u'\n'));
    EXPECT_TRUE(eventually([&] { return photosOf(moved.id).size() == 5; }));
    const QString scan = moved.roll + u"/frame_05.jpg"_s;
    EXPECT_TRUE(FileSystemStream::isBeingWritten(scan));
    ::close(moved.descriptor);
    EXPECT_TRUE(eventually([&] { return !FileSystemStream::isBeingWritten(scan); }));
}

// A roll whose folder is an archive drive's top folder, with a fixed mount
// point. Started while the drive is unplugged, the bare mount point is no
// emptied folder: the roll keeps every photo, says its folder is away, and
// a refresh refuses to list it; once the drive is mounted again, its scans
// are taken in with their values.
TEST_F(FolderReturnTest, AnArchiveDriveUnpluggedWhileClosedKeepsItsRollUntilItIsBack)
{
    const QString mountPoint = folder.filePath(u"Archive"_s);
    auto drive = std::make_unique<SmallTmpfs>(mountPoint, 16 * 1024 * 1024);
    if (!drive->isMounted())
        GTEST_SKIP() << qPrintable(drive->reason());
    for (int frame = 1; frame <= 6; ++frame)
        writeImage(mountPoint + u"/frame_%1.jpg"_s.arg(frame, 2, 10, QLatin1Char('0')));
    const QString copies = folder.filePath(u"Copies"_s);
    run(u"cp"_s, {u"-a"_s, mountPoint, copies});
    const qint64 id = addFolderRoll(mountPoint);
    giveValues(id);
    const QList<FilmPhoto> before = photosOf(id);
    manager.reset();
    drive.reset();

    manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s));
    FolderChecks checks(*manager);
    ASSERT_TRUE(eventually([&] { return manager->awayRolls().contains(id); }));
    EXPECT_EQ(photosOf(id), before);
    const FilmRoll roll = *queue().read([&](Database& db) { return FilmRoll::fetchOne(db, id); });
    EXPECT_THROW(await(queue().writeAsync([&](Database& db) { roll.readDirectoryContents(db); })), StoreError);
    EXPECT_EQ(photosOf(id), before);

    // Plugged in again (another file system, with the scans as copies).
    drive = std::make_unique<SmallTmpfs>(mountPoint, 16 * 1024 * 1024);
    ASSERT_TRUE(drive->isMounted());
    run(u"cp"_s, {u"-a"_s, copies + u"/."_s, mountPoint});
    ASSERT_TRUE(checks.waitFor(id, false));
    EXPECT_FALSE(manager->awayRolls().contains(id));
    settle(mountPoint, id);
    EXPECT_EQ(photosOf(id), before);
    manager.reset();
}

// The same with a drive whose file system records nothing of its files
// (exFAT, as FAT, NTFS and network shares): the mount point the folder was
// found on tells that the drive is gone. Started and refreshed while it is
// unplugged, the roll keeps every photo and is away; plugged in again, every
// photo is there with its id and values.
TEST_F(FolderReturnTest, AnExfatArchiveDriveUnpluggedWhileClosedKeepsItsRollAndSaysItIsAway)
{
    const QString mountPoint = folder.filePath(u"Archive"_s);
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    ExfatVolume drive(mountPoint, folder.filePath(u"archive.img"_s), 32 * 1024 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << qPrintable(drive.reason());
    for (int frame = 1; frame <= 6; ++frame)
        writeImage(mountPoint + u"/frame_%1.jpg"_s.arg(frame, 2, 10, QLatin1Char('0')));
    const qint64 id = addFolderRoll(mountPoint);
    giveValues(id);
    // Where the folder lies is recorded once its watch has read it.
    ASSERT_TRUE(eventually([&] {
        return queue().read([&](Database& db) {
            return db.scalar(u"SELECT folderMount FROM filmRoll WHERE id = ?"_s, {id}).toString() == mountPoint;
        });
    }));
    const QList<FilmPhoto> before = photosOf(id);
    ASSERT_EQ(before.size(), 6);
    manager.reset();
    drive.unmount();
    ASSERT_FALSE(drive.isMounted());
    ASSERT_TRUE(QFileInfo(mountPoint).isDir()) << "the bare mount point stays";

    manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s));
    FolderChecks checks(*manager);
    ASSERT_TRUE(eventually([&] { return manager->awayRolls().contains(id); }));
    EXPECT_EQ(photosOf(id), before);
    // Film Roll > Refresh Folder.
    const FilmRoll roll = *queue().read([&](Database& db) { return FilmRoll::fetchOne(db, id); });
    EXPECT_THROW(await(queue().writeAsync([&](Database& db) { roll.readDirectoryContents(db); })), StoreError);
    EXPECT_EQ(photosOf(id), before);
    EXPECT_TRUE(manager->awayRolls().contains(id));

    drive.mount();
    ASSERT_TRUE(drive.isMounted());
    ASSERT_TRUE(checks.waitFor(id, false));
    settle(mountPoint, id);
    EXPECT_EQ(photosOf(id), before);
    manager.reset();
}

// A roll's folder renamed in the file manager while Rollkeep runs: the roll
// follows it, named after it, with every photo (each its id and values),
// watches it under its new name, and adding the renamed folder finds it.
TEST_F(FolderReturnTest, ARollFolderRenamedWhileWatchedIsFollowedWithEveryPhotoAndValue)
{
    const QString path = scanFolder(u"Roll 12"_s, 6);
    const qint64 id = addFolderRoll(path);
    giveValues(id);
    settle(path, id);
    const QList<FilmPhoto> before = photosOf(id);
    ASSERT_EQ(before.size(), 6);

    const QString renamed = folder.filePath(u"Roll 12 Italy"_s);
    ASSERT_TRUE(QDir().rename(path, renamed));
    const auto folderOf = [&] {
        const FilmRoll roll = *queue().read([&](Database& db) { return FilmRoll::fetchOne(db, id); });
        QString stored = roll.directoryURL.value_or(QString());
        while (stored.endsWith(u'/'))
            stored.chop(1);
        return std::pair{stored, roll.name};
    };
    ASSERT_TRUE(eventually([&] { return manager->storageCoordinatorFolder(id) == renamed; }))
        << qPrintable(manager->storageCoordinatorFolder(id).value_or(QString()));
    EXPECT_EQ(folderOf(), (std::pair{renamed, u"Roll 12 Italy"_s}));
    QList<FilmPhoto> expected = before;
    for (FilmPhoto& photo : expected)
        photo.url.replace(path + u'/', renamed + u'/');
    EXPECT_EQ(photosOf(id), expected);

    // Watched under the new name, and never away.
    settle(renamed, id);
    EXPECT_EQ(photosOf(id), expected);
    EXPECT_FALSE(manager->awayRolls().contains(id));
    const std::optional<FilmRoll> found
        = await(manager->fileImport({renamed}, std::nullopt, false, FileSource::filmScanner));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, id);
    EXPECT_EQ(queue().read([](Database& db) { return db.scalar(u"SELECT count(*) FROM filmRoll"_s).toInt(); }), 1);
}

} // namespace
