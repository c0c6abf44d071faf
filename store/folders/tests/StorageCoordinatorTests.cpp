/*
 * Runs a StorageCoordinator against a real temporary folder and a real catalogue, then checks
 * which filmPhoto rows result and which lines reach the captured log. The fixture prepares the
 * database, inserts a roll for the folder, starts the coordinator and waits for its first reading,
 * so a test begins with an empty roll that is in step. Tests change files on disk and poll the
 * catalogue until the expected rows show up. Where nothing is supposed to happen there is nothing
 * to poll for, so they write a marker image and wait for its photo instead. A second fixture adds
 * another coordinator on the same folder, which proves that events still flow after the first one
 * has been destroyed.
 */
#include "Database.h"
#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "FileSystemStream.h"
#include "FilmRoll.h"
#include "StorageCoordinator.h"
#include "StoreLogCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A filmPhoto row as photos() reads it. Tests compare the id to tell a row that was kept from one
// that was deleted and inserted again, which would look the same by path.
struct Photo {
    qint64 id = 0;
    qint64 roll = 0;
    QString url;
    QString filename;
    // Stands in for values entered by hand: tests set it directly in the catalogue and expect to
    // find it unchanged after renames, rewrites and reconciling.
    std::optional<double> aperture;
    bool datePinned = false;
    // True when stock, camera, lens, capture date, focal length and shutter speed are all NULL.
    // The query works it out as one expression; aperture is left out because it is read
    // separately.
    bool othersAbsent = false;
};

// The category passed to every log check, so lines logged under other categories do not count.
const QString coordinatorLog = QStringLiteral("RollkeepCore.StorageCoordinator");

// The format is passed explicitly because QImage would otherwise choose it from the suffix, and
// tests need real image data under names such as "temp" or "a.jpg_original". A failed ASSERT ends
// just this helper; the test is marked as failed but its body goes on.
void writeImage(const QString& path, const char* format = "JPEG")
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

// Gives a file whose content is no image, whatever its name says.
void writeText(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture\n");
}

// Spins the event loop (so change notices arrive) until `done` or 10 s.
bool waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Checked before any waiting, so a condition that already holds costs no delay.
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Leaves the processor to the threads that do the work being waited for, instead of
        // polling the database without pause.
        QThread::msleep(10);
    }
    // One last look, since the condition may have come true during the final sleep, after the
    // check inside the loop.
    return done();
}

class StorageCoordinatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        folder = temporary.path() + u"/Roll 1"_s;
        // Lies beside the roll's folder in the same temporary directory, so moving a file between
        // the two is a plain rename and not a copy followed by a delete.
        outside = temporary.path() + u"/elsewhere"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(outside));
        // The catalogue is kept next to the watched folder, not in it, so SQLite's own file
        // changes cause no events there.
        queue = std::make_unique<DatabaseQueue>(temporary.path() + u"/Rollkeep.db"_s);
        // Has to come before addRoll, which needs the filmRoll table.
        DatabaseManager::prepare(*queue);
        roll = addRoll(u"Roll 1"_s, folder);
        coordinator = StorageCoordinator::create(roll, folder, *queue);
        ASSERT_TRUE(coordinator);
        coordinator->begin();
        // The reading of the folder that follows the start is done.
        ASSERT_TRUE(waitUntil([&] { return log.contains(coordinatorLog, inStep(u"Roll 1"_s)); }));
    }

    // The line that marks a finished reading of the folder. SetUp leaves one of them in the log,
    // so a test that starts a second coordinator on the roll waits for a count of 2.
    static QString inStep(const QString& folderName)
    {
        return u"The shotlist of %1 is in step with its folder"_s.arg(folderName);
    }

    void TearDown() override
    {
        // The coordinator was handed a reference to the queue, so it has to go first. Both are
        // gone before the temporary directory is deleted with the fixture's members.
        coordinator.reset();
        queue.reset();
    }

    // Without a directory the column is NULL, which gives a collection: a roll with no folder of
    // its own whose photos may point anywhere. The id is read inside the same write, so no other
    // insert can come between.
    qint64 addRoll(const QString& name, const std::optional<QString>& directory)
    {
        return queue->write([&](Database& db) {
            db.execute(u"INSERT INTO filmRoll (name, directoryURL) VALUES (?, ?)"_s,
                {name, directory ? QVariant(*directory) : QVariant()});
            return db.lastInsertRowId();
        });
    }

    // Inserts the row directly, past the coordinator, and does not need the file to exist. The
    // filename is the path's last part up to its last dot, so ".../IMG_0003.jpg" is stored as
    // "IMG_0003".
    qint64 addPhoto(qint64 inRoll, const QString& path, std::optional<double> aperture = std::nullopt)
    {
        return queue->write([&](Database& db) {
            db.execute(u"INSERT INTO filmPhoto (filmRollId, url, filename, aperture) VALUES (?, ?, ?, ?)"_s,
                {inRoll, path, QFileInfo(path).completeBaseName(), aperture ? QVariant(*aperture) : QVariant()});
            return db.lastInsertRowId();
        });
    }

    // Reads every roll's photos, not just the fixture's. The order by id is what lets tests
    // compare a list from before with one from after, index by index.
    QList<Photo> photos()
    {
        return queue->read([](Database& db) {
            QList<Photo> all;
            db.forEachRow(u"SELECT id, filmRollId, url, filename, aperture, datePinned, "
                          "filmStockId IS NULL AND cameraId IS NULL AND lensId IS NULL AND captureDate IS NULL "
                          "AND focalLength IS NULL AND shutterSpeed IS NULL FROM filmPhoto ORDER BY id"_s,
                {}, [&](const SqlStatement& row) {
                    all.append(Photo{row.requiredInt64(0), row.requiredInt64(1), row.requiredText(2), row.requiredText(3),
                        row.real(4), row.requiredBoolean(5), row.requiredBoolean(6)});
                });
            return all;
        });
    }

    // Matches the whole path exactly. Several results mean that several rolls hold the same file,
    // or that one roll holds it twice.
    QList<Photo> photosOf(const QString& path)
    {
        QList<Photo> found;
        for (const Photo& photo : photos()) {
            if (photo.url == path)
                found.append(photo);
        }
        return found;
    }

    // Changes are handled in order, so once a marker image written last has
    // its photo, every change before it has been handled.
    void settle()
    {
        // The counter gives each call a new name; with a reused one the photo of the earlier
        // marker would end the wait at once. Markers stay in the roll, so a test that counts
        // photos after this has to allow for one more per call.
        const QString marker = folder + u"/zz_marker_%1.jpg"_s.arg(++markers);
        writeImage(marker);
        ASSERT_TRUE(waitUntil([&] { return !photosOf(marker).isEmpty(); })) << "the coordinator fell silent";
    }

    QString inFolder(const QString& name) const { return folder + u'/' + name; }

    // Declared first, so it is capturing before the coordinator exists and is destroyed after
    // everything that may still log.
    StoreLogCapture log;
    QTemporaryDir temporary;
    QString folder;
    QString outside;
    std::unique_ptr<DatabaseQueue> queue;
    qint64 roll = 0;
    std::unique_ptr<StorageCoordinator> coordinator;
    int markers = 0;
};

TEST_F(StorageCoordinatorTest, NewImageBecomesAPhotoOfTheRollAndAnnouncesTheChange)
{
    // Set up before the file is written, so no notice can be missed.
    QSignalSpy notices(queue.get(), &DatabaseQueue::databaseChanged);
    const QString path = inFolder(u"IMG_0001.tif"_s);
    writeImage(path, "TIFF");
    ASSERT_TRUE(waitUntil([&] { return !photosOf(path).isEmpty(); }));
    // The photo is there already; this waits for any further events of the same file, which could
    // have added a second one.
    settle();
    const QList<Photo> found = photosOf(path);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].roll, roll);
    EXPECT_EQ(found[0].filename, u"IMG_0001"_s);
    EXPECT_FALSE(found[0].datePinned);
    EXPECT_FALSE(found[0].aperture);
    EXPECT_TRUE(found[0].othersAbsent);
    EXPECT_TRUE(log.contains(coordinatorLog, u"Beginning to monitor Roll 1"_s));
    EXPECT_TRUE(log.contains(coordinatorLog, u"Adding file at IMG_0001.tif to shotlist"_s));
    EXPECT_TRUE(log.contains(coordinatorLog, u"Event URL is a created file, adding file"_s));
    // Polled because the notice may arrive later than the row can be read. Its first argument is a
    // set of strings, searched here for the table's name.
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(notices.begin(), notices.end(),
            [](const QList<QVariant>& notice) { return notice.at(0).value<QSet<QString>>().contains(u"filmPhoto"_s); });
    }));
}

TEST_F(StorageCoordinatorTest, ScratchNamesAreIgnoredAndNonImagesRefused)
{
    writeImage(inFolder(u"temp.jpg"_s));
    writeImage(inFolder(u"temporary.tif"_s), "TIFF");
    writeImage(inFolder(u"temp"_s));
    // The capital letter makes this an ordinary scan: the scratch prefix "temp" is matched by
    // case, and it also covers longer words such as "temporary".
    writeImage(inFolder(u"Temp.jpg"_s));
    writeText(inFolder(u"notes.txt"_s));
    settle();
    EXPECT_TRUE(photosOf(inFolder(u"temp.jpg"_s)).isEmpty());
    EXPECT_TRUE(photosOf(inFolder(u"temporary.tif"_s)).isEmpty());
    EXPECT_TRUE(photosOf(inFolder(u"temp"_s)).isEmpty());
    EXPECT_EQ(photosOf(inFolder(u"Temp.jpg"_s)).size(), 1);
    EXPECT_TRUE(photosOf(inFolder(u"notes.txt"_s)).isEmpty());
    EXPECT_TRUE(log.contains(coordinatorLog, u"Not adding to shotlist file notes.txt, it's not an image"_s));
    // Scratch names are passed over without a word in the log, unlike notes.txt, which is refused
    // with a line that says why.
    EXPECT_FALSE(log.mentions(coordinatorLog, u"temp.jpg"_s));
    EXPECT_FALSE(log.mentions(coordinatorLog, u"temporary"_s));
}

TEST_F(StorageCoordinatorTest, BackupsWorkFilesAndHiddenEntriesAreNoScans)
{
    // JPEG data under names that are no scan's, as exiftool and other
    // systems leave them on shared drives.
    const QStringList foreign{u"a.jpg_original"_s, u"a.jpg_exiftool_tmp"_s, u"a copy"_s, u"._a.jpg"_s,
        u".hidden.jpg"_s, u".rollkeep-replace-x1/a.jpg"_s, u".cache/deep/b.jpg"_s};
    // The folders have to exist before images can be saved into them. They are created under the
    // running watch, so their own events are part of what is tested.
    ASSERT_TRUE(QDir().mkpath(inFolder(u".rollkeep-replace-x1"_s)));
    ASSERT_TRUE(QDir().mkpath(inFolder(u".cache/deep"_s)));
    for (const QString& name : foreign)
        writeImage(inFolder(name));
    settle();
    for (const QString& name : foreign)
        EXPECT_TRUE(photosOf(inFolder(name)).isEmpty()) << name.toStdString();
    // Hidden entries must not even be mentioned; a refusal in the log would mean they had been
    // considered as scans.
    EXPECT_FALSE(log.mentions(coordinatorLog, u".hidden"_s));
    EXPECT_FALSE(log.mentions(coordinatorLog, u"._a"_s));

    // Out of the hidden folder into sight: a scan; back in: gone.
    ASSERT_TRUE(QFile::rename(inFolder(u".rollkeep-replace-x1/a.jpg"_s), inFolder(u"a.jpg"_s)));
    ASSERT_TRUE(waitUntil([&] { return photosOf(inFolder(u"a.jpg"_s)).size() == 1; }));
    ASSERT_TRUE(QFile::rename(inFolder(u"a.jpg"_s), inFolder(u".cache/a.jpg"_s)));
    ASSERT_TRUE(waitUntil([&] { return photosOf(inFolder(u"a.jpg"_s)).isEmpty(); }));
    EXPECT_EQ(log.problems(coordinatorLog), QStringList());
}

TEST_F(StorageCoordinatorTest, DeletedFileLosesItsPhotosInEveryRoll)
{
    const QString path = inFolder(u"IMG_0002.jpg"_s);
    writeImage(path);
    ASSERT_TRUE(waitUntil([&] { return photosOf(path).size() == 1; }));
    // A collection that holds the same file. Its row is added by hand because the coordinator adds
    // files to its own roll.
    const qint64 collection = addRoll(u"Favourites"_s, std::nullopt);
    addPhoto(collection, path);
    ASSERT_EQ(photosOf(path).size(), 2);

    ASSERT_TRUE(QFile::remove(path));
    // Both rows have to go: a deletion is applied by path, across rolls, since no roll can show a
    // file that no longer exists.
    EXPECT_TRUE(waitUntil([&] { return photosOf(path).isEmpty(); }));
    EXPECT_TRUE(log.contains(coordinatorLog, u"Event URL is a deleted file, removing file"_s));
}

TEST_F(StorageCoordinatorTest, RenameInsideKeepsThePhotoAndItsValues)
{
    const QString from = inFolder(u"a.jpg"_s);
    const QString to = inFolder(u"b.jpg"_s);
    writeImage(from);
    ASSERT_TRUE(waitUntil([&] { return photosOf(from).size() == 1; }));
    const qint64 id = photosOf(from)[0].id;
    // A value that a newly inserted row would not have, so finding it later proves that the row
    // was updated in place.
    queue->write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 5.6 WHERE id = ?"_s, {id}); });

    ASSERT_TRUE(QFile::rename(from, to));
    ASSERT_TRUE(waitUntil([&] { return photosOf(to).size() == 1; }));
    // Gives a late removal of the old name, or a second addition of the new one, time to show
    // before the row is examined.
    settle();
    const Photo renamed = photosOf(to)[0];
    EXPECT_EQ(renamed.id, id);
    EXPECT_EQ(renamed.filename, u"b"_s);
    EXPECT_EQ(renamed.aperture, 5.6);
    EXPECT_TRUE(photosOf(from).isEmpty());
}

TEST_F(StorageCoordinatorTest, RenameToANonImageRemovesThePhoto)
{
    const QString from = inFolder(u"c.jpg"_s);
    writeImage(from);
    ASSERT_TRUE(waitUntil([&] { return photosOf(from).size() == 1; }));
    ASSERT_TRUE(QFile::rename(from, inFolder(u"c.txt"_s)));
    // The outcome is an absence under both names, so the marker is what tells that the rename has
    // been handled.
    settle();
    EXPECT_TRUE(photosOf(from).isEmpty());
    EXPECT_TRUE(photosOf(inFolder(u"c.txt"_s)).isEmpty());
}

TEST_F(StorageCoordinatorTest, MoveInAddsAndMoveOutRemoves)
{
    const QString arriving = outside + u"/IMG_0003.jpg"_s;
    writeImage(arriving);
    const QString inside = inFolder(u"IMG_0003.jpg"_s);
    // The image was complete before it came into view, so the folder sees a move and no creation.
    // The coordinator then decides by looking whether the file is there, as the log line below
    // shows.
    ASSERT_TRUE(QFile::rename(arriving, inside));
    ASSERT_TRUE(waitUntil([&] { return photosOf(inside).size() == 1; }));
    EXPECT_TRUE(log.contains(coordinatorLog, u"IMG_0003.jpg does exists, adding to shotlist"_s));

    ASSERT_TRUE(QFile::rename(inside, outside + u"/IMG_0003.jpg"_s));
    EXPECT_TRUE(waitUntil([&] { return photosOf(inside).isEmpty(); }));
    EXPECT_TRUE(log.contains(coordinatorLog, u"IMG_0003.jpg does not exist, removing from shotlist"_s));
}

// A roll holds the images directly in its folder: web-size copies exported
// into a subfolder, or a folder of images moved in, never join it.
TEST_F(StorageCoordinatorTest, ImagesInSubfoldersOrFoldersMovedInNeverJoinTheRoll)
{
    ASSERT_TRUE(QDir().mkpath(inFolder(u"web"_s)));
    writeImage(inFolder(u"web/IMG_0004.jpg"_s));
    writeImage(inFolder(u"IMG_0004.jpg"_s));
    const QString arriving = outside + u"/Batch"_s;
    ASSERT_TRUE(QDir().mkpath(arriving + u"/Inner"_s));
    writeImage(arriving + u"/one.jpg"_s);
    writeImage(arriving + u"/Inner/two.jpg"_s);
    // The images arrive together with their folder, without a move of their own. They must not be
    // picked up when the new subfolder is discovered.
    ASSERT_TRUE(QDir().rename(arriving, inFolder(u"Batch"_s)));
    settle();
    EXPECT_EQ(photosOf(inFolder(u"IMG_0004.jpg"_s)).size(), 1);
    EXPECT_TRUE(photosOf(inFolder(u"web/IMG_0004.jpg"_s)).isEmpty());
    EXPECT_TRUE(photosOf(inFolder(u"Batch/one.jpg"_s)).isEmpty());
    // Counting all photos also covers Batch/Inner/two.jpg, which is not looked up by its path.
    EXPECT_EQ(photos().size(), 2) << "the scan and the marker";

    // Moved up into the roll's folder, a scan joins; moved down, it leaves.
    ASSERT_TRUE(QFile::rename(inFolder(u"Batch/one.jpg"_s), inFolder(u"one.jpg"_s)));
    ASSERT_TRUE(waitUntil([&] { return photosOf(inFolder(u"one.jpg"_s)).size() == 1; }));
    ASSERT_TRUE(QFile::rename(inFolder(u"IMG_0004.jpg"_s), inFolder(u"web/IMG_0005.jpg"_s)));
    EXPECT_TRUE(waitUntil([&] { return photosOf(inFolder(u"IMG_0004.jpg"_s)).isEmpty(); }));
    // Needed because the photo's leaving does not yet prove that nothing was added under the new
    // path in web.
    settle();
    EXPECT_TRUE(photosOf(inFolder(u"web/IMG_0005.jpg"_s)).isEmpty());
    EXPECT_EQ(log.problems(coordinatorLog), QStringList());
}

// The files of subfolders are no photos of the roll, but a collection's
// photos of them follow their folder's renames and leave with it.
TEST_F(StorageCoordinatorTest, FoldersRenamedInsideCarryTheCollectionsPhotosAlong)
{
    const QString sub = inFolder(u"Sub"_s);
    ASSERT_TRUE(QDir().mkpath(sub));
    writeImage(sub + u"/a.jpg"_s);
    const qint64 picks = addRoll(u"Picks"_s, std::nullopt);
    // Put in by hand, since the roll itself takes no files from subfolders. The aperture and the
    // id show below that the rename changed the path of this very row.
    const qint64 id = addPhoto(picks, sub + u"/a.jpg"_s, 4.0);

    const QString renamed = inFolder(u"Sub 2"_s);
    ASSERT_TRUE(QDir().rename(sub, renamed));
    ASSERT_TRUE(waitUntil([&] { return photosOf(renamed + u"/a.jpg"_s).size() == 1; }));
    EXPECT_EQ(photosOf(renamed + u"/a.jpg"_s)[0].id, id);
    EXPECT_EQ(photosOf(renamed + u"/a.jpg"_s)[0].aperture, 4.0);
    EXPECT_EQ(photosOf(renamed + u"/a.jpg"_s)[0].roll, picks);
    EXPECT_TRUE(photosOf(sub + u"/a.jpg"_s).isEmpty());

    // The file is not touched, only the folder above it moves out of view, so its photo has to be
    // found through the folder's path.
    ASSERT_TRUE(QDir().rename(renamed, outside + u"/Sub 2"_s));
    EXPECT_TRUE(waitUntil([&] { return photosOf(renamed + u"/a.jpg"_s).isEmpty(); }));
}

TEST_F(StorageCoordinatorTest, TwoRollsOnOneFolderEachGetThePhoto)
{
    // Two coordinators now watch one folder and write through one queue. Each adds a row for its
    // own roll, so a single file gives two photos.
    const qint64 second = addRoll(u"Roll 1 again"_s, folder);
    auto other = StorageCoordinator::create(second, folder, *queue);
    ASSERT_TRUE(other);
    other->begin();

    const QString path = inFolder(u"IMG_0005.jpg"_s);
    writeImage(path);
    ASSERT_TRUE(waitUntil([&] { return photosOf(path).size() == 2; }));
    QList<qint64> rolls;
    for (const Photo& photo : photosOf(path))
        rolls.append(photo.roll);
    // Tested for membership, since either coordinator may be the first to insert.
    EXPECT_TRUE(rolls.contains(roll));
    EXPECT_TRUE(rolls.contains(second));

    // Stopping one watcher must leave the other's watch on the same folder intact. settle() works
    // below because the fixture's coordinator still adds the marker.
    other.reset();
    EXPECT_TRUE(log.contains(coordinatorLog, u"Stopping monitoring Roll 1"_s));
    const QString later = inFolder(u"IMG_0006.jpg"_s);
    writeImage(later);
    settle();
    const QList<Photo> found = photosOf(later);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].roll, roll);
}

// Needs exiftool at this fixed path. The first assertion fails when it cannot be started or takes
// longer than 30 seconds, the second prints its error output when it reports a failure.
void runExiftool(const QStringList& arguments)
{
    QProcess exiftool;
    exiftool.start(u"/usr/bin/exiftool"_s, arguments);
    ASSERT_TRUE(exiftool.waitForFinished(30000));
    ASSERT_EQ(exiftool.exitCode(), 0) << exiftool.readAllStandardError().toStdString();
}

// The ways a roll's metadata is written into its scans: in place (exiftool's
// work file renamed over the scan), keeping exiftool's backup, and through a
// copy in a hidden folder beside the scan that then replaces it.
TEST_F(StorageCoordinatorTest, MetadataWritesKeepThePhotosAndLeaveNoProblemInTheLog)
{
    const QStringList scans{inFolder(u"roll.jpg"_s), inFolder(u"roll-2.jpg"_s), inFolder(u"roll-10.jpg"_s)};
    for (const QString& scan : scans)
        writeImage(scan);
    ASSERT_TRUE(waitUntil([&] { return photos().size() == scans.size(); }));
    // Set on all three rows. A scan taken for deleted and then created again would come back as a
    // row without this value and with another id.
    queue->write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 8"_s); });
    const QList<Photo> before = photos();

    // All scans are rewritten by one command, three times over, so the replacing renames of
    // several files follow each other closely.
    for (int pass = 0; pass < 3; ++pass)
        runExiftool(QStringList{u"-overwrite_original"_s, u"-Artist=Pass %1"_s.arg(pass)} + scans);
    // Without -overwrite_original exiftool keeps the old file as roll.jpg_original, which appears
    // in the folder and must not become a photo.
    runExiftool({u"-Artist=Kept a backup"_s, scans[0]});
    ASSERT_TRUE(QFileInfo::exists(scans[0] + u"_original"_s));
    for (const QString& scan : scans) {
        // A new hidden folder for each scan, deleted again at the end of the round, so its
        // creation and removal are also seen by the watch.
        QTemporaryDir replacement(folder + u"/.rollkeep-replace-XXXXXX"_s);
        ASSERT_TRUE(replacement.isValid());
        const QString copy = replacement.filePath(QFileInfo(scan).fileName());
        runExiftool({u"-Artist=Replaced"_s, u"-o"_s, copy, scan});
        ASSERT_TRUE(QFileInfo::exists(copy));
        // The C function replaces an existing target in one step on POSIX systems, whereas
        // QFile::rename refuses when the target exists.
        ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(scan).constData()), 0);
    }
    settle();

    QList<Photo> after = photos();
    // The marker from settle() is a photo of the roll too and would upset the comparison by index.
    after.removeIf([](const Photo& photo) { return photo.filename.startsWith(u"zz_marker"); });
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype index = 0; index < before.size(); ++index) {
        EXPECT_EQ(after[index].id, before[index].id);
        EXPECT_EQ(after[index].url, before[index].url);
        EXPECT_EQ(after[index].aperture, 8.0);
    }
    EXPECT_EQ(log.problems(coordinatorLog), QStringList());
}

TEST_F(StorageCoordinatorTest, LostEventsReconcileTheRollWithItsFolder)
{
    // Made while nobody watched, as if their events had been lost.
    const QString kept = inFolder(u"kept.jpg"_s);
    const QString below = inFolder(u"Sub/below.jpg"_s);
    const QString missed = inFolder(u"missed.jpg"_s);
    const QString gone = inFolder(u"gone.jpg"_s);
    const qint64 other = addRoll(u"Another roll"_s, outside);
    // Ends the watch, so the files and rows below are made without the coordinator seeing them.
    coordinator.reset();
    ASSERT_TRUE(QDir().mkpath(inFolder(u"Sub"_s)));
    writeImage(kept);
    writeImage(below);
    writeImage(missed);
    writeImage(inFolder(u".hidden.jpg"_s));
    writeImage(inFolder(u"temp_1.jpg"_s));
    writeText(inFolder(u"readme.txt"_s));
    const qint64 keptId = addPhoto(roll, kept, 2.8);
    // These rows disagree with the disk or with the rules on purpose: one names a file in a
    // subfolder, and gone.jpg is never written. The second row for gone.jpg belongs to another
    // roll and is expected to leave as well.
    addPhoto(roll, below);
    addPhoto(roll, gone);
    addPhoto(other, gone);
    const qint64 elsewhereId = addPhoto(other, outside + u"/stays.jpg"_s);

    coordinator = StorageCoordinator::create(roll, folder, *queue);
    coordinator->begin();
    // Follows begin(), so a watch is running that can be told its events were lost. The
    // coordinator then has to compare the roll with the folder instead of relying on events.
    FileSystemStream::injectQueueOverflowForTesting();
    ASSERT_TRUE(waitUntil([&] { return photosOf(missed).size() == 1; }));
    // The missed scan may be added before other differences are dealt with, so the absences are
    // checked after the marker.
    settle();

    const QList<Photo> keptPhotos = photosOf(kept);
    ASSERT_EQ(keptPhotos.size(), 1);
    EXPECT_EQ(keptPhotos[0].id, keptId);
    EXPECT_EQ(keptPhotos[0].aperture, 2.8);
    EXPECT_TRUE(photosOf(gone).isEmpty());
    EXPECT_TRUE(photosOf(below).isEmpty()) << "an earlier version's photo of a subfolder's file leaves";
    EXPECT_TRUE(photosOf(inFolder(u".hidden.jpg"_s)).isEmpty());
    EXPECT_TRUE(photosOf(inFolder(u"temp_1.jpg"_s)).isEmpty());
    EXPECT_TRUE(photosOf(inFolder(u"readme.txt"_s)).isEmpty());
    // Another roll's photo of a file that still exists is not this roll's business.
    ASSERT_EQ(photosOf(outside + u"/stays.jpg"_s).size(), 1);
    EXPECT_EQ(photosOf(outside + u"/stays.jpg"_s)[0].id, elsewhereId);
}

// The watch of a subfolder moved out and straight back is renewed: a
// collection's photo of a file in it still leaves with the file.
TEST_F(StorageCoordinatorTest, SubfolderMovedOutAndStraightBackIsStillWatched)
{
    const QString sub = inFolder(u"Sub"_s);
    ASSERT_TRUE(QDir().mkpath(sub));
    writeImage(sub + u"/a.jpg"_s);
    const qint64 picks = addRoll(u"Picks"_s, std::nullopt);
    addPhoto(picks, sub + u"/a.jpg"_s);

    // The two moves follow each other at once, so they arrive in one read.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(QDir().rename(sub, outside + u"/Sub"_s));
        ASSERT_TRUE(QDir().rename(outside + u"/Sub"_s, sub));
    }
    settle();
    // Seen only if the subfolder itself is being watched, which makes this the real test of the
    // renewed watch.
    ASSERT_TRUE(QFile::remove(sub + u"/a.jpg"_s));
    EXPECT_TRUE(waitUntil([&] { return photosOf(sub + u"/a.jpg"_s).isEmpty(); }));
}

TEST_F(StorageCoordinatorTest, AFolderThatGoesAwayKeepsItsPhotosAndIsReconciledWhenBack)
{
    const QString kept = inFolder(u"a.jpg"_s);
    writeImage(kept);
    writeImage(inFolder(u"b.jpg"_s));
    ASSERT_TRUE(waitUntil([&] { return photos().size() == 2; }));
    const qint64 keptId = photosOf(kept)[0].id;
    queue->write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 2 WHERE id = ?"_s, {keptId}); });
    const QString goneLine = u"The folder Roll 1 is not there; its roll keeps its photos until it is back"_s;
    const QString backLine = u"The folder Roll 1 is there again, reconciling the shotlist with it"_s;

    // Moved away: the photos stay, whatever happens while the folder is away.
    const QString away = outside + u"/Roll 1"_s;
    ASSERT_TRUE(QDir().rename(folder, away));
    ASSERT_TRUE(waitUntil([&] { return log.contains(coordinatorLog, goneLine); }));
    // Asks for reconciling while the folder is away. Taking the missing folder for an empty one
    // would delete every photo of the roll.
    FileSystemStream::injectQueueOverflowForTesting();
    // Changes made at the other path, out of the watch's sight: b.jpg goes and c.jpg is added, so
    // the return must be settled by reading the folder.
    ASSERT_TRUE(QFile::remove(away + u"/b.jpg"_s));
    writeImage(away + u"/c.jpg"_s);

    // Back: watched again and reconciled with what is there now.
    ASSERT_TRUE(QDir().rename(away, folder));
    ASSERT_TRUE(waitUntil([&] { return log.contains(coordinatorLog, backLine); }));
    settle();
    // value(0) yields a default Photo with id 0 when the list is empty, so a lost row fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(photosOf(kept).value(0).id, keptId);
    EXPECT_EQ(photosOf(kept).value(0).aperture, 2.0);
    EXPECT_TRUE(photosOf(inFolder(u"b.jpg"_s)).isEmpty());
    EXPECT_EQ(photosOf(inFolder(u"c.jpg"_s)).size(), 1);
    // One absence gives one line, however often the missing folder is looked for.
    EXPECT_EQ(log.lines(coordinatorLog).count(goneLine), 1);

    // Deleted file by file and made again with another scan: the roll keeps
    // its photos while the folder is away, and once it is back holds what
    // the folder holds.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The text is the same as for the first absence, so the count has to reach 2 to show that this
    // one was noticed.
    ASSERT_TRUE(waitUntil([&] { return log.lines(coordinatorLog).count(goneLine) == 2; }));
    EXPECT_TRUE(waitUntil([&] { return photosOf(kept).value(0).id == keptId; }));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeImage(inFolder(u"new.jpg"_s));
    ASSERT_TRUE(waitUntil([&] { return log.lines(coordinatorLog).count(backLine) == 2; }));
    EXPECT_TRUE(waitUntil([&] { return photosOf(inFolder(u"new.jpg"_s)).size() == 1; }));
    settle();
    // The folder that came back holds new.jpg and no a.jpg, so the photo kept during the absence
    // leaves now.
    EXPECT_TRUE(photosOf(kept).isEmpty());
}

TEST_F(StorageCoordinatorTest, AFolderMissingAtTheStartIsWatchedOnceItIsThere)
{
    const QString later = temporary.path() + u"/Later"_s;
    const qint64 laterRoll = addRoll(u"Later"_s, later);
    const qint64 stale = addPhoto(laterRoll, later + u"/x.jpg"_s, 4);
    // Succeeds although the folder does not exist; a missing folder is a state to wait in, not a
    // failure to create.
    auto waiting = StorageCoordinator::create(laterRoll, later, *queue);
    ASSERT_TRUE(waiting);
    waiting->begin();
    // Checked without waiting: the line has to be in the log by the time begin() returns.
    EXPECT_TRUE(log.contains(coordinatorLog, u"The folder Later is not there; its roll keeps its photos until it is back"_s));
    EXPECT_FALSE(log.mentions(coordinatorLog, u"Could not watch"_s));

    ASSERT_TRUE(QDir().mkpath(later));
    writeImage(later + u"/x.jpg"_s);
    writeImage(later + u"/y.jpg"_s);
    ASSERT_TRUE(waitUntil([&] { return photosOf(later + u"/y.jpg"_s).size() == 1; }));
    // x.jpg already had a row, so the first reading must keep that one with its aperture, while
    // y.jpg gets a new one.
    EXPECT_EQ(photosOf(later + u"/x.jpg"_s).value(0).id, stale);
    EXPECT_EQ(photosOf(later + u"/x.jpg"_s).value(0).aperture, 4.0);
    // Watched from now on.
    writeImage(later + u"/z.jpg"_s);
    EXPECT_TRUE(waitUntil([&] { return photosOf(later + u"/z.jpg"_s).size() == 1; }));
}

TEST_F(StorageCoordinatorTest, AnUnmountedDriveNeverEmptiesTheRoll)
{
    const QStringList scans{inFolder(u"a.jpg"_s), inFolder(u"b.jpg"_s)};
    for (const QString& scan : scans)
        writeImage(scan);
    ASSERT_TRUE(waitUntil([&] { return photos().size() == 2; }));
    queue->write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 11"_s); });
    const QList<Photo> before = photos();

    // The drive goes. What stays at the path plays the bare mount point: the
    // files leave it for the "drive", unseen, as the watch has ended.
    FileSystemStream::injectUnmountForTesting(folder);
    ASSERT_TRUE(waitUntil([&] {
        return log.contains(coordinatorLog, u"The folder Roll 1 is not there; its roll keeps its photos until it is back"_s);
    }));
    const QString drive = outside + u"/drive"_s;
    ASSERT_TRUE(QDir().mkpath(drive));
    for (const QString& scan : scans)
        ASSERT_TRUE(QFile::rename(scan, drive + u'/' + QFileInfo(scan).fileName()));
    // Another roll's folder appearing shows that missing folders have been
    // looked for since; the empty mount point did not count as the drive.
    const QString witness = temporary.path() + u"/Witness"_s;
    // settle() cannot be used here, since the roll's watch has ended and no marker would become a
    // photo. A second missing folder takes over that role, its return being reported in the log.
    auto witnessCoordinator = StorageCoordinator::create(addRoll(u"Witness"_s, witness), witness, *queue);
    witnessCoordinator->begin();
    ASSERT_TRUE(QDir().mkpath(witness));
    ASSERT_TRUE(waitUntil([&] {
        return log.contains(coordinatorLog, u"The folder Witness is there again, reconciling the shotlist with it"_s);
    }));
    // The empty folder at the roll's path has been there all along. Reading it as the roll's
    // content would have left no photos.
    EXPECT_EQ(photos().size(), 2);

    // Mounted again: the drive's folder is at the path once more.
    ASSERT_TRUE(QDir().rmdir(folder));
    ASSERT_TRUE(QDir().rename(drive, folder));
    ASSERT_TRUE(waitUntil([&] {
        return log.contains(coordinatorLog, u"The folder Roll 1 is there again, reconciling the shotlist with it"_s);
    }));
    settle();
    QList<Photo> after = photos();
    after.removeIf([](const Photo& photo) { return photo.filename.startsWith(u"zz_marker"); });
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype index = 0; index < before.size(); ++index) {
        EXPECT_EQ(after[index].id, before[index].id);
        EXPECT_EQ(after[index].aperture, 11.0);
    }
}

// Hands events straight to handle(), so the outcome of combined flags can be checked without
// depending on how the system reports or merges changes.
TEST_F(StorageCoordinatorTest, DecisionTableOnDirectEvents)
{
    const QString image = inFolder(u"direct.jpg"_s);
    const StreamEventFlag file = StreamEventFlag::itemIsFile;
    // With the watch stopped, writing the image below adds no photo by itself; what follows comes
    // from the events passed in. handle() works without a running watch.
    coordinator->stop();
    writeImage(image);

    // A removal wins over a creation, a creation over a rename.
    coordinator->handle(FSEvent(image, file | StreamEventFlag::itemCreated | StreamEventFlag::itemRemoved, 1));
    EXPECT_TRUE(photosOf(image).isEmpty());
    coordinator->handle(FSEvent(image, file | StreamEventFlag::itemCreated | StreamEventFlag::itemRenamed, 2));
    EXPECT_EQ(photosOf(image).size(), 1);
    // Reported as created twice: still one photo in the roll.
    coordinator->handle(FSEvent(image, file | StreamEventFlag::itemCreated, 3));
    EXPECT_EQ(photosOf(image).size(), 1);
    // Modifications, attribute changes and folders change nothing.
    coordinator->handle(FSEvent(image, file | StreamEventFlag::itemModified, 4));
    coordinator->handle(FSEvent(image, file | StreamEventFlag::itemInodeMetaMod, 5));
    // A removal, but of a directory: the folder's going is not taken for the deletion of the scans
    // in it.
    coordinator->handle(FSEvent(folder, StreamEventFlag::itemIsDir | StreamEventFlag::itemRemoved, 6));
    EXPECT_EQ(photosOf(image).size(), 1);
    EXPECT_TRUE(log.contains(coordinatorLog, u"Event URL is a modified file, updating metadata"_s));

    // Created and gone again before its event is handled: no failure.
    const QString ghost = inFolder(u"ghost.jpg"_s);
    coordinator->handle(FSEvent(ghost, file | StreamEventFlag::itemCreated, 7));
    EXPECT_TRUE(photosOf(ghost).isEmpty());
    EXPECT_TRUE(log.contains(coordinatorLog, u"Not adding to shotlist file ghost.jpg, it is gone already"_s));
    EXPECT_EQ(log.problems(coordinatorLog), QStringList());
    // There is no photo to remove here; the event serves to check how it is logged, with the path
    // relative to the roll's folder and the flag names joined by a bar.
    coordinator->handle(FSEvent(ghost, file | StreamEventFlag::itemRemoved, 8));
    EXPECT_TRUE(log.contains(coordinatorLog, u"Event Path: '/ghost.jpg', ItemIsFile|ItemRemoved"_s));
}

TEST_F(StorageCoordinatorTest, AFailingChangeIsUndoneAloneAndTheOthersStay)
{
    // The trigger makes SQLite abort the insert for refused.jpg, whose stored filename is
    // "refused", and lets the others through.
    queue->write([](Database& db) {
        db.execute(u"CREATE TRIGGER refuse BEFORE INSERT ON filmPhoto WHEN NEW.filename = 'refused' "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"_s);
    });
    // Twenty images before and twenty after surround the refused one, so it is likely to be
    // handled close to changes that succeed.
    for (int index = 0; index < 20; ++index)
        writeImage(inFolder(u"before_%1.jpg"_s.arg(index)));
    writeImage(inFolder(u"refused.jpg"_s));
    for (int index = 0; index < 20; ++index)
        writeImage(inFolder(u"after_%1.jpg"_s.arg(index)));
    settle();
    EXPECT_TRUE(photosOf(inFolder(u"refused.jpg"_s)).isEmpty());
    // 20 before, 20 after and the marker of settle() make 41.
    EXPECT_EQ(photos().size(), 41);
    // The message carries the file's name, the catalogue's path and the text raised by the
    // trigger, so the cause can be read from the log.
    EXPECT_TRUE(log.contains(coordinatorLog,
        u"Failed to save file at refused.jpg to shotlist: The catalogue %1 reported an error: refused by the test"_s.arg(
            temporary.path() + u"/Rollkeep.db"_s)));
}

TEST_F(StorageCoordinatorTest, WhatChangedWhileNothingWatchedIsTakenInWhenTheWatchBegins)
{
    const QString kept = inFolder(u"kept.jpg"_s);
    const QString added = inFolder(u"added.jpg"_s);
    const QString gone = inFolder(u"gone.jpg"_s);
    ASSERT_TRUE(QDir().mkpath(inFolder(u"web"_s)));
    writeImage(kept);
    writeImage(gone);
    ASSERT_TRUE(waitUntil([&] { return photos().size() == 2; }));
    const qint64 keptId = photosOf(kept).value(0).id;
    queue->write([&](Database& db) { db.execute(u"UPDATE filmPhoto SET aperture = 2.8 WHERE id = ?"_s, {keptId}); });

    // Nothing watches while these happen, as when the application is closed.
    coordinator.reset();
    ASSERT_TRUE(QFile::remove(gone));
    writeImage(added);
    writeImage(inFolder(u"web/added.jpg"_s));
    writeImage(inFolder(u".hidden.jpg"_s));
    writeText(inFolder(u"readme.txt"_s));

    coordinator = StorageCoordinator::create(roll, folder, *queue);
    coordinator->begin();
    // The first such line comes from SetUp, the second from this start. Waiting for it instead of
    // calling settle() keeps a marker out of the photos counted below.
    ASSERT_TRUE(waitUntil([&] { return log.lines(coordinatorLog).count(inStep(u"Roll 1"_s)) == 2; }));
    EXPECT_EQ(photosOf(added).size(), 1);
    EXPECT_TRUE(photosOf(gone).isEmpty());
    EXPECT_EQ(photosOf(kept).value(0).id, keptId);
    EXPECT_EQ(photosOf(kept).value(0).aperture, 2.8);
    // kept.jpg and added.jpg. The count also rules out photos of web/added.jpg, the hidden image
    // and the text file.
    EXPECT_EQ(photos().size(), 2);
    EXPECT_EQ(log.problems(coordinatorLog), QStringList());
}

// At start every folder roll queues its catch-up on the shared thread pool,
// where the window sorts its photos too: work queued there after a
// catch-up still runs before it.
TEST_F(StorageCoordinatorTest, ACatchUpWaitsBehindTheOtherWorkOfTheSharedPool)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With one thread, the order in which work is taken from the pool becomes visible.
    pool->setMaxThreadCount(1);
    QSemaphore held;
    // Occupies that thread until held is released, so the catch-up and the work after it are both
    // waiting before either can run.
    pool->start([&] { held.acquire(); });

    // The new coordinator is created before the assignment destroys the old one, so for a moment
    // both exist for the roll.
    coordinator = StorageCoordinator::create(roll, folder, *queue);
    coordinator->begin(); // its catch-up waits for the pool's one thread
    // Written on the pool's thread and read on this one, hence atomic. It starts at -1, which no
    // count can be, so work that never ran is not mistaken for a result.
    std::atomic<qsizetype> readsDoneBeforeTheWork = -1;
    QSemaphore workDone;
    // Queued after the catch-up, at the default priority. If the pool went by order alone, the
    // catch-up would finish first and the count would be 2; it is expected to be 1.
    pool->start([&] {
        readsDoneBeforeTheWork = log.lines(coordinatorLog).count(inStep(u"Roll 1"_s));
        workDone.release();
    });
    held.release();

    const bool ran = workDone.tryAcquire(1, 10000);
    EXPECT_TRUE(waitUntil([&] { return log.lines(coordinatorLog).count(inStep(u"Roll 1"_s)) == 2; }));
    // The pool belongs to the whole process. Its size is restored before the assertion, which
    // would otherwise leave later tests with one thread when it fails.
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(ran);
    // The folder was read once at the fixture's start; the second reading
    // came after the work queued behind it.
    EXPECT_EQ(readsDoneBeforeTheWork.load(), 1);
}

// A roll dated from 18:31:06 with a 15-minute advance, frame_03 pinned at
// 21:00: scans that join, leave or are renamed put every frame where its
// name puts it in the roll's dates.
TEST_F(StorageCoordinatorTest, ScansJoiningLeavingOrRenamedInADatedRollTakeTheirPlaceInItsDates)
{
    for (const QString& name : {u"frame_01.jpg"_s, u"frame_02.jpg"_s, u"frame_03.jpg"_s, u"frame_05.jpg"_s})
        writeImage(inFolder(name));
    ASSERT_TRUE(waitUntil([&] { return photos().size() == 4; }));
    const QDateTime start(QDate(2024, 12, 4), QTime(18, 31, 6), Qt::UTC);
    const QDateTime pinned(QDate(2024, 12, 4), QTime(21, 0), Qt::UTC);
    queue->write([&](Database& db) {
        // An advance of 900 seconds is the 15 minutes between neighbouring frames.
        db.execute(u"UPDATE filmRoll SET captureDate = ?, dateAdvance = 900 WHERE id = ?"_s, {start, roll});
        db.execute(u"UPDATE filmPhoto SET captureDate = ?, datePinned = 1 WHERE filename = 'frame_03'"_s, {pinned});
        // Works out the dates of the frames that are not pinned, in the same write as the values
        // they depend on.
        FilmRoll::advanced({roll}, db);
    });
    using Dates = QList<std::pair<QString, QDateTime>>;
    // Lists the roll by filename, the order in which dates run. This test does without settle(),
    // because a marker would join the roll and turn up in this list.
    const auto dates = [&] {
        return queue->read([&](Database& db) {
            Dates found;
            db.forEachRow(u"SELECT filename, captureDate FROM filmPhoto WHERE filmRollId = ? ORDER BY filename"_s, {roll},
                [&](const SqlStatement& row) { found.append({row.requiredText(0), row.date(1).value_or(QDateTime())}); });
            return found;
        });
    };
    const auto after = [](const QDateTime& date, int frames) { return date.addSecs(900 * frames); };
    // Dates count frames, not the numbers in their names: frame_02 is at 18:46:06, and frame_05
    // directly follows the pinned 21:00, which gives 21:15 although there is no frame_04.
    ASSERT_EQ(dates(), (Dates{{u"frame_01"_s, start}, {u"frame_02"_s, after(start, 1)}, {u"frame_03"_s, pinned},
                           {u"frame_05"_s, after(pinned, 1)}}));

    writeImage(inFolder(u"frame_04.jpg"_s));
    // frame_04 takes 21:15 and pushes frame_05 on to 21:30. The frames before the pinned one do
    // not move.
    const Dates joined{{u"frame_01"_s, start}, {u"frame_02"_s, after(start, 1)}, {u"frame_03"_s, pinned},
        {u"frame_04"_s, after(pinned, 1)}, {u"frame_05"_s, after(pinned, 2)}};
    EXPECT_TRUE(waitUntil([&] { return dates() == joined; })) << dates().size();

    ASSERT_TRUE(QFile::rename(inFolder(u"frame_01.jpg"_s), inFolder(u"frame_06.jpg"_s)));
    // frame_02 is now the first and takes the roll's start, 18:31:06. The renamed scan drops its
    // old date and goes to the end as frame_06, at 21:45.
    const Dates renamed{{u"frame_02"_s, start}, {u"frame_03"_s, pinned}, {u"frame_04"_s, after(pinned, 1)},
        {u"frame_05"_s, after(pinned, 2)}, {u"frame_06"_s, after(pinned, 3)}};
    EXPECT_TRUE(waitUntil([&] { return dates() == renamed; }));

    ASSERT_TRUE(QFile::remove(inFolder(u"frame_04.jpg"_s)));
    // The gap closes again: frame_05 returns to 21:15 and frame_06 to 21:30.
    const Dates left{{u"frame_02"_s, start}, {u"frame_03"_s, pinned}, {u"frame_05"_s, after(pinned, 1)},
        {u"frame_06"_s, after(pinned, 2)}};
    EXPECT_TRUE(waitUntil([&] { return dates() == left; }));
    EXPECT_EQ(log.problems(coordinatorLog), QStringList());
}

// A second roll on the same folder whose watcher lives on: once it has
// mirrored a file, the file's change has been reported and handled.
class StorageCoordinatorWithWitnessTest : public StorageCoordinatorTest {
protected:
    void SetUp() override
    {
        // The base comes first, as it makes the queue and the folder that the witness needs.
        StorageCoordinatorTest::SetUp();
        witnessRoll = addRoll(u"Witness"_s, folder);
        witness = StorageCoordinator::create(witnessRoll, folder, *queue);
        ASSERT_TRUE(witness);
        witness->begin();
    }
    void TearDown() override
    {
        // Runs before the base's TearDown, which destroys the queue the witness writes to.
        witness.reset();
        StorageCoordinatorTest::TearDown();
    }
    // With two rolls on the folder a file gives up to two rows, so what one coordinator did can be
    // told only by roll.
    QList<Photo> photosOfRoll(qint64 inRoll)
    {
        QList<Photo> found = photos();
        found.removeIf([&](const Photo& photo) { return photo.roll != inRoll; });
        return found;
    }
    // Plays the part of settle() once the fixture's coordinator is gone: a photo in the witness's
    // roll shows that the system has reported the file.
    void awaitWitness(const QString& path)
    {
        ASSERT_TRUE(waitUntil([&] {
            const QList<Photo> seen = photosOf(path);
            return std::any_of(seen.begin(), seen.end(), [&](const Photo& photo) { return photo.roll == witnessRoll; });
        })) << "the witness did not mirror " << path.toStdString();
    }

    qint64 witnessRoll = 0;
    std::unique_ptr<StorageCoordinator> witness;
};

TEST_F(StorageCoordinatorWithWitnessTest, DestroyedCoordinatorAddsNothingMore)
{
    coordinator.reset();
    EXPECT_TRUE(log.contains(coordinatorLog, u"Stopping monitoring Roll 1"_s));
    const QString path = inFolder(u"after.jpg"_s);
    writeImage(path);
    awaitWitness(path);
    // Delivers events still queued for this thread, so a late addition by the destroyed
    // coordinator would show up in the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(photosOfRoll(roll).isEmpty());
}

TEST_F(StorageCoordinatorWithWitnessTest, CanBeDestroyedOnAnotherThreadWhileChangesArrive)
{
    // Deliberately not waited for, so the coordinator is destroyed while some of the forty may
    // still be on their way.
    for (int index = 0; index < 40; ++index)
        writeImage(inFolder(u"burst_%1.jpg"_s.arg(index)));
    // join() returns after the destruction has finished, so the count taken next belongs to a
    // coordinator that is fully gone.
    std::thread([&] { coordinator.reset(); }).join();
    // May be anything from 0 to 40, depending on how far the coordinator got. What matters is that
    // it does not grow afterwards.
    const qsizetype countAfterStop = photosOfRoll(roll).size();
    const QString sentinel = inFolder(u"sentinel.jpg"_s);
    writeImage(sentinel);
    // The sentinel is written after the burst, so once the witness has it, the burst has been
    // reported as well.
    awaitWitness(sentinel);
    EXPECT_EQ(photosOfRoll(roll).size(), countAfterStop);
}

} // namespace

TEST_F(StorageCoordinatorTest, WhatAnInterruptedMetadataWriteLeavesIsNeverAPhoto)
{
    // Both are whole JPEGs by their content: exiftool's copy of a scan it
    // was rewriting, and a copy in the folder of a write through copies.
    writeImage(inFolder(u"IMG_0009.jpg_exiftool_tmp"_s));
    ASSERT_TRUE(QDir().mkpath(inFolder(u".rollkeep-replace-Ab12Cd"_s)));
    writeImage(inFolder(u".rollkeep-replace-Ab12Cd/IMG_0009.jpg"_s));
    settle();
    const QList<Photo> watched = photos();
    // Counting everything catches a photo under any path, including ones not looked up by name.
    EXPECT_EQ(watched.size(), 1) << "only the marker";

    // Nor when the folder is read afresh.
    queue->write([&](Database& db) {
        const std::optional<FilmRoll> record = FilmRoll::fetchOne(db, roll);
        ASSERT_TRUE(record);
        // Reads the folder without the coordinator, so the rule for names has to hold on this way
        // into the roll too.
        record->readDirectoryContents(db);
    });
    EXPECT_TRUE(photosOf(inFolder(u"IMG_0009.jpg_exiftool_tmp"_s)).isEmpty());
    EXPECT_TRUE(photosOf(inFolder(u".rollkeep-replace-Ab12Cd/IMG_0009.jpg"_s)).isEmpty());
    // Still the marker alone: its file is read again here, but a scan that already has a photo
    // gets no second one.
    EXPECT_EQ(photos().size(), 1);
}
