/*
 * Pins how an ExifImage turns loosely typed map entries into typed values and back, and how a
 * sidecar path is derived from an image path. The image cases build their map directly or change
 * metadata() in place, then read through value(), get() or jsonMetadata(), so that the stored type
 * and the type asked for can differ.
 */
#include "EXIFTagConstants.h"
#include "ExifImage.h"
#include "ExtraTagConstants.h"
#include "XmpSidecar.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(ExifImageTest, SourceFileFromTextOrFromALocation)
{
    const ExifImage fromText(QVariantMap{{u"SourceFile"_s, u"/scans/a b.jpg"_s}});
    EXPECT_EQ(fromText.sourceFile(), u"/scans/a b.jpg"_s);

    const auto fromUrl = ExifImage::fromUrl(u"/scans/\u00e9.tif"_s);
    EXPECT_EQ(fromUrl->sourceFile(), u"/scans/\u00e9.tif"_s);
    // The map keeps the QUrl itself, so code that reads metadata() directly meets either a text or
    // a QUrl under this key.
    EXPECT_EQ(fromUrl->metadata().value(u"SourceFile"_s).metaType(), QMetaType::fromType<QUrl>());
    // The JSON form turns the location into its plain path.
    EXPECT_EQ(fromUrl->jsonMetadata().value(u"SourceFile"_s), QVariant(u"/scans/\u00e9.tif"_s));
    EXPECT_FALSE(ExifImage().sourceFile());
}

TEST(ExifImageTest, TypedReadsConvertOnlyWithoutLoss)
{
    ExifImage image(QVariantMap{
        {u"EXIF:ISO"_s, 400.0},
        {u"EXIF:FocalLength"_s, 35.5},
        {u"EXIF:FileSource"_s, 1},
        {u"EXIF:Make"_s, u"Nikon"_s},
        {u"EXIF:ExposureCompensation"_s, qint64(-1)},
    });
    // 400.0 has no fraction and fits quint16, so it reads as 400; the integer -1 likewise reads as
    // the double -1.0.
    EXPECT_EQ(image.value(EXIF::ISO), quint16(400));
    EXPECT_EQ(image.value(EXIF::FocalLength), 35.5);
    EXPECT_EQ(image.value(EXIF::ExposureCompensation), -1.0);
    EXPECT_EQ(image.value(EXIF::Make), u"Nikon"_s);
    // A number never becomes an enumeration; a text never a number.
    EXPECT_FALSE(image.value(EXIF::FileSource));
    EXPECT_FALSE(image.value(EXIF::Model));
    // 70000 is above the quint16 maximum of 65535 and the 100.5 set next has a fraction: both read
    // as absent instead of being wrapped or rounded.
    image.metadata()[u"EXIF:ISO"_s] = 70000;
    EXPECT_FALSE(image.value(EXIF::ISO));
    image.metadata()[u"EXIF:ISO"_s] = 100.5;
    EXPECT_FALSE(image.value(EXIF::ISO));
    image.metadata()[u"EXIF:Make"_s] = 5;
    EXPECT_FALSE(image.value(EXIF::Make));
}

TEST(ExifImageTest, ListOfTextsForm)
{
    ExifImage image;
    EXPECT_EQ(image.value(EXIF::GPSDestBearingRef), QStringList());
    // Only a comma followed by a space splits a text: "a, b" gives two entries, "a,b" stays one.
    // The number 3 gives the same empty list as a missing key.
    const struct {
        QVariant stored;
        QStringList expected;
    } cases[] = {
        {u"one"_s, {u"one"_s}},
        {u"a, b"_s, {u"a"_s, u"b"_s}},
        {u"a,b"_s, {u"a,b"_s}},
        {3, {}},
        {QVariantList{u"x"_s, u"y"_s}, {u"x"_s, u"y"_s}},
    };
    for (const auto& c : cases) {
        image.metadata()[u"EXIF:GPSDestBearingRef"_s] = c.stored;
        EXPECT_EQ(image.value(EXIF::GPSDestBearingRef), c.expected) << c.stored.toString().toStdString();
    }
}

TEST(ExifImageTest, DateFormReadsExifTextAndWritesItBack)
{
    ExifImage image(QVariantMap{{u"EXIF:DateTimeOriginal"_s, u"2024:03:05 14:07:09"_s}});
    const auto date = image.value(EXIF::DateTimeOriginal);
    ASSERT_TRUE(date);
    // The EXIF text names no zone, so it is read as local time.
    EXPECT_EQ(*date, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime));
    // The subscript does no date parsing.
    EXPECT_FALSE(image.get(EXIF::DateTimeOriginal));

    // The map holds the QDateTime itself after this; the EXIF text is made only for the JSON form.
    image.set(std::optional<QDateTime>(*date), EXIF::DateTimeOriginal);
    EXPECT_EQ(image.metadata().value(u"EXIF:DateTimeOriginal"_s).metaType(), QMetaType::fromType<QDateTime>());
    EXPECT_EQ(image.jsonMetadata().value(u"EXIF:DateTimeOriginal"_s), QVariant(u"2024:03:05 14:07:09"_s));
    image.metadata()[u"EXIF:DateTimeOriginal"_s] = u"2024-03-05"_s;
    EXPECT_FALSE(image.value(EXIF::DateTimeOriginal));
}

TEST(ExifImageTest, SetMergeAndJsonForm)
{
    ExifImage image(QVariantMap{{u"EXIF:Make"_s, u"A"_s}});
    // An absent value adds no entry, so the size stays 1. For a key that is present it removes the
    // entry, as the file source shows below.
    image.set(std::optional<QString>(), EXIF::Model);
    EXPECT_EQ(image.metadata().size(), 1);
    image.set(std::optional<FileSource>(FileSource::reflectionPrintScanner), EXIF::FileSource);
    EXPECT_EQ(image.get(EXIF::FileSource), FileSource::reflectionPrintScanner);
    EXPECT_EQ(image.jsonMetadata().value(u"EXIF:FileSource"_s).toLongLong(), 2);
    image.set(std::optional<FileSource>(), EXIF::FileSource);
    EXPECT_FALSE(image.metadata().contains(u"EXIF:FileSource"_s));

    // The flag matters only for keys already present: with false Make stays "A" while the new
    // Model is still added, with true Make becomes "B".
    image.merge({{u"EXIF:Make"_s, u"B"_s}, {u"EXIF:Model"_s, u"M"_s}}, false);
    EXPECT_EQ(image.metadata().value(u"EXIF:Make"_s), QVariant(u"A"_s));
    EXPECT_EQ(image.metadata().value(u"EXIF:Model"_s), QVariant(u"M"_s));
    image.merge({{u"EXIF:Make"_s, u"B"_s}}, true);
    EXPECT_EQ(image.metadata().value(u"EXIF:Make"_s), QVariant(u"B"_s));

    // The check looks inside containers: the map within the list passes, while a single QDateTime
    // makes its whole list unfit.
    EXPECT_TRUE(ExifImage::isJsonValue(QVariantList{1, u"a"_s, QVariantMap{{u"k"_s, true}}}));
    EXPECT_FALSE(ExifImage::isJsonValue(QVariantList{QDateTime::currentDateTime()}));
    EXPECT_FALSE(ExifImage::isJsonValue(QVariant::fromValue(LensSpecification())));
}

TEST(XmpSidecarTest, ReplacesOrAddsTheExtension)
{
    // Only the last extension is replaced, so ".tar" survives, and the dot in the folder "scans.d"
    // does not count because the search covers the file name alone.
    EXPECT_EQ(XmpSidecar::pathFor(u"/scans/img_001.tif"_s), u"/scans/img_001.xmp"_s);
    EXPECT_EQ(XmpSidecar::pathFor(u"/scans/archive.tar.gz"_s), u"/scans/archive.tar.xmp"_s);
    EXPECT_EQ(XmpSidecar::pathFor(u"/scans.d/frame"_s), u"/scans.d/frame.xmp"_s);
}
