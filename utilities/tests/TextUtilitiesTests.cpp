/*
 * Checks the free functions of TextUtilities on short texts: trimming, quoting, pattern matching,
 * trailing counters, number padding, path extensions and natural ordering. Most functions return a
 * changed copy; incrementCounter, padNumbers, deletePathExtension and appendPathExtension change
 * their argument in place and are checked beside the copying forms. Many cases sit in tables, with
 * the input added to the failure message so that the failing row can be found.
 */
#include "RegularExpression.h"
#include "TextUtilities.h"

#include <gtest/gtest.h>

using namespace TextUtilities;

namespace {

// Reads up to the terminating null, so the u"" literals can hold any character in UTF-16,
// including surrogate pairs for emoji.
QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(TextUtilitiesTest, TrimsSpacesAndTabsButKeepsLineBreaks)
{
    EXPECT_EQ(trimmingWhiteSpace(s(u" \t Roll 1 \t")), s(u"Roll 1"));
    EXPECT_EQ(trimmingWhiteSpace(s(u"  Roll 1\n")), s(u"Roll 1\n"));
    // Trimming covers Unicode spaces as well, here a no-break space and an em space, though the
    // line feed above stays.
    EXPECT_EQ(trimmingWhiteSpace(s(u"\u00A0Roll\u2003")), s(u"Roll"));
    EXPECT_EQ(trimmingWhiteSpace(s(u" \t ")), QString());
}

TEST(TextUtilitiesTest, MinifiedRemovesOnlyLineFeeds)
{
    // The line feed goes without a space in its place, which joins "line" and "second"; the tab is
    // left alone.
    EXPECT_EQ(minified(s(u"first line\nsecond\tline\n")), s(u"first linesecond\tline"));
    EXPECT_FALSE(isNotEmpty(QString()));
    EXPECT_TRUE(isNotEmpty(s(u" ")));
}

TEST(TextUtilitiesTest, QuotedFormEscapesOnlyQuotationMarks)
{
    EXPECT_EQ(quotedForm(s(u"a\"bc")), s(u"\"a\\\"bc\""));
    // A backslash is copied as it is, so the quoted form of a text that already has backslashes
    // before quotation marks can't be reversed without doubt.
    EXPECT_EQ(quotedForm(s(u"C:\\film")), s(u"\"C:\\film\""));
    EXPECT_EQ(quotedForm(QString()), s(u"\"\""));
}

TEST(TextUtilitiesTest, CamelCapsSpacesOutCapitals)
{
    // In these cases a space goes in before a capital that follows some other character, and a
    // text that opens with several capitals is split after its first one. "GPSVersionID" shows
    // both: a space after G, none inside "PSV", and one between n and I. É counts as a capital
    // too.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"", u""},
        {u"FocalLength", u"Focal Length"},
        {u"camelCase", u"camel Case"},
        {u"ISO", u"I SO"},
        {u"GPSVersionID", u"G PSVersion ID"},
        {u"A", u"A"},
        {u"AB", u"A B"},
        {u"ABC", u"A BC"},
        {u"aB", u"a B"},
        {u"\U0001F39EFilm\u00C9tude", u"\U0001F39E Film \u00C9tude"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(camelCaps(s(input)), s(expected)) << QString::fromUtf16(input).toStdString();
}

TEST(TextUtilitiesTest, MatchesUsesUnicodeDigitsAndRejectsBadPatterns)
{
    EXPECT_TRUE(matches(s(u"Roll \u0663"), s(u"\\d$"))); // Arabic-Indic three
    EXPECT_FALSE(matches(s(u"roll"), s(u"Roll")));
    // matches() throws on a pattern that doesn't compile, while substring() gives no value for the
    // same pattern.
    EXPECT_THROW(matches(s(u"Roll"), s(u"(unclosed")), RegularExpressionError);
}

TEST(TextUtilitiesTest, SubstringTakesTheOnlyGroupElseTheWholeMatch)
{
    EXPECT_EQ(substring(s(u"Roll 12"), s(u"Roll (\\d+)")), s(u"12"));
    EXPECT_EQ(substring(s(u"Roll 12"), s(u"\\d+")), s(u"12"));
    // With two groups there is no single one to prefer, so the whole match is returned.
    EXPECT_EQ(substring(s(u"Roll 12"), s(u"(R)oll (\\d+)")), s(u"Roll 12"));
    EXPECT_EQ(substring(s(u"Roll 12"), s(u"(unclosed")), std::nullopt);
    EXPECT_EQ(substring(s(u"Roll"), s(u"\\d+")), std::nullopt);
    // The one group took no part in the match: there is no capture to give.
    EXPECT_EQ(substring(s(u"b"), s(u"(a)?b")), std::nullopt);
    // Emoji and combining marks before the digits do not shift the result.
    EXPECT_EQ(substring(s(u"\U0001F4F7e\u0301 frame 42"), s(u"frame (\\d+)")), s(u"42"));
}

TEST(TextUtilitiesTest, IncrementingCounterStepsOrStartsTheTrailingCounter)
{
    struct Case {
        const char16_t* text;
        const char16_t* format;
        const char16_t* delimiter;
        const char16_t* expected;
    };
    // The delimiter and the digits after it must end the text to count as a counter. "Roll 9"
    // becomes 10, but "Roll 1a" ends in a letter and gets a new counter. An empty text still gets
    // the delimiter, giving " 1". "IMG_0007" is read as 7, and the zeros of 0008 come from the
    // format. Twenty nines don't fit in 64 bits, so that text is kept and a new counter follows
    // it.
    const Case cases[] = {
        {u"Roll", u"%d", u" ", u"Roll 1"},
        {u"Roll 1", u"%d", u" ", u"Roll 2"},
        {u"Roll 9", u"%d", u" ", u"Roll 10"},
        {u"Roll 1a", u"%d", u" ", u"Roll 1a 1"},
        {u"", u"%d", u" ", u" 1"},
        {u"IMG_0007", u"%04d", u"_", u"IMG_0008"},
        {u"Scan-5", u"%d", u"-", u"Scan-6"},
        {u"Roll 99999999999999999999", u"%d", u" ", u"Roll 99999999999999999999 1"},
        // Characters with a meaning in patterns are taken literally.
        {u"Roll.5", u"%d", u".", u"Roll.6"},
        {u"Roll5", u"%d", u".", u"Roll5.1"},
        {u"Roll (3", u"%d", u" (", u"Roll (4"},
        {u"Frame 4", u"%ld", u" ", u"Frame 5"},
        {u"Frame 4", u"%lld", u" ", u"Frame 5"},
        {u"Frame", u"[%3d]", u" ", u"Frame [  1]"},
        {u"Frame", u"%-3d|", u" ", u"Frame 1  |"},
        {u"Frame", u"%+d %%", u" ", u"Frame +1 %"},
    };
    for (const Case& c : cases) {
        // The first number is where a new counter starts and the second is the step added to an
        // existing one.
        EXPECT_EQ(incrementingCounter(s(c.text), 1, 1, s(c.format), s(c.delimiter)), s(c.expected))
            << QString::fromUtf16(c.text).toStdString();
    }
    QString text = s(u"Roll 7");
    // An existing counter ignores the start value 1: 7 + 10 = 17.
    incrementCounter(text, 1, 10, s(u"%d"), s(u" "));
    EXPECT_EQ(text, s(u"Roll 17"));
}

TEST(TextUtilitiesTest, CounterWritesWholeSixtyFourBitValues)
{
    // 5000000000 doesn't fit in 32 bits, so a plain %d must still write the full qint64.
    EXPECT_EQ(incrementingCounter(s(u"Roll"), 5000000000, 1, s(u"%d"), s(u" ")), s(u"Roll 5000000000"));
    // The width of 5 includes the minus sign, which leaves four places for the digits: -0042.
    EXPECT_EQ(formatInteger(s(u"%05d"), -42), s(u"-0042"));
    EXPECT_EQ(formatInteger(s(u"%d"), std::numeric_limits<qint64>::min()), s(u"-9223372036854775808"));
    // Stepping past the largest value starts a new counter instead of wrapping.
    EXPECT_EQ(incrementingCounter(s(u"Roll 9223372036854775807"), 1, 1, s(u"%d"), s(u" ")),
              s(u"Roll 9223372036854775807 1"));
}

TEST(TextUtilitiesTest, CounterRejectsFormatsThatAreNotOneIntegerConversion)
{
    // A format needs exactly one integer conversion of an accepted form; "100%" fails because its
    // percent sign is not doubled. The text already ends in a counter, which shows that the format
    // is checked in that case too.
    for (const char16_t* format : {u"", u"Frame", u"%s", u"%d %d", u"%f", u"%n", u"%hd", u"%99999d", u"100%"}) {
        EXPECT_THROW(incrementingCounter(s(u"Roll 1"), 1, 1, s(format), s(u" ")), CounterFormatError)
            << QString::fromUtf16(format).toStdString();
    }
}

TEST(TextUtilitiesTest, PaddingNumbersFillsShortDigitRuns)
{
    // Each run of digits is padded on its own, and 2024 is already longer than 3, so it stays
    // whole.
    EXPECT_EQ(paddingNumbers(s(u"Roll 7, frame 12, 2024"), 3, s(u"0")), s(u"Roll 007, frame 012, 2024"));
    // One digit is missing and the padding text goes in undivided, so the result is longer than
    // the width asked for.
    EXPECT_EQ(paddingNumbers(s(u"7"), 2, s(u"ab")), s(u"ab7"));
    EXPECT_EQ(paddingNumbers(s(u"7"), 1, s(u"0")), s(u"7"));
    EXPECT_EQ(paddingNumbers(s(u"\U0001F39E 7 e\u0301 8"), 2, s(u"0")), s(u"\U0001F39E 07 e\u0301 08"));
    QString text = s(u"frame 3");
    padNumbers(text, 2, s(u"0"));
    EXPECT_EQ(text, s(u"frame 03"));
}

TEST(TextUtilitiesTest, PathExtensionsOnPlainTexts)
{
    // Each row gives the text, its extension and the text without it. The part after the last dot
    // counts even when that dot comes first, so ".profile" is all extension and leaves an empty
    // text. "name." has an empty extension but still loses its dot.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"archive.tar.gz", u"gz", u"archive.tar"},
        {u".profile", u"profile", u""},
        {u"name.", u"", u"name"},
        {u"README", u"", u"README"},
        {u"", u"", u""},
    };
    for (const auto& [text, extension, deleted] : cases) {
        EXPECT_EQ(pathExtension(s(text)), s(extension)) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(deletingPathExtension(s(text)), s(deleted)) << QString::fromUtf16(text).toStdString();
    }
    EXPECT_EQ(appendingPathExtension(s(u"photo"), s(u"jpg")), s(u"photo.jpg"));
    EXPECT_EQ(appendingPathExtension(s(u"photo"), s(u".jpg")), s(u"photo.jpg"));
    // Only a dot at the start of the extension is dropped. One at the end of the text stays, which
    // gives two.
    EXPECT_EQ(appendingPathExtension(s(u"photo."), s(u"jpg")), s(u"photo..jpg"));
    EXPECT_FALSE(hasPathExtension(s(u"photo.JPG"), s(u"jpg")));
    EXPECT_TRUE(hasPathExtension(s(u"photo.JPG"), s(u".JPG")));
    // An empty extension matches a text that has none.
    EXPECT_TRUE(hasPathExtension(s(u"README"), QString()));

    QString name = s(u"scan.tif");
    deletePathExtension(name);
    appendPathExtension(name, s(u"jpg"));
    EXPECT_EQ(name, s(u"scan.jpg"));
}

TEST(TextUtilitiesTest, NaturalOrderComparesDigitRunsByValue)
{
    EXPECT_TRUE(localizedStandardLess(s(u"file9"), s(u"file10")));
    EXPECT_FALSE(localizedStandardLess(s(u"file10"), s(u"file9")));
    // A text must not be less than itself; sorting with this function as the comparison relies on
    // that.
    EXPECT_FALSE(localizedStandardLess(s(u"file9"), s(u"file9")));
    EXPECT_EQ(localizedStandardCompare(s(u"file9"), s(u"file9")), 0);
    EXPECT_TRUE(localizedStandardLess(s(u"apple"), s(u"Banana")));
    // The numbers decide before case does: 2 comes before 10 although the first letters differ in
    // case.
    EXPECT_TRUE(localizedStandardLess(s(u"Roll 2"), s(u"roll 10")));
    // Texts equal but for case still have a fixed, antisymmetric order.
    const int forwards = localizedStandardCompare(s(u"roll"), s(u"Roll"));
    EXPECT_NE(forwards, 0);
    EXPECT_EQ(forwards < 0, localizedStandardCompare(s(u"Roll"), s(u"roll")) > 0);
}

} // namespace
