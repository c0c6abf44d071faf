/*
 * Turns f-numbers into prefixed text and back, converts them to and from APEX values, and codes a
 * format as JSON. One constant table ties each style to its stored text and its prefix, and every
 * style lookup goes through it. Formatting reduces the number first and adds the prefix only if
 * text results; parsing trims both ends and leaves the number check to the error class's reader.
 */
#include "ApertureFormat.h"

#include "ExifDecodingError.h"
#include "ExifJsonCoding.h"
#include "ExifNumberFormat.h"

#include <array>
#include <cmath>

namespace {

constexpr double squareRootOfTwo = 1.4142135623730951;
constexpr double logOfSquareRootOfTwo = 0.3465735902799727;

struct StyleEntry
{
    ApertureFormat::Style style;
    QStringView rawValue;
    QStringView prefix;
};

constexpr std::array<StyleEntry, 4> styles { {
    { ApertureFormat::Style::plain, u"plain", u"" }, { ApertureFormat::Style::fStop, u"fStop", u"f/" },
    { ApertureFormat::Style::fancy, u"fancy", u"\U0001D453" }, // MATHEMATICAL ITALIC SMALL F
    { ApertureFormat::Style::ratio, u"ratio", u"1\u2236" }, // RATIO, not a colon
} };

const StyleEntry& entry(ApertureFormat::Style style)
{
    for (const auto& candidate : styles) {
        if (candidate.style == style)
            return candidate;
    }
    // Reached only by a value cast from outside the enumeration, which is then treated as plain.
    return styles.front();
}

bool isNotDigitOrPoint(char32_t c)
{
    return !(QChar::isDigit(c) || c == U'.');
}

} // namespace

double ApertureFormat::Strategy::parse(QStringView text) const
{
    if (text.isEmpty())
        throw ParseError(ParseError::Code::emptyString);
    return ParseError::readPositiveNumber(ExifNumberFormat::trimmed(text, isNotDigitOrPoint));
}

QString ApertureFormat::format(double fNumber) const
{
    const QString number = numberText(fNumber);
    if (number.isEmpty())
        return number;
    return prefix(style) + number;
}

QString ApertureFormat::numberText(double fNumber)
{
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(fNumber > 0))
        return QString();
    // Cutting gives the customary marks: aperture value 5 is f-number 5.657, shown as 5.6 where
    // rounding would give 5.7. Just below the switch 7.96 becomes 7.9, while 8.5 becomes 9.
    const double reduced = fNumber >= 8 ? std::round(fNumber) : std::trunc(fNumber * 10) / 10;
    return ExifNumberFormat::display(reduced);
}

QString ApertureFormat::prefix(Style style)
{
    return entry(style).prefix.toString();
}

QString ApertureFormat::rawValue(Style style)
{
    return entry(style).rawValue.toString();
}

std::optional<ApertureFormat::Style> ApertureFormat::styleFromRawValue(QStringView rawValue)
{
    for (const auto& candidate : styles) {
        if (candidate.rawValue == rawValue)
            return candidate.style;
    }
    return std::nullopt;
}

QList<ApertureFormat::Style> ApertureFormat::allStyles()
{
    QList<Style> all;
    for (const auto& candidate : styles)
        all.append(candidate.style);
    return all;
}

double ApertureFormat::fNumber(double apertureValue, double bias)
{
    return std::pow(squareRootOfTwo, apertureValue + bias);
}

std::optional<int> ApertureFormat::apertureValue(double fNumber)
{
    // Must precede the logarithm: its result for zero, NaN or infinity has no defined conversion
    // to int.
    if (!(fNumber > 0) || !std::isfinite(fNumber))
        return std::nullopt;
    // Inverts the power of √2: for 2.8, 1.0296 / 0.3466 is 2.97, so the value is 3.
    return int(std::round(std::log(fNumber) / logOfSquareRootOfTwo));
}

void to_json(nlohmann::json& json, ApertureFormat::Style style)
{
    json = ApertureFormat::rawValue(style).toStdString();
}

void from_json(const nlohmann::json& json, ApertureFormat::Style& style)
{
    const QString raw = ExifJsonCoding::requireString(json, u"ApertureFormat.Style");
    const auto decoded = ApertureFormat::styleFromRawValue(raw);
    if (!decoded) {
        throw ExifDecodingError(ExifDecodingError::Kind::dataCorrupted,
            QStringLiteral("Cannot initialize ApertureFormat.Style from invalid text \"%1\".").arg(raw));
    }
    // Assigned only after a successful lookup, so a failed decode leaves the caller's style
    // unchanged.
    style = *decoded;
}

void to_json(nlohmann::json& json, const ApertureFormat& format)
{
    json = { { "parseStrategy", format.parseStrategy }, { "style", format.style } };
}

void from_json(const nlohmann::json& json, ApertureFormat& format)
{
    // The strategy is read first, so it may already be replaced when a bad style throws.
    ExifJsonCoding::requireKey(json, "parseStrategy", u"ApertureFormat").get_to(format.parseStrategy);
    ExifJsonCoding::requireKey(json, "style", u"ApertureFormat").get_to(format.style);
}
