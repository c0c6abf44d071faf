/*
 * Drives a RollManager on a real catalogue file and real folders, all inside one temporary folder
 * per test. A test writes scans, opens the manager, awaits the futures its calls return, then
 * reads the result back through the manager's own database queue, from the captured log or from
 * traced SQL. What a folder's watcher does arrives later than the call that set it off, so those
 * results are polled with `eventually` or awaited through FolderChecks. Resetting the manager
 * stands for closing Rollkeep: changes meant to happen while it is closed come between that reset
 * and the next `open()`. Log, trace and signal captures start before the step whose output they
 * check.
 */
#include "CapturedStandardOutput.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "FolderChecks.h"
#include "RollManager.h"
#include "RollManagerError.h"
#include "SqlStatement.h"
#include "StoreError.h"
#include "StoreLogCapture.h"
#include "StoredPath.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The log categories by which the captured lines are filtered. The bundle ID is a macro joined to
// the text after it while compiling, so it has to be defined as a string literal.
const QString rollManagerCategory = QStringLiteral(ROLLKEEP_BUNDLE_ID ".RollManager");
const QString coordinatorCategory = u"RollkeepCore.StorageCoordinator"_s;

// Counts trace lines by the prefix that tracing prints before a statement. Repeated lines count
// each time, so a deletion that sets off foreign-key actions can count more than once; the camera
// test removes duplicates instead of using this.
qsizetype deleteStatements(const QStringList& traced)
{
    return std::count_if(traced.begin(), traced.end(), [](const QString& line) { return line.startsWith(u"SQL: DELETE"_s); });
}

// A record with its id set and its other fields at their defaults, enough for the deletions that
// take records. An empty id stands for a record that was not saved yet.
template <typename Record>
Record withID(std::optional<qint64> id)
{
    Record record;
    record.id = id;
    return record;
}

// The format is passed to the encoder rather than guessed from the suffix, so JPEG data can be
// written under names such as `a.jpg_original` or `2.png`. The parent folder is made first, which
// lets a test name a path in a subfolder that is not there yet. A failed assertion here ends this
// helper only, not the test that called it.
void writeImage(const QString& path, const char* format = "JPEG")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

// Makes a file that exists and can be read but holds no image, for the tests that check what is
// left out of a roll.
void writeText(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image\n");
}

class RollManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString cataloguePath() const { return folder.filePath(u"Rollkeep.db"_s); }
    // The new manager is built before the assignment lets go of an old one. A test that reopens
    // the catalogue therefore calls `manager.reset()` first, or two managers would have it open at
    // the same time.
    void open(bool trace = false) { manager = std::make_unique<RollManager>(cataloguePath(), trace); }

    // A folder of scans below the test's folder: `images` JPEG files, plus
    // whatever the test adds.
    QString scanFolder(const QString& name, const QStringList& images)
    {
        const QString path = folder.filePath(name);
        // Needed although writeImage makes folders too: with an empty image list nothing else
        // would create this one. The name may hold slashes, as in `Scans/Sub`.
        QDir().mkpath(path);
        for (const QString& image : images)
            writeImage(path + u'/' + image);
        return path;
    }

    // Runs the body on the open manager's own queue and hands back whatever it returns. There must
    // be an open manager: after `manager.reset()` there is no queue to ask.
    template <typename F>
    auto read(F&& body)
    {
        return manager->dbQueue().read(std::forward<F>(body));
    }
    template <typename F>
    auto write(F&& body)
    {
        return manager->dbQueue().write(std::forward<F>(body));
    }

    qint64 count(const QString& sql, const QVariantList& values = {})
    {
        return read([&](Database& db) { return db.scalar(sql, values).toLongLong(); });
    }
    // Names come without their suffix, so `a.jpg` is listed as `a`, and sorted by the database, so
    // that a test need not know the order in which photos were added. An empty roll id is bound as
    // NULL, which equals nothing in SQL, and gives an empty list.
    QStringList photoNames(std::optional<qint64> roll)
    {
        return read([&](Database& db) {
            QStringList names;
            db.forEachRow(u"SELECT filename FROM filmPhoto WHERE filmRollId = ? ORDER BY filename"_s, {roll ? QVariant(*roll) : QVariant()},
                          [&](const SqlStatement& row) { names << row.requiredText(0); });
            return names;
        });
    }
    // Stores the roll through the form of addRoll that takes a record. That form neither reads the
    // folder nor watches it, even when a directory is given, so a test can put a folder roll into
    // the catalogue and decide itself which photos it has.
    qint64 insertRoll(const QString& name, const std::optional<QString>& directory = std::nullopt)
    {
        FilmRoll roll = FilmRoll::collection(name, FileSource::filmScanner);
        roll.directoryURL = directory;
        return *await(manager->addRoll(roll)).id;
    }

    // Members are destroyed in reverse order. With the folder declared first, the manager closes
    // its catalogue and watchers before the temporary folder is removed from under them.
    QTemporaryDir folder;
    std::unique_ptr<RollManager> manager;
};

// Opening

TEST_F(RollManagerTest, OpensANewCatalogueWithNoWatchers)
{
    open();
    EXPECT_TRUE(QFileInfo::exists(cataloguePath()));
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 0);
    // A new catalogue is not empty: opening it stores four film processes.
    EXPECT_EQ(count(u"SELECT count(*) FROM filmProcess"_s), 4);
    EXPECT_TRUE(manager->storageCoordinatorIDs().isEmpty());
    // The connection enforces references and knows fnSearch.
    EXPECT_EQ(count(u"PRAGMA foreign_keys"_s), 1);
    EXPECT_EQ(count(u"SELECT fnSearch('/a/IMG_0001.jpg', '0001')"_s), 1);
}

TEST_F(RollManagerTest, ReopeningWatchesTheFolderRollsOnly)
{
    const QString beach = scanFolder(u"Beach"_s, {u"a.jpg"_s});
    open();
    const FilmRoll first = await(manager->addRoll(beach, FileSource::filmScanner));
    // addRoll makes a new roll each time, even for a folder that already has one. Finding the
    // existing roll is the work of fileImport, which the folder-again tests below check.
    const FilmRoll second = await(manager->addRoll(beach, FileSource::filmScanner)); // same folder, own watcher
    await(manager->addRoll(FileSource::filmScanner));
    // A stored folder text that names no local location.
    const qint64 remote = write([](Database& db) {
        db.execute(u"INSERT INTO filmRoll (name, directoryURL) VALUES ('Remote', 'file://server/share/scans')"_s);
        return db.lastInsertRowId();
    });
    manager.reset();

    // The capture has to be in place before `open()`, because the lines about watchers are logged
    // while the manager is being constructed.
    StoreLogCapture log;
    open();
    // Checked straight after opening, without waiting: the coordinators of both Beach rolls are
    // registered by the time the constructor returns. The empty roll has no folder and gets none.
    EXPECT_EQ(manager->storageCoordinatorIDs(), (QList<qint64>{*first.id, *second.id}));
    EXPECT_EQ(manager->storageCoordinatorFolder(first.id), StoredPath::encode(beach));
    EXPECT_FALSE(manager->hasStorageCoordinator(remote));
    EXPECT_TRUE(log.contains(rollManagerCategory, u"Adding Storage Coordinator for Beach"_s));
    const QStringList lines = log.lines(rollManagerCategory);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.contains(u"roll %1"_s.arg(remote)) && line.contains(u"not watched"_s);
    })) << lines.join(u'\n').toStdString();
}

TEST_F(RollManagerTest, AFolderMissingAtOpeningKeepsItsPhotosAndIsWatchedOnceItIsBack)
{
    const QString drive = scanFolder(u"Drive"_s, {u"a.jpg"_s});
    open();
    const FilmRoll roll = await(manager->addRoll(drive, FileSource::filmScanner));
    manager.reset();
    const QString unplugged = folder.filePath(u"Unplugged"_s);
    // Renaming the folder away stands for unplugging the drive: the stored path no longer leads
    // anywhere, while the files keep their contents and come back with the second rename.
    ASSERT_TRUE(QDir().rename(drive, unplugged));

    StoreLogCapture log;
    open();
    EXPECT_TRUE(manager->hasStorageCoordinator(roll.id));
    EXPECT_TRUE(log.contains(coordinatorCategory, u"The folder Drive is not there; its roll keeps its photos until it is back"_s));
    EXPECT_EQ(photoNames(roll.id), QStringList{u"a"_s});

    // Written while the folder is still away, so no change event inside the watched path announces
    // it. Photo b shows that the returned folder is read as a whole; c, written afterwards, shows
    // that later changes are watched again.
    writeImage(unplugged + u"/b.jpg"_s);
    ASSERT_TRUE(QDir().rename(unplugged, drive));
    EXPECT_TRUE(eventually([&] { return photoNames(roll.id) == QStringList{u"a"_s, u"b"_s}; }));
    writeImage(drive + u"/c.jpg"_s);
    EXPECT_TRUE(eventually([&] { return photoNames(roll.id).contains(u"c"_s); }));
}

TEST_F(RollManagerTest, ReopeningTakesInWhatChangedInTheFoldersWhileClosed)
{
    const QString beach = scanFolder(u"Beach"_s, {u"a.jpg"_s, u"b.jpg"_s});
    const QString drive = scanFolder(u"Drive"_s, {u"x.jpg"_s});
    open();
    const FilmRoll roll = await(manager->addRoll(beach, FileSource::filmScanner));
    const FilmRoll unplugged = await(manager->addRoll(drive, FileSource::filmScanner));
    // Values of the user on a photo whose file does not change. Reading the folder again has to
    // leave the aperture, the date and the pin as they are, which the count of 1 below checks in
    // one query.
    write([&](Database& db) {
        db.execute(u"UPDATE filmPhoto SET aperture = 4, captureDate = '2024-01-02 03:04:05.000', datePinned = 1 "
                   "WHERE filename = 'a'"_s);
    });
    manager.reset();

    // While closed: one scan deleted, one added, and a drive unplugged.
    ASSERT_TRUE(QFile::remove(beach + u"/b.jpg"_s));
    writeImage(beach + u"/c.jpg"_s);
    ASSERT_TRUE(QDir().rename(drive, folder.filePath(u"Away"_s)));

    StoreLogCapture log;
    open();
    // Waits for the line that ends the reading of Beach rather than for a photo name. The deletion
    // of b and the arrival of c are then both done, and the names can be compared once.
    EXPECT_TRUE(eventually([&] { return log.contains(coordinatorCategory, u"The shotlist of Beach is in step with its folder"_s); }));
    EXPECT_EQ(photoNames(roll.id), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(count(u"SELECT count(*) FROM filmPhoto WHERE filename = 'a' AND aperture = 4 AND datePinned = 1 "
                    "AND captureDate = '2024-01-02 03:04:05.000'"_s), 1);
    // The missing folder is not read: its roll keeps its photos.
    EXPECT_EQ(photoNames(unplugged.id), QStringList{u"x"_s});
    EXPECT_FALSE(log.mentions(coordinatorCategory, u"The shotlist of Drive"_s));
}

TEST_F(RollManagerTest, TracingPrintsTheStatementsOfOpeningOnlyWhenAsked)
{
    const QString scans = scanFolder(u"Traced"_s, {});
    open();
    await(manager->addRoll(scans, FileSource::filmScanner));
    manager.reset();

    // Statements are printed while the manager is constructed, so the capture starts first. The
    // folder roll made above gives the start-up something to read in both runs.
    CapturedStandardOutput quiet;
    open(/*trace=*/false);
    EXPECT_TRUE(quiet.lines().filter(QRegularExpression(u"^SQL: "_s)).isEmpty());
    manager.reset();

    CapturedStandardOutput traced;
    open(/*trace=*/true);
    const QStringList lines = traced.lines();
    // The migration bookkeeping and the start-up read, never a bound value.
    EXPECT_FALSE(lines.filter(QRegularExpression(u"^SQL: .*rollkeepMigrations"_s)).isEmpty()) << lines.join(u'\n').toStdString();
    // Exactly one: the start-up fetches the folders of all rolls with a single statement instead
    // of one for each roll.
    EXPECT_EQ(lines.filter(QRegularExpression(u"^SQL: SELECT \"id\", \"directoryURL\" FROM \"filmRoll\""_s)).size(), 1);
    // The first roll of a new catalogue has id 1. This shows that the start-up read that was
    // traced also led to the watcher.
    EXPECT_TRUE(manager->hasStorageCoordinator(1));
}

TEST_F(RollManagerTest, FailsToOpenAFileThatIsNoDatabase)
{
    QFile file(cataloguePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file must have contents to be refused. SQLite takes an empty file for a new database,
    // but 4096 bytes that do not begin with its header are no database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(open(), StoreError);
}

TEST_F(RollManagerTest, RefusesACatalogueOfANewerVersionAndWritesNothing)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s});
    open();
    await(manager->addRoll(scans, FileSource::filmScanner));
    // A migration name that this program does not know is what marks the catalogue as newer. It is
    // written through the open manager, which is then closed so that the next opening meets it.
    write([](Database& db) { db.execute(u"INSERT INTO rollkeepMigrations (identifier) VALUES ('v6_later')"_s); });
    manager.reset();
    const auto content = [&] {
        QFile file(cataloguePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Taken after the manager is gone, so that nothing it had left to write can account for a
    // difference. Comparing the whole file shows that the refusal comes before any migration or
    // other write.
    const QByteArray before = content();

    try {
        open();
        ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::newerCatalogue);
        EXPECT_TRUE(error.description().contains(u"made by a newer version of Rollkeep"_s));
    }
    EXPECT_EQ(content(), before);
}

// Naming and creating rolls

TEST_F(RollManagerTest, NextRollNameFillsTheFirstGapOfExactNames)
{
    struct Case {
        const char* name;
        QStringList existing;
        QString expected;
    };
    // The name is `Roll n` with the smallest n from 1 that no roll has, compared character by
    // character. With Roll 1 and Roll 3 taken, 2 is the gap; with 1 to 9 taken, the result is 10.
    // `roll 1`, `Roll 01` and `Roll 1 ` with a final space all differ from `Roll 1`, so that name
    // is still free.
    const QList<Case> cases = {
        {"empty catalogue", {}, u"Roll 1"_s},
        {"gap", {u"Roll 1"_s, u"Roll 3"_s}, u"Roll 2"_s},
        {"nine taken", {u"Roll 1"_s, u"Roll 2"_s, u"Roll 3"_s, u"Roll 4"_s, u"Roll 5"_s, u"Roll 6"_s, u"Roll 7"_s, u"Roll 8"_s, u"Roll 9"_s}, u"Roll 10"_s},
        {"look-alikes", {u"roll 1"_s, u"Roll 01"_s, u"Roll 1 "_s, u"ROLL 1"_s}, u"Roll 1"_s},
        {"other names", {u"Beach"_s, u"Roll"_s, u"Roll 2"_s}, u"Roll 1"_s},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case has a catalogue of its own, since the rolls of one case would take names from
        // the next. The folder is declared before the manager, so the manager closes first.
        QTemporaryDir caseFolder;
        RollManager caseManager(caseFolder.filePath(u"Rollkeep.db"_s));
        for (const QString& name : testCase.existing)
            await(caseManager.addRoll(FilmRoll::collection(name, FileSource::filmScanner)));
        EXPECT_EQ(await(caseManager.nextRollName()), testCase.expected);
    }
}

TEST_F(RollManagerTest, AFolderRollNamedLikeADefaultBlocksThatName)
{
    // A folder roll is named after its folder, so this one takes the name `Roll 1` without having
    // been given it. The next default name has to pass over it.
    const QString roll1 = scanFolder(u"Roll 1"_s, {});
    open();
    await(manager->addRoll(roll1, FileSource::filmScanner));
    const FilmRoll empty = await(manager->addRoll(FileSource::reflectionPrintScanner));
    EXPECT_EQ(empty.name, u"Roll 2"_s);
}

TEST_F(RollManagerTest, AnEmptyRollIsACollectionWithTheNextName)
{
    open();
    StoreLogCapture log;
    const FilmRoll roll = await(manager->addRoll(FileSource::digitalCamera));
    ASSERT_TRUE(roll.id);
    EXPECT_EQ(roll.name, u"Roll 1"_s);
    EXPECT_EQ(roll.fileSource, FileSource::digitalCamera);
    EXPECT_EQ(roll.exposureCompensation, 0);
    EXPECT_FALSE(roll.directoryURL || roll.cameraID || roll.captureDate || roll.dateAdvance);
    // Compares the whole stored record with the returned one, so a field that was returned but not
    // written, or written differently, shows up here.
    EXPECT_EQ(read([&](Database& db) { return FilmRoll::fetchOne(db, roll.id); }), roll);
    EXPECT_TRUE(log.contains(rollManagerCategory, u"Creating new empty film roll called 'Roll 1'"_s));
    EXPECT_TRUE(manager->storageCoordinatorIDs().isEmpty());
}

TEST_F(RollManagerTest, AGivenRollIsSavedAsItStandsWithoutAWatcher)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s});
    open();
    FilmRoll roll = FilmRoll::forDirectory(scans, FileSource::filmScanner);
    roll.aperture = 5.6;
    const FilmRoll stored = await(manager->addRoll(roll));
    ASSERT_TRUE(stored.id);
    EXPECT_EQ(stored.aperture, 5.6);
    EXPECT_EQ(stored.directoryURL, roll.directoryURL);
    EXPECT_TRUE(manager->storageCoordinatorIDs().isEmpty());
    EXPECT_TRUE(photoNames(stored.id).isEmpty()); // the folder is not read

    // The copy keeps its id, and that makes the second addRoll an update: the name changes in the
    // same row and the number of rolls stays 1.
    FilmRoll changed = stored;
    changed.name = u"Renamed"_s;
    const FilmRoll overwritten = await(manager->addRoll(changed));
    EXPECT_EQ(overwritten, changed);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 1);
}

TEST_F(RollManagerTest, ARollForPhotoRecordsMovesSavedPhotos)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s, u"b.jpg"_s});
    open();
    const qint64 old = insertRoll(u"Old"_s);
    await(manager->addImages(QStringList{scans + u"/a.jpg"_s}, old));
    FilmPhoto saved = read([&](Database& db) { return FilmPhoto::fetchAll(db).first(); });
    // Changed in memory only. Finding 8 in the catalogue afterwards shows that a move writes the
    // record's fields along with its new roll, and finding it under `saved.id` shows that the
    // photo was moved, not copied.
    saved.aperture = 8;
    const FilmPhoto fresh = FilmPhoto::fromFilePath(scans + u"/b.jpg"_s);

    StoreLogCapture log;
    const FilmRoll roll = await(manager->addRoll(QList<FilmPhoto>{saved, fresh}, FileSource::filmScanner));
    EXPECT_EQ(roll.name, u"Roll 1"_s);
    EXPECT_EQ(photoNames(roll.id), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(photoNames(old).isEmpty());
    EXPECT_EQ(read([&](Database& db) { return FilmPhoto::fetchOne(db, saved.id); })->aperture, 8);
    EXPECT_TRUE(log.contains(rollManagerCategory, u"Creating new film roll for 2 images"_s));
}

// A collection dated from 18:31:06 with a 15-minute advance, b pinned at
// 21:00: photos added, deleted or moved out of it take their place again.
TEST_F(RollManagerTest, PhotosJoiningOrLeavingADatedRollTakeTheirPlaceInItsDates)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s, u"e.jpg"_s});
    open();
    const QDateTime start(QDate(2024, 12, 4), QTime(18, 31, 6), Qt::UTC);
    const QDateTime pinned(QDate(2024, 12, 4), QTime(21, 0), Qt::UTC);
    FilmRoll dated = FilmRoll::collection(u"Dated"_s, FileSource::filmScanner);
    dated.captureDate = start;
    // The advance is in seconds: 900 is 15 minutes from one photo to the next.
    dated.dateAdvance = 900;
    dated = await(manager->addRoll(dated));
    const qint64 plain = insertRoll(u"Undated"_s);
    // c and e are left out on purpose. c later joins between two photos by name, and e comes in
    // from the other roll at the end.
    await(manager->addImages(QStringList{scans + u"/a.jpg"_s, scans + u"/b.jpg"_s, scans + u"/d.jpg"_s}, dated.id));
    // Set by hand, as the photo inspector does.
    write([&](Database& db) {
        db.execute(u"UPDATE filmPhoto SET captureDate = ?, datePinned = 1 WHERE filename = 'b'"_s, {pinned});
        // The update alone changes only b. This call then dates the photos after it again,
        // counting from the pinned date instead of from the roll's start.
        FilmRoll::advanced({*dated.id}, db);
    });
    await(manager->addImages(QStringList{scans + u"/e.jpg"_s}, plain));
    using Dates = QList<std::pair<QString, QDateTime>>;
    // Lists a roll's photos with their dates in the order of their names, the order in which the
    // advance runs. A photo without a date is given an invalid QDateTime, so that it can be
    // compared too.
    const auto dates = [&](std::optional<qint64> roll) {
        return read([&](Database& db) {
            Dates found;
            for (const FilmPhoto& photo : FilmPhoto::fetchAll(db, u"WHERE t.filmRollId = ? ORDER BY t.filename"_s, {*roll}))
                found.append({photo.filename, photo.captureDate.value_or(QDateTime())});
            return found;
        });
    };
    // Frames are counted from the given date: one after the pin is 21:15, two are 21:30 and three
    // are 21:45.
    const auto after = [](const QDateTime& date, int frames) { return date.addSecs(900 * frames); };
    // a has the roll's start, 18:31:06. b is pinned at 21:00, and d follows the pin at 21:15;
    // counted from the start, it would have been 19:01:06.
    EXPECT_EQ(dates(dated.id), (Dates{{u"a"_s, start}, {u"b"_s, pinned}, {u"d"_s, after(pinned, 1)}}));
    // A roll without dates gives its photos none; they take the roll's when read.
    EXPECT_EQ(dates(plain), (Dates{{u"e"_s, QDateTime()}}));

    await(manager->addImages(QStringList{scans + u"/c.jpg"_s}, dated.id));
    // c takes its place by name, not by when it was added: it gets 21:15 and d moves on to 21:30.
    // The pin on b and the photo before it do not change.
    EXPECT_EQ(dates(dated.id), (Dates{{u"a"_s, start}, {u"b"_s, pinned}, {u"c"_s, after(pinned, 1)}, {u"d"_s, after(pinned, 2)}}));
    // A photo moved in from another roll.
    const FilmPhoto moved = read([&](Database& db) { return FilmPhoto::fetchAll(db, u"WHERE t.filename = 'e'"_s).first(); });
    await(manager->addImages(QList<FilmPhoto>{moved}, dated.id));
    // e had no date in its old roll. As the third frame after the pin it now gets 21:45.
    EXPECT_EQ(dates(dated.id).last(), (std::pair{u"e"_s, after(pinned, 3)}));

    const auto idOf = [&](const QString& name) {
        // Reads an id with the counting helper. The roll is part of the condition because a file
        // may be listed in more than one roll.
        return count(u"SELECT id FROM filmPhoto WHERE filename = ? AND filmRollId = ?"_s, {name, *dated.id});
    };
    await(manager->deleteImages(QList<std::optional<qint64>>{idOf(u"a"_s)}));
    // With a gone, b is the first photo of the roll but keeps its pinned 21:00 instead of taking
    // the roll's start, so the dates after it stay too.
    EXPECT_EQ(dates(dated.id),
              (Dates{{u"b"_s, pinned}, {u"c"_s, after(pinned, 1)}, {u"d"_s, after(pinned, 2)}, {u"e"_s, after(pinned, 3)}}));
    // Moved out into a new roll.
    const qint64 leavingID = idOf(u"c"_s);
    const FilmPhoto leaving = read([&](Database& db) { return *FilmPhoto::fetchOne(db, leavingID); });
    await(manager->addRoll(QList<FilmPhoto>{leaving}, FileSource::filmScanner));
    // c leaves a gap that closes: d goes back from 21:30 to 21:15 and e from 21:45 to 21:30.
    EXPECT_EQ(dates(dated.id), (Dates{{u"b"_s, pinned}, {u"d"_s, after(pinned, 1)}, {u"e"_s, after(pinned, 2)}}));
}

TEST_F(RollManagerTest, ARollForFilesKeepsTheImagesOnly)
{
    const QString scans = scanFolder(u"Scans"_s, {u"1.jpg"_s, u"2.png"_s});
    writeImage(scans + u"/3.tif"_s, "TIFF");
    writeText(scans + u"/notes.txt"_s);
    open();

    // An empty list makes no roll and gives an empty result. A list with files but no images among
    // them, further down, does make a roll, with no photos in it.
    EXPECT_EQ(await(manager->addRoll(QStringList{}, FileSource::filmScanner)), std::nullopt);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 0);

    const std::optional<FilmRoll> roll = await(manager->addRoll(
        QStringList{scans + u"/1.jpg"_s, scans + u"/notes.txt"_s, scans + u"/2.png"_s, scans + u"/3.tif"_s},
        FileSource::filmScanner));
    ASSERT_TRUE(roll);
    EXPECT_EQ(photoNames(roll->id), (QStringList{u"1"_s, u"2"_s, u"3"_s}));

    StoreLogCapture log;
    const std::optional<FilmRoll> textOnly = await(manager->addRoll(QStringList{scans + u"/notes.txt"_s}, FileSource::filmScanner));
    ASSERT_TRUE(textOnly);
    // The name shows that the roll of the first call was counted as Roll 1, and that the call with
    // the empty list used up no name.
    EXPECT_EQ(textOnly->name, u"Roll 2"_s);
    EXPECT_TRUE(photoNames(textOnly->id).isEmpty());
    EXPECT_TRUE(log.contains(rollManagerCategory, u"Creating new film roll for 0 images"_s));
}

TEST_F(RollManagerTest, AFolderRollHoldsItsVisibleImagesAndIsWatched)
{
    const QString scans = scanFolder(u"Holiday.2026"_s, {u"IMG_1.jpg"_s, u"IMG_2.jpg"_s});
    writeImage(scans + u"/.hidden.jpg"_s);
    writeImage(scans + u"/sub/IMG_9.jpg"_s);
    writeText(scans + u"/notes.txt"_s);
    open();
    // Connected after `open()`, so that only the change made by adding this roll is counted.
    QSignalSpy changed(manager.get(), &RollManager::storageCoordinatorsChanged);
    FolderChecks checks(*manager);

    const FilmRoll roll = await(manager->addRoll(scans, FileSource::reflectionPrintScanner));
    ASSERT_TRUE(roll.id);
    // What follows the dot in the folder's name is dropped, as a file's suffix would be:
    // `Holiday.2026` gives `Holiday`.
    EXPECT_EQ(roll.name, u"Holiday"_s);
    EXPECT_EQ(roll.fileSource, FileSource::reflectionPrintScanner);
    EXPECT_EQ(photoNames(roll.id), (QStringList{u"IMG_1"_s, u"IMG_2"_s}));
    EXPECT_TRUE(manager->hasStorageCoordinator(roll.id));
    // The watch's reading of the folder, once begun, leaves the subfolder's
    // scan out too.
    ASSERT_TRUE(checks.waitFor(*roll.id));
    EXPECT_EQ(photoNames(roll.id), (QStringList{u"IMG_1"_s, u"IMG_2"_s}));
    // Polled, because the signal may be delivered through the event loop only after the future has
    // finished.
    EXPECT_TRUE(eventually([&] { return changed.count() == 1; }));

    // Watched: a new scan becomes a photo of the roll.
    writeImage(scans + u"/IMG_3.jpg"_s);
    EXPECT_TRUE(eventually([&] { return photoNames(roll.id).contains(u"IMG_3"_s); }));
}

// An earlier version's watch added the scans of subfolders to the roll: at
// the next start they leave it, their values kept as for any file gone. A
// nested roll's folder stays that roll's, and web-size copies exported while
// Rollkeep was closed never join.
TEST_F(RollManagerTest, AtTheNextStartScansOfSubfoldersLeaveTheRollAndANestedRollKeepsItsOwn)
{
    const QString scans = scanFolder(u"Roll1"_s, {u"IMG_1.jpg"_s, u"IMG_2.jpg"_s});
    writeImage(scans + u"/RollB/B_1.jpg"_s);
    writeImage(scans + u"/web/IMG_1.jpg"_s);
    open();
    const FilmRoll outer = await(manager->addRoll(scans, FileSource::filmScanner));
    const FilmRoll inner = await(manager->addRoll(scans + u"/RollB"_s, FileSource::filmScanner));
    // As an earlier version left the catalogue.
    write([&](Database& db) {
        // Records are inserted directly, past the checks that keep scans of subfolders out.
        // `B_1.jpg` is then listed by both rolls, so the test can tell leaving the outer roll from
        // being deleted altogether.
        for (const QString& file : {u"/RollB/B_1.jpg"_s, u"/web/IMG_1.jpg"_s})
            FilmPhoto::fromFilePath(scans + file, outer.id).insert(db);
        db.execute(u"UPDATE filmPhoto SET aperture = 11 WHERE url = ? AND filmRollId = ?"_s,
            {scans + u"/web/IMG_1.jpg"_s, *outer.id});
    });
    manager.reset();
    // Written while the manager is closed: the reading of the folder at the next start is the
    // first that could meet this copy.
    writeImage(scans + u"/web/IMG_2.jpg"_s);

    open();
    EXPECT_TRUE(eventually([&] { return photoNames(outer.id) == (QStringList{u"IMG_1"_s, u"IMG_2"_s}); }))
        << photoNames(outer.id).join(u' ').toStdString();
    EXPECT_EQ(photoNames(inner.id), QStringList{u"B_1"_s});
    EXPECT_EQ(count(u"SELECT aperture FROM departedPhoto WHERE url = ?"_s, {scans + u"/web/IMG_1.jpg"_s}), 11);
    // Nor does a copy exported while the roll is watched.
    writeImage(scans + u"/web/IMG_3.jpg"_s);
    // Written after the copy in `web`, to mark when the watch has caught up. The exact list below
    // would hold `IMG_3` twice if the copy had joined as well.
    writeImage(scans + u"/IMG_3.jpg"_s);
    EXPECT_TRUE(eventually([&] { return photoNames(outer.id).contains(u"IMG_3"_s); }));
    EXPECT_EQ(photoNames(outer.id), (QStringList{u"IMG_1"_s, u"IMG_2"_s, u"IMG_3"_s}));
}

// The photos an earlier version listed from subfolders leave the roll the
// first time its folder is read (here, once the folder is back), with one
// notice that names them; a scan moved up into the folder brings back, by
// its identity, the photo it had with its values.
TEST_F(RollManagerTest, PhotosOfSubfolderScansLeaveWithOneNoticeAndComeBackWhenMovedUp)
{
    const QString scans = scanFolder(u"Roll1"_s, {u"IMG_1.jpg"_s});
    writeImage(scans + u"/web/IMG_5.jpg"_s);
    writeImage(scans + u"/web/IMG_6.jpg"_s);
    open();
    const FilmRoll roll = await(manager->addRoll(scans, FileSource::filmScanner));
    manager.reset();
    // As an earlier version left the catalogue, before identities were kept.
    qint64 valued = 0;
    {
        // A bare queue on the file, without a manager, so that no start-up or watcher works on
        // these photos before the test wants it. The block ends its use of the catalogue before
        // `open()`.
        DatabaseQueue closed(cataloguePath());
        closed.write([&](Database& db) {
            for (const QString& file : {u"/web/IMG_5.jpg"_s, u"/web/IMG_6.jpg"_s})
                FilmPhoto::fromFilePath(scans + file, roll.id).insert(db);
            db.execute(u"UPDATE filmPhoto SET aperture = 11 WHERE url = ?"_s, {scans + u"/web/IMG_5.jpg"_s});
            // The id is kept to tell the same photo coming back from a new photo made for the same
            // file.
            valued = db.scalar(u"SELECT id FROM filmPhoto WHERE url = ?"_s, {scans + u"/web/IMG_5.jpg"_s}).toLongLong();
        });
    }
    const QString aside = scans + u" aside"_s;
    // The folder is moved away before opening, so its first reading cannot begin until the spy and
    // the checks are in place. A notice sent during `open()` would be missed.
    ASSERT_TRUE(QDir().rename(scans, aside));

    open();
    QSignalSpy notices(manager.get(), &RollManager::photosLeftFromSubfolders);
    FolderChecks checks(*manager);
    ASSERT_TRUE(QDir().rename(aside, scans));
    ASSERT_TRUE(checks.waitFor(*roll.id, false));
    ASSERT_TRUE(eventually([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.at(0).at(0).toString(), scans);
    // Sorted here because the order of the names within the notice is no part of what is checked.
    QStringList names = notices.at(0).at(1).toStringList();
    names.sort();
    EXPECT_EQ(names, (QStringList{u"web/IMG_5.jpg"_s, u"web/IMG_6.jpg"_s}));
    EXPECT_EQ(photoNames(roll.id), QStringList{u"IMG_1"_s});

    ASSERT_TRUE(QFile::rename(scans + u"/web/IMG_5.jpg"_s, scans + u"/IMG_5.jpg"_s));
    ASSERT_TRUE(eventually([&] { return photoNames(roll.id).contains(u"IMG_5"_s); }));
    // The same id as before it left: the photo was restored as it was, with its aperture of 11,
    // rather than a new one made and given the value.
    EXPECT_EQ(count(u"SELECT id FROM filmPhoto WHERE url = ?"_s, {scans + u"/IMG_5.jpg"_s}), valued);
    EXPECT_EQ(count(u"SELECT aperture FROM filmPhoto WHERE url = ?"_s, {scans + u"/IMG_5.jpg"_s}), 11);
    EXPECT_EQ(notices.size(), 1) << "said once";
}

// A catalogue from before identities were kept: its folder rolls' photos
// take their files' identities a few seconds after the start, not during
// it, and follow their files from then on.
TEST_F(RollManagerTest, PhotosFromBeforeIdentitiesTakeThemSoonAfterTheStart)
{
    const QString scans = scanFolder(u"Old Roll"_s, {u"a.jpg"_s, u"b.jpg"_s});
    open();
    // The record form stores the roll without reading its folder, and the photos are inserted as
    // bare records. So they start without their files' identities, as in an old catalogue.
    const qint64 roll = insertRoll(u"Old Roll"_s, scans);
    write([&](Database& db) {
        for (const QString& name : {u"a.jpg"_s, u"b.jpg"_s})
            FilmPhoto::fromFilePath(scans + u'/' + name, roll).insert(db);
        db.execute(u"UPDATE filmPhoto SET aperture = 4 WHERE filename = 'b'"_s);
    });
    manager.reset();

    open();
    // Counts the roll's photos that have an inode recorded, which is how the test sees that the
    // work after the start is done.
    const auto recorded
        = [&] { return count(u"SELECT count(*) FROM filmPhoto WHERE fileInode IS NOT NULL AND filmRollId = ?"_s, {roll}); };
    // A minute at most, far longer than the few seconds after the start at which the identities
    // are taken, to leave room for a slow machine.
    ASSERT_TRUE(eventually([&] { return recorded() == 2; }, 60000));
    manager.reset();
    // Renamed while closed, so no event tells of it and the recorded identity has to link `c.jpg`
    // to b's photo. Without that link b would leave the roll and c would come in without the
    // aperture of 4.
    ASSERT_TRUE(QFile::rename(scans + u"/b.jpg"_s, scans + u"/c.jpg"_s));
    open();
    ASSERT_TRUE(eventually([&] { return photoNames(roll) == (QStringList{u"a"_s, u"c"_s}); }));
    EXPECT_EQ(count(u"SELECT aperture FROM filmPhoto WHERE filename = 'c'"_s), 4);
}

TEST_F(RollManagerTest, NoWayInTakesABackupWorkFileOrHiddenFileForAScan)
{
    // JPEG data under names that are no scan's, beside one real scan.
    const QStringList names{u"a.jpg"_s, u"a.jpg_original"_s, u"a.jpg_exiftool_tmp"_s, u"a copy"_s, u"._a.jpg"_s,
                            u".hidden.jpg"_s};
    const QString scans = scanFolder(u"Scans"_s, names);
    // A second folder with the same names, for the last import below. `scans` has a roll by then,
    // and importing it again would give that roll back instead of reading the folder anew.
    const QString copied = scanFolder(u"Copied"_s, names);
    QStringList files;
    for (const QString& name : names)
        files << scans + u'/' + name;
    open();

    const FilmRoll folderRoll = await(manager->addRoll(scans, FileSource::filmScanner));
    EXPECT_EQ(photoNames(folderRoll.id), QStringList{u"a"_s});
    const std::optional<FilmRoll> filesRoll = await(manager->addRoll(files, FileSource::filmScanner));
    ASSERT_TRUE(filesRoll);
    EXPECT_EQ(photoNames(filesRoll->id), QStringList{u"a"_s});
    const qint64 collection = insertRoll(u"Collection"_s);
    await(manager->addImages(files, collection));
    EXPECT_EQ(photoNames(collection), QStringList{u"a"_s});
    const std::optional<FilmRoll> imported = await(manager->fileImport(files, std::nullopt, true, FileSource::filmScanner));
    ASSERT_TRUE(imported);
    EXPECT_EQ(photoNames(imported->id), QStringList{u"a"_s});
    const std::optional<FilmRoll> importedFolder =
        await(manager->fileImport({copied}, std::nullopt, false, FileSource::filmScanner));
    ASSERT_TRUE(importedFolder);
    EXPECT_EQ(photoNames(importedFolder->id), QStringList{u"a"_s});
}

TEST_F(RollManagerTest, AFolderThatCannotBeListedLeavesNoRollAndNoWatcher)
{
    open();
    // Listing the folder fails before anything is stored, so the checks below find neither a roll
    // without photos nor a watcher without a roll.
    EXPECT_THROW(await(manager->addRoll(folder.filePath(u"missing"_s), FileSource::filmScanner)), StoreError);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 0);
    EXPECT_TRUE(manager->storageCoordinatorIDs().isEmpty());
}

// Adding images

TEST_F(RollManagerTest, AddingTheSameImagesTwiceAddsThemOnce)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s, u"b.jpg"_s});
    writeText(scans + u"/c.txt"_s);
    open();
    const qint64 roll = insertRoll(u"Collection"_s);
    const QStringList files{scans + u"/a.jpg"_s, scans + u"/b.jpg"_s, scans + u"/c.txt"_s};
    await(manager->addImages(files, roll));
    // The same list again: files the roll already has are passed over without an error, and the
    // text file is left out both times.
    await(manager->addImages(files, roll));
    EXPECT_EQ(photoNames(roll), (QStringList{u"a"_s, u"b"_s}));

    // The record form too.
    await(manager->addImages(QList<FilmPhoto>{FilmPhoto::fromFilePath(scans + u"/a.jpg"_s)}, roll));
    EXPECT_EQ(photoNames(roll), (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(RollManagerTest, MovingAPhotoIntoARollThatListsItsFileIsIgnored)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s, u"b.jpg"_s});
    open();
    const qint64 target = insertRoll(u"Target"_s);
    const qint64 other = insertRoll(u"Other"_s);
    await(manager->addImages(QStringList{scans + u"/a.jpg"_s, scans + u"/b.jpg"_s}, target));
    await(manager->addImages(QStringList{scans + u"/a.jpg"_s}, other));
    const auto photoOf = [&](qint64 roll, const QString& name) {
        return read([&](Database& db) {
            // `value(0)` gives a default record where no photo matches, so a photo that is missing
            // fails the comparison that follows instead of ending the test run.
            return FilmPhoto::fetchAll(db, u"WHERE t.filmRollId = ? AND t.filename = ?"_s, {roll, name}).value(0);
        });
    };
    write([&](Database& db) {
        db.execute(u"UPDATE filmPhoto SET aperture = 4 WHERE filmRollId = ?"_s, {target});
    });
    const FilmPhoto listed = photoOf(target, u"a"_s);
    FilmPhoto moving = photoOf(other, u"a"_s);
    // Set in memory only, as a marker: an aperture of 11 found in the catalogue would mean that
    // the refused record was written after all, over either photo.
    moving.aperture = 11;

    // The roll already lists the file: the move is ignored, and nothing else fails.
    EXPECT_NO_THROW(await(manager->addImages(QList<FilmPhoto>{moving, photoOf(other, u"a"_s)}, target)));
    // The whole record is compared: the photo already in the roll keeps its id and its aperture of
    // 4.
    EXPECT_EQ(photoOf(target, u"a"_s), listed);
    EXPECT_EQ(photoOf(other, u"a"_s).aperture, std::nullopt);
    EXPECT_EQ(photoNames(target), (QStringList{u"a"_s, u"b"_s}));

    // Two photos of one file into one new roll: the first moves, the second stays where it was.
    const FilmRoll roll = await(manager->addRoll(QList<FilmPhoto>{listed, moving}, FileSource::filmScanner));
    EXPECT_EQ(photoNames(roll.id), QStringList{u"a"_s});
    // The order of the list decides. `listed` comes first and moves with its id; `moving` is for
    // the same file, so it is the one passed over.
    EXPECT_EQ(photoOf(roll.id.value(), u"a"_s).id, listed.id);
    EXPECT_EQ(photoNames(other), QStringList{u"a"_s});
    EXPECT_EQ(photoOf(other, u"a"_s).aperture, std::nullopt);
}

TEST_F(RollManagerTest, AddingToAnUnsavedRollFailsAndWritesNothing)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s});
    open();
    StoreLogCapture log;
    try {
        await(manager->addImages(QStringList{scans + u"/a.jpg"_s}, std::nullopt));
        ADD_FAILURE() << "no error";
    } catch (const RollManagerError& error) {
        EXPECT_EQ(error.kind(), RollManagerError::Kind::unsavedRoll);
        EXPECT_TRUE(error.description().contains(u"1 image"_s));
    }
    EXPECT_THROW(await(manager->addImages(QList<FilmPhoto>{FilmPhoto::fromFilePath(scans + u"/a.jpg"_s)}, std::nullopt)),
                 RollManagerError);
    // One line from each form, files and records, though both calls fail.
    EXPECT_EQ(log.lines(rollManagerCategory).count(u"Can't add images to a roll that hasn't been saved yet"_s), 2);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmPhoto"_s), 0);

    // Nothing to add loses nothing.
    EXPECT_NO_THROW(await(manager->addImages(QStringList{}, std::nullopt)));
}

TEST_F(RollManagerTest, AddingToARollThatDoesNotExistIsRefusedByTheDatabase)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s, u"b.jpg"_s});
    open();
    // No roll has the id 42, and the foreign key of the photo refuses it. Two images are given so
    // that the count of 0 also shows that no part of the list is left stored.
    EXPECT_THROW(await(manager->addImages(QStringList{scans + u"/a.jpg"_s, scans + u"/b.jpg"_s}, 42)), StoreError);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmPhoto"_s), 0);
}

// Deleting records

class RollManagerDeletionTest : public RollManagerTest {
protected:
    // Opens the catalogue with tracing on, which `traced` needs to have any statements to return.
    // Tests of this fixture use that manager and do not call `open()` themselves.
    void SetUp() override
    {
        RollManagerTest::SetUp();
        open(/*trace=*/true);
    }

    // Starts the operation with standard output already captured (it runs
    // on the queue's worker at once) and returns the traced statements.
    QStringList traced(const std::function<QFuture<void>()>& operation)
    {
        CapturedStandardOutput capture;
        await(operation());
        return capture.lines();
    }

    // For rows that the manager has no part in making. Where one statement inserts several rows,
    // the id returned is that of the last one.
    qint64 insert(const QString& sql, const QVariantList& values = {})
    {
        return write([&](Database& db) {
            db.execute(sql, values);
            return db.lastInsertRowId();
        });
    }
    qint64 insertCamera() { return insert(u"INSERT INTO camera (make, model) VALUES ('Nikon', 'F3')"_s); }
    qint64 insertLens()
    {
        return insert(u"INSERT INTO lens (make, model, maxAperture, minFocalLength) VALUES ('Nikon', '50mm', 1.8, 50)"_s);
    }
    qint64 insertFilmStock()
    {
        return insert(u"INSERT INTO filmStock (manufacturer, name, speed, colorBalance, isReversal) VALUES ('Kodak', 'Tri-X', 400, 'blackWhite', 0)"_s);
    }
};

TEST_F(RollManagerDeletionTest, DeletingACameraCascadesInOneStatement)
{
    const qint64 camera = insertCamera();
    const qint64 lensA = insertLens();
    const qint64 lensB = insertLens();
    // Links the camera to both lenses, while the roll and the photo refer to it in columns of
    // their own. The deletion has to treat these differently: link rows go, references are
    // emptied.
    insert(u"INSERT INTO cameraLens (cameraId, lensId) VALUES (?, ?), (?, ?)"_s, {camera, lensA, camera, lensB});
    FilmRoll roll = FilmRoll::collection(u"Roll"_s, FileSource::filmScanner);
    roll.cameraID = camera;
    roll.lensID = lensA;
    roll = await(manager->addRoll(roll));
    insert(u"INSERT INTO filmPhoto (filmRollId, cameraId, url, filename) VALUES (?, ?, '/a.jpg', 'a')"_s, {*roll.id, camera});

    StoreLogCapture log;
    const QStringList statements = traced([&] { return manager->deleteCameras(QList<RKCamera>{withID<RKCamera>(camera)}); });
    // The trace repeats a statement's text for each foreign-key action it
    // sets off; the links and references are the schema's work, not ours.
    QStringList deletes = statements.filter(QRegularExpression(u"^SQL: DELETE"_s));
    deletes.removeDuplicates();
    // The ids travel as one JSON array in a single bound value, so the text of the statement does
    // not depend on how many there are and the limit on bound values is not met.
    EXPECT_EQ(deletes, (QStringList{u"SQL: DELETE FROM \"camera\" WHERE \"id\" IN (SELECT value FROM json_each(?))"_s}));
    EXPECT_TRUE(log.contains(rollManagerCategory, u"Deleted 1 cameras"_s));
    EXPECT_EQ(count(u"SELECT count(*) FROM camera"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM cameraLens"_s), 0);
    // Both lenses outlive their links, and the roll keeps its lens. Only what refers to the camera
    // itself changes.
    EXPECT_EQ(count(u"SELECT count(*) FROM lens"_s), 2);
    const FilmRoll after = *read([&](Database& db) { return FilmRoll::fetchOne(db, roll.id); });
    EXPECT_FALSE(after.cameraID);
    EXPECT_EQ(after.lensID, lensA);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmPhoto WHERE cameraId IS NULL"_s), 1);
}

TEST_F(RollManagerDeletionTest, EmptyAndUnsavedListsDeleteNothing)
{
    insertCamera();
    StoreLogCapture log;
    // An empty list runs no DELETE at all. It is still logged, with a count of 0, as the two lines
    // checked below show.
    EXPECT_EQ(deleteStatements(traced([&] { return manager->deleteCameras(QList<RKCamera>{}); })), 0);
    traced([&] { return manager->deleteCameras(QList<RKCamera>{withID<RKCamera>(std::nullopt), withID<RKCamera>(std::nullopt)}); });
    EXPECT_EQ(log.lines(rollManagerCategory), (QStringList{u"Deleted 0 cameras"_s, u"Deleted 0 cameras"_s}));
    EXPECT_EQ(count(u"SELECT count(*) FROM camera"_s), 1);
}

TEST_F(RollManagerDeletionTest, RepeatedAndUnknownIdsCountOnce)
{
    const qint64 lens = insertLens();
    // Guards the next step, which relies on 99 being the id of no lens.
    ASSERT_NE(lens, 99);
    StoreLogCapture log;
    // Four entries but one lens: the repeated id, the unknown 99 and the empty one add nothing.
    // The number logged is that of the rows deleted, unlike for photos below, where it is that of
    // the ids given.
    await(manager->deleteLenses(QList<std::optional<qint64>>{lens, lens, 99, std::nullopt}));
    EXPECT_TRUE(log.contains(rollManagerCategory, u"Deleted 1 lenses"_s));
    EXPECT_EQ(count(u"SELECT count(*) FROM lens"_s), 0);
}

TEST_F(RollManagerDeletionTest, DeletingALoadedFilmStockUnloadsTheCamera)
{
    const qint64 stock = insertFilmStock();
    const qint64 camera = insert(u"INSERT INTO camera (make, model, loadedFilmId) VALUES ('Leica', 'M6', ?)"_s, {stock});
    StoreLogCapture log;
    await(manager->deleteFilmStocks(QList<RKFilmStock>{withID<RKFilmStock>(stock)}));
    EXPECT_TRUE(log.contains(rollManagerCategory, u"Deleted 1 film stocks"_s));
    // The camera stays and only its reference to the film is emptied.
    EXPECT_EQ(count(u"SELECT count(*) FROM camera WHERE id = ? AND loadedFilmId IS NULL"_s, {camera}), 1);
}

TEST_F(RollManagerDeletionTest, TenThousandPhotosGoInOneStatement)
{
    const qint64 roll = insertRoll(u"Big"_s);
    QList<std::optional<qint64>> ids;
    write([&](Database& db) {
        // Prepared once and used for all rows within one write, which keeps ten thousand inserts
        // quick. Each round resets the statement, since SQLite takes no new values for one that
        // has run until it is reset.
        SqlStatement statement = db.prepare(u"INSERT INTO filmPhoto (filmRollId, url, filename) VALUES (?, ?, ?)"_s);
        for (int i = 0; i < 10000; ++i) {
            statement.bind({roll, u"/scans/%1.jpg"_s.arg(i), QString::number(i)});
            statement.run();
            statement.reset();
            ids.append(db.lastInsertRowId());
        }
    });
    const qint64 kept = insert(u"INSERT INTO filmPhoto (filmRollId, url, filename) VALUES (?, '/kept.jpg', 'kept')"_s, {roll});

    StoreLogCapture log;
    const QStringList statements = traced([&] { return manager->deleteImages(ids); });
    // One statement whatever the number of ids. A separate deletion for each photo would show
    // 10000 here, and one in batches several.
    EXPECT_EQ(deleteStatements(statements), 1);
    EXPECT_TRUE(log.contains(rollManagerCategory, u"Deleting 10000 images from database."_s));
    EXPECT_EQ(photoNames(roll), (QStringList{u"kept"_s}));
    // With a single row left, the first id found is the only one: it has to be that of the photo
    // that was not in the list.
    EXPECT_EQ(count(u"SELECT id FROM filmPhoto"_s), kept);
}

TEST_F(RollManagerDeletionTest, DeletingPhotosCountsTheIdsGiven)
{
    const qint64 roll = insertRoll(u"Roll"_s);
    const qint64 photo = insert(u"INSERT INTO filmPhoto (filmRollId, url, filename) VALUES (?, '/a.jpg', 'a')"_s, {roll});
    insert(u"INSERT INTO filmPhoto (filmRollId, url, filename) VALUES (?, '/b.jpg', 'b')"_s, {roll});
    StoreLogCapture log;
    // The form that takes ids logs the length of the list, so the empty id counts and the line
    // says 2 although one photo goes.
    await(manager->deleteImages(QList<std::optional<qint64>>{std::nullopt, photo}));
    FilmPhoto unsaved = FilmPhoto::fromFilePath(u"/c.jpg"_s, roll);
    FilmPhoto missing = unsaved;
    missing.id = 12345;
    EXPECT_EQ(deleteStatements(traced([&] { return manager->deleteImages(QList<FilmPhoto>{}); })), 0);
    // The form that takes records first drops those without an id, then counts the rest as they
    // stand. `unsaved` is left out and `missing` counts twice, giving 2, though no row has the id
    // 12345.
    await(manager->deleteImages(QList<FilmPhoto>{unsaved, missing, missing}));
    EXPECT_EQ(log.lines(rollManagerCategory),
              (QStringList{u"Deleting 2 images from database."_s, u"Deleting 0 images from database."_s,
                           u"Deleting 2 images from database."_s}));
    EXPECT_EQ(photoNames(roll), (QStringList{u"b"_s}));
}

TEST_F(RollManagerDeletionTest, DeletingAFolderRollStopsItsWatcherFirst)
{
    QStringList images;
    // The number is padded to two digits, giving `IMG_01` to `IMG_36`, the name by which the file
    // on disk is looked for below.
    for (int i = 1; i <= 36; ++i)
        images << u"IMG_%1.jpg"_s.arg(i, 2, 10, QChar(u'0'));
    const QString scans = scanFolder(u"Thirty-six"_s, images);
    const FilmRoll roll = await(manager->addRoll(scans, FileSource::filmScanner));
    ASSERT_EQ(photoNames(roll.id).size(), 36);
    const qint64 other = insertRoll(u"Other"_s);
    QSignalSpy changed(manager.get(), &RollManager::storageCoordinatorsChanged);

    StoreLogCapture log;
    await(manager->deleteRoll(roll));
    EXPECT_EQ(count(u"SELECT count(*) FROM filmPhoto"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 1);
    EXPECT_FALSE(manager->hasStorageCoordinator(roll.id));
    EXPECT_TRUE(log.contains(coordinatorCategory, u"Stopping monitoring Thirty-six"_s));
    // Deleting the roll takes its records out of the catalogue only; the scans stay on the disk.
    EXPECT_TRUE(QFileInfo::exists(scans + u"/IMG_01.jpg"_s));
    EXPECT_TRUE(eventually([&] { return changed.count() == 1; }));

    // A roll without a watcher is announced as a change all the same.
    await(manager->deleteRolls(QList<std::optional<qint64>>{other, std::nullopt}));
    // The count goes from 1 to 3 for a call given two entries, one of them without an id.
    EXPECT_TRUE(eventually([&] { return changed.count() == 3; }));
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 0);

    // Nothing of the folder reaches the catalogue any more; a roll made for
    // another folder shows that events are still delivered meanwhile.
    writeImage(scans + u"/IMG_37.jpg"_s);
    const QString witnessFolder = scanFolder(u"Witness"_s, {});
    const FilmRoll witness = await(manager->addRoll(witnessFolder, FileSource::filmScanner));
    writeImage(witnessFolder + u"/w.jpg"_s);
    EXPECT_TRUE(eventually([&] { return photoNames(witness.id).contains(u"w"_s); }));
    // Looked up by name in the whole catalogue, since the roll is gone. By now the witness has
    // received its own, later file, so a watcher still at work on the old folder would have had
    // its chance.
    EXPECT_EQ(count(u"SELECT count(*) FROM filmPhoto WHERE filename = 'IMG_37'"_s), 0);
}

TEST_F(RollManagerDeletionTest, AFailedRollDeletionKeepsTheRollsUnwatched)
{
    const QString scans = scanFolder(u"Kept"_s, {u"a.jpg"_s});
    const FilmRoll roll = await(manager->addRoll(scans, FileSource::filmScanner));
    write([](Database& db) {
        // The trigger makes any deletion of a roll fail inside the database, which is after the
        // point where the watcher has been stopped.
        db.execute(u"CREATE TRIGGER refuse BEFORE DELETE ON filmRoll BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    });
    EXPECT_THROW(await(manager->deleteRolls(QList<std::optional<qint64>>{roll.id})), StoreError);
    EXPECT_EQ(photoNames(roll.id), (QStringList{u"a"_s}));
    // The watcher is stopped before the deletion and not started again when that fails. The photos
    // are kept, but changes in the folder are no longer followed by this manager.
    EXPECT_FALSE(manager->hasStorageCoordinator(roll.id));
}

TEST_F(RollManagerTest, WatchersComeAndGoFromManyThreadsWhileTheyWrite)
{
    // Coordinators are dropped while their folders keep changing, so that a
    // drop meets a coordinator busy writing through the queue.
    open();
    QStringList folders;
    for (int i = 0; i < 6; ++i)
        folders << scanFolder(u"busy%1"_s.arg(i), {u"first.jpg"_s});
    // All six rolls are asked for before any is awaited, so that their creation overlaps.
    QList<QFuture<FilmRoll>> created;
    for (const QString& scans : folders)
        created << manager->addRoll(scans, FileSource::filmScanner);
    QList<std::optional<qint64>> ids;
    for (QFuture<FilmRoll>& future : created)
        ids << await(future).id;
    EXPECT_EQ(manager->storageCoordinatorIDs().size(), folders.size());

    // Shared by the test's thread and the writer, hence atomic: clearing it ends the writer after
    // the round it is in.
    std::atomic<bool> writing = true;
    std::thread writer([&] {
        for (int n = 0; writing; ++n) {
            for (const QString& scans : folders)
                writeImage(scans + u"/frame%1.jpg"_s.arg(n));
        }
    });
    // The watchers are busy mirroring new frames before the drops begin.
    // Folders flooded this fast may still be catching up when others
    // mirror already (a catch-up lists again what changed while it read),
    // so the drops meet coordinators in either state.
    const bool mirroring = eventually([&] {
        // Only the writer makes names that begin with `frame`, so the scans found when the rolls
        // were added do not count. Two rolls with such photos show that watchers are writing
        // through the queue.
        return count(u"SELECT count(DISTINCT filmRollId) FROM filmPhoto WHERE filename LIKE 'frame%'"_s) >= 2;
    });
    // The writer has to be joined before `FAIL` returns from the test: destroying a thread that is
    // still joinable ends the whole program.
    if (!mirroring) {
        writing = false;
        writer.join();
        FAIL() << "no watcher mirrored the new frames";
    }
    // The deletions are all started while frames are still being written and are awaited only
    // afterwards, so they meet one another as well as the watchers.
    QList<QFuture<void>> deleted;
    for (const std::optional<qint64>& id : ids)
        deleted << manager->deleteRoll(id);
    for (QFuture<void>& future : deleted)
        EXPECT_NO_THROW(await(future));
    writing = false;
    writer.join();

    EXPECT_TRUE(manager->storageCoordinatorIDs().isEmpty());
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 0);
    // A watcher that still wrote after its roll was deleted would leave a photo behind or make one
    // of the deletions fail.
    EXPECT_EQ(count(u"SELECT count(*) FROM filmPhoto"_s), 0);
}

// Importing files

enum class Selection { none, collection, folderRoll, unsavedCollection };
// What the import gives back. With `folderRoll` that is the roll of the last folder in the list,
// even where loose files made a roll of their own in the same import.
enum class Outcome { nothing, newLooseRoll, folderRoll, error };

struct ImportCase {
    const char* name;
    Selection selection;
    bool addImagesToNewRoll;
    QStringList items; // "img" three images, "txt" a text file, "dirA"/"dirB" folders of two images
    Outcome outcome;
    // Checked only where the selected roll has an id. For the unsaved collection there is nothing
    // to look up, and its 0 is not compared.
    int photosInSelection; // after the import
    int newRolls;
};

class RollManagerImportTest : public RollManagerTest, public ::testing::WithParamInterface<ImportCase> {};

// Builds the same files and folders for each case, makes the selection, imports, then checks the
// result, the log and the watchers against the case. The expectations come from the table below,
// so a new rule is a new row there.
TEST_P(RollManagerImportTest, FollowsTheDecisionTable)
{
    const ImportCase& testCase = GetParam();
    const QString loose = scanFolder(u"loose"_s, {u"1.jpg"_s, u"2.jpg"_s, u"3.jpg"_s});
    writeText(loose + u"/notes.txt"_s);
    const QString dirA = scanFolder(u"dirA"_s, {u"a1.jpg"_s, u"a2.jpg"_s});
    const QString dirB = scanFolder(u"dirB"_s, {u"b1.jpg"_s, u"b2.jpg"_s});
    const QString selectedFolder = scanFolder(u"selected"_s, {});
    open();

    std::optional<FilmRoll> selected;
    switch (testCase.selection) {
    case Selection::none:
        break;
    case Selection::collection:
        selected = await(manager->addRoll(FilmRoll::collection(u"Picked"_s, FileSource::filmScanner)));
        break;
    case Selection::folderRoll:
        selected = await(manager->addRoll(selectedFolder, FileSource::filmScanner));
        break;
    case Selection::unsavedCollection:
        selected = FilmRoll::collection(u"Never saved"_s, FileSource::filmScanner);
        break;
    }
    // Counted after the selected roll has been stored, so that `newRolls` covers the import alone.
    const qint64 rollsBefore = count(u"SELECT count(*) FROM filmRoll"_s);

    QStringList items;
    for (const QString& item : testCase.items) {
        if (item == u"img"_s)
            items << loose + u"/1.jpg"_s << loose + u"/2.jpg"_s << loose + u"/3.jpg"_s;
        else if (item == u"txt"_s)
            items << loose + u"/notes.txt"_s;
        else
            items << (item == u"dirA"_s ? dirA : dirB);
    }

    StoreLogCapture log;
    std::optional<FilmRoll> result;
    bool failed = false;
    // Only the refusal of an unsaved roll is expected here. An error of another type passes
    // through and fails the test.
    try {
        result = await(manager->fileImport(items, selected, testCase.addImagesToNewRoll, FileSource::digitalCamera));
    } catch (const RollManagerError& error) {
        failed = true;
        EXPECT_EQ(error.kind(), RollManagerError::Kind::unsavedRoll);
    }

    EXPECT_EQ(failed, testCase.outcome == Outcome::error);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s) - rollsBefore, testCase.newRolls);
    if (selected && selected->id) {
        EXPECT_EQ(photoNames(selected->id).size(), testCase.photosInSelection);
    }

    // The folder whose roll is to be returned. This holds because dirB comes after dirA wherever
    // the table has both; a case with the other order would need another rule.
    const QString lastFolder = testCase.items.contains(u"dirB"_s) ? dirB : dirA;
    switch (testCase.outcome) {
    case Outcome::nothing:
    case Outcome::error:
        EXPECT_EQ(result, std::nullopt);
        break;
    case Outcome::newLooseRoll:
        ASSERT_TRUE(result && result->id);
        EXPECT_FALSE(result->directoryURL);
        EXPECT_EQ(result->fileSource, FileSource::digitalCamera);
        // A list with only a text file still makes a roll, but an empty one, hence 0 rather than
        // 3.
        EXPECT_EQ(photoNames(result->id).size(), testCase.items.contains(u"img"_s) ? 3 : 0);
        break;
    case Outcome::folderRoll:
        ASSERT_TRUE(result && result->id);
        EXPECT_EQ(result->directoryURL, StoredPath::encode(lastFolder));
        EXPECT_EQ(result->fileSource, FileSource::digitalCamera);
        EXPECT_EQ(photoNames(result->id).size(), 2);
        EXPECT_TRUE(manager->hasStorageCoordinator(result->id));
        break;
    }

    // Every folder is logged, in order, and watched.
    const QStringList lines = log.lines(rollManagerCategory);
    const qsizetype logA = lines.indexOf(u"Adding new roll from directory dirA"_s);
    const qsizetype logB = lines.indexOf(u"Adding new roll from directory dirB"_s);
    // In the case that fails, dirA is in the list too, but no line is expected for it: the refusal
    // comes before any folder is taken up.
    EXPECT_EQ(logA >= 0, testCase.items.contains(u"dirA"_s) && !failed);
    EXPECT_EQ(logB >= 0, testCase.items.contains(u"dirB"_s) && !failed);
    if (logA >= 0 && logB >= 0) {
        EXPECT_LT(logA, logB);
    }
    const qsizetype watchedFolders = testCase.items.count(u"dirA"_s) + testCase.items.count(u"dirB"_s);
    const qsizetype watchedBefore = testCase.selection == Selection::folderRoll ? 1 : 0;
    // A selected folder roll is already watched before the import and adds 1. Each imported folder
    // adds one more, and a failed import none.
    EXPECT_EQ(manager->storageCoordinatorIDs().size(), watchedBefore + (failed ? 0 : watchedFolders));
}

// Loose files join the selection only if it is a saved collection and no new roll is asked for; a
// folder roll is passed over in favour of a new one. With a collection, `img` and `dirA`, three
// photos go to the collection and one roll is made for the folder. With nothing selected the same
// items make two rolls. An unsaved collection fails only when there are loose files to put in it:
// with a folder alone the import succeeds.
INSTANTIATE_TEST_SUITE_P(
    DecisionTable, RollManagerImportTest,
    ::testing::Values(
        ImportCase{"NothingSelectedFiles", Selection::none, false, {u"img"_s}, Outcome::newLooseRoll, 0, 1},
        ImportCase{"NothingSelectedAddToNewFiles", Selection::none, true, {u"img"_s}, Outcome::newLooseRoll, 0, 1},
        ImportCase{"CollectionSelectedFiles", Selection::collection, false, {u"img"_s}, Outcome::nothing, 3, 0},
        ImportCase{"CollectionSelectedAddToNewFiles", Selection::collection, true, {u"img"_s}, Outcome::newLooseRoll, 0, 1},
        ImportCase{"FolderRollSelectedFiles", Selection::folderRoll, false, {u"img"_s}, Outcome::newLooseRoll, 0, 1},
        ImportCase{"FolderRollSelectedAddToNewFiles", Selection::folderRoll, true, {u"img"_s}, Outcome::newLooseRoll, 0, 1},
        ImportCase{"CollectionSelectedFilesAndFolder", Selection::collection, false, {u"img"_s, u"dirA"_s}, Outcome::folderRoll, 3, 1},
        ImportCase{"NothingSelectedFilesAndFolder", Selection::none, false, {u"dirA"_s, u"img"_s}, Outcome::folderRoll, 0, 2},
        ImportCase{"NothingSelectedTwoFolders", Selection::none, false, {u"dirA"_s, u"dirB"_s}, Outcome::folderRoll, 0, 2},
        ImportCase{"NothingSelectedTextOnly", Selection::none, false, {u"txt"_s}, Outcome::newLooseRoll, 0, 1},
        ImportCase{"NothingSelectedNoItems", Selection::none, false, {}, Outcome::nothing, 0, 0},
        ImportCase{"CollectionSelectedOnlyFolder", Selection::collection, false, {u"dirA"_s}, Outcome::folderRoll, 0, 1},
        ImportCase{"UnsavedCollectionFiles", Selection::unsavedCollection, false, {u"img"_s, u"dirA"_s}, Outcome::error, 0, 0},
        ImportCase{"UnsavedCollectionOnlyFolder", Selection::unsavedCollection, false, {u"dirA"_s}, Outcome::folderRoll, 0, 1}),
    [](const ::testing::TestParamInfo<ImportCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RollManagerTest, AnImportWithAMissingItemCreatesNothing)
{
    const QString scans = scanFolder(u"Scans"_s, {u"a.jpg"_s});
    const QString missing = folder.filePath(u"gone.jpg"_s);
    open();
    // The missing file stands first in one list and last in the other. With it last, a roll would
    // be left behind if the items were checked one at a time while importing.
    for (const QStringList& items : {QStringList{missing, scans + u"/a.jpg"_s, scans},
                                     QStringList{scans, scans + u"/a.jpg"_s, missing}}) {
        try {
            await(manager->fileImport(items, std::nullopt, false, FileSource::filmScanner));
            ADD_FAILURE() << "no error";
        } catch (const RollManagerError& error) {
            EXPECT_EQ(error.kind(), RollManagerError::Kind::itemUnavailable);
            EXPECT_TRUE(error.description().contains(u"gone.jpg"_s));
        }
    }
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 0);
    EXPECT_TRUE(manager->storageCoordinatorIDs().isEmpty());
}

// A folder added again, however it is named, gives the roll that mirrors
// it; a folder that only looks alike gets a roll of its own.
struct FolderAgainCase {
    const char* name;
    QString existing;  // how the roll's folder was given, under the test folder
    bool existingWatched; // made by the roll manager (watched), or stored as a record
    QString added;     // how the folder is added again
    bool sameRoll;
};

class RollManagerFolderAgainTest : public RollManagerTest, public ::testing::WithParamInterface<FolderAgainCase> {};

TEST_P(RollManagerFolderAgainTest, GivesTheRollThatMirrorsItOrANewOne)
{
    const FolderAgainCase& param = GetParam();
    scanFolder(u"Scans"_s, {u"a.jpg"_s});
    scanFolder(u"Scans/Sub"_s, {u"b.jpg"_s});
    scanFolder(u"Scans 2"_s, {u"c.jpg"_s});
    scanFolder(u"elsewhere/Scans"_s, {u"d.jpg"_s});
    // The first argument is the target and the second the new link. The second link points to the
    // first, so reaching the folder through it takes two steps.
    ASSERT_TRUE(QFile::link(folder.filePath(u"Scans"_s), folder.filePath(u"link"_s)));
    ASSERT_TRUE(QFile::link(folder.filePath(u"link"_s), folder.filePath(u"link to link"_s)));
    open();
    // Joined as plain text, so that a final slash or a `..` in the case reaches the manager as it
    // was written.
    const QString existingPath = folder.path() + u'/' + param.existing;
    // Either way the roll exists before the import. The unwatched one is stored as a record with
    // no photos read, which shows that the import finds rolls by their stored folder and not by
    // their watchers.
    const qint64 existing = param.existingWatched ? *await(manager->addRoll(existingPath, FileSource::filmScanner)).id
                                                  : insertRoll(u"Scans"_s, existingPath);
    StoreLogCapture log;

    const std::optional<FilmRoll> result = await(
        manager->fileImport({folder.path() + u'/' + param.added}, std::nullopt, false, FileSource::filmScanner));

    ASSERT_TRUE(result && result->id);
    if (param.sameRoll) {
        EXPECT_EQ(*result->id, existing);
        EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 1);
        // Watched once, also when it was not watched before.
        EXPECT_EQ(manager->storageCoordinatorIDs(), QList<qint64>{existing});
        // The line names the folder as the roll has it, not as it was added: importing `link` for
        // a roll on `Scans` logs `Scans`, and the other way round.
        EXPECT_TRUE(log.contains(rollManagerCategory, u"The folder %1 is already roll %2"_s.arg(
                                     StoredPath::lastPathComponent(param.existing)).arg(existing)))
            << log.lines(rollManagerCategory).join(u'\n').toStdString();
    } else {
        EXPECT_NE(*result->id, existing);
        EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 2);
        EXPECT_TRUE(manager->hasStorageCoordinator(result->id));
        // The folder was read for its new roll, so a folder inside or around another roll's folder
        // is mirrored on its own.
        EXPECT_FALSE(photoNames(result->id).isEmpty());
    }
}

// Paths are the same folder when they lead to the same place: `Scans/Sub/../` comes back to
// `Scans`, and both links end there. `Scans 2` begins with the same text and `elsewhere/Scans`
// ends with the same name, so comparing parts of the text would mix them up.
INSTANTIATE_TEST_SUITE_P(
    Cases, RollManagerFolderAgainTest,
    ::testing::Values(
        FolderAgainCase{"SamePath", u"Scans"_s, true, u"Scans"_s, true},
        FolderAgainCase{"AddedWithAFinalSlash", u"Scans"_s, true, u"Scans/"_s, true},
        FolderAgainCase{"StoredWithAFinalSlashAndUnwatched", u"Scans/"_s, false, u"Scans"_s, true},
        FolderAgainCase{"AddedWithDotSegments", u"Scans"_s, true, u"Scans/Sub/../"_s, true},
        FolderAgainCase{"AddedThroughASymbolicLink", u"Scans"_s, true, u"link"_s, true},
        FolderAgainCase{"AddedThroughTwoLinks", u"Scans"_s, true, u"link to link"_s, true},
        FolderAgainCase{"RollMadeThroughALinkAddedByItsPath", u"link"_s, true, u"Scans"_s, true},
        FolderAgainCase{"AFolderInsideTheRollsFolder", u"Scans"_s, true, u"Scans/Sub"_s, false},
        FolderAgainCase{"TheRollsFolderAroundARoll", u"Scans/Sub"_s, true, u"Scans"_s, false},
        FolderAgainCase{"ANameThatStartsAlike", u"Scans"_s, true, u"Scans 2"_s, false},
        FolderAgainCase{"AFolderOfTheSameNameElsewhere", u"Scans"_s, true, u"elsewhere/Scans"_s, false}),
    [](const ::testing::TestParamInfo<FolderAgainCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RollManagerTest, AFolderAddedTwiceAtOnceMakesOneRoll)
{
    const QString scans = scanFolder(u"Twice"_s, {u"a.jpg"_s, u"b.jpg"_s});
    open();
    QFuture<std::optional<FilmRoll>> first = manager->fileImport({scans}, std::nullopt, false, FileSource::filmScanner);
    // Started before the first import is awaited, and written differently with a final slash.
    // Looking for an existing roll and making one must not let the other import in between, or
    // both would find none.
    QFuture<std::optional<FilmRoll>> second = manager->fileImport({scans + u'/'}, std::nullopt, false, FileSource::filmScanner);
    const std::optional<FilmRoll> firstRoll = await(first);
    const std::optional<FilmRoll> secondRoll = await(second);
    ASSERT_TRUE(firstRoll && secondRoll);
    EXPECT_EQ(firstRoll->id, secondRoll->id);
    EXPECT_EQ(count(u"SELECT count(*) FROM filmRoll"_s), 1);
    EXPECT_EQ(photoNames(firstRoll->id), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(manager->storageCoordinatorIDs(), QList<qint64>{*firstRoll->id});
}

TEST_F(RollManagerTest, AFolderFailingMidImportNamesWhatWasStored)
{
    const QString first = scanFolder(u"First"_s, {u"a.jpg"_s});
    const QString bad = scanFolder(u"Bad"_s, {u"b.jpg"_s});
    const QString last = scanFolder(u"Last"_s, {u"c.jpg"_s});
    const QString loose = scanFolder(u"loose"_s, {u"l.jpg"_s});
    open();
    write([](Database& db) {
        // Refuses a roll by its name, so the import passes its checks on the files and fails only
        // when it comes to store this folder.
        db.execute(u"CREATE TRIGGER refuse BEFORE INSERT ON filmRoll WHEN NEW.name = 'Bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    });

    try {
        await(manager->fileImport({loose + u"/l.jpg"_s, first, bad, last}, std::nullopt, false, FileSource::filmScanner));
        ADD_FAILURE() << "no error";
    } catch (const RollManagerError& error) {
        EXPECT_EQ(error.kind(), RollManagerError::Kind::partialImport);
        const QString text = error.description();
        EXPECT_TRUE(text.startsWith(u"The folder \u201CBad\u201D could not be imported: "_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"refused"_s)) << text.toStdString();
        // The text names the folders that made a roll before the failure and those that were not
        // reached. The roll for the loose file is stored as well, as the names read back below
        // show.
        EXPECT_TRUE(text.contains(u"Rolls were created for \u201CFirst\u201D."_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Not imported: \u201CLast\u201D."_s)) << text.toStdString();
    }
    // The loose files' roll and the first folder's roll stay, watched.
    const QStringList names = read([](Database& db) {
        QStringList found;
        for (const FilmRoll& roll : FilmRoll::fetchAll(db, u"ORDER BY t.id"_s))
            found << roll.name;
        return found;
    });
    // In the order of their ids: the loose files get their roll before any folder is imported.
    // What is stored before the failure stays, and nothing after it is tried.
    EXPECT_EQ(names, (QStringList{u"Roll 1"_s, u"First"_s}));
    // Only `First` has a folder to watch; the roll of the loose file has none, and no watcher is
    // left for `Bad`.
    EXPECT_EQ(manager->storageCoordinatorIDs().size(), 1);
}

} // namespace
