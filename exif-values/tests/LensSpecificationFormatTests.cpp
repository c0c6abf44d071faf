/*
 * Checks how LensSpecificationFormat turns a lens's focal lengths and apertures into one line of
 * text, and how the style itself is coded as JSON. A row pairs a lens with a style; the style
 * picks for each of the two parts the range, the lower end, the upper end or nothing, and also the
 * aperture notation. The rows run in English and German, so decimal and grouping signs differ
 * while the dash between two ends stays the same.
 */
#include "LensSpecificationFormat.h"

#include "ExifDecodingError.h"
#include "ExifValuesTestLocale.h"

#include <QSet>

namespace {

using Spec = LensSpecification::Spec;
using Values = LensSpecificationFormat::LensValues;
using Style = ApertureFormat::Style;

const LensSpecification zoom(Spec::range(24, 70), Spec::range(2.8, 4));

TEST(LensSpecificationFormatTest, WritesFocalLengthAndAperture)
{
    struct Row
    {
        const char* name;
        LensSpecification lensInfo;
        LensSpecificationFormat style;
        LocalizedText expected;
    };
    const LensSpecificationFormat standard = LensSpecificationFormat::lens();
    // A space joins the two parts when both are present, so leaving one out leaves no stray blank.
    // Presence depends on the spec and the chosen values, not on the text that comes out.
    // Apertures are reduced before writing, 1.95 to 1.9 and 22.6 to 23, while the focal length
    // 55.5 keeps its decimal. Asking for one end of a fixed value gives that value.
    const std::vector<Row> rows {
        { "zoom", zoom, standard, { u"24\u201370mm f/2.8\u20134", u"24\u201370mm f/2,8\u20134" } },
        { "prime", { Spec::fixed(50), Spec::fixed(1.8) }, standard, { u"50mm f/1.8", u"50mm f/1,8" } },
        { "equal ends stay two", { Spec::range(35, 35), Spec::fixed(2) }, standard,
            { u"35\u201335mm f/2", u"35\u201335mm f/2" } },
        { "apertures reduced, focal lengths not", { Spec::range(18, 55.5), Spec::range(1.95, 22.6) },
            standard, { u"18\u201355.5mm f/1.9\u201323", u"18\u201355,5mm f/1,9\u201323" } },
        { "no focal length", { Spec::notSpecified(), Spec::fixed(2.8) }, standard, { u"f/2.8", u"f/2,8" } },
        { "nothing", {}, standard, { u"", u"" } },
        { "min", zoom, LensSpecificationFormat::lens(Values::min, Values::min, Style::fStop),
            { u"24mm f/2.8", u"24mm f/2,8" } },
        { "max", zoom, LensSpecificationFormat::lens(Values::max, Values::max, Style::fStop),
            { u"70mm f/4", u"70mm f/4" } },
        { "min of a fixed value", { Spec::fixed(50), Spec::fixed(1.4) },
            LensSpecificationFormat::lens(Values::min, Values::max, Style::fStop),
            { u"50mm f/1.4", u"50mm f/1,4" } },
        { "no aperture asked", zoom, LensSpecificationFormat::lens(Values::range, Values::none, Style::fStop),
            { u"24\u201370mm", u"24\u201370mm" } },
        { "no focal length asked", zoom,
            LensSpecificationFormat::lens(Values::none, Values::range, Style::fStop),
            { u"f/2.8\u20134", u"f/2,8\u20134" } },
        { "plain", zoom, LensSpecificationFormat::lens(Values::range, Values::range, Style::plain),
            { u"24\u201370mm 2.8\u20134", u"24\u201370mm 2,8\u20134" } },
        { "fancy", zoom, LensSpecificationFormat::lens(Values::range, Values::range, Style::fancy),
            { u"24\u201370mm \U0001D4532.8\u20134", u"24\u201370mm \U0001D4532,8\u20134" } },
        { "ratio", zoom, LensSpecificationFormat::lens(Values::range, Values::range, Style::ratio),
            { u"24\u201370mm 1\u22362.8\u20134", u"24\u201370mm 1\u22362,8\u20134" } },
        // The aperture part is present but writes as nothing: the space stays.
        { "zero aperture", { Spec::fixed(50), Spec::fixed(0) }, standard, { u"50mm ", u"50mm " } },
        { "negative focal length written as is", { Spec::fixed(-50), Spec::fixed(2) }, standard,
            { u"-50mm f/2", u"-50mm f/2" } },
        { "wide grouping", { Spec::range(200, 1200), Spec::fixed(11) }, standard,
            { u"200\u20131,200mm f/11", u"200\u20131.200mm f/11" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        inEnglishAndGerman(row.expected, [&](const QString& expected) {
            // Both ways in, the style's format() and the lens's formatted(), must give the same
            // text.
            EXPECT_EQ(row.style.format(row.lensInfo), expected);
            EXPECT_EQ(row.lensInfo.formatted(row.style), expected);
        });
    }
}

TEST(LensSpecificationFormatTest, LensValuesAndJson)
{
    EXPECT_EQ(LensSpecificationFormat::lensValuesFromRawValue(0), Values::range);
    EXPECT_EQ(LensSpecificationFormat::lensValuesFromRawValue(3), Values::none);
    // Raw values run from 0 to 3; a number outside them gives no value instead of a default.
    EXPECT_EQ(LensSpecificationFormat::lensValuesFromRawValue(4), std::nullopt);
    EXPECT_EQ(LensSpecificationFormat::lensValuesFromRawValue(-1), std::nullopt);

    const LensSpecificationFormat style(Values::min, Values::none, Style::ratio);
    const nlohmann::json json = style;
    // The two choices are coded by raw number, min as 1 and none as 3, but the aperture style by
    // its name.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"focalLength": 1, "aperture": 3, "apertureStyle": "ratio"})"));
    EXPECT_EQ(json.get<LensSpecificationFormat>(), style);
    EXPECT_EQ(LensSpecificationFormat(), LensSpecificationFormat(Values::range, Values::range, Style::fStop));
    EXPECT_NE(style, LensSpecificationFormat());
    // Adding the same style twice must leave two entries, which needs equal styles to have equal
    // hashes.
    EXPECT_EQ((QSet<LensSpecificationFormat> { style, LensSpecificationFormat(), style }).size(), 2);

    // In turn: a number past the last raw value, a style name in the wrong case, a missing key,
    // and a number given as a string.
    for (const char* bad : { R"({"focalLength": 4, "aperture": 0, "apertureStyle": "plain"})",
             R"({"focalLength": 0, "aperture": 0, "apertureStyle": "Plain"})",
             R"({"focalLength": 0, "apertureStyle": "plain"})",
             R"({"focalLength": "0", "aperture": 0, "apertureStyle": "plain"})" }) {
        EXPECT_THROW((void)nlohmann::json::parse(bad).get<LensSpecificationFormat>(), ExifDecodingError)
            << bad;
    }
}

} // namespace
