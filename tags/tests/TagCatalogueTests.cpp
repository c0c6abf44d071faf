/*
 * Holds the generated tag constants to fixed totals, types and names, reading them through
 * catalogueListing(). Most tests walk the whole listing and compare what the data file declared
 * (namespace, member, type word) with what the compiled tag reports (key, address, value type).
 * The tests share no changing state and can run in any order. The totals and the list of differing
 * names are exact, so a tag added to or taken from the data file needs them changed here too.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <algorithm>

#include "TagCatalogueListing.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Makes an owning QString, which the maps and sets below need as a key.
QString text(QStringView view)
{
    return view.toString();
}

// The tag name of a key: what follows the group's colon.
QString tagName(QStringView key)
{
    // A key without a colon comes back whole: indexOf() gives -1, so the text is taken from 0.
    // "EXIF:Make" gives "Make", "SourceFile" stays "SourceFile".
    const qsizetype colon = key.indexOf(u':');
    return key.mid(colon + 1).toString();
}

class TagCatalogue : public testing::Test {
protected:
    // A view of the listing, not a copy; googletest makes a new fixture for each test, so each
    // asks for it again.
    const std::span<const CatalogueEntry> entries = catalogueListing();

    // Counts the entries by what `field` returns; a key met for the first time starts from 0.
    // `field` is a plain function pointer, so a lambda passed here cannot capture, and Key has to
    // be named in the call because it is not deduced from a lambda.
    template <typename Key>
    QMap<Key, int> countBy(Key (*field)(const CatalogueEntry&)) const
    {
        QMap<Key, int> counts;
        for (const auto& entry : entries)
            ++counts[field(entry)];
        return counts;
    }
};

TEST_F(TagCatalogue, HoldsEveryConstantOnceByNamespace)
{
    // The sum of the namespaces below: 2 + 313 + 226 + 93 + 2599 = 3233.
    EXPECT_EQ(entries.size(), 3233u);
    const QMap<QString, int> expected { { u"Extra"_s, 2 }, { u"EXIF"_s, 313 }, { u"File"_s, 226 },
        { u"IPTC"_s, 93 }, { u"XMP"_s, 2599 } };
    // Whole maps are compared, so a namespace that is not expected fails as well as a wrong count.
    EXPECT_EQ(countBy<QString>([](const CatalogueEntry& e) { return text(e.nameSpace); }), expected);
}

TEST_F(TagCatalogue, CountsByValueType)
{
    // These are the data file's words, so "location" is counted apart from "text" although both
    // are held as QString. The counts add up to the same 3233.
    const QMap<QString, int> expected {
        { u"text"_s, 876 }, { u"double"_s, 688 }, { u"int64"_s, 253 }, { u"uint8"_s, 47 },
        { u"uint16"_s, 107 }, { u"uint32"_s, 107 }, { u"bool"_s, 93 }, { u"date"_s, 104 },
        { u"location"_s, 1 }, { u"text[]"_s, 572 }, { u"double[]"_s, 174 }, { u"int64[]"_s, 61 },
        { u"bool[]"_s, 22 }, { u"uint32[]"_s, 18 }, { u"uint8[]"_s, 9 }, { u"uint16[]"_s, 9 },
        { u"date[]"_s, 8 }, { u"empty"_s, 35 }, { u"empty[]"_s, 34 }, { u"ExposureMode"_s, 2 },
        { u"ExposureProgram"_s, 2 }, { u"FileSource"_s, 2 }, { u"LensSpecification"_s, 2 },
        { u"LightSource"_s, 2 }, { u"MeteringMode"_s, 2 }, { u"WhiteBalance"_s, 2 },
        { u"FlashValues"_s, 1 },
    };
    EXPECT_EQ(countBy<QString>([](const CatalogueEntry& e) { return text(e.declaredType); }), expected);
}

TEST_F(TagCatalogue, GeneratedTypesMatchTheDeclaredOnes)
{
    for (const auto& entry : entries) {
        // A file location is held as its path, a QString.
        const QString declared = entry.declaredType == u"location" ? u"text"_s : text(entry.declaredType);
        // The value type's word is chosen by the tag's template argument, so this compares the
        // compiled type with the declared one.
        EXPECT_EQ(entry.valueType, declared) << qPrintable(text(entry.key));
    }
    const auto sourceFile = std::find_if(entries.begin(), entries.end(),
        [](const CatalogueEntry& e) { return e.declaredType == u"location"; });
    // Ends the test here when nothing was found, before the iterator is dereferenced.
    ASSERT_NE(sourceFile, entries.end());
    EXPECT_EQ(text(sourceFile->key), u"SourceFile"_s);
}

TEST_F(TagCatalogue, KeysAndObjectsAreUnique)
{
    QSet<QString> keys;
    QSet<const void*> objects;
    for (const auto& entry : entries) {
        // Looked up before it is inserted, so that the message can name the repeated key.
        EXPECT_FALSE(keys.contains(text(entry.key))) << qPrintable(text(entry.key));
        keys.insert(text(entry.key));
        objects.insert(entry.object);
    }
    // A set keeps one of equal addresses, so two entries that refer to the same object would make
    // it smaller than the listing.
    EXPECT_EQ(objects.size(), qsizetype(entries.size()));
}

TEST_F(TagCatalogue, KeyIsTheGroupAndOneColonExceptForExtra)
{
    for (const auto& entry : entries) {
        const QString key = text(entry.key);
        if (entry.nameSpace == u"Extra") {
            EXPECT_FALSE(key.contains(u':')) << qPrintable(key);
        } else {
            // Together with the count of one colon, this leaves no colon in the tag name itself.
            EXPECT_TRUE(key.startsWith(text(entry.nameSpace) + u':')) << qPrintable(key);
            EXPECT_EQ(key.count(u':'), 1) << qPrintable(key);
        }
        // isLetter() accepts letters of every script, so the bound of 128 keeps them to ASCII. For
        // a key of Extra, tagName() gives the whole key.
        for (const QChar c : tagName(entry.key))
            EXPECT_TRUE(c.isDigit() || (c.unicode() < 128 && c.isLetter()) || c == u'_' || c == u'-') << qPrintable(key);
    }
}

TEST_F(TagCatalogue, MemberIsTheTagNameExceptExactlyTheListedPairs)
{
    // From the C++ member to its full key. Nine pairs differ by a hyphen, which an identifier
    // cannot hold (IPTC::Byline for "IPTC:By-line"); the other thirteen by a digit at the member's
    // end that the key lacks.
    const QHash<QString, QString> differing {
        { u"EXIF::DNGPrivateData6"_s, u"EXIF:DNGPrivateData"_s },
        { u"EXIF::IPTCNAA"_s, u"EXIF:IPTC-NAA"_s },
        { u"EXIF::JpgFromRawLength6"_s, u"EXIF:JpgFromRawLength"_s },
        { u"EXIF::JpgFromRawStart6"_s, u"EXIF:JpgFromRawStart"_s },
        { u"EXIF::OtherImageLength7"_s, u"EXIF:OtherImageLength"_s },
        { u"EXIF::OtherImageStart7"_s, u"EXIF:OtherImageStart"_s },
        { u"EXIF::PreviewImageLength4"_s, u"EXIF:PreviewImageLength"_s },
        { u"EXIF::PreviewImageStart4"_s, u"EXIF:PreviewImageStart"_s },
        { u"EXIF::ThumbnailLength0"_s, u"EXIF:ThumbnailLength"_s },
        { u"EXIF::ThumbnailOffset0"_s, u"EXIF:ThumbnailOffset"_s },
        { u"File::BitsPerPixel0"_s, u"File:BitsPerPixel"_s },
        { u"File::ColorPlanes0"_s, u"File:ColorPlanes"_s },
        { u"File::HotspotX1"_s, u"File:HotspotX"_s },
        { u"File::HotspotY1"_s, u"File:HotspotY"_s },
        { u"IPTC::Byline"_s, u"IPTC:By-line"_s },
        { u"IPTC::BylineTitle"_s, u"IPTC:By-lineTitle"_s },
        { u"IPTC::CaptionAbstract"_s, u"IPTC:Caption-Abstract"_s },
        { u"IPTC::CountryPrimaryLocationCode"_s, u"IPTC:Country-PrimaryLocationCode"_s },
        { u"IPTC::CountryPrimaryLocationName"_s, u"IPTC:Country-PrimaryLocationName"_s },
        { u"IPTC::ProvinceState"_s, u"IPTC:Province-State"_s },
        { u"IPTC::Sublocation"_s, u"IPTC:Sub-location"_s },
        { u"IPTC::WriterEditor"_s, u"IPTC:Writer-Editor"_s },
    };
    QSet<QString> members;
    for (const auto& entry : entries) {
        const QString qualified = text(entry.nameSpace) + u"::"_s + text(entry.member);
        members.insert(qualified);
        if (differing.contains(qualified)) {
            EXPECT_EQ(text(entry.key), differing.value(qualified));
        } else {
            // A member that differs from its tag name without being listed above fails here.
            EXPECT_EQ(tagName(entry.key), text(entry.member)) << qPrintable(qualified);
        }
    }
    // The loop above visits only members that exist, so a listed pair whose member is gone would
    // pass unnoticed without this.
    for (auto it = differing.cbegin(); it != differing.cend(); ++it)
        EXPECT_TRUE(members.contains(it.key())) << qPrintable(it.key());
    // The bare names of the digit-suffixed members are not constants.
    for (const QString& bare : { u"EXIF::OtherImageLength"_s, u"EXIF::ThumbnailOffset"_s, u"File::HotspotX"_s,
             u"File::BitsPerPixel"_s })
        EXPECT_FALSE(members.contains(bare)) << qPrintable(bare);
}

TEST_F(TagCatalogue, UnderscoresAndHyphensInKeys)
{
    int underscores = 0;
    int hyphens = 0;
    for (const auto& entry : entries) {
        // Counts keys, not characters: a key with two underscores adds one.
        underscores += entry.key.contains(u'_') ? 1 : 0;
        hyphens += entry.key.contains(u'-') ? 1 : 0;
    }
    EXPECT_EQ(underscores, 12);
    // The same nine keys that differ from their members by a hyphen in the test above.
    EXPECT_EQ(hyphens, 9);
}

TEST_F(TagCatalogue, EmptyTypesOnlyInXMP)
{
    for (const auto& entry : entries) {
        // Takes in "empty" and "empty[]". The rule runs one way: XMP has tags of other types too.
        if (entry.declaredType.startsWith(u"empty")) {
            EXPECT_EQ(text(entry.nameSpace), u"XMP"_s) << qPrintable(text(entry.key));
        }
    }
}

struct NamedConstant {
    const char16_t* key;
    const char16_t* type;
};

TEST_F(TagCatalogue, NamedConstantsHaveTheirTypes)
{
    // Several tag names appear under two groups with different types, such as ISO: "uint16" in
    // EXIF and "int64[]" in XMP. A type is therefore looked up by the full key.
    const NamedConstant cases[] = {
        { u"EXIF:ISO", u"uint16" }, { u"EXIF:ISOSpeed", u"uint32" }, { u"XMP:ISO", u"int64[]" },
        { u"EXIF:GPSVersionID", u"uint8[]" }, { u"XMP:GPSVersionID", u"text" },
        { u"EXIF:GPSLatitude", u"double[]" }, { u"EXIF:GPSLatitudeRef", u"text[]" },
        { u"EXIF:GPSAltitudeRef", u"uint8" }, { u"EXIF:OffsetTime", u"date" }, { u"EXIF:SubSecTime", u"date" },
        { u"EXIF:XPTitle", u"uint8" }, { u"EXIF:CFAPattern", u"uint16" }, { u"EXIF:CFAPattern2", u"uint8" },
        { u"File:Software", u"uint8" }, { u"File:ImageHeight", u"uint16" }, { u"File:ImageWidth", u"uint32" },
        { u"File:SourceCreateDate", u"text[]" }, { u"File:TimeStamp", u"date" }, { u"XMP:TimeStamp", u"int64" },
        { u"IPTC:AudioType", u"text[]" }, { u"File:AudioType", u"uint32" }, { u"IPTC:Keywords", u"text[]" },
        { u"XMP:Keywords", u"text" }, { u"XMP:Rating", u"double" }, { u"XMP:Whites2012", u"int64" },
        { u"XMP:ToneCurvePV2012", u"text[]" }, { u"XMP:CropTop", u"double" }, { u"EXIF:CropTop", u"uint16" },
        { u"XMP:Copyright", u"empty" }, { u"EXIF:Copyright", u"text" }, { u"XMP:Custom10", u"empty[]" },
        { u"XMP:Date", u"date[]" }, { u"XMP:CreationDate", u"date" }, { u"XMP:CopyrightYear", u"date" },
        { u"XMP:ModelAge", u"int64[]" }, { u"XMP:CreatorName", u"empty[]" }, { u"XMP:Event", u"empty" },
        { u"XMP:ManifestPlacedXResolution", u"double[]" },
        { u"XMP:ManifestReferencePlacedXResolution", u"text[]" },
        { u"XMP:DerivedFromPlacedXResolution", u"text" }, { u"XMP:DerivedFromLastModifyDate", u"date" },
        { u"XMP:IngredientsLastModifyDate", u"date[]" }, { u"XMP:CRC32", u"int64" },
        { u"XMP:LensInfo", u"LensSpecification" }, { u"EXIF:Flash", u"FlashValues" },
        { u"SourceFile", u"location" }, { u"ExifToolVersion", u"text" },
    };
    // A repeated key would overwrite the earlier type, so this relies on the keys being unique,
    // which KeysAndObjectsAreUnique checks.
    QHash<QString, QString> types;
    for (const auto& entry : entries)
        types.insert(text(entry.key), text(entry.declaredType));
    for (const auto& c : cases) {
        const QString key = QString::fromUtf16(c.key);
        // value() gives an empty string for an unknown key, so a missing tag is reported here as
        // missing, not below as a wrong type.
        ASSERT_TRUE(types.contains(key)) << qPrintable(key);
        EXPECT_EQ(types.value(key), QString::fromUtf16(c.type)) << qPrintable(key);
    }
}

} // namespace
