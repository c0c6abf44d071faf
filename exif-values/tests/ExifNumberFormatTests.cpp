/*
 * Checks the number texts that the formats build on. The coded form is the same in every locale
 * and must survive a round trip; the display form follows the default locale and may lose digits.
 * Trimming, which strips the surroundings of a number before it is read, is tested apart from
 * reading. Tests that depend on the locale run their rows under an English and a German default.
 */
#include "ExifNumberFormat.h"

#include "ExifValuesTestLocale.h"

namespace {

TEST(ExifNumberFormatTest, ReadsOnlyTheWholeLocaleIndependentDecimalForm)
{
    struct Row
    {
        const char16_t* text;
        std::optional<double> value;
    };
    // Digits on one side of the point are enough, as in ".5" and "5."; a lone point or sign has
    // none. Blanks at the ends fail because removing them is left to trimmed().
    const std::vector<Row> rows {
        { u"2.8", 2.8 },
        { u"50", 50 },
        { u".5", 0.5 },
        { u"5.", 5 },
        { u"-35", -35 },
        { u"+4", 4 },
        { u"0", 0 },
        { u"0.000125", 0.000125 },
        { u"", std::nullopt },
        { u".", std::nullopt },
        { u"-", std::nullopt },
        { u" 2.8", std::nullopt },
        { u"2.8 ", std::nullopt },
        { u"2,8", std::nullopt },
        { u"1,000", std::nullopt },
        { u"1.2.3", std::nullopt },
        { u"1e3", std::nullopt },
        { u"inf", std::nullopt },
        { u"nan", std::nullopt },
        { u"--1", std::nullopt },
        { u"\u0662.\u0668", std::nullopt }, // Arabic-Indic digits are not the coded form
        { u"0x10", std::nullopt },
    };
    inEachLocale([&] {
        for (const Row& row : rows) {
            const QString text = QString::fromUtf16(row.text);
            SCOPED_TRACE(text.toStdString());
            const auto value = ExifNumberFormat::parseCoded(text);
            // A failed assertion returns from the lambda only: it skips the remaining rows of this
            // locale, and the next locale still runs. It also guards the access to row.value
            // below.
            ASSERT_EQ(value.has_value(), row.value.has_value());
            if (value) {
                EXPECT_DOUBLE_EQ(*value, *row.value);
            }
        }
    });
}

TEST(ExifNumberFormatTest, CodedFormIgnoresTheLocaleAndReadsBackExactly)
{
    inEachLocale([] {
        EXPECT_EQ(ExifNumberFormat::coded(1.8), u"1.8");
        EXPECT_EQ(ExifNumberFormat::coded(50), u"50");
        EXPECT_EQ(ExifNumberFormat::coded(12345.25), u"12345.25");
        // The sign of a negative zero must not show.
        EXPECT_EQ(ExifNumberFormat::coded(-0.0), u"0");
        // The comparison is exact, so 1.0 / 3 needs more than the six decimals of the display
        // form. As parseCoded refuses exponents, 1e-7 has to be written out in plain decimals.
        for (double value : { 2.8, 3.5, 0.1, 1.0 / 3, 12.75, 1e-7, 4096.0 })
            EXPECT_EQ(ExifNumberFormat::parseCoded(ExifNumberFormat::coded(value)), value) << value;
    });
}

TEST(ExifNumberFormatTest, DisplaysInTheCurrentLocale)
{
    struct Row
    {
        double value;
        ExifNumberFormat::Grouping grouping;
        LocalizedText expected;
    };
    using G = ExifNumberFormat::Grouping;
    // Display keeps at most six decimals: 2.0 / 3 is rounded up to 0.666667, and -1e-9 becomes 0
    // without its minus sign.
    const std::vector<Row> rows {
        { 50.0, G::locale, { u"50", u"50" } },
        { 18.5, G::locale, { u"18.5", u"18,5" } },
        { 1000, G::locale, { u"1,000", u"1.000" } },
        { 1000, G::none, { u"1000", u"1000" } },
        { 1234567.5, G::locale, { u"1,234,567.5", u"1.234.567,5" } },
        { -0.5, G::locale, { u"-0.5", u"-0,5" } },
        { 1.0 / 3, G::locale, { u"0.333333", u"0,333333" } },
        { 2.0 / 3, G::locale, { u"0.666667", u"0,666667" } },
        { -1e-9, G::locale, { u"0", u"0" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        inEnglishAndGerman(row.expected, [&](const QString& expected) {
            EXPECT_EQ(ExifNumberFormat::display(row.value, row.grouping), expected);
        });
    }
}

TEST(ExifNumberFormatTest, IsoSpeedHasNoGroupingAndCompensationAlwaysASignButForZero)
{
    // With grouping the two locales would differ here, "3,200" against "3.200".
    inEnglishAndGerman({ u"3200", u"3200" },
        [](const QString& expected) { EXPECT_EQ(ExifNumberFormat::isoSpeed(quint16(3200)), expected); });
    inEnglishAndGerman({ u"25000", u"25000" },
        [](const QString& expected) { EXPECT_EQ(ExifNumberFormat::isoSpeed(25000), expected); });

    struct Row
    {
        double value;
        LocalizedText expected;
    };
    // The plus sign depends on what is shown, not on the value alone: 1e-9 is above 0 but displays
    // as 0 and so gets no sign.
    const std::vector<Row> rows {
        { 1, { u"+1", u"+1" } },
        { -0.5, { u"-0.5", u"-0,5" } },
        { 0.33, { u"+0.33", u"+0,33" } },
        { 0, { u"0", u"0" } },
        { -0.0, { u"0", u"0" } },
        { 1e-9, { u"0", u"0" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        inEnglishAndGerman(row.expected, [&](const QString& expected) {
            EXPECT_EQ(ExifNumberFormat::exposureCompensation(row.value), expected);
            // float(0.33) is about 0.330000013 as a double; rounding to six decimals brings it
            // back to the same text.
            EXPECT_EQ(ExifNumberFormat::exposureCompensation(float(row.value)), expected);
        });
    }
    // Integer values of every width take the same rule.
    EXPECT_EQ(ExifNumberFormat::exposureCompensation(2), u"+2");
    // An integer zero goes without a sign like the floating-point ones above.
    EXPECT_EQ(ExifNumberFormat::exposureCompensation(0), u"0");
    EXPECT_EQ(ExifNumberFormat::exposureCompensation(-1), u"-1");
    EXPECT_EQ(ExifNumberFormat::exposureCompensation(quint16(3)), u"+3");
}

TEST(ExifNumberFormatTest, TrimsWholeCodePointsAtBothEndsOnly)
{
    // It captures nothing, so the unary plus in the calls below can turn it into a plain function
    // pointer.
    const auto notDigit = [](char32_t c) { return !QChar::isDigit(c); };
    // U+1D7D0 MATHEMATICAL BOLD DIGIT TWO is a digit outside the BMP: it must
    // be tested as one character, not as two halves of a surrogate pair.
    const QString boldTwo = QString::fromUcs4(U"\U0001D7D0");
    const QString text = QStringLiteral("ab") + boldTwo + QStringLiteral("x1cd");
    // Only "ab" and "cd" go: the x stands between two digits, and trimming stops at the first
    // digit met from either end.
    EXPECT_EQ(ExifNumberFormat::trimmed(text, +notDigit), QString(boldTwo + QStringLiteral("x1")));
    // The leading letter is a surrogate pair as well and must be dropped whole.
    EXPECT_EQ(ExifNumberFormat::trimmed(QString::fromUcs4(U"\U0001D4532.8mm"), +notDigit), u"2.8");
    // When no character is kept the result is empty, the same as for an empty input.
    EXPECT_EQ(ExifNumberFormat::trimmed(u"abc", +notDigit), u"");
    EXPECT_EQ(ExifNumberFormat::trimmed(u"", +notDigit), u"");
    // The line feed counts as a blank.
    EXPECT_EQ(ExifNumberFormat::trimmed(u" 35 mm\n", ExifNumberFormat::isLetterOrBlank), u"35");
    // U+0301 is a combining accent, a mark rather than a letter, yet it must be dropped too or
    // trimming would stop before the 50. Letters outside ASCII, here Cyrillic, count as letters.
    EXPECT_EQ(
        ExifNumberFormat::trimmed(u"\u00E9\u0301 50 \u043C\u043C", ExifNumberFormat::isLetterOrBlank), u"50");
}

} // namespace
