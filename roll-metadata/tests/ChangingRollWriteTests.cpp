// The roll manager, its folder watchers and the roll writer together, on
// real JPEG and TIFF scans: what the catalogue shows of a roll whose scans
// change is what the writer puts into the files.
#include "FilmRollWriterFixture.h"
#include "PhotoMetadata.h"
#include "RollManager.h"
#include "StoreLogCapture.h"

#include <QCoreApplication>
#include <QProcess>

#include <utility>

namespace {

const QDateTime rollStart(QDate(2024, 12, 4), QTime(18, 31, 6), Qt::UTC);
const QDateTime pinnedDate(QDate(2024, 12, 4), QTime(21, 0), Qt::UTC);

QDateTime frames(const QDateTime& from, int count)
{
    return from.addSecs(15 * 60 * count);
}

using Dates = QList<std::pair<QString, QDateTime>>;

class ChangingRollTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void open() { manager = std::make_unique<RollManager>(folder.filePath(u"Rollkeep.db"_s)); }
    DatabaseQueue& queue() const { return manager->dbQueue(); }

    // A scan made by the test: a TIFF when the name ends in ".tif".
    static void makeScan(const QString& path)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        ASSERT_TRUE(image.save(path, path.endsWith(u".tif"_s) ? "TIFF" : "JPEG")) << qPrintable(path);
    }
    QString scanFolder(const QString& name, const QStringList& scans)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        for (const QString& scan : scans)
            makeScan(path + u'/' + scan);
        return path;
    }

    template <typename T>
    static T await(QFuture<T> future)
    {
        return awaitFuture(std::move(future));
    }

    // What the photo table lists: each photo of the roll with its date.
    QList<PhotoMetadata> shown(std::optional<qint64> roll)
    {
        return queue().read(
            [&](Database& db) { return PhotoMetadata::filterFilmRoll(db, roll, u"ORDER BY \"m\".\"filename\""_s); });
    }
    Dates shownDates(std::optional<qint64> roll)
    {
        Dates dates;
        for (const PhotoMetadata& photo : shown(roll))
            dates.append({photo.filename, photo.captureDate.value_or(QDateTime())});
        return dates;
    }
    // Waits, with a limit, for the watcher to bring the roll to `expected`.
    bool becomes(std::optional<qint64> roll, const Dates& expected)
    {
        QDeadlineTimer deadline(20000);
        while (shownDates(roll) != expected) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return true;
    }

    // Writes the roll and reads every scan back: each holds the date its
    // photo shows.
    void expectWrittenAsShown(std::optional<qint64> roll)
    {
        FilmRollWriter writer(roll);
        ASSERT_NO_THROW(await(writer.writeMetadata(queue())));
        for (const PhotoMetadata& photo : shown(roll)) {
            ASSERT_TRUE(photo.captureDate) << qPrintable(photo.url);
            EXPECT_EQ(readBack(photo.url)[u"EXIF:DateTimeOriginal"_s].toString(), exifDate(*photo.captureDate))
                << qPrintable(photo.filename);
        }
    }

    // Dates the roll from 18:31:06, a frame every 15 minutes, with the
    // photo `pinned` set by hand to 21:00, as the inspectors do.
    void dateRoll(qint64 roll, const QString& pinned)
    {
        queue().write([&](Database& db) {
            db.execute(u"UPDATE filmRoll SET captureDate = ?, dateAdvance = 900 WHERE id = ?"_s, {rollStart, roll});
            db.execute(u"UPDATE filmPhoto SET captureDate = ?, datePinned = 1 WHERE filmRollId = ? AND filename = ?"_s,
                {pinnedDate, roll, pinned});
            FilmRoll::advanced({roll}, db);
        });
    }

    QTemporaryDir folder;
    PrivateRuntimeFolder runtime;
    std::unique_ptr<RollManager> manager;
};

TEST_F(ChangingRollTest, ScansThatJoinOrLeaveADatedRollAreWrittenWithTheDatesTheTableShows)
{
    const QString scans = scanFolder(
        u"Roll"_s, {u"frame_01.jpg"_s, u"frame_02.tif"_s, u"frame_03.jpg"_s, u"frame_05.jpg"_s, u"frame_08.tif"_s});
    const QString elsewhere = scanFolder(u"Elsewhere"_s, {u"new.tif"_s, u"print_1.jpg"_s, u"print_2.tif"_s,
                                                          u"print_3.jpg"_s});
    open();
    const FilmRoll roll = await(manager->addRoll(scans, FileSource::filmScanner));
    dateRoll(*roll.id, u"frame_03"_s);
    ASSERT_EQ(shownDates(roll.id), (Dates{{u"frame_01"_s, rollStart}, {u"frame_02"_s, frames(rollStart, 1)},
                                       {u"frame_03"_s, pinnedDate}, {u"frame_05"_s, frames(pinnedDate, 1)},
                                       {u"frame_08"_s, frames(pinnedDate, 2)}}));

    // Copied into the watched folder.
    ASSERT_TRUE(QFile::copy(elsewhere + u"/new.tif"_s, scans + u"/frame_04.tif"_s));
    EXPECT_TRUE(becomes(roll.id, {{u"frame_01"_s, rollStart}, {u"frame_02"_s, frames(rollStart, 1)},
                                  {u"frame_03"_s, pinnedDate}, {u"frame_04"_s, frames(pinnedDate, 1)},
                                  {u"frame_05"_s, frames(pinnedDate, 2)}, {u"frame_08"_s, frames(pinnedDate, 3)}}));

    // Found by Film Roll > Refresh Folder: made while the folder was not
    // watched, so that the refresh alone finds it.
    manager->removeStorageCoordinator(roll.id);
    makeScan(scans + u"/frame_06.jpg"_s);
    await(queue().writeAsync([roll](Database& db) { roll.readDirectoryContents(db); }));
    manager->addStorageCoordinator(roll.id, scans);
    const Dates refreshed{{u"frame_01"_s, rollStart}, {u"frame_02"_s, frames(rollStart, 1)},
        {u"frame_03"_s, pinnedDate}, {u"frame_04"_s, frames(pinnedDate, 1)}, {u"frame_05"_s, frames(pinnedDate, 2)},
        {u"frame_06"_s, frames(pinnedDate, 3)}, {u"frame_08"_s, frames(pinnedDate, 4)}};
    EXPECT_EQ(shownDates(roll.id), refreshed);

    // Deleted from the folder, and renamed in it.
    ASSERT_TRUE(QFile::remove(scans + u"/frame_02.tif"_s));
    EXPECT_TRUE(becomes(roll.id, {{u"frame_01"_s, rollStart}, {u"frame_03"_s, pinnedDate},
                                  {u"frame_04"_s, frames(pinnedDate, 1)}, {u"frame_05"_s, frames(pinnedDate, 2)},
                                  {u"frame_06"_s, frames(pinnedDate, 3)}, {u"frame_08"_s, frames(pinnedDate, 4)}}));
    ASSERT_TRUE(QFile::rename(scans + u"/frame_05.jpg"_s, scans + u"/frame_09.jpg"_s));
    EXPECT_TRUE(becomes(roll.id, {{u"frame_01"_s, rollStart}, {u"frame_03"_s, pinnedDate},
                                  {u"frame_04"_s, frames(pinnedDate, 1)}, {u"frame_06"_s, frames(pinnedDate, 2)},
                                  {u"frame_08"_s, frames(pinnedDate, 3)}, {u"frame_09"_s, frames(pinnedDate, 4)}}));
    expectWrittenAsShown(roll.id);

    // A dated collection: a scan imported into it, and a photo deleted from it.
    const std::optional<FilmRoll> prints = await(manager->fileImport(
        {elsewhere + u"/print_1.jpg"_s, elsewhere + u"/print_3.jpg"_s}, std::nullopt, false, FileSource::filmScanner));
    ASSERT_TRUE(prints);
    dateRoll(*prints->id, u"print_3"_s);
    await(manager->fileImport({elsewhere + u"/print_2.tif"_s}, prints, false, FileSource::filmScanner));
    EXPECT_EQ(shownDates(prints->id),
        (Dates{{u"print_1"_s, rollStart}, {u"print_2"_s, frames(rollStart, 1)}, {u"print_3"_s, pinnedDate}}));
    await(manager->deleteImages(QList<std::optional<qint64>>{shown(prints->id).first().id}));
    EXPECT_EQ(shownDates(prints->id), (Dates{{u"print_2"_s, rollStart}, {u"print_3"_s, pinnedDate}}));
    expectWrittenAsShown(prints->id);
}

TEST_F(ChangingRollTest, ACatalogueReopenedAfterItsFolderChangedMatchesTheFolderAndWrites)
{
    const QString scans = scanFolder(u"Roll"_s, {u"a.jpg"_s, u"b.tif"_s, u"c.tif"_s});
    open();
    const FilmRoll roll = await(manager->addRoll(scans, FileSource::filmScanner));
    const QDateTime handSet(QDate(2023, 7, 14), QTime(9, 15), Qt::UTC);
    queue().write([&](Database& db) {
        db.execute(u"UPDATE filmPhoto SET aperture = 2.8 WHERE filename = 'a'"_s);
        db.execute(u"UPDATE filmPhoto SET captureDate = ?, datePinned = 1 WHERE filename = 'c'"_s, {handSet});
    });
    manager.reset();

    // While no Rollkeep runs: one scan deleted, one added.
    ASSERT_TRUE(QFile::remove(scans + u"/b.tif"_s));
    makeScan(scans + u"/d.jpg"_s);

    open();
    QStringList names;
    QDeadlineTimer deadline(20000);
    while (names != QStringList{u"a"_s, u"c"_s, u"d"_s} && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
        names.clear();
        for (const PhotoMetadata& photo : shown(roll.id))
            names << photo.filename;
    }
    ASSERT_EQ(names, (QStringList{u"a"_s, u"c"_s, u"d"_s}));
    const QList<PhotoMetadata> photos = shown(roll.id);
    EXPECT_EQ(photos.at(0).aperture, 2.8);
    EXPECT_EQ(photos.at(1).captureDate, handSet);
    EXPECT_TRUE(photos.at(1).datePinned);

    FilmRollWriter writer(roll.id);
    ASSERT_NO_THROW(await(writer.writeMetadata(queue())));
    EXPECT_DOUBLE_EQ(number(readBack(scans + u"/a.jpg"_s)[u"EXIF:FNumber"_s]), 2.8);
    EXPECT_EQ(readBack(scans + u"/c.tif"_s)[u"EXIF:DateTimeOriginal"_s].toString(), exifDate(handSet));
    EXPECT_TRUE(readBack(scans + u"/d.jpg"_s).contains(u"EXIF:MetadataEditingSoftware"_s));
}

// Values on frames 2 to 5 (an aperture, a shutter speed, a lens, a pinned
// date) written into the scans; the folder deleted with `rm -rf` and its
// backup copied back. The roll keeps every photo and value meanwhile, and
// the next write puts the same values into the scans again, not the roll's
// own in their place.
TEST_F(ChangingRollTest, ARollDeletedAndRestoredFromABackupKeepsItsValuesAndWritesThemAgain)
{
    const QString scans = scanFolder(u"Roll"_s, {u"frame_01.jpg"_s, u"frame_02.tif"_s, u"frame_03.jpg"_s,
                                                  u"frame_04.jpg"_s, u"frame_05.tif"_s, u"frame_06.jpg"_s});
    open();
    const FilmRoll roll = await(manager->addRoll(scans, FileSource::filmScanner));
    queue().write([&](Database& db) {
        const auto lens = [&](const QString& model, double focalLength) {
            RKLens made = RKLens::new_();
            made.make = u"Nikon"_s;
            made.model = model;
            made.minFocalLength = focalLength;
            made.maxAperture = 1.4;
            made.minAperture = 16;
            made.insert(db);
            return db.lastInsertRowId();
        };
        const qint64 rollLens = lens(u"Series E 28mm"_s, 28);
        const qint64 ownLens = lens(u"Nikkor 105mm"_s, 105);
        db.execute(u"UPDATE filmRoll SET lensId = ?, aperture = 8, shutterSpeed = 0.008 WHERE id = ?"_s,
            {rollLens, *roll.id});
        db.execute(u"UPDATE filmPhoto SET aperture = 5.6 WHERE filename = 'frame_02'"_s);
        db.execute(u"UPDATE filmPhoto SET shutterSpeed = 0.004 WHERE filename = 'frame_03'"_s);
        db.execute(u"UPDATE filmPhoto SET lensId = ? WHERE filename = 'frame_04'"_s, {ownLens});
    });
    dateRoll(*roll.id, u"frame_05"_s);
    const QList<PhotoMetadata> before = shown(roll.id);
    ASSERT_EQ(before.size(), 6);
    expectWrittenAsShown(roll.id);
    const QStringList tags{u"EXIF:FNumber"_s, u"EXIF:ExposureTime"_s, u"EXIF:LensModel"_s, u"EXIF:DateTimeOriginal"_s};
    const auto written = [&] {
        QList<QJsonObject> values;
        for (const PhotoMetadata& photo : before) {
            const QJsonObject all = readBack(photo.url);
            QJsonObject kept;
            for (const QString& tag : tags)
                kept.insert(tag, all.value(tag));
            values.append(kept);
        }
        return values;
    };
    const QList<QJsonObject> firstWrite = written();
    EXPECT_DOUBLE_EQ(number(firstWrite.at(1)[u"EXIF:FNumber"_s]), 5.6);
    EXPECT_DOUBLE_EQ(number(firstWrite.at(2)[u"EXIF:ExposureTime"_s]), 0.004);
    EXPECT_NE(firstWrite.at(3)[u"EXIF:LensModel"_s], firstWrite.at(0)[u"EXIF:LensModel"_s]);
    EXPECT_EQ(firstWrite.at(4)[u"EXIF:DateTimeOriginal"_s].toString(), exifDate(pinnedDate));

    const QString backup = folder.filePath(u"Roll backup"_s);
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    run(u"cp"_s, {u"-a"_s, scans, backup});
    StoreLogCapture log;
    run(u"rm"_s, {u"-rf"_s, scans});
    // Kept while the folder is away.
    const auto gone = [&] { return log.mentions(u"RollkeepCore.StorageCoordinator"_s, u"The folder Roll is not there"_s); };
    QDeadlineTimer away(30000);
    while (!(gone() && shown(roll.id) == before) && !away.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_TRUE(gone());
    EXPECT_EQ(shown(roll.id), before);
    run(u"cp"_s, {u"-a"_s, backup, scans});
    // Once a scan copied in after the others is in the roll, the folder's
    // return has been handled.
    makeScan(scans + u"/frame_07.jpg"_s);
    QDeadlineTimer back(30000);
    while (shown(roll.id).size() < 7 && !back.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QList<PhotoMetadata> after = shown(roll.id);
    ASSERT_EQ(after.size(), 7);
    after.removeLast();
    EXPECT_EQ(after, before);

    expectWrittenAsShown(roll.id);
    EXPECT_EQ(written(), firstWrite);
}

} // namespace
