/*
 * Checks the code tables of seven EXIF enumerations and the shared functions that look up,
 * describe and encode their cases. A template check takes its cases from each table and tests that
 * the functions agree with one another. Since it cannot notice a wrong code or text in the table
 * itself, the later tests spell out chosen codes, texts and positions by hand. Decoding errors are
 * compared by kind through a small helper.
 */
#include "ExposureMode.h"
#include "ExposureProgram.h"
#include "FileSource.h"
#include "FlashValues.h"
#include "LightSource.h"
#include "MeteringMode.h"
#include "WhiteBalance.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace ExifValues;

// For every enumeration: codes are unique, each case reads back from its own
// code, and the JSON form is the bare code and decodes to the same case.
template <typename E> void expectConsistentTable(size_t expectedCount)
{
    const QList<E> cases = allCases<E>();
    // The count is asserted first, as the loop below would pass on an empty list without checking
    // anything.
    ASSERT_EQ(size_t(cases.size()), expectedCount);
    std::set<quint16> codes;
    for (E value : cases) {
        // insert() returns false in second when the code is already in the set.
        EXPECT_TRUE(codes.insert(rawValue(value)).second) << "duplicate code " << rawValue(value);
        EXPECT_EQ(id(value), rawValue(value));
        EXPECT_EQ(fromRawValue<E>(rawValue(value)), value);
        EXPECT_EQ(fromCode<E>(rawValue(value)), value);
        EXPECT_FALSE(description(value).isEmpty());
        const nlohmann::json json = value;
        // Has to stop the function: on a JSON string, for example, get<unsigned>() would throw.
        ASSERT_TRUE(json.is_number_unsigned());
        EXPECT_EQ(json.get<unsigned>(), rawValue(value));
        EXPECT_EQ(json.get<E>(), value);
    }
    // Every other code names no case.
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        // code is an unsigned because a quint16 would wrap from 0xFFFF to 0 and never leave the
        // loop. The assertion ends the check at the first stray code instead of reporting
        // thousands.
        if (!codes.contains(quint16(code))) {
            ASSERT_FALSE(fromRawValue<E>(quint16(code)).has_value()) << "code " << code;
        }
    }
}

TEST(ExifEnumerationTest, TablesHaveTheirCaseCountsAndNoStrayCodes)
{
    // The counts are written out by hand, so adding or dropping a table row means changing the
    // number here.
    expectConsistentTable<ExposureMode>(3);
    expectConsistentTable<ExposureProgram>(10);
    expectConsistentTable<FileSource>(3);
    expectConsistentTable<FlashValues>(27);
    expectConsistentTable<LightSource>(31);
    expectConsistentTable<MeteringMode>(8);
    expectConsistentTable<WhiteBalance>(2);
}

TEST(ExifEnumerationTest, CodesNameExactlyTheirCases)
{
    EXPECT_EQ(fromRawValue<FileSource>(0), std::nullopt);
    EXPECT_EQ(fromRawValue<FileSource>(4), std::nullopt);
    EXPECT_EQ(fromRawValue<FileSource>(1), FileSource::filmScanner);
    EXPECT_EQ(fromRawValue<FileSource>(2), FileSource::reflectionPrintScanner);
    EXPECT_EQ(fromRawValue<FileSource>(3), FileSource::digitalCamera);

    // These are gaps and neighbours of valid codes: 25 lies between 24 and 26, 254 and 256 enclose
    // 255, and 65535 is the largest quint16.
    for (quint16 code : { 5, 6, 7, 8, 25, 35, 254, 256, 65535 })
        EXPECT_EQ(fromRawValue<LightSource>(code), std::nullopt) << code;
    EXPECT_EQ(fromRawValue<LightSource>(24), LightSource::isoStudioTungsten);
    EXPECT_EQ(fromRawValue<LightSource>(26), LightSource::dayWhite);
    EXPECT_EQ(fromRawValue<LightSource>(255), LightSource::other);

    // The codes run without a gap up to 6 and then jump to 255.
    EXPECT_EQ(fromRawValue<MeteringMode>(7), std::nullopt);
    EXPECT_EQ(fromRawValue<MeteringMode>(6), MeteringMode::Partial);
    EXPECT_EQ(fromRawValue<MeteringMode>(255), MeteringMode::other);

    EXPECT_EQ(fromRawValue<FlashValues>(2), std::nullopt);
    // A flash code is a sum of bit fields: 0x5F is 0x40 (red-eye reduction) + 0x18 (auto) + 0x06
    // (return detected) + 0x01 (fired).
    EXPECT_EQ(fromRawValue<FlashValues>(0x5F), FlashValues::auto_Fired_RedEyeReduction_ReturnDetected);
    EXPECT_EQ(fromRawValue<FlashValues>(0x14), FlashValues::off_DidNotFire_ReturnNotDetected);

    EXPECT_EQ(fromRawValue<ExposureMode>(3), std::nullopt);
    EXPECT_EQ(fromRawValue<ExposureMode>(0), ExposureMode::auto_);
    EXPECT_EQ(fromRawValue<ExposureProgram>(10), std::nullopt);
    EXPECT_EQ(fromRawValue<ExposureProgram>(9), ExposureProgram::bulb);
    EXPECT_EQ(fromRawValue<WhiteBalance>(2), std::nullopt);
    EXPECT_EQ(fromRawValue<WhiteBalance>(1), WhiteBalance::manual);
}

TEST(ExifEnumerationTest, DescriptionsAreReproducedExactly)
{
    // Capitals and hyphens vary from text to text, so whole texts are compared.
    EXPECT_EQ(description(ExposureProgram::notDefined), u"Not Defined");
    EXPECT_EQ(description(ExposureProgram::creativeSlowSpeed), u"Creative (Slow speed)");
    EXPECT_EQ(description(ExposureProgram::aperturePriorityAE), u"Aperture-priority AE");
    EXPECT_EQ(description(MeteringMode::centerWeightedAverage), u"Center-weighted average");
    EXPECT_EQ(description(LightSource::tungsten), u"Tungsten (Incandescent)");
    EXPECT_EQ(description(LightSource::daylightLed), u"Daylight LED");
    EXPECT_EQ(description(FlashValues::auto_Fired_RedEyeReduction_ReturnNotDetected),
        u"Auto, Fired, Red-eye reduction, Return not detected");
    EXPECT_EQ(description(ExposureMode::autoBracket), u"Auto bracket");
    EXPECT_EQ(description(FileSource::filmScanner), u"Film Scanner");
    EXPECT_EQ(description(WhiteBalance::auto_), u"Auto");

    QString printed;
    QDebug(&printed) << LightSource::other;
    // QDebug by default puts a blank after each item, hence trimmed().
    EXPECT_EQ(printed.trimmed(), u"Other");
}

TEST(ExifEnumerationTest, AllCasesKeepTableOrder)
{
    EXPECT_EQ(allCases<FileSource>(),
        (QList<FileSource> {
            FileSource::filmScanner, FileSource::reflectionPrintScanner, FileSource::digitalCamera }));
    const QList<LightSource> light = allCases<LightSource>();
    EXPECT_EQ(light.front(), LightSource::unknown);
    // Positions are not codes: dayWhite has code 26, but five of the codes below it, 5 to 8 and
    // 25, name no case, which leaves index 21.
    EXPECT_EQ(light[21], LightSource::dayWhite);
    EXPECT_EQ(light.back(), LightSource::other);
}

// Returns the kind of error that decoding a LightSource fails with. If decoding succeeds, it
// records a failure and returns a value-initialized kind only to have something to return. An
// exception of another type is not caught here and fails the calling test.
ExifDecodingError::Kind decodingErrorKind(const nlohmann::json& json)
{
    try {
        (void)json.get<LightSource>();
    } catch (const ExifDecodingError& error) {
        EXPECT_FALSE(error.description().isEmpty());
        return error.kind();
    }
    ADD_FAILURE() << "decoded " << json.dump();
    return {};
}

TEST(ExifEnumerationTest, JsonCodesRoundTripAndBadOnesAreDecodingErrors)
{
    EXPECT_EQ(nlohmann::json(LightSource::other).dump(), "255");
    EXPECT_EQ(nlohmann::json::parse("255").get<LightSource>(), LightSource::other);
    EXPECT_EQ(nlohmann::json::parse("[1,3]").get<std::vector<FileSource>>(),
        (std::vector<FileSource> { FileSource::filmScanner, FileSource::digitalCamera }));

    using Kind = ExifDecodingError::Kind;
    // 25 fits a quint16 but names no case, so the data is at fault; what is not a whole number
    // from 0 to 65535 has the wrong type.
    EXPECT_EQ(decodingErrorKind(nlohmann::json::parse("25")), Kind::dataCorrupted);
    EXPECT_EQ(decodingErrorKind(nlohmann::json::parse("-1")), Kind::typeMismatch);
    EXPECT_EQ(decodingErrorKind(nlohmann::json::parse("65536")), Kind::typeMismatch);
    // 65536 + 255 must not wrap around to a valid code.
    EXPECT_EQ(decodingErrorKind(nlohmann::json::parse("65791")), Kind::typeMismatch);
    // The largest unsigned 64-bit number, which would become -1 if read as a signed one.
    EXPECT_EQ(decodingErrorKind(nlohmann::json::parse("18446744073709551615")), Kind::typeMismatch);
    EXPECT_EQ(decodingErrorKind(nlohmann::json::parse("2.5")), Kind::typeMismatch);
    EXPECT_EQ(decodingErrorKind(nlohmann::json::parse("\"1\"")), Kind::typeMismatch);
    // A default-constructed json is null.
    EXPECT_EQ(decodingErrorKind(nlohmann::json()), Kind::typeMismatch);
}

TEST(ExifEnumerationTest, CheckedCodesForOtherCodersThrow)
{
    EXPECT_EQ(fromCode<MeteringMode>(255), MeteringMode::other);
    // Where fromRawValue returns an absent value, fromCode throws.
    EXPECT_THROW(fromCode<MeteringMode>(7), ExifDecodingError);
    EXPECT_THROW(fromCode<FileSource>(0), ExifDecodingError);
    EXPECT_THROW(fromCode<FileSource>(-3), ExifDecodingError);
    // The shift binds tighter than the or, giving 65537. Its low 16 bits are 1, the code of
    // filmScanner, so cutting it to quint16 would wrongly succeed.
    EXPECT_THROW(fromCode<FileSource>(qint64(1) << 16 | 1), ExifDecodingError);
}

} // namespace
