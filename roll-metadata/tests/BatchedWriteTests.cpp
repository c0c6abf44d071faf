// A roll's scans handed to exiftool a few at a time: each batch's scans are
// looked at just before the batch goes, and each scan is sent the removals
// of the companion tags it may hold, no others.
#include "ExifToolError.h"
#include "FilmRollWriterFixture.h"
#include "ScanMetadataBlocks.h"

#include <QMetaObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool exiftool(const QStringList& arguments)
{
    QProcess process;
    process.start(u"exiftool"_s, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Every tag stored in the file, keyed by family-1 group ("IFD0:Make",
// "XMP-tiff:Make"); the file's and exiftool's own entries left out.
QJsonObject storedTags(const QString& path)
{
    QProcess process;
    process.start(u"exiftool"_s, {u"-config"_s, ExiftoolConfigFile::path(), u"-j"_s, u"-a"_s, u"-G1"_s, u"-n"_s,
                                  u"--System:all"_s, u"--File:all"_s, u"--ExifTool:all"_s, path});
    EXPECT_TRUE(process.waitForFinished(30000));
    QJsonObject tags = QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
    tags.remove(u"SourceFile"_s);
    return tags;
}

QStringList keysOf(const QJsonObject& tags, const QString& group)
{
    QStringList keys;
    for (const QString& key : tags.keys()) {
        if (key.startsWith(group))
            keys.append(key);
    }
    return keys;
}

} // namespace

TEST_F(FilmRollWriterTest, TheBlocksAScanHoldsAreReadFromItsHead)
{
    const QString plainJpeg = scan(u"plain.jpg"_s);
    const QString exifJpeg = scan(u"exif.jpg"_s);
    ASSERT_TRUE(exiftool({u"-q"_s, u"-overwrite_original"_s, u"-EXIF:Artist=A"_s, exifJpeg}));
    const QString xmpJpeg = scan(u"xmp.jpg"_s);
    ASSERT_TRUE(exiftool({u"-q"_s, u"-overwrite_original"_s, u"-XMP-dc:Subject=film"_s, xmpJpeg}));
    const QString bothJpeg = scan(u"both.jpg"_s);
    ASSERT_TRUE(exiftool({u"-q"_s, u"-overwrite_original"_s, u"-EXIF:Artist=A"_s, u"-XMP-tiff:Make=D"_s, bothJpeg}));
    const QString plainTiff = scan(u"plain.tif"_s);
    const QString xmpTiff = scan(u"xmp.tif"_s);
    ASSERT_TRUE(exiftool({u"-q"_s, u"-overwrite_original"_s, u"-XMP-tiff:Make=D"_s, xmpTiff}));
    // Big-endian, as some scanners write: a first directory with the width
    // and, in one of them, an XMP packet.
    const auto bigEndianTiff = [&](const QString& name, bool withXmp) {
        QByteArray bytes("MM\0*\0\0\0\x08", 8);
        bytes += withXmp ? QByteArray("\0\x02", 2) : QByteArray("\0\x01", 2);
        bytes += QByteArray("\x01\x00\0\x03\0\0\0\x01\0\x10\0\0", 12);
        if (withXmp)
            bytes += QByteArray("\x02\xbc\0\x01\0\0\0\x04<x/>", 12);
        bytes += QByteArray(4, '\0');
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString bigEndianXmp = bigEndianTiff(u"big-endian-xmp.tif"_s, true);
    const QString bigEndianPlain = bigEndianTiff(u"big-endian.tif"_s, false);
    const QString png = folder.filePath(u"scan.png"_s);
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(png));
    // Cut in its EXIF block: what it holds cannot be told.
    const QString cut = folder.filePath(u"cut.jpg"_s);
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(contents(xmpJpeg).left(30));
    cutFile.close();
    // A pipe under a scan's name must not hold the read.
    const QString pipe = folder.filePath(u"pipe.jpg"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const struct {
        QString path;
        bool exif;
        bool xmp;
    } cases[] = {
        {plainJpeg, false, false}, {exifJpeg, true, false}, {xmpJpeg, false, true},  {bothJpeg, true, true},
        {plainTiff, true, false},  {xmpTiff, true, true},   {bigEndianXmp, true, true}, {bigEndianPlain, true, false},
        {png, true, true},
        {cut, true, true},         {pipe, true, true},      {folder.filePath(u"missing.jpg"_s), true, true},
    };
    for (const auto& c : cases) {
        const ScanMetadataBlocks blocks = ScanMetadataBlocks::of(c.path);
        EXPECT_EQ(blocks.exif, c.exif) << qPrintable(c.path);
        EXPECT_EQ(blocks.xmp, c.xmp) << qPrintable(c.path);
        EXPECT_EQ(blocks.mayHold(u"EXIF:SubSecTimeOriginal"), c.exif) << qPrintable(c.path);
        EXPECT_EQ(blocks.mayHold(u"XMP:Make"), c.xmp) << qPrintable(c.path);
        EXPECT_TRUE(blocks.mayHold(u"SourceFile"));
    }
}

// One batch of scans, some holding companion tags in their EXIF block, some
// in their XMP packet, one in both and one in neither: each is left
// stating the written facts once, and what it holds besides stays.
TEST_F(FilmRollWriterTest, EachScanOfABatchLosesTheCompanionTagsItHoldsAndKeepsTheRest)
{
    const QString plain = scan(u"1-plain.jpg"_s);
    const QString exifOnly = scan(u"2-exif.jpg"_s);
    ASSERT_TRUE(exiftool({u"-q"_s, u"-overwrite_original"_s, u"-EXIF:SubSecTimeOriginal=42"_s,
                          u"-EXIF:FocalLengthIn35mmFormat=90"_s, u"-EXIF:Artist=A. Person"_s, exifOnly}));
    const QString xmpOnly = scan(u"3-xmp.jpg"_s);
    ASSERT_TRUE(exiftool({u"-q"_s, u"-overwrite_original"_s, u"-XMP-tiff:Make=Digico"_s, u"-XMP-exif:FNumber=11"_s,
                          u"-XMP-dc:Subject=film"_s, xmpOnly}));
    const QString tiff = scan(u"4-both.tif"_s);
    ASSERT_TRUE(exiftool({u"-q"_s, u"-overwrite_original"_s, u"-EXIF:SerialNumber=CAM9"_s, u"-XMP-aux:Lens=Macro"_s,
                          u"-XMP-dc:Subject=film"_s, tiff}));
    for (const QString& path : {plain, exifOnly, xmpOnly, tiff})
        backdate(path);
    advanceDates();

    FilmRollWriter writer(rollID);
    awaitFuture(writer.writeMetadata(*queue));
    EXPECT_EQ(awaitFuture(writer.exiftool().exiftool().commandCounter()), 1);

    for (const QString& path : {plain, exifOnly, xmpOnly, tiff}) {
        SCOPED_TRACE(path.toStdString());
        const QJsonObject tags = storedTags(path);
        EXPECT_EQ(tags[u"IFD0:Make"_s].toString(), u"Nikon"_s);
        EXPECT_EQ(tags[u"ExifIFD:FNumber"_s].toDouble(), 8);
        for (const QString& gone : {u"ExifIFD:SubSecTimeOriginal"_s, u"ExifIFD:FocalLengthIn35mmFormat"_s,
                                    u"XMP-tiff:Make"_s, u"XMP-exif:FNumber"_s, u"ExifIFD:SerialNumber"_s,
                                    u"XMP-aux:Lens"_s})
            EXPECT_FALSE(tags.contains(gone)) << qPrintable(gone);
    }
    EXPECT_EQ(storedTags(exifOnly)[u"IFD0:Artist"_s].toString(), u"A. Person"_s);
    // exiftool names itself in every XMP packet it writes.
    const QStringList keptXmp{u"XMP-dc:Subject"_s, u"XMP-x:XMPToolkit"_s};
    EXPECT_EQ(keysOf(storedTags(xmpOnly), u"XMP"_s), keptXmp);
    EXPECT_EQ(keysOf(storedTags(tiff), u"XMP"_s), keptXmp);
    EXPECT_EQ(keysOf(storedTags(plain), u"XMP"_s), QStringList());
}

// A scan of a later batch that a program changes while an earlier batch is
// on its way to exiftool is left alone: it is looked at again just before
// its own batch goes. Every other scan is written.
TEST_F(FilmRollWriterTest, AScanChangedBeforeItsBatchGoesIsLeftAlone)
{
    QStringList scans;
    for (qsizetype i = 0; i < FilmRollWriter::maxBatchScans + 2; ++i)
        scans.append(scan(u"frame_%1.jpg"_s.arg(i, 2, 10, QLatin1Char('0'))));
    const QString changed = scans.last();
    const QByteArray before = contents(changed);

    FilmRollWriter writer(rollID);
    // Runs on the writer's thread as the first batch is taken, before it is
    // sent: the last scan belongs to the second batch.
    QMetaObject::Connection onFirstBatch = QObject::connect(
        writer.progress().get(), &ExiftoolProgress::changed, writer.progress().get(),
        [&] {
            if (writer.progress()->completedUnitCount() != FilmRollWriter::maxBatchScans)
                return;
            QObject::disconnect(onFirstBatch);
            QFile file(changed);
            if (file.open(QIODevice::Append))
                file.write("appended by another program");
        },
        Qt::DirectConnection);

    try {
        awaitFuture(writer.writeMetadata(*queue));
        ADD_FAILURE() << "the changed scan was written";
    } catch (const ExifToolError& error) {
        ASSERT_EQ(error.fileErrors().size(), 1) << qPrintable(error.message());
        EXPECT_EQ(error.fileErrors().first().file(), changed);
        EXPECT_EQ(error.fileErrors().first().cause(), FileError::Cause::beingWritten);
    }
    EXPECT_EQ(contents(changed), before + "appended by another program");
    for (const QString& path : scans.first(scans.size() - 1))
        EXPECT_EQ(readBack(path)[u"EXIF:Make"_s].toString(), u"Nikon"_s) << qPrintable(path);
    EXPECT_EQ(awaitFuture(writer.exiftool().exiftool().commandCounter()), 2);
}
