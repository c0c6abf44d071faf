/*
 * Fixes the texts that FocalLengthFormat and ShutterSpeedFormat write and read, together with
 * their equality, hashes and JSON forms. Formatting tests go through inEnglishAndGerman, which
 * hands the check the text expected for the locale in force. Parsing tests give expectParseTable a
 * strategy and rows holding either a number or an error code. The two directions are not mirror
 * images: texts that format() can write, such as 18,5mm or 1,000s, are refused by the parsers.
 */
#include "FocalLengthFormat.h"
#include "ShutterSpeedFormat.h"

#include "ExifDecodingError.h"
#include "ExifValuesTestLocale.h"

#include <limits>

namespace {

using Code = ExposureParseError::Code;

struct FormatRow
{
    double value;
    LocalizedText expected;
};

TEST(FocalLengthFormatTest, WritesUnreducedMillimetres)
{
    // Lengths that are zero, negative or not a number write an empty text, not a number with a
    // unit. Grouping follows the locale, and 55.55 keeps both decimals.
    const std::vector<FormatRow> rows {
        { 50, { u"50mm", u"50mm" } },
        { 18.5, { u"18.5mm", u"18,5mm" } },
        { 55.55, { u"55.55mm", u"55,55mm" } },
        { 1200, { u"1,200mm", u"1.200mm" } },
        { 0, { u"", u"" } },
        { -35, { u"", u"" } },
        { std::numeric_limits<double>::quiet_NaN(), { u"", u"" } },
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.value);
        inEnglishAndGerman(row.expected, [&](const QString& expected) {
            EXPECT_EQ(FocalLengthFormat::focalLength().format(row.value), expected);
        });
    }
}

TEST(FocalLengthFormatTest, ParsesAroundLettersAndBlanksOnly)
{
    // Letters and blanks are dropped at the two ends, and the rest must read as one number.
    // "24-70mm" shrinks to 24-70 and fails, and the full stop in "50mm." shields the unit from
    // trimming. "mm" shrinks to nothing yet gives couldNotParse: emptyString is for input that was
    // empty to begin with. Zero shares the negativeNumber code.
    expectParseTable(FocalLengthFormat::Strategy(),
        {
            { u"50mm", 50 },
            { u"50 mm", 50 },
            { u" 35", 35 },
            { u"f50", 50 },
            { u"18.5\tmm\n", 18.5 },
            { u"85\u00A0\u043C\u043C", 85 }, // a non-breaking space and a Cyrillic unit
            { u"-35mm", std::nullopt, Code::negativeNumber }, // the minus sign stays
            { u"0", std::nullopt, Code::negativeNumber },
            { u"24-70mm", std::nullopt, Code::couldNotParse },
            { u"1,000", std::nullopt, Code::couldNotParse },
            { u"18,5mm", std::nullopt, Code::couldNotParse },
            { u"mm", std::nullopt, Code::couldNotParse },
            { u"50mm.", std::nullopt, Code::couldNotParse },
            { u"", std::nullopt, Code::emptyString },
        });
}

TEST(ShutterSpeedFormatTest, WritesRoundedTimes)
{
    // Below one second the reciprocal is rounded, from one second on the time itself: 0.6 gives
    // 1.67 and so 1/2s, and 0.8 gives 1.25 and so 1/1s. Halves go up, 2.5 to 3s and not to the
    // even 2. A negative time counts as below one second and keeps its sign in the denominator.
    const std::vector<FormatRow> rows {
        { 0.004, { u"1/250s", u"1/250s" } },
        { 0.000125, { u"1/8000s", u"1/8000s" } }, // no grouping in the denominator
        { 0.3, { u"1/3s", u"1/3s" } },
        { 0.6, { u"1/2s", u"1/2s" } },
        { 0.8, { u"1/1s", u"1/1s" } },
        { 1, { u"1s", u"1s" } },
        { 1.5, { u"2s", u"2s" } },
        { 2.5, { u"3s", u"3s" } },
        { 1000, { u"1,000s", u"1.000s" } }, // whole seconds keep the grouping
        { -0.5, { u"1/-2s", u"1/-2s" } },
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.value);
        inEnglishAndGerman(row.expected, [&](const QString& expected) {
            EXPECT_EQ(ShutterSpeedFormat::shutterSpeed().format(row.value), expected);
        });
    }
}

TEST(ShutterSpeedFormatTest, WritesUnroundedTimes)
{
    // With rounding off, 1 / 0.3 stops at six decimals. The denominator takes the locale's decimal
    // sign but still no grouping, as 2500 shows.
    const std::vector<FormatRow> rows {
        { 0.4, { u"1/2.5s", u"1/2,5s" } },
        { 1.5, { u"1.5s", u"1,5s" } },
        { 0.3, { u"1/3.333333s", u"1/3,333333s" } },
        { 0.0004, { u"1/2500s", u"1/2500s" } },
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.value);
        inEnglishAndGerman(row.expected, [&](const QString& expected) {
            EXPECT_EQ(ShutterSpeedFormat::shutterSpeed(false).format(row.value), expected);
        });
    }
}

TEST(ShutterSpeedFormatTest, WritesZeroAndNotANumberWithoutFailing)
{
    const QString zero = ShutterSpeedFormat().format(0);
    // The size check asks for at least one character between prefix and unit, since "1/s" is three
    // long; how infinity is spelled is left open.
    EXPECT_TRUE(zero.startsWith(u"1/") && zero.endsWith(u's') && zero.size() > 3) << zero.toStdString();
    const QString nan = ShutterSpeedFormat().format(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(!nan.startsWith(u"1/") && nan.endsWith(u's') && nan.size() > 1) << nan.toStdString();
}

TEST(ShutterSpeedFormatTest, ParsesFractionsAndSeconds)
{
    // A fraction needs the numerator 1 and no blank after the slash. Unlike in the focal length
    // parser, zero and negative numbers give couldNotParse here.
    expectParseTable(ShutterSpeedFormat::Strategy(),
        {
            { u"1/250s", 0.004 },
            { u"1/250", 0.004 },
            { u" 1/250 sec", 0.004 },
            { u"1/2.5", 0.4 },
            { u"1/8000s", 0.000125 },
            { u"2s", 2 },
            { u"30 sec", 30 },
            { u"0.5", 0.5 },
            { u"0", std::nullopt, Code::couldNotParse },
            { u"-1", std::nullopt, Code::couldNotParse },
            { u"1/", std::nullopt, Code::couldNotParse },
            { u"2/3", std::nullopt, Code::couldNotParse },
            { u"1/ 250", std::nullopt, Code::couldNotParse },
            { u"1/2,5", std::nullopt, Code::couldNotParse },
            { u"1,000s", std::nullopt, Code::couldNotParse },
            { u"", std::nullopt, Code::emptyString },
            // A reciprocal is checked like a plain number: neither an infinite
            // nor a negative time is a shutter speed.
            { u"1/0", std::nullopt, Code::couldNotParse },
            { u"1/0.0", std::nullopt, Code::couldNotParse },
            { u"1/-4", std::nullopt, Code::couldNotParse },
            { u"1/-0", std::nullopt, Code::couldNotParse },
        });
}

TEST(ShutterSpeedFormatTest, FormattedTextsReadBack)
{
    inEachLocale([] {
        // These values lose nothing to rounding: 0.000125 is written 1/8000s, and 1 / 8000 gives
        // it back. A time such as 0.3 would return as a third.
        for (double seconds : { 0.004, 0.000125, 0.5, 2.0, 30.0 }) {
            // The German display writes decimals with a comma, so only whole
            // denominators and seconds are compared here.
            EXPECT_DOUBLE_EQ(
                ShutterSpeedFormat::Strategy().parse(ShutterSpeedFormat().format(seconds)), seconds);
        }
    });
}

TEST(FocalLengthAndShutterSpeedFormatTest, EqualityAndJson)
{
    EXPECT_EQ(FocalLengthFormat(), FocalLengthFormat::focalLength());
    EXPECT_EQ(qHash(FocalLengthFormat()), qHash(FocalLengthFormat::focalLength()));
    EXPECT_EQ(nlohmann::json(FocalLengthFormat()), nlohmann::json::parse(R"({"parseStrategy": {}})"));
    EXPECT_EQ(
        nlohmann::json::parse(R"({"parseStrategy": {}})").get<FocalLengthFormat>(), FocalLengthFormat());
    EXPECT_THROW((void)nlohmann::json::parse("{}").get<FocalLengthFormat>(), ExifDecodingError);

    EXPECT_EQ(ShutterSpeedFormat::shutterSpeed(), ShutterSpeedFormat(true));
    EXPECT_NE(ShutterSpeedFormat(true), ShutterSpeedFormat(false));
    EXPECT_NE(qHash(ShutterSpeedFormat(true)), qHash(ShutterSpeedFormat(false)));
    const nlohmann::json json = ShutterSpeedFormat(false);
    EXPECT_EQ(json, nlohmann::json::parse(R"({"roundValue": false, "parseStrategy": {}})"));
    EXPECT_EQ(json.get<ShutterSpeedFormat>(), ShutterSpeedFormat(false));
    EXPECT_TRUE(nlohmann::json::parse(R"({"roundValue": true, "parseStrategy": {}})")
                    .get<ShutterSpeedFormat>()
                    .roundValue());
    // Both keys are required, and roundValue must be a JSON boolean: the number 1 is not
    // converted.
    EXPECT_THROW(
        (void)nlohmann::json::parse(R"({"parseStrategy": {}})").get<ShutterSpeedFormat>(), ExifDecodingError);
    EXPECT_THROW(
        (void)nlohmann::json::parse(R"({"roundValue": 1, "parseStrategy": {}})").get<ShutterSpeedFormat>(),
        ExifDecodingError);
}

} // namespace
