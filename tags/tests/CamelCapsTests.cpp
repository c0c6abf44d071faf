#include <gtest/gtest.h>

#include <QString>

#include "CamelCaps.h"

using namespace Qt::Literals::StringLiterals;
using ExifTags::camelCaps;
using ExifTags::tagDisplayName;

namespace {

struct SpacingCase {
    const char16_t* text;
    const char16_t* expected;
};

void PrintTo(const SpacingCase& c, std::ostream* out)
{
    *out << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

class CamelCapsTest : public testing::TestWithParam<SpacingCase> {};

TEST_P(CamelCapsTest, SpacesAtCapitals)
{
    const SpacingCase& c = GetParam();
    EXPECT_EQ(camelCaps(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Texts, CamelCapsTest,
    testing::Values(
        SpacingCase { u"", u"" },
        SpacingCase { u"a", u"a" },
        SpacingCase { u"Ab", u"Ab" },
        // The second character gets a space when it is a capital, further
        // capitals of the run do not.
        SpacingCase { u"AB", u"A B" },
        SpacingCase { u"ABC", u"A BC" },
        SpacingCase { u"aBC", u"a BC" },
        SpacingCase { u"ISO", u"I SO" },
        SpacingCase { u"DateTimeOriginal", u"Date Time Original" },
        SpacingCase { u"FNumber", u"F Number" },
        SpacingCase { u"XResolution", u"X Resolution" },
        SpacingCase { u"GPSVersionID", u"G PSVersion ID" },
        SpacingCase { u"IPTC-NAA", u"I PTC- NAA" },
        SpacingCase { u"By-line", u"By-line" },
        SpacingCase { u"UprightTransform_0", u"Upright Transform_0" },
        // An accented capital made of E and a combining accent is one
        // character, so the X after it still follows a one-character result.
        SpacingCase { u"E\u0301X", u"E\u0301 X" },
        SpacingCase { u"E\u0301XY", u"E\u0301 XY" },
        // What counts is the first code point of the last character: B with
        // a combining accent is a capital, so C joins its run.
        SpacingCase { u"AB\u0301C", u"A B\u0301C" },
        // Title case (Lt) counts as uppercase; a capital outside ASCII too.
        SpacingCase { u"a\u01C5b", u"a \u01C5b" },
        SpacingCase { u"\u00E9\u00C9t\u00E9", u"\u00E9 \u00C9t\u00E9" },
        // A code point beyond the basic plane (mathematical bold capital A).
        SpacingCase { u"x\U0001D400y", u"x \U0001D400y" },
        // Digits and lowercase letters are never spaced.
        SpacingCase { u"toneCurve2012", u"tone Curve2012" }));

TEST(TagDisplayName, SpacesTheTagNameOfAKeyWithOneColon)
{
    EXPECT_EQ(tagDisplayName(u"EXIF:DateTimeOriginal"), u"Date Time Original"_s);
    EXPECT_EQ(tagDisplayName(u":Make"), u"Make"_s);
    EXPECT_EQ(tagDisplayName(u"EXIF:"), QString());
}

TEST(TagDisplayName, KeepsAKeyWithoutExactlyOneColon)
{
    EXPECT_EQ(tagDisplayName(u"SourceFile"), u"SourceFile"_s);
    EXPECT_EQ(tagDisplayName(u"XMP:Group:TagName"), u"XMP:Group:TagName"_s);
    EXPECT_EQ(tagDisplayName(u"::"), u"::"_s);
}

} // namespace
