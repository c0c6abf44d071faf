#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "ExifToolError.h"
#include "ExiftoolConfigFile.h"
#include "FilmPhoto.h"
#include "FilmRollWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A catalogue with one roll of scans made by the test: a camera, a zoom
// lens, a film stock in C-41, and the roll's date advancing.
class FilmRollWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Each test its own private folder: test programs run side by side,
        // and every catalogue here numbers its roll 1.
        ASSERT_TRUE(runtime.isValid());
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        queue = std::make_unique<DatabaseQueue>(folder.filePath(u"Rollkeep.db"_s));
        DatabaseManager::prepare(*queue);
        rollID = queue->write([&](Database& db) {
            RKCamera camera;
            camera.make = u"Nikon"_s;
            camera.model = u"F3"_s;
            camera.insert(db);
            const qint64 cameraID = db.lastInsertRowId();
            RKLens lens;
            lens.make = u"Nikon"_s;
            lens.model = u"Zoom-Nikkor"_s;
            lens.minFocalLength = 35;
            lens.maxFocalLength = 105;
            lens.maxAperture = 3.5;
            lens.minAperture = 22;
            lens.insert(db);
            const qint64 lensID = db.lastInsertRowId();
            RKFilmStock stock;
            stock.manufacturer = u"Kodak"_s;
            stock.name = u"Portra"_s;
            stock.speed = 400;
            stock.colorBalance = RKFilmStock::ColorBalance::daylight;
            stock.filmProcessID = 2;
            stock.insert(db);
            FilmRoll roll;
            roll.name = u"Roll"_s;
            roll.cameraID = cameraID;
            roll.lensID = lensID;
            roll.filmStockID = db.lastInsertRowId();
            roll.captureDate = QDateTime(QDate(2023, 5, 1), QTime(14, 30, 5), Qt::LocalTime).toUTC();
            roll.dateAdvance = 60;
            roll.focalLength = 50;
            roll.aperture = 8;
            roll.shutterSpeed = 0.008;
            roll.exposureCompensation = -0.7;
            roll.insert(db);
            return db.lastInsertRowId();
        });
    }

    void TearDown() override
    {
        if (previousRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }

    QString scan(const QString& name)
    {
        const QString path = folder.filePath(name);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        EXPECT_TRUE(image.save(path, "JPEG"));
        queue->write([&](Database& db) { FilmPhoto::fromFilePath(path, rollID).insert(db); });
        return path;
    }

    static QJsonObject readBack(const QString& path)
    {
        QProcess exiftool;
        // The shipped configuration names the tags exiftool 12 lacks.
        exiftool.start(u"exiftool"_s, {u"-config"_s, ExiftoolConfigFile::path(), u"-j"_s, u"-n"_s, u"-G"_s, path});
        EXPECT_TRUE(exiftool.waitForFinished(30000));
        return QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().at(0).toObject();
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QTemporaryDir runtime;
    QByteArray previousRuntime;
    std::unique_ptr<DatabaseQueue> queue;
    qint64 rollID = 0;
};

} // namespace

TEST_F(FilmRollWriterTest, WritesEveryTagOfARollAndReusesItsProcess)
{
    // Inserted out of order: the dates follow the file names.
    const QString c = scan(u"frame 03.jpg"_s);
    const QString a = scan(u"frame 01.jpg"_s);
    const QString b = scan(u"frame 02.jpg"_s);
    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));

    EXPECT_EQ(writer.progress()->totalUnitCount(), 3);
    EXPECT_EQ(writer.progress()->completedUnitCount(), 3);
    EXPECT_EQ(awaitFuture(writer.metadata()).size(), 3);
    EXPECT_EQ(writer.jsonURL(), runtime.filePath(u"Rollkeep/Roll_%1.json"_s.arg(rollID)));
    EXPECT_EQ(QFileInfo(QFileInfo(writer.jsonURL()).path()).permissions() & 0x0077, QFile::Permissions());

    const QJsonObject tags = readBack(a);
    EXPECT_EQ(tags[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(tags[u"EXIF:Model"_s].toString(), u"F3"_s);
    EXPECT_EQ(tags[u"EXIF:LensMake"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(tags[u"EXIF:LensModel"_s].toString(), u"Zoom-Nikkor"_s);
    EXPECT_EQ(tags[u"EXIF:LensInfo"_s].toString(), u"35 105 3.5 22"_s);
    EXPECT_EQ(tags[u"EXIF:ISO"_s].toInt(), 400);
    EXPECT_EQ(tags[u"EXIF:DateTimeOriginal"_s].toString(), u"2023:05:01 14:30:05"_s);
    EXPECT_EQ(readBack(b)[u"EXIF:DateTimeOriginal"_s].toString(), u"2023:05:01 14:31:05"_s);
    EXPECT_EQ(readBack(c)[u"EXIF:DateTimeOriginal"_s].toString(), u"2023:05:01 14:32:05"_s);
    EXPECT_DOUBLE_EQ(tags[u"EXIF:ExposureTime"_s].toDouble(), 0.008);
    EXPECT_NEAR(tags[u"EXIF:ApertureValue"_s].toDouble(), 8, 0.01);
    EXPECT_DOUBLE_EQ(tags[u"EXIF:FocalLength"_s].toDouble(), 50);
    EXPECT_NEAR(tags[u"EXIF:ExposureCompensation"_s].toDouble(), -0.7, 0.01);
    EXPECT_EQ(tags[u"EXIF:FileSource"_s].toInt(), 1);
    EXPECT_EQ(tags[u"EXIF:LightSource"_s].toInt(), 1);
    EXPECT_EQ(tags[u"EXIF:WhiteBalance"_s].toInt(), 1);
    EXPECT_EQ(tags[u"EXIF:Software"_s].toString(), u"Kodak Portra (C-41)"_s);
    EXPECT_EQ(tags[u"EXIF:MetadataEditingSoftware"_s].toString(), u"Rollkeep"_s);

    // The second write of the roll goes to the same exiftool process.
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_EQ(awaitFuture(writer.exiftool().exiftool().commandCounter()), 2);
    EXPECT_EQ(writer.progress()->completedUnitCount(), 3);
}

TEST_F(FilmRollWriterTest, AFileThatCannotBeWrittenKeepsItsContentAndTheOthersAreWritten)
{
    const QString good = scan(u"a.jpg"_s);
    const QString broken = folder.filePath(u"b.jpg"_s);
    {
        QFile text(broken);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not an image\n");
    }
    queue->write([&](Database& db) { FilmPhoto::fromFilePath(broken, rollID).insert(db); });
    const QString last = scan(u"c.jpg"_s);

    FilmRollWriter writer(rollID);
    try {
        awaitFuture(writer.writeMetadata(*queue));
        FAIL() << "a file exiftool cannot write must fail the roll";
    } catch (const ExifToolError& error) {
        // The message names the file and what went wrong.
        EXPECT_TRUE(error.message().contains(broken)) << error.message().toStdString();
    }
    EXPECT_EQ(contents(broken), QByteArray("not an image\n"));
    EXPECT_EQ(readBack(good)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(readBack(last)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
}

namespace {

// Takes away the right to change the file. Root may write any file, so
// there the file is also made immutable; false when neither works here.
bool makeUnwritable(const QString& path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile probe(path);
    if (!probe.open(QIODevice::ReadWrite))
        return true;
    probe.close();
    return QProcess::execute(u"chattr"_s, {u"+i"_s, path}) == 0;
}

void makeWritable(const QString& path)
{
    QProcess::execute(u"chattr"_s, {u"-i"_s, path});
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

TEST_F(FilmRollWriterTest, AReadOnlyScanKeepsItsContentAndTheOthersAreWritten)
{
    const QString first = scan(u"1.jpg"_s);
    const QString locked = scan(u"2.jpg"_s);
    const QString third = scan(u"3.jpg"_s);
    const QByteArray before = contents(locked);
    if (!makeUnwritable(locked))
        GTEST_SKIP() << "no way to make a file unwritable here";

    FilmRollWriter writer(rollID);
    EXPECT_THROW(awaitFuture(writer.writeMetadata(*queue)), ExifToolError);
    makeWritable(locked);
    EXPECT_EQ(contents(locked), before);
    EXPECT_EQ(readBack(first)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(readBack(third)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
}

TEST_F(FilmRollWriterTest, AScanDeletedBetweenCollationAndWrite)
{
    const QString kept = scan(u"1.jpg"_s);
    const QString gone = scan(u"2.jpg"_s);
    FilmRollWriter writer(rollID);
    awaitFuture(writer.collateMetadata(*queue));
    ASSERT_TRUE(QFile::remove(gone));
    try {
        awaitFuture(writer.writeMetadata(awaitFuture(writer.metadata())));
        FAIL();
    } catch (const ExifToolError& error) {
        EXPECT_TRUE(error.message().contains(gone)) << error.message().toStdString();
    }
    EXPECT_EQ(readBack(kept)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
}

TEST_F(FilmRollWriterTest, ARollWithoutPhotosSucceedsWithoutExiftool)
{
    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_TRUE(awaitFuture(writer.metadata()).isEmpty());
    EXPECT_EQ(writer.progress()->totalUnitCount(), 0);
    EXPECT_EQ(awaitFuture(writer.exiftool().exiftool().commandCounter()), 0);
    EXPECT_EQ(contents(writer.jsonURL()).trimmed(), QByteArray("[]"));

    FilmRollWriter none(std::nullopt);
    EXPECT_TRUE(none.jsonURL().endsWith(u"/Roll_0.json"_s));
}

TEST_F(FilmRollWriterTest, JsonOnlyWritesTheExchangeFileAlone)
{
    const QString a = scan(u"a.jpg"_s);
    const QByteArray before = contents(a);
    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue, true, true));
    EXPECT_EQ(contents(a), before);
    EXPECT_EQ(writer.progress()->totalUnitCount(), 0);
    const auto document = QJsonDocument::fromJson(contents(writer.jsonURL())).array();
    ASSERT_EQ(document.size(), 1);
    EXPECT_EQ(document[0].toObject()[u"SourceFile"_s].toString(), a);
}

TEST_F(FilmRollWriterTest, WritingThroughCopiesReplacesEachImageAndReportsTheFirstFailure)
{
    const QString a = scan(u"a.jpg"_s);
    const QString b = scan(u"b.jpg"_s);
    FilmRollWriter writer(rollID);
    awaitFuture(writer.collateMetadata(*queue));
    QList<CameraMetadata> records = awaitFuture(writer.metadata());
    records.insert(1, CameraMetadata(folder.filePath(u"missing.jpg"_s)));
    EXPECT_THROW(awaitFuture(writer.writeMetadata(records, false, true)), ExifToolError);
    EXPECT_EQ(readBack(a)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(readBack(b)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    // No copies or folders are left beside the scans, and progress is untouched.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(u"rollkeep"_s),
              QStringList());
    EXPECT_EQ(writer.progress()->totalUnitCount(), 0);
}

TEST_F(FilmRollWriterTest, FilmRecordReadsItsProcessFromTheCatalogue)
{
    const auto films = queue->read([](Database& db) {
        const auto stock = RKFilmStock::fetchAll(db).value(0);
        RKFilmStock orphan = stock;
        orphan.filmProcessID = 999;
        return std::make_tuple(MetaFilm::from(stock, db), MetaFilm::from(orphan, db),
                               MetaFilm::from(std::optional<RKFilmStock>(), db));
    });
    ASSERT_TRUE(std::get<0>(films));
    EXPECT_EQ(std::get<0>(films)->filmStock.wrappedValue(), u"Kodak Portra (C-41)"_s);
    EXPECT_FALSE(std::get<1>(films));
    EXPECT_FALSE(std::get<2>(films));
}
