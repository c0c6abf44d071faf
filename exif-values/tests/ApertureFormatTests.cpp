/*
 * Checks how an f-number is written in four styles, read back from text, converted to and from
 * APEX values, and stored as JSON. Tables of rows drive most of the tests. Display texts go
 * through inEnglishAndGerman and parsing through expectParseTable; both switch the default locale
 * and restore it afterwards. The tests share only a constant, so they can run in any order.
 */
#include "ApertureFormat.h"

#include "ExifDecodingError.h"
#include "ExifValuesTestLocale.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace {

using Style = ApertureFormat::Style;
using Code = ExposureParseError::Code;

// One code point outside the BMP, hence two UTF-16 units in the QString.
const QString fancyF = QString::fromUcs4(U"\U0001D453");

TEST(ApertureFormatTest, WritesTheFourStylesInTheCurrentLocale)
{
    struct Row
    {
        double value;
        Style style;
        LocalizedText expected;
    };
    // fNumber(5, 0) is about 5.657 and is cut to 5.6, where rounding would give 5.7. fNumber(6, 0)
    // lands just above 8 and so takes the whole-number rule. fNumber(9, 0) is about 22.63 and
    // becomes 23.
    const std::vector<Row> rows {
        { 2.8, Style::plain, { u"2.8", u"2,8" } },
        { 2.8, Style::fStop, { u"f/2.8", u"f/2,8" } },
        { 2.8, Style::fancy, { u"\U0001D4532.8", u"\U0001D4532,8" } },
        { 2.8, Style::ratio, { u"1\u22362.8", u"1\u22362,8" } },
        { 4.0, Style::fStop, { u"f/4", u"f/4" } },
        { 0.05, Style::fStop, { u"f/0", u"f/0" } }, // positive, so prefixed, though cut to 0
        // Below 8 cut to one decimal, never rounded up.
        { 1.96, Style::fStop, { u"f/1.9", u"f/1,9" } },
        { 7.99, Style::fStop, { u"f/7.9", u"f/7,9" } },
        // From 8 up the nearest whole number, halves away from zero.
        { 8.5, Style::fStop, { u"f/9", u"f/9" } },
        { 11.4, Style::fStop, { u"f/11", u"f/11" } },
        { 15.5, Style::fStop, { u"f/16", u"f/16" } },
        { 22.6, Style::fStop, { u"f/23", u"f/23" } },
        { ApertureFormat::fNumber(9, 0), Style::fStop, { u"f/23", u"f/23" } },
        { ApertureFormat::fNumber(5, 0), Style::fStop, { u"f/5.6", u"f/5,6" } },
        { ApertureFormat::fNumber(6, 0), Style::fStop, { u"f/8", u"f/8" } }, // 8.000…004
        { 1024, Style::fStop, { u"f/1,024", u"f/1.024" } },
    };
    for (const Row& row : rows) {
        // The compared texts do not show which input they came from, so the trace adds the value
        // to a failure message.
        SCOPED_TRACE(row.value);
        inEnglishAndGerman(row.expected, [&](const QString& expected) {
            EXPECT_EQ(ApertureFormat::aperture(row.style).format(row.value), expected);
        });
    }
}

TEST(ApertureFormatTest, WritesNothingForValuesNotAboveZero)
{
    for (Style style : ApertureFormat::allStyles()) {
        // -0.0 compares equal to 0 and NaN is above nothing, so both belong to the values not
        // above zero.
        for (double value : { 0.0, -0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                 -std::numeric_limits<double>::infinity() }) {
            // QString() compares equal to an empty text as well as to a null one, so either
            // passes.
            EXPECT_EQ(ApertureFormat(style).format(value), QString()) << value;
        }
    }
    // The same limit holds for the bare number, which takes no style.
    EXPECT_EQ(ApertureFormat::numberText(-1), QString());
}

TEST(ApertureFormatTest, ParsesWhatSurroundsTheNumberAway)
{
    // Only a text that is empty from the start gives emptyString; one with nothing left after
    // trimming gives couldNotParse. Trimming works on the ends alone: "f/2.8 (wide open)" loses
    // its tail, while the blank inside "f/2 8" stays and makes the number unreadable. A zero
    // reports negativeNumber, the code for a number that is not above 0.
    expectParseTable(ApertureFormat::Strategy(),
        {
            { u"f/2.8", 2.8 },
            { u"\U0001D4532.8", 2.8 },
            { u"2.8", 2.8 },
            { u" 2.8 mm", 2.8 },
            { u"-2.8", 2.8 }, // the minus sign falls away with the rest
            { u".5", 0.5 },
            { u"F22", 22 },
            { u"f/2.8 (wide open)", 2.8 },
            // The ratio style begins with a digit, so its own output does not read back.
            { u"1\u22362.8", std::nullopt, Code::couldNotParse },
            { u"", std::nullopt, Code::emptyString },
            { u" ", std::nullopt, Code::couldNotParse },
            { u"f/", std::nullopt, Code::couldNotParse },
            { u"0", std::nullopt, Code::negativeNumber },
            { u"0.0", std::nullopt, Code::negativeNumber },
            { u"2,8", std::nullopt, Code::couldNotParse }, // a decimal comma is never a decimal point
            { u"1.2.8", std::nullopt, Code::couldNotParse },
            { u"f/2 8", std::nullopt, Code::couldNotParse },
        });
}

TEST(ApertureFormatTest, StylesHaveFixedRawTexts)
{
    // List equality compares element by element, so this fixes the order of the styles too.
    EXPECT_EQ(ApertureFormat::allStyles(),
        (QList<Style> { Style::plain, Style::fStop, Style::fancy, Style::ratio }));
    // The two functions must be inverse to each other, since JSON stores a style as its raw text.
    for (Style style : ApertureFormat::allStyles())
        EXPECT_EQ(ApertureFormat::styleFromRawValue(ApertureFormat::rawValue(style)), style);
    EXPECT_EQ(ApertureFormat::rawValue(Style::fStop), u"fStop");
    // The lookup is case-sensitive: of these spellings only "fStop" names the style.
    EXPECT_EQ(ApertureFormat::styleFromRawValue(u"fstop"), std::nullopt);
    EXPECT_EQ(ApertureFormat::styleFromRawValue(u"FStop"), std::nullopt);
    EXPECT_EQ(ApertureFormat::styleFromRawValue(u""), std::nullopt);
    EXPECT_EQ(ApertureFormat::prefix(Style::fancy), fancyF);
    EXPECT_EQ(ApertureFormat::prefix(Style::ratio), u"1\u2236");
    EXPECT_EQ(ApertureFormat::prefix(Style::plain), u"");
}

TEST(ApertureFormatTest, ConvertsBetweenFNumbersAndApexValues)
{
    // The two arguments are added, and the result is the square root of 2 raised to that sum: 3 +
    // 0.5 gives 2^1.75 = 3.3636.
    EXPECT_NEAR(ApertureFormat::fNumber(3, 0), 2.8284, 1e-4);
    EXPECT_NEAR(ApertureFormat::fNumber(5, 0), 5.6569, 1e-4);
    EXPECT_NEAR(ApertureFormat::fNumber(3, 0.5), 3.3636, 1e-4);
    EXPECT_DOUBLE_EQ(ApertureFormat::fNumber(0, 0), 1);

    struct Row
    {
        double fNumber;
        int apertureValue;
    };
    // The way back is 2 * log2(fNumber), taken to the nearest whole number: 2.8 gives 2.97 and so
    // 3, where cutting would give 2. Below f/1 the value turns negative, as 0.5 gives -2.
    for (const Row& row : std::vector<Row> {
             { 2.8, 3 }, { 1.4, 1 }, { 5.6, 5 }, { 1.0, 0 }, { 16, 8 }, { 22, 9 }, { 0.5, -2 } }) {
        EXPECT_EQ(ApertureFormat::apertureValue(row.fNumber), row.apertureValue) << row.fNumber;
    }
    // None of these has a finite logarithm, so there is no whole number to return.
    for (double value :
        { 0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() }) {
        EXPECT_EQ(ApertureFormat::apertureValue(value), std::nullopt) << value;
    }
}

TEST(ApertureFormatTest, EqualityAndJsonFollowTheStyle)
{
    EXPECT_EQ(ApertureFormat::aperture(), ApertureFormat(Style::plain));
    EXPECT_NE(ApertureFormat(Style::fStop), ApertureFormat(Style::ratio));
    // Unequal formats hash apart.
    const Style styles[] = {Style::plain, Style::fStop, Style::ratio, Style::fancy};
    for (Style left : styles) {
        for (Style right : styles) {
            // Equal formats must share a hash, so only pairs of different styles are compared.
            if (left != right) {
                EXPECT_NE(qHash(ApertureFormat(left)), qHash(ApertureFormat(right)));
            }
        }
    }
    // The set drops the second element only if qHash and equality both treat the two as the same.
    EXPECT_EQ(
        (QSet<ApertureFormat> { ApertureFormat(Style::fancy), ApertureFormat(Style::fancy) }).size(), 1);

    const nlohmann::json json = ApertureFormat(Style::fancy);
    EXPECT_EQ(json, nlohmann::json::parse(R"({"parseStrategy": {}, "style": "fancy"})"));
    EXPECT_EQ(json.get<ApertureFormat>(), ApertureFormat(Style::fancy));
    // A style on its own is a bare JSON string, not an object.
    EXPECT_EQ(nlohmann::json(Style::ratio), "ratio");

    struct Row
    {
        const char* json;
        ExifDecodingError::Kind kind;
    };
    // An unknown style text is dataCorrupted, a value of the wrong JSON type typeMismatch, and an
    // absent key keyNotFound. In the last row the document itself is a string where an object is
    // needed.
    for (const Row& row : std::vector<Row> {
             { R"({"parseStrategy": {}, "style": "FStop"})", ExifDecodingError::Kind::dataCorrupted },
             { R"({"parseStrategy": {}, "style": 1})", ExifDecodingError::Kind::typeMismatch },
             { R"({"parseStrategy": {}})", ExifDecodingError::Kind::keyNotFound },
             { R"({"style": "plain"})", ExifDecodingError::Kind::keyNotFound },
             { R"("plain")", ExifDecodingError::Kind::typeMismatch },
         }) {
        SCOPED_TRACE(row.json);
        try {
            (void)nlohmann::json::parse(row.json).get<ApertureFormat>();
            // Reached only when nothing was thrown; without it a successful decode would pass
            // unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const ExifDecodingError& error) {
            EXPECT_EQ(error.kind(), row.kind);
        }
    }
    // A strategy holds nothing: any value where one is expected reads.
    EXPECT_EQ(nlohmann::json::parse(R"({"parseStrategy": 7, "style": "plain"})").get<ApertureFormat>(),
        ApertureFormat(Style::plain));
}

} // namespace
