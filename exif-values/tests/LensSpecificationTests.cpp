/*
 * Pins down LensSpecification, a pair of specs for focal length and aperture, where a spec is a
 * single value, a range or not specified. The value is compared in memory, written as a coded text
 * of four numbers, read back from it, and sent through JSON as a string holding that text. Coding
 * keeps less than the value holds, so some forms merge on the way back. The coded text and the
 * printed Lens form must not change with the locale, while a spec's own description() follows it.
 */
#include "LensSpecification.h"

#include "ExifDecodingError.h"
#include "ExifValuesTestLocale.h"

namespace {

using Spec = LensSpecification::Spec;

TEST(LensSpecificationTest, SpecOperationsFollowTheKind)
{
    const Spec fixed = Spec::fixed(50);
    EXPECT_TRUE(fixed.isFixed());
    EXPECT_EQ(fixed.array(), QList<double> { 50 });
    EXPECT_EQ(fixed.minValue(), 50);
    EXPECT_EQ(fixed.shortValue(), 50);
    EXPECT_EQ(fixed.maxValue(), 50);

    const Spec range = Spec::range(70, 24); // no order is imposed
    EXPECT_FALSE(range.isFixed());
    EXPECT_EQ(range.array(), (QList<double> { 70, 24 }));
    // minValue() and shortValue() give the first number and maxValue() the last, without comparing
    // them.
    EXPECT_EQ(range.minValue(), 70);
    EXPECT_EQ(range.shortValue(), 70);
    EXPECT_EQ(range.maxValue(), 24);

    const Spec none = Spec::notSpecified();
    EXPECT_FALSE(none.isFixed());
    EXPECT_TRUE(none.array().isEmpty());
    EXPECT_EQ(none.minValue(), std::nullopt);
    EXPECT_EQ(none.maxValue(), std::nullopt);
    EXPECT_EQ(none, Spec());

    // The kind is part of equality, even where the numbers agree or the coded text would be the
    // same.
    EXPECT_NE(Spec::fixed(35), Spec::range(35, 35));
    EXPECT_NE(Spec::fixed(0), Spec::notSpecified());
    EXPECT_NE(Spec::range(24, 70), Spec::range(70, 24));
}

TEST(LensSpecificationTest, SpecDescriptionUsesTheCurrentLocale)
{
    struct Row
    {
        Spec part;
        LocalizedText expected;
    };
    // Equal ends collapse to one number here, whereas LensSpecificationFormat writes 35 twice. The
    // separator is a plain hyphen.
    const std::vector<Row> rows {
        { Spec::fixed(50), { u"50", u"50" } },
        { Spec::fixed(1.8), { u"1.8", u"1,8" } },
        { Spec::range(24, 70), { u"24-70", u"24-70" } },
        { Spec::range(2.8, 4), { u"2.8-4", u"2,8-4" } },
        { Spec::range(35, 35), { u"35", u"35" } },
        { Spec::notSpecified(), { u"", u"" } },
    };
    for (const Row& row : rows) {
        inEnglishAndGerman(
            row.expected, [&](const QString& expected) { EXPECT_EQ(row.part.description(), expected); });
    }
}

TEST(LensSpecificationTest, BuildsFromLensRecordFields)
{
    // An absent maximum makes a fixed spec, a given one a range.
    EXPECT_EQ(LensSpecification(50, std::nullopt, 1.8, std::nullopt),
        LensSpecification(Spec::fixed(50), Spec::fixed(1.8)));
    EXPECT_EQ(LensSpecification(24, 70, 2.8, 4), LensSpecification(Spec::range(24, 70), Spec::range(2.8, 4)));
    // The maximum is taken as given, even when not above the minimum.
    EXPECT_EQ(LensSpecification(35, 35, 4, 2.8), LensSpecification(Spec::range(35, 35), Spec::range(4, 2.8)));
}

TEST(LensSpecificationTest, CodedTextIsLocaleIndependent)
{
    struct Row
    {
        LensSpecification lensInfo;
        const char16_t* coded;
    };
    // Each spec takes two places: a fixed value is followed by 0, and one that is not specified is
    // 0 0. There is no grouping, so 1000 stays four plain digits.
    const std::vector<Row> rows {
        { { Spec::range(24, 70), Spec::range(2.8, 4) }, u"24 70 2.8 4" },
        { { Spec::fixed(50), Spec::fixed(1.8) }, u"50 0 1.8 0" },
        { { Spec::notSpecified(), Spec::notSpecified() }, u"0 0 0 0" },
        { { Spec::range(1000, 2000), Spec::fixed(5.6) }, u"1000 2000 5.6 0" },
        { { Spec::range(18, 55.25), Spec::range(3.5, 5.65) }, u"18 55.25 3.5 5.65" },
    };
    inEachLocale([&] {
        for (const Row& row : rows)
            EXPECT_EQ(row.lensInfo.codedText(), QString::fromUtf16(row.coded));
    });
}

TEST(LensSpecificationTest, DecodesTheCodedText)
{
    struct Row
    {
        const char16_t* coded;
        LensSpecification expected;
    };
    // The text is split at single spaces and read in pairs: two different non-zero numbers make a
    // range, one zero or two equal numbers a fixed value, two zeros not specified. In "24 70 2,8
    // 4" the comma makes the third number unreadable, hence 0, and the aperture becomes fixed at
    // 4.
    const std::vector<Row> rows {
        { u"24 70 2.8 4", { Spec::range(24, 70), Spec::range(2.8, 4) } },
        { u"50 0 1.8 0", { Spec::fixed(50), Spec::fixed(1.8) } },
        { u"0 0 0 0", { Spec::notSpecified(), Spec::notSpecified() } },
        { u"70 24 4 2.8", { Spec::range(70, 24), Spec::range(4, 2.8) } }, // never reordered
        { u"0 70 0 4", { Spec::fixed(70), Spec::fixed(4) } },
        { u"35 35 2 2", { Spec::fixed(35), Spec::fixed(2) } },
        // Two spaces enclose an empty number: 50, 0, 1.8, 0 (and a fifth, ignored).
        { u"50  1.8 0 0", { Spec::fixed(50), Spec::fixed(1.8) } },
        // An unreadable number counts as 0.
        { u"abc 50 xyz 1.8", { Spec::fixed(50), Spec::fixed(1.8) } },
        { u"24 70 2,8 4", { Spec::range(24, 70), Spec::fixed(4) } },
        { u" 24 70 2.8 4", { Spec::fixed(24), Spec::range(70, 2.8) } }, // a leading blank shifts the numbers
        { u"24 70 2.8 4 99 12", { Spec::range(24, 70), Spec::range(2.8, 4) } },
        // Fewer than four numbers: the missing ones count as 0.
        { u"50", { Spec::fixed(50), Spec::notSpecified() } },
        { u"", { Spec::notSpecified(), Spec::notSpecified() } },
    };
    inEachLocale([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(QString::fromUtf16(row.coded).toStdString());
            EXPECT_EQ(LensSpecification::fromCodedText(QString::fromUtf16(row.coded)), row.expected);
        }
    });
}

TEST(LensSpecificationTest, RoundTripsThroughJson)
{
    // Each pair holds the value sent and the value expected back. range(35, 35) is coded as 35 35,
    // which reads as fixed; range(0, 70) is coded as 0 70 and loses its lower end.
    const std::vector<std::pair<LensSpecification, LensSpecification>> rows {
        { { Spec::fixed(50), Spec::fixed(1.8) }, { Spec::fixed(50), Spec::fixed(1.8) } },
        { { Spec::range(24, 70), Spec::range(2.8, 4) }, { Spec::range(24, 70), Spec::range(2.8, 4) } },
        { { Spec::range(10.25, 22.75), Spec::range(3.45, 5.65) },
            { Spec::range(10.25, 22.75), Spec::range(3.45, 5.65) } },
        { {}, {} },
        // Forms the coded text cannot tell apart come back in their plain form.
        { { Spec::range(35, 35), Spec::fixed(2) }, { Spec::fixed(35), Spec::fixed(2) } },
        { { Spec::range(0, 70), Spec::fixed(0) }, { Spec::fixed(70), Spec::notSpecified() } },
    };
    inEachLocale([&] {
        for (const auto& [value, expected] : rows) {
            const nlohmann::json json = value;
            ASSERT_TRUE(json.is_string());
            // Going through dump() and parse() tests the JSON text itself, not just the value in
            // memory.
            EXPECT_EQ(nlohmann::json::parse(json.dump()).get<LensSpecification>(), expected) << json.dump();
        }
    });
    EXPECT_EQ(nlohmann::json(LensSpecification(Spec::fixed(50), Spec::fixed(1.8))).dump(), R"("50 0 1.8 0")");

    // Written as try and catch because the error's kind is checked too; reaching ADD_FAILURE means
    // nothing was thrown.
    try {
        (void)nlohmann::json::parse(R"({"focalLength": 50})").get<LensSpecification>();
        ADD_FAILURE() << "an object decoded as a LensSpecification";
    } catch (const ExifDecodingError& error) {
        EXPECT_EQ(error.kind(), ExifDecodingError::Kind::typeMismatch);
    }
    EXPECT_THROW((void)nlohmann::json(50).get<LensSpecification>(), ExifDecodingError);
}

TEST(LensSpecificationTest, PrintsItsFourNumbersAsFloatingPointTexts)
{
    // Unlike in the coded text, whole numbers carry a .0 here.
    inEachLocale([] {
        EXPECT_EQ(
            LensSpecification(Spec::fixed(50), Spec::fixed(1.8)).description(), u"Lens (50.0 0.0 1.8 0.0)");
        EXPECT_EQ(LensSpecification(Spec::range(24, 70), Spec::range(2.8, 4)).description(),
            u"Lens (24.0 70.0 2.8 4.0)");
        EXPECT_EQ(LensSpecification().description(), u"Lens (0.0 0.0 0.0 0.0)");
    });
    QString printed;
    QDebug(&printed) << LensSpecification(Spec::fixed(35), Spec::fixed(2));
    // trimmed() takes off the blank that QDebug can leave after an item.
    EXPECT_EQ(printed.trimmed(), u"Lens (35.0 0.0 2.0 0.0)");
}

} // namespace
