/*
 * Converts single field values to JSON and back, with one pair of functions for each type.
 * Decoding checks the JSON kind first and throws instead of coercing. Dates and lens
 * specifications travel as text, so their decoders go through the text decoder before parsing the
 * content.
 */
#include "MetadataValueCoding.h"

#include "ExifDateFormat.h"

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
// Being noreturn, this may stand as the last statement of a decoder that has a result to return.
[[noreturn]] void typeMismatch(const char* expected, const nlohmann::json& json)
{
    throw MetadataDecodingError(u"Expected %1 but found %2."_s.arg(QString::fromLatin1(expected),
                                                                      QString::fromLatin1(json.type_name())));
}
} // namespace

nlohmann::json MetadataValueCoding<QString>::encode(const QString& value)
{
    return value.toStdString();
}

QString MetadataValueCoding<QString>::decode(const nlohmann::json& json)
{
    if (!json.is_string())
        typeMismatch("a text", json);
    return QString::fromStdString(json.get<std::string>());
}

nlohmann::json MetadataValueCoding<double>::encode(double value)
{
    // Must come first: nlohmann would otherwise write a NaN or infinity as null without any error.
    if (!std::isfinite(value))
        throw MetadataEncodingError(u"The number %1 cannot be written as JSON."_s.arg(value));
    // Within ±2^53 every integral double is an exact 64-bit integer.
    constexpr double exactLimit = 9007199254740992.0;
    // 50.0 becomes the integer 50, while 1.4 and 1e300 stay floating-point numbers. The limit also
    // keeps the cast within the 64-bit range.
    if (std::trunc(value) == value && std::fabs(value) <= exactLimit)
        return static_cast<std::int64_t>(value);
    return value;
}

double MetadataValueCoding<double>::decode(const nlohmann::json& json)
{
    // Integers pass as well, so the 50 written for 50.0 reads back as 50.0.
    if (!json.is_number())
        typeMismatch("a number", json);
    return json.get<double>();
}

nlohmann::json MetadataValueCoding<quint16>::encode(quint16 value)
{
    return static_cast<std::uint64_t>(value);
}

quint16 MetadataValueCoding<quint16>::decode(const nlohmann::json& json)
{
    // A floating-point number is refused even when it is whole, such as 50.0.
    if (json.is_number_unsigned() || json.is_number_integer()) {
        // An unsigned number beyond the signed range turns negative here, as 2^64 - 1 becomes -1,
        // and then fails the range check.
        const auto number = json.get<std::int64_t>();
        if (number >= 0 && number <= std::numeric_limits<quint16>::max())
            return static_cast<quint16>(number);
    }
    typeMismatch("a whole number from 0 to 65535", json);
}

nlohmann::json MetadataValueCoding<QDateTime>::encode(const QDateTime& value)
{
    return ExifDateFormat::text(value).toStdString();
}

QDateTime MetadataValueCoding<QDateTime>::decode(const nlohmann::json& json)
{
    const auto date = ExifDateFormat::parse(MetadataValueCoding<QString>::decode(json));
    if (!date)
        throw MetadataDecodingError(u"Expected a date in the form yyyy:MM:dd HH:mm:ss."_s);
    return *date;
}

nlohmann::json MetadataValueCoding<LensSpecification>::encode(const LensSpecification& value)
{
    return value.codedText().toStdString();
}

LensSpecification MetadataValueCoding<LensSpecification>::decode(const nlohmann::json& json)
{
    return LensSpecification::fromCodedText(MetadataValueCoding<QString>::decode(json));
}
