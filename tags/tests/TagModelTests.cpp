/*
 * Pins down how tags, boxes and tag values behave, partly while compiling and partly at run time.
 * The static assertions fix value types, keys and what box() accepts, so a catalogue change that
 * breaks them stops the build. The tests then follow a value from a typed tag into a
 * MetadataValueBox, which carries the key as text and the value in a variant, and back out through
 * holds() and valueIf(). ExifTagValue is covered last, as the changeable pairing of a tag and a
 * value.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <string_view>
#include <type_traits>
#include <vector>

#include "ExifTagValue.h"
#include "TagCatalogue.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The value types the catalogue's users rely on, checked by the compiler.
static_assert(std::is_same_v<decltype(EXIF::ISO)::ValueType, quint16>);
static_assert(std::is_same_v<decltype(EXIF::ISOSpeed)::ValueType, quint32>);
// The same member name can have another type in another namespace: EXIF::ISO is a single quint16,
// this one a list of qint64.
static_assert(std::is_same_v<decltype(XMP::ISO)::ValueType, QList<qint64>>);
static_assert(std::is_same_v<decltype(Extra::SourceFile)::ValueType, QString>);
static_assert(std::is_same_v<decltype(EXIF::DateTimeOriginal)::ValueType, QDateTime>);
static_assert(std::is_same_v<decltype(EXIF::LensInfo)::ValueType, LensSpecification>);
static_assert(std::is_same_v<decltype(EXIF::Flash)::ValueType, FlashValues>);
static_assert(std::is_same_v<decltype(XMP::Date)::ValueType, QList<QDateTime>>);
static_assert(std::is_same_v<decltype(XMP::Custom1)::ValueType, QList<EmptyValue>>);
static_assert(std::is_same_v<decltype(XMP::Rights)::ValueType, EmptyValue>);
// Keys are fixed when the program is built.
template <typename T>
constexpr std::u16string_view keyOf(const ExifTag<T>& tag)
{
    // The cast is needed because braces refuse the narrowing from Qt's signed size to std::size_t.
    return { tag.nameView().utf16(), std::size_t(tag.nameView().size()) };
}
static_assert(keyOf(EXIF::Make) == u"EXIF:Make");
static_assert(keyOf(EXIF::IPTCNAA) == u"EXIF:IPTC-NAA");

// A box accepts only the tag's own value type (or what converts to it).
template <typename Tag, typename V>
concept Boxable = requires(const Tag& tag, V value) { tag.box(value); };
static_assert(Boxable<decltype(EXIF::FileSource), FileSource>);
// The enumeration's underlying number is not accepted in its place.
static_assert(!Boxable<decltype(EXIF::FileSource), int>);
static_assert(!Boxable<decltype(EXIF::FileSource), LightSource>);
// A tag whose value type is EmptyValue takes no text.
static_assert(!Boxable<decltype(XMP::Rights), QString>);

TEST(ExifTag, NameIsTheFullKey)
{
    EXPECT_EQ(EXIF::Make.name(), u"EXIF:Make"_s);
    EXPECT_EQ(Extra::SourceFile.name(), u"SourceFile"_s);
    EXPECT_EQ(XMP::Rating.name(), u"XMP:Rating"_s);
    EXPECT_EQ(IPTC::Byline.name(), u"IPTC:By-line"_s);
    // The digit belongs to the member alone, not to the key; in CalibrationIlluminant1 below it is
    // part of both.
    EXPECT_EQ(File::HotspotX1.name(), u"File:HotspotX"_s);
    EXPECT_EQ(EXIF::OtherImageLength7.name(), u"EXIF:OtherImageLength"_s);
    EXPECT_EQ(EXIF::CalibrationIlluminant1.name(), u"EXIF:CalibrationIlluminant1"_s);
}

TEST(ExifTag, DisplayName)
{
    EXPECT_EQ(EXIF::Make.displayName(), u"Make"_s);
    EXPECT_EQ(EXIF::DateTimeOriginal.displayName(), u"Date Time Original"_s);
    // In the expected texts a space stands before a capital that follows another kind of
    // character, and also between the first two letters if both are capitals. So `ISO` splits
    // once, and `GPSVersionID` splits after `G` and before `ID`.
    EXPECT_EQ(EXIF::ISO.displayName(), u"I SO"_s);
    EXPECT_EQ(EXIF::GPSVersionID.displayName(), u"G PSVersion ID"_s);
    EXPECT_EQ(EXIF::FNumber.displayName(), u"F Number"_s);
    EXPECT_EQ(Extra::ExifToolVersion.displayName(), u"ExifToolVersion"_s);
    // A key without a colon is shown as it stands, with no spaces put in.
    EXPECT_EQ(Extra::SourceFile.displayName(), u"SourceFile"_s);
    EXPECT_EQ(IPTC::Byline.displayName(), u"By-line"_s);
    EXPECT_EQ(EXIF::IPTCNAA.displayName(), u"I PTC- NAA"_s);
}

TEST(ExifTag, DisplayNameOfTagsMadeFromAnyText)
{
    constexpr ExifTag<QString> twoColons(u"XMP:Group:Name");
    constexpr ExifTag<QString> emptyName(u"EXIF:");
    constexpr ExifTag<QString> emptyGroup(u":Make");
    // With more than one colon the whole text comes back unchanged.
    EXPECT_EQ(twoColons.displayName(), u"XMP:Group:Name"_s);
    // QString compares null and empty as equal, so either passes.
    EXPECT_EQ(emptyName.displayName(), QString());
    EXPECT_EQ(emptyGroup.displayName(), u"Make"_s);
    EXPECT_EQ(emptyGroup.name(), u":Make"_s);
}

TEST(ExifTag, BoxKeepsTheKeyAndTheValueType)
{
    // The int literal is converted to the tag's quint16 on the way in, which the checks below rely
    // on.
    const MetadataValueBox iso = EXIF::ISO.box(400);
    EXPECT_EQ(iso.tag(), u"EXIF:ISO"_s);
    ASSERT_TRUE(iso.holds<quint16>());
    EXPECT_EQ(*iso.valueIf<quint16>(), 400);
    // Types are matched exactly: a wider integer that could hold 400 does not count, and valueIf()
    // answers with a null pointer.
    EXPECT_FALSE(iso.holds<qint64>());
    EXPECT_EQ(iso.valueIf<quint32>(), nullptr);

    const MetadataValueBox source = EXIF::FileSource.box(FileSource::filmScanner);
    ASSERT_TRUE(source.holds<FileSource>());
    EXPECT_EQ(*source.valueIf<FileSource>(), FileSource::filmScanner);
}

TEST(MetadataValueBox, ListHoldsValuesOfDifferentTypesSideBySide)
{
    // Fixed in UTC, so the result does not depend on the machine's time zone.
    const QDateTime taken(QDate(2026, 3, 14), QTime(15, 9, 26), QTimeZone::utc());
    std::vector<MetadataValueBox> boxes {
        Extra::SourceFile.box(u"/scans/roll 1/frame-01.tif"_s),
        EXIF::Make.box(u"Nikon"_s),
        EXIF::DateTimeOriginal.box(taken),
        EXIF::FocalLength.box(50.0),
        XMP::Date.box({ taken, taken.addSecs(60) }),
        XMP::Custom1.box({ EmptyValue {}, EmptyValue {} }),
        XMP::Rights.box(EmptyValue {}),
    };
    // Copies are independent of the original list.
    const std::vector<MetadataValueBox> copies = boxes;
    // Emptying the source first shows that the copies hold their own keys and values.
    boxes.clear();

    // Stops the test before the indexing below if the count is wrong.
    ASSERT_EQ(copies.size(), 7u);
    EXPECT_EQ(copies[0].tag(), u"SourceFile"_s);
    EXPECT_EQ(*copies[0].valueIf<QString>(), u"/scans/roll 1/frame-01.tif"_s);
    EXPECT_EQ(*copies[1].valueIf<QString>(), u"Nikon"_s);
    EXPECT_EQ(*copies[2].valueIf<QDateTime>(), taken);
    EXPECT_EQ(*copies[3].valueIf<double>(), 50.0);
    EXPECT_EQ(copies[4].valueIf<QList<QDateTime>>()->size(), 2);
    EXPECT_EQ(copies[5].valueIf<QList<EmptyValue>>()->size(), 2);
    EXPECT_TRUE(copies[6].holds<EmptyValue>());
    EXPECT_EQ(copies[6].tag(), u"XMP:Rights"_s);
}

TEST(MetadataValueBox, MadeDirectlyFromAKeyAndAValue)
{
    const MetadataValueBox box(u"XMP:Rating"_s, 4.0);
    EXPECT_EQ(box.tag(), u"XMP:Rating"_s);
    // The value is a std::variant, and 4.0 must land in its double alternative.
    EXPECT_TRUE(std::holds_alternative<double>(box.value()));
}

TEST(ExifTagValue, ValueCanBeReplacedAndChangedInPlace)
{
    ExifTagValue<QList<QString>> keywords(IPTC::Keywords, { u"film"_s });
    // Comparing addresses shows that the value refers to the catalogue's constant and not to a
    // copy of it.
    EXPECT_EQ(&keywords.tag(), &IPTC::Keywords);

    // value() gives access to the stored list itself, so the append changes it without setValue().
    keywords.value().append(u"portra"_s);
    EXPECT_EQ(keywords.value(), QList<QString>({ u"film"_s, u"portra"_s }));

    // Boxed after the append and before setValue(), so it must keep `film` and `portra`.
    const MetadataValueBox before = keywords.box();
    keywords.setValue({ u"tri-x"_s });
    EXPECT_EQ(keywords.value(), QList<QString>({ u"tri-x"_s }));

    // The box took a copy of the value as it was.
    EXPECT_EQ(before.tag(), u"IPTC:Keywords"_s);
    EXPECT_EQ(*before.valueIf<QList<QString>>(), QList<QString>({ u"film"_s, u"portra"_s }));
    EXPECT_EQ(*keywords.box().valueIf<QList<QString>>(), QList<QString>({ u"tri-x"_s }));
}

} // namespace
