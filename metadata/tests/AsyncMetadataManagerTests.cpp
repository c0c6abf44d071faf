/*
 * Tests AsyncMetadataManager on files in a temporary folder: records written through an exchange
 * file and read back, the table of loaded images, and failures. The manager's calls return
 * futures, and the tests wait for each one before the next step, so the steps run in order and
 * errors arrive as exceptions. Tests that write or read image tags need a working exiftool.
 */
#include "AsyncMetadataManager.h"
#include "EXIFTagConstants.h"
#include "ExifToolError.h"
#include "Metadata.h"
#include "MetadataCodingError.h"
#include "OptionalMetadata.h"
#include "SourceFile.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A minimal record with one field of each kind the tests need: a plain text, an optional number
// and an enumeration. The source is held by shared pointer, so a path set through one copy of a
// record shows in its other copies.
struct ScanRecord : MetadataImage {
    std::shared_ptr<SourceFile> source;
    Metadata<QString> make{u"Nikon"_s, EXIF::Make};
    OptionalMetadata<double> focalLength{std::nullopt, EXIF::FocalLength};
    Metadata<FileSource> fileSource{FileSource::filmScanner, EXIF::FileSource};

    explicit ScanRecord(const QString& path) : source(SourceFile::make(path)) {}
    void forEachField(const FieldVisitor& visit) const override
    {
        // The manager sees only the fields visited here, so a new member has to be added to this
        // list to take part.
        visit(*source);
        visit(make);
        visit(focalLength);
        visit(fileSource);
    }
    QString sourceURL() const override { return source->wrappedValue(); }
    void setSourceURL(const QString& path) override { source->setWrappedValue(path); }
};

template<typename T>
T wait(QFuture<T> future)
{
    // Rethrows the future's error on the test thread, which the EXPECT_THROW checks below depend
    // on.
    return awaitFuture(std::move(future));
}

class AsyncMetadataManagerTest : public ::testing::Test {
protected:
    // Makes a real JPEG, since exiftool needs a valid image to write into. The format is given
    // explicitly and does not depend on the suffix.
    QString scan(const QString& name)
    {
        const QString path = folder.filePath(name);
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }

    // Declared before the manager and so destroyed after it: the folder outlives work that is
    // still running.
    QTemporaryDir folder;
    AsyncMetadataManager manager{std::nullopt, true};
};

} // namespace

TEST_F(AsyncMetadataManagerTest, WritesRecordsThroughTheExchangeFileAndReadsThemBack)
{
    // The names cover a plain one, a space and a leading dash. The records then get different
    // values, so a mix-up between files would show.
    QList<ScanRecord> records{ScanRecord(scan(u"a.jpg"_s)), ScanRecord(scan(u"b c.jpg"_s)), ScanRecord(scan(u"-d.jpg"_s))};
    records[1].focalLength.setWrappedValue(35);
    records[2].make.setWrappedValue(u"Leica"_s);
    // Neither "new" nor "new/folder" exists yet, so writeJSON has to create both.
    const QString json = folder.filePath(u"new/folder/Roll_1.json"_s);

    wait(manager.writeJSON(records, json, false));
    ASSERT_TRUE(QFile::exists(json));

    auto progress = std::make_shared<ExiftoolProgress>();
    wait(manager.write(records, json, std::nullopt, progress));
    // Progress counts one unit per record, three here.
    EXPECT_EQ(progress->totalUnitCount(), 3);
    EXPECT_EQ(progress->completedUnitCount(), 3);

    QStringList paths;
    for (const auto& record : records)
        paths.append(record.sourceURL());
    wait(manager.read({u"EXIF:Make"_s, u"EXIF:FocalLength"_s, u"EXIF:FileSource"_s}, paths));
    EXPECT_EQ(wait(manager.urls()).size(), 3);
    const auto a = wait(manager.image(paths[0]));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->value(EXIF::Make), u"Nikon"_s);
    // The first record's focal length was left empty, so the file must not have gained a value.
    EXPECT_FALSE(a->value(EXIF::FocalLength));
    // The enumeration comes back from exiftool as the plain number 1 for filmScanner.
    EXPECT_EQ(a->metadata().value(u"EXIF:FileSource"_s).toInt(), 1);
    EXPECT_EQ(wait(manager.image(paths[1]))->value(EXIF::FocalLength), 35.0);
    EXPECT_EQ(wait(manager.imageNamed(u"-d.jpg"_s))->value(EXIF::Make), u"Leica"_s);
    // No backup copies are left beside the scans.
    EXPECT_FALSE(QFile::exists(paths[0] + u"_original"_s));
}

TEST_F(AsyncMetadataManagerTest, EncodingErrorWritesNoFileAndKeepsTheEarlierOne)
{
    const QString json = folder.filePath(u"Roll_2.json"_s);
    QList<ScanRecord> records{ScanRecord(folder.filePath(u"x.jpg"_s))};
    wait(manager.writeJSON(records, json, false));
    const QByteArray before = [&] { QFile f(json); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // JSON has no form for NaN, so encoding must fail before the existing file is replaced.
    records[0].focalLength.setWrappedValue(std::nan(""));
    EXPECT_THROW(wait(manager.writeJSON(records, json, false)), MetadataEncodingError);
    QFile after(json);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // The same failure with a new folder: encoding comes before the folder is created, so not even
    // "never" may appear.
    const QString other = folder.filePath(u"never/Roll_3.json"_s);
    EXPECT_THROW(wait(manager.writeJSON(records, other, false)), MetadataEncodingError);
    EXPECT_FALSE(QFile::exists(folder.filePath(u"never"_s)));
}

TEST_F(AsyncMetadataManagerTest, SidecarVariantMovesTheCallersRecords)
{
    // The files need not exist, as only the JSON is written. One path has a suffix to replace, the
    // other has none, so ".xmp" is appended.
    QList<ScanRecord> records{ScanRecord(folder.filePath(u"img_001.tif"_s)), ScanRecord(folder.filePath(u"frame"_s))};
    wait(manager.writeJSON(records, folder.filePath(u"x.json"_s), true));
    EXPECT_EQ(records[0].sourceURL(), folder.filePath(u"img_001.xmp"_s));
    EXPECT_EQ(records[1].sourceURL(), folder.filePath(u"frame.xmp"_s));
}

TEST_F(AsyncMetadataManagerTest, ATableOfLoadedImages)
{
    auto withSource = std::make_shared<ExifImage>(QVariantMap{{u"SourceFile"_s, u"/one/a.jpg"_s}});
    auto again = std::make_shared<ExifImage>(QVariantMap{{u"SourceFile"_s, u"/one/a.jpg"_s}, {u"EXIF:Make"_s, u"B"_s}});
    auto without = std::make_shared<ExifImage>(QVariantMap{{u"EXIF:Make"_s, u"C"_s}});
    // Two images share a path and one has no source, so a single entry remains and the last one
    // added wins.
    wait(manager.addImages({withSource, without, again}));
    EXPECT_EQ(wait(manager.urls()), QStringList{u"/one/a.jpg"_s});
    // Compares pointers: the table must hand back the very object it was given.
    EXPECT_EQ(wait(manager.image(u"/one/a.jpg"_s)), again);

    wait(manager.makeEmptyMetadata({u"/two/a.jpg"_s}));
    EXPECT_TRUE(wait(manager.imageNamed(u"a.jpg"_s)));
    // File names are matched with their case.
    EXPECT_FALSE(wait(manager.imageNamed(u"A.jpg"_s)));
    // No path has this name, so the count stays at two: "/one/a.jpg" and "/two/a.jpg".
    wait(manager.setImageNamed(u"missing.jpg"_s, without));
    EXPECT_EQ(wait(manager.urls()).size(), 2);
    wait(manager.setImage(u"/two/a.jpg"_s, nullptr));
    EXPECT_EQ(wait(manager.urls()).size(), 1);

    // A value with no JSON form: logged, nothing written, no error.
    again->set(std::optional<LensSpecification>(LensSpecification()), EXIF::LensInfo);
    const QString json = folder.filePath(u"loaded.json"_s);
    // The table holds the same object as `again`, so the value set above is what the encoder
    // meets.
    wait(manager.writeJSON(json, false));
    EXPECT_FALSE(QFile::exists(json));

    // Clears out the image that cannot be encoded; with it still in the table the next write would
    // leave no file either.
    wait(manager.removeAllImages());
    wait(manager.makeEmptyMetadata({folder.filePath(u"s.tif"_s)}));
    wait(manager.writeJSON(json, true));
    QFile written(json);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains(folder.filePath(u"s.xmp"_s).toUtf8()));
}

TEST_F(AsyncMetadataManagerTest, AFileThatCannotBeWrittenFailsTheCommandWithItsName)
{
    // The second scan is never created, but its record still goes into the exchange file.
    QList<ScanRecord> records{ScanRecord(scan(u"good.jpg"_s)), ScanRecord(folder.filePath(u"gone.jpg"_s))};
    const QString json = folder.filePath(u"Roll_4.json"_s);
    wait(manager.writeJSON(records, json, false));
    try {
        wait(manager.write(records, json));
        // Reached only if the write reported success, because wait throws otherwise.
        FAIL() << "a missing file must fail the write";
    } catch (const ExifToolError& error) {
        // Only the failing file may be listed, not the good one beside it.
        ASSERT_EQ(error.fileErrors().size(), 1) << error.description().toStdString();
        EXPECT_EQ(error.fileErrors()[0].file(), records[1].sourceURL());
    }
    // One failing file must not stop the others: the good scan has its tag.
    wait(manager.read({u"EXIF:Make"_s}, {records[0].sourceURL()}));
    EXPECT_EQ(wait(manager.image(records[0].sourceURL()))->value(EXIF::Make), u"Nikon"_s);
}
