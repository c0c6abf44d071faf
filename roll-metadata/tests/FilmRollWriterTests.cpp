/*
 * Runs generated scans through FilmRollWriter and a real exiftool, then checks what is in the
 * files, mostly by reading their tags back with a separate exiftool run. A test fills the
 * fixture's roll, starts a write from the catalogue or from records it made itself, and waits on
 * the returned future, which rethrows the write's error. Process checks look at the children of
 * the test process: readBack() waits for its own exiftool to end, so a child that remains belongs
 * to a writer. The tests of waiting writes freeze that child with SIGSTOP in the middle of a file,
 * so they must resume it before they wait for the futures.
 */
#include "ExifToolError.h"
#include "FileUtilities.h"
#include "FilmRollWriterFixture.h"
#include "LogCapture.h"
#include "PhotoMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

TEST_F(FilmRollWriterTest, WritesEveryTagOfARollAndReusesItsProcess)
{
    // Inserted out of order, and two names whose path order ("roll-2.tif"
    // before "roll.tif") is not their file-name order ("roll" before
    // "roll-2"), in which the roll's dates are stepped: every file gets the
    // date of its own photo.
    const QString c = scan(u"frame 03.jpg"_s);
    const QString a = scan(u"frame 01.jpg"_s);
    const QString second = scan(u"roll-2.tif"_s);
    const QString b = scan(u"frame 02.jpg"_s);
    const QString first = scan(u"roll.tif"_s);
    // Has to come after the scans are added: a photo that joins later is not stepped and shows the
    // roll's own date.
    advanceDates();
    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));

    EXPECT_EQ(writer.progress()->totalUnitCount(), 5);
    EXPECT_EQ(writer.progress()->completedUnitCount(), 5);
    EXPECT_EQ(awaitFuture(writer.metadata()).size(), 5);
    EXPECT_EQ(writer.jsonURL(), runtime.filePath(u"Rollkeep/Roll_%1.json"_s.arg(rollID)));
    // In QFile's permission flags the two low hex digits are group and other (ReadGroup is 0x0040,
    // ReadOther 0x0004), so nothing may be left under this mask: the folder is closed to other
    // users.
    EXPECT_EQ(QFileInfo(QFileInfo(writer.jsonURL()).path()).permissions() & 0x0077, QFile::Permissions());

    const QJsonObject tags = readBack(a);
    EXPECT_EQ(tags[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(tags[u"EXIF:Model"_s].toString(), u"F3"_s);
    EXPECT_EQ(tags[u"EXIF:UniqueCameraModel"_s].toString(), u"Nikon F3"_s);
    EXPECT_EQ(tags[u"EXIF:LensMake"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(tags[u"EXIF:LensModel"_s].toString(), u"Zoom-Nikkor"_s);
    // The order is shortest and longest focal length, then the widest and the smallest aperture,
    // as the fixture's lens has them.
    EXPECT_EQ(tags[u"EXIF:LensInfo"_s].toString(), u"35 105 3.5 22"_s);
    EXPECT_EQ(tags[u"EXIF:ISO"_s].toInt(), 400);
    // The roll starts at 14:30:05 and advances 60 seconds a photo in file-name order: frame 01 +0,
    // frame 02 +60, frame 03 +120, roll +180 and roll-2 +240, which gives 14:34:05. Stepping by
    // path or by order of insertion would swap some of these.
    EXPECT_EQ(tags[u"EXIF:DateTimeOriginal"_s].toString(), u"2023:05:01 14:30:05"_s);
    EXPECT_EQ(readBack(b)[u"EXIF:DateTimeOriginal"_s].toString(), u"2023:05:01 14:31:05"_s);
    EXPECT_EQ(readBack(c)[u"EXIF:DateTimeOriginal"_s].toString(), u"2023:05:01 14:32:05"_s);
    EXPECT_EQ(readBack(first)[u"EXIF:DateTimeOriginal"_s].toString(), u"2023:05:01 14:33:05"_s);
    EXPECT_EQ(readBack(second)[u"EXIF:DateTimeOriginal"_s].toString(), u"2023:05:01 14:34:05"_s);
    // ShutterSpeedValue is stored in APEX units, log2(1/0.008) or about 6.966, and comes back
    // through a rounded fraction, hence the tolerance. ExposureTime holds 0.008 itself and can be
    // compared exactly.
    EXPECT_NEAR(number(tags[u"EXIF:ShutterSpeedValue"_s]), 0.008, 1e-6);
    EXPECT_DOUBLE_EQ(number(tags[u"EXIF:ExposureTime"_s]), 0.008);
    EXPECT_NEAR(number(tags[u"EXIF:ApertureValue"_s]), 8, 0.01);
    EXPECT_DOUBLE_EQ(number(tags[u"EXIF:FocalLength"_s]), 50);
    EXPECT_NEAR(number(tags[u"EXIF:ExposureCompensation"_s]), -0.7, 0.01);
    EXPECT_EQ(tags[u"EXIF:FileSource"_s].toInt(), 1);
    // The value 1 is EXIF's daylight, which follows from the daylight colour balance of the
    // fixture's film stock.
    EXPECT_EQ(tags[u"EXIF:LightSource"_s].toInt(), 1);
    EXPECT_EQ(tags[u"EXIF:WhiteBalance"_s].toInt(), 1);
    EXPECT_EQ(tags[u"EXIF:Software"_s].toString(), u"Kodak Portra (C-41)"_s);
    EXPECT_EQ(tags[u"EXIF:MetadataEditingSoftware"_s].toString(), u"Rollkeep"_s);
    const QJsonObject tiff = readBack(second);
    EXPECT_EQ(tiff[u"EXIF:UniqueCameraModel"_s].toString(), u"Nikon F3"_s);
    EXPECT_NEAR(number(tiff[u"EXIF:ShutterSpeedValue"_s]), 0.008, 1e-6);

    // The five small scans go in one command, and the second write of the
    // roll goes to the same exiftool process.
    const QList<pid_t> exiftool = childrenOf(::getpid());
    // An assertion that ends the test, because the comparison after the second write means
    // something only if exactly one process was found here. The writer must still be alive at this
    // point.
    ASSERT_EQ(exiftool.size(), 1);
    awaitFuture(writer.writeMetadata(*queue));
    // One command for each of the two writes; a command per file would have made it ten.
    EXPECT_EQ(awaitFuture(writer.exiftool().exiftool().commandCounter()), 2);
    EXPECT_EQ(childrenOf(::getpid()), exiftool);
    EXPECT_FALSE(QFileInfo::exists(runtime.filePath(u"Rollkeep/Roll_%1_scan.json"_s.arg(rollID))));
    // Still 5 and not 10: the count starts again with each write.
    EXPECT_EQ(writer.progress()->completedUnitCount(), 5);
    EXPECT_EQ(leftovers(), QStringList());
}

// No exiftool of ours is left within `milliseconds`.
static bool noExiftoolRemains(int milliseconds = 30000)
{
    // Polls because the process ends on its own time. A child that has exited stays in the
    // kernel's list until its parent reaps it, so an empty list also means that no zombie is left.
    QDeadlineTimer deadline(milliseconds);
    while (!childrenOf(::getpid()).isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    // Looks once more instead of relying on why the loop ended, so an exiftool that goes away just
    // at the deadline still counts as gone.
    return childrenOf(::getpid()).isEmpty();
}

TEST_F(FilmRollWriterTest, AnIdleWriterEndsItsExiftoolAndTheNextWriteStartsAnother)
{
    const QString a = scan(u"a.jpg"_s);
    const QString b = scan(u"b.jpg"_s);
    // A limit of 200 milliseconds lets the idle end come quickly; the 30 seconds of
    // noExiftoolRemains() are slack for a busy machine.
    FilmRollWriter writer(rollID, std::nullopt, std::chrono::milliseconds(200));
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_TRUE(noExiftoolRemains()) << "the idle writer kept its exiftool";

    // The roll changes; the next write starts a new process and writes it.
    queue->write([&](Database& db) {
        FilmRoll roll = *FilmRoll::fetchOne(db, rollID);
        roll.focalLength = 85;
        roll.save(db);
    });
    // The same writer is used again, so this shows that ending the idle process does not end the
    // writer, and that the catalogue is read anew: 85 replaces the fixture's 50.
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_EQ(writer.progress()->totalUnitCount(), 2);
    EXPECT_EQ(writer.progress()->completedUnitCount(), 2);
    for (const QString& path : {a, b})
        EXPECT_DOUBLE_EQ(number(readBack(path)[u"EXIF:FocalLength"_s]), 85) << qPrintable(path);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_TRUE(noExiftoolRemains());
}

TEST_F(FilmRollWriterTest, TheApertureReachesFNumberAsWellAsApertureValue)
{
    queue->write([&](Database& db) { db.execute(u"UPDATE filmRoll SET aperture = 5.6 WHERE id = ?"_s, {rollID}); });
    const QStringList scans{scan(u"a.jpg"_s), scan(u"b.tif"_s)};
    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));
    for (const QString& path : scans) {
        const QJsonObject tags = readBack(path);
        // Checked first, since a missing tag would turn into 0 in number() and fail below with a
        // misleading value.
        ASSERT_TRUE(tags.contains(u"EXIF:FNumber"_s)) << qPrintable(path);
        // FNumber holds the f-number as given; ApertureValue holds it in
        // APEX units, which come back within their rounding.
        EXPECT_DOUBLE_EQ(number(tags[u"EXIF:FNumber"_s]), 5.6) << qPrintable(path);
        // The APEX value is 2 * log2(5.6), about 4.971, which has to be rounded to a fraction;
        // converted back it may miss 5.6 slightly.
        EXPECT_NEAR(number(tags[u"EXIF:ApertureValue"_s]), number(tags[u"EXIF:FNumber"_s]), 0.005) << qPrintable(path);
    }
}

TEST_F(FilmRollWriterTest, TheDatesWrittenAreTheDatesTheCatalogueHolds)
{
    QStringList scans;
    for (const QString& name : {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s, u"e.jpg"_s})
        scans.append(scan(name));
    advanceDates();
    // Photos leave the roll; the others keep the dates they were given.
    queue->write([&](Database& db) {
        // Takes out b and d, from the middle of the stepped dates. Were the writer to count the
        // dates out itself, c would move up to 14:31:05.
        FilmPhoto::deleteOne(db, scans[1]);
        FilmPhoto::deleteOne(db, scans[3]);
    });
    // And one joins it after the dates were stepped: it shows the roll's.
    const QString late = scan(u"f.jpg"_s);

    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));

    // The file-name order matters: the list of literal dates at the end relies on a, c, e, f.
    const QList<PhotoMetadata> shown = queue->read([&](Database& db) {
        return PhotoMetadata::filterFilmRoll(db, rollID, u"ORDER BY \"m\".\"filename\""_s);
    });
    ASSERT_EQ(shown.size(), 4);
    QStringList expected;
    QStringList written;
    for (const PhotoMetadata& photo : shown) {
        ASSERT_TRUE(photo.captureDate) << qPrintable(photo.url);
        // Both sides are brought to local time in EXIF's form, so the comparison holds in whatever
        // time zone the test runs.
        expected.append(exifDate(*photo.captureDate));
        written.append(readBack(photo.url)[u"EXIF:DateTimeOriginal"_s].toString());
    }
    EXPECT_EQ(written, expected);
    // Pins the dates themselves, since the comparison above would also pass if catalogue and files
    // were wrong in the same way: a +0, c +120 and e +240 seconds, then f with the roll's own
    // date.
    EXPECT_EQ(expected, (QStringList{u"2023:05:01 14:30:05"_s, u"2023:05:01 14:32:05"_s, u"2023:05:01 14:34:05"_s,
                                     u"2023:05:01 14:30:05"_s}));
}

TEST_F(FilmRollWriterTest, NamesThatCannotBePassedAreRefusedAndTheOthersWritten)
{
    const QString a = scan(u"a.jpg"_s);
    const QString lineBreak = scan(u"line\nbreak.jpg"_s);
    const QString b = scan(u"b.jpg"_s);
    const QString carriageReturn = scan(u"carriage\rreturn.jpg"_s);
    const QString folderNamedLikeAnImage = folder.filePath(u"x.jpg"_s);
    ASSERT_TRUE(QDir().mkdir(folderNamedLikeAnImage));
    // Added by hand because scan() would save an image at this path, where there is now a folder.
    // Its name ends in .jpg, so the extension alone does not give it away.
    addPhoto(folderNamedLikeAnImage);
    const QString c = scan(u"c.jpg"_s);
    const QByteArray untouched = contents(lineBreak);

    FilmRollWriter writer(rollID);
    try {
        awaitFuture(writer.writeMetadata(*queue));
        // FAIL() records the failure and returns from the test; it does not throw, so the handler
        // below is not entered by it.
        FAIL() << "files that were not written went unreported";
    } catch (const ExifToolError& error) {
        const QString message = error.message();
        // The error comes after the other files were dealt with: a, b and c are read back below
        // with their tags in place.
        EXPECT_TRUE(message.contains(u"3 files could not be handed to exiftool and were not written."_s))
            << qPrintable(message);
        // The message shows the line break as a backslash and an n, which keeps each report on one
        // line. The paths in fileErrors(), compared below, keep the real character.
        EXPECT_TRUE(message.contains(u"error: its name holds a line break - "_s + folder.filePath(u"line\\nbreak.jpg"_s)))
            << qPrintable(message);
        EXPECT_TRUE(message.contains(u"error: its name holds a carriage return - "_s
                                     + folder.filePath(u"carriage\\rreturn.jpg"_s)))
            << qPrintable(message);
        EXPECT_TRUE(message.contains(u"error: it is a folder, not an image file - "_s + folderNamedLikeAnImage))
            << qPrintable(message);
        QStringList named;
        for (const FileError& fileError : error.fileErrors())
            named.append(fileError.file());
        // Both lists are sorted, so the order in which files are refused is left open.
        named.sort();
        QStringList refused = {lineBreak, carriageReturn, folderNamedLikeAnImage};
        refused.sort();
        EXPECT_EQ(named, refused);
    }
    for (const QString& written : {a, b, c})
        EXPECT_EQ(readBack(written)[u"EXIF:Make"_s].toString(), u"Nikon"_s) << qPrintable(written);
    EXPECT_EQ(contents(lineBreak), untouched);
    // Of the six photos just the three that went to exiftool are counted; refused ones are in
    // neither the total nor the completed count, so progress still reaches its end.
    EXPECT_EQ(writer.progress()->totalUnitCount(), 3);
    EXPECT_EQ(writer.progress()->completedUnitCount(), 3);
}

TEST_F(FilmRollWriterTest, LeftoversOfAnInterruptedWriteAreRemovedFirst)
{
    const QString a = scan(u"a.jpg"_s);
    const QString b = scan(u"b.jpg"_s);
    // As a killed write leaves them: exiftool's half-written copy, and a
    // folder of a write through copies with a partial copy in it.
    {
        // exiftool refuses to write a file while its _exiftool_tmp file exists, so with this one
        // left in place the scan could not be written.
        QFile temp(a + u"_exiftool_tmp"_s);
        ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
        temp.write(contents(a).left(100));
    }
    // The name must start with the prefix that leftovers() looks for, or the check at the end
    // would pass without the folder having been removed.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(u".rollkeep-replace-Xy12Zq"_s)));
    QFile::copy(b, folder.filePath(u".rollkeep-replace-Xy12Zq/b.jpg"_s));

    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_EQ(readBack(a)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(readBack(b)[u"EXIF:Make"_s].toString(), u"Nikon"_s);
    EXPECT_EQ(leftovers(), QStringList());
}

namespace {

QList<CameraMetadata> recordsWithCompensation(const QStringList& scans, double compensation)
{
    // Makes records without the catalogue, so that two writes to the same files can carry
    // different values and the value read back tells which write came last.
    QList<CameraMetadata> records;
    for (const QString& path : scans) {
        CameraMetadata record(path);
        record.exposureCompensation.setWrappedValue(compensation);
        records.append(record);
    }
    return records;
}

// Starts writes with `start` until one is caught in the middle of a file
// of `scans`, its exiftool (a child of this process) stopped; gives that
// exiftool, sets `write` to the write and `temp` to the file. 0 when none
// was caught.
pid_t stopAWriteMidFile(const std::function<QFuture<void>()>& start, const QStringList& scans,
                        QFuture<void>& write, QString& temp)
{
    // A small or fast write can end before it is caught, so it is tried up to 20 times. Repeating
    // is harmless here, as `start` writes the same values to the same files.
    for (int attempt = 0; attempt < 20; ++attempt) {
        write = start();
        if (const pid_t exiftool = stopExiftoolMidFile(::getpid(), scans, temp, [&] { return !write.isFinished(); }))
            return exiftool;
        // Lets the missed write end before the next starts, so that two never overlap, and passes
        // on its error if it failed.
        awaitFuture(write);
    }
    return 0;
}

bool waitUntil(const std::function<bool()>& done)
{
    // Gives up after a minute, so a condition that never comes true fails the test instead of
    // hanging it.
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(10);
    return done();
}

} // namespace

TEST_F(FilmRollWriterTest, ASecondWriteOfARollWaitsForTheFirstAndItsValuesStay)
{
    // Large uncompressed-size images (1600 x 1200 against the usual 64 x 48) keep exiftool's
    // temporary file on disk longer, which gives the polling a real chance to see it.
    QStringList scans;
    for (int i = 1; i <= 6; ++i)
        scans.append(scan(u"%1.tif"_s.arg(i), QSize(1600, 1200)));
    // Two writers of one roll, as two windows or two instances would have.
    FilmRollWriter one(rollID);
    FilmRollWriter other(rollID);
    // Set up before the writes start, so the message of the waiting write cannot slip past.
    const LogCapture log;

    QFuture<void> first;
    QString temp;
    const pid_t exiftool = stopAWriteMidFile([&] { return one.writeMetadata(recordsWithCompensation(scans, 1)); },
                                             scans, first, temp);
    ASSERT_GT(exiftool, 0) << "the first write was not caught in the middle";
    // A failed assertion returns from the test at once, and a stopped exiftool would then stay
    // stopped with its write unfinished. Declared after the writers, the guard runs before they
    // are destroyed. A second SIGCONT does nothing to a running process.
    const auto resume = qScopeGuard([exiftool] { ::kill(exiftool, SIGCONT); });

    QFuture<void> second = other.writeMetadata(recordsWithCompensation(scans, 2));
    const QString waiting = QStringLiteral(ROLLKEEP_BUNDLE_ID ".FilmRollWriter: Roll %1 is being written; "
                                           "waiting for that write to end").arg(rollID);
    // The log message proves that the second write has reached its wait. Without it, the check
    // that it is unfinished could pass just because it had hardly begun.
    ASSERT_TRUE(waitUntil([&] { return log.captured(QtInfoMsg).contains(waiting); }));
    EXPECT_FALSE(second.isFinished());
    EXPECT_TRUE(QFileInfo::exists(temp)) << "the first write's file was taken for a leftover";

    ::kill(exiftool, SIGCONT);
    awaitFuture(first);
    awaitFuture(second);
    // The value is 2 because the second write ran after the first; a 1 would mean that the two had
    // overlapped or changed places.
    for (const QString& path : scans)
        EXPECT_NEAR(number(readBack(path)[u"EXIF:ExposureCompensation"_s]), 2, 0.01) << qPrintable(path);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(FilmRollWriterTest, AWriteInAFolderWhereAnotherRunsWaitsAndLeavesItsFilesAlone)
{
    QStringList scans;
    for (int i = 1; i <= 6; ++i)
        scans.append(scan(u"%1.tif"_s.arg(i), QSize(1600, 1200)));
    // A scan of another roll in the same folder.
    const QString neighbour = folder.filePath(u"neighbour.jpg"_s);
    // Saved directly and not through scan(), which would add it to the fixture's roll and so to
    // the first write.
    ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(neighbour, "JPEG"));
    FilmRollWriter roll(rollID);
    // No roll with this number is in the catalogue, and none is needed: this writer is handed its
    // records. The different number means that waiting for the same roll cannot explain the wait
    // below, just the shared folder can.
    FilmRollWriter otherRoll(rollID + 1);
    const LogCapture log;

    QFuture<void> first;
    QString temp;
    const pid_t exiftool = stopAWriteMidFile([&] { return roll.writeMetadata(*queue); }, scans, first, temp);
    ASSERT_GT(exiftool, 0) << "the first write was not caught in the middle";
    const auto resume = qScopeGuard([exiftool] { ::kill(exiftool, SIGCONT); });

    QFuture<void> second = otherRoll.writeMetadata(recordsWithCompensation({neighbour}, 3));
    // The message names the folder with symbolic links resolved, so the expected text must be
    // built the same way or it would not match where the temporary folder lies behind a link.
    const QString waiting = QStringLiteral(ROLLKEEP_BUNDLE_ID ".FilmRollWriter: Another write runs in %1; "
                                           "waiting for it to end").arg(QFileInfo(folder.path()).canonicalFilePath());
    ASSERT_TRUE(waitUntil([&] { return log.captured(QtInfoMsg).contains(waiting); }));
    EXPECT_FALSE(second.isFinished());
    EXPECT_TRUE(QFileInfo::exists(temp)) << "a running write's file was taken for a leftover";

    ::kill(exiftool, SIGCONT);
    awaitFuture(first);
    awaitFuture(second);
    for (const QString& path : scans)
        EXPECT_EQ(readBack(path)[u"EXIF:Make"_s].toString(), u"Nikon"_s) << qPrintable(path);
    EXPECT_NEAR(number(readBack(neighbour)[u"EXIF:ExposureCompensation"_s]), 3, 0.01);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(FilmRollWriterTest, APrivateFolderThatIsNotTheUsersOwnIsRefusedByName)
{
    const QString a = scan(u"a.jpg"_s);
    const QByteArray before = contents(a);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString privateFolder = runtime.filePath(u"Rollkeep"_s);
    // The link has to be in place before the write, at the very path where the writer would keep
    // its exchange files.
    ASSERT_TRUE(QFile::link(elsewhere.path(), privateFolder));

    FilmRollWriter writer(rollID);
    try {
        awaitFuture(writer.writeMetadata(*queue));
        FAIL() << "wrote through a link in place of the private folder";
    } catch (const FileAccessError& error) {
        // The error names the link, which the user can act on, and not the folder it leads to.
        EXPECT_EQ(error.path(), privateFolder);
        EXPECT_TRUE(error.description().contains(privateFolder)) << qPrintable(error.description());
        EXPECT_TRUE(error.reason().contains(u"symbolic link"_s)) << qPrintable(error.reason());
    }
    EXPECT_EQ(contents(a), before);
    // Together with the unchanged scan this shows that the refusal comes before anything is
    // written: no exchange file went through the link.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(FilmRollWriterTest, AFileThatCannotBeWrittenKeepsItsContentAndTheOthersAreWritten)
{
    const QString good = scan(u"a.jpg"_s);
    // The broken file sorts between two good ones, so reading back c.jpg shows that exiftool went
    // on after the error.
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
    // Dropping the write bits is enough for an ordinary user; root passes over them, which the
    // probe below finds out.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile probe(path);
    // ReadWrite and not WriteOnly, which would empty the file if the open succeeded, and its
    // content is what the test compares.
    if (!probe.open(QIODevice::ReadWrite))
        return true;
    probe.close();
    // QProcess::execute() gives a negative number when the program cannot be started or crashes,
    // so 0 stands for success alone. A missing chattr, or a file system without the flag, gives
    // false.
    return QProcess::execute(u"chattr"_s, {u"+i"_s, path}) == 0;
}

void makeWritable(const QString& path)
{
    // The flag goes first, because the permissions of an immutable file cannot be changed. The
    // result is ignored: where the flag was not set there is nothing to undo.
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
    // Must not end the test, since the scan has to be made writable again on the next line; an
    // immutable file could not be removed with the temporary folder.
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
    // Collating and writing are split here to open a gap between them: the records still name
    // 2.jpg after it has been deleted.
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
    // No command was sent at all, although the exchange file is still written, as an empty array.
    EXPECT_EQ(awaitFuture(writer.exiftool().exiftool().commandCounter()), 0);
    EXPECT_EQ(contents(writer.jsonURL()).trimmed(), QByteArray("[]"));

    // Without a roll the file name falls back to the number 0.
    FilmRollWriter none(std::nullopt);
    EXPECT_TRUE(none.jsonURL().endsWith(u"/Roll_0.json"_s));
}

TEST_F(FilmRollWriterTest, JsonOnlyWritesTheExchangeFileAlone)
{
    const QString a = scan(u"a.jpg"_s);
    const QByteArray before = contents(a);
    FilmRollWriter writer(rollID);
    // The first flag decides: with it set the images stay as they are, while the test below passes
    // false with the same second flag and its images are written.
    awaitFuture(writer.writeMetadata(*queue, true, true));
    EXPECT_EQ(contents(a), before);
    EXPECT_EQ(writer.progress()->totalUnitCount(), 0);
    const auto document = QJsonDocument::fromJson(contents(writer.jsonURL())).array();
    ASSERT_EQ(document.size(), 1);
    // SourceFile is the key by which exiftool matches a record to its image, so it must hold the
    // full path.
    EXPECT_EQ(document[0].toObject()[u"SourceFile"_s].toString(), a);
}

TEST_F(FilmRollWriterTest, WritingThroughCopiesReplacesEachImageAndReportsTheFirstFailure)
{
    const QString a = scan(u"a.jpg"_s);
    const QString b = scan(u"b.jpg"_s);
    FilmRollWriter writer(rollID);
    awaitFuture(writer.collateMetadata(*queue));
    QList<CameraMetadata> records = awaitFuture(writer.metadata());
    // Placed between a and b, so that the tags in b show that the copies went on past the failure.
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
        // The fixture adds one stock, in process 2. The orphan is a copy in memory that is never
        // saved, with a process number the catalogue is not meant to hold.
        const auto stock = RKFilmStock::fetchAll(db).value(0);
        RKFilmStock orphan = stock;
        orphan.filmProcessID = 999;
        return std::make_tuple(MetaFilm::from(stock, db), MetaFilm::from(orphan, db),
                               MetaFilm::from(std::optional<RKFilmStock>(), db));
    });
    ASSERT_TRUE(std::get<0>(films));
    EXPECT_EQ(std::get<0>(films)->filmStock.wrappedValue(), u"Kodak Portra (C-41)"_s);
    // A stock whose process cannot be found gives no film record at all, instead of one with the
    // process left out of its name; no stock gives none either.
    EXPECT_FALSE(std::get<1>(films));
    EXPECT_FALSE(std::get<2>(films));
}
