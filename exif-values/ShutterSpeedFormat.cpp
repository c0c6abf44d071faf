/*
 * Turns seconds into display text and back, and the format into JSON and back. Reading takes the
 * locale-independent number form, writing uses the current locale.
 */
#include "ShutterSpeedFormat.h"

#include "ExifJsonCoding.h"
#include "ExifNumberFormat.h"

#include <cmath>

double ShutterSpeedFormat::Strategy::parse(QStringView text) const
{
    // Checked before trimming, so only "" is emptyString; a lone blank ends as couldNotParse.
    if (text.isEmpty())
        throw ParseError(ParseError::Code::emptyString);
    const QStringView remainder = ExifNumberFormat::trimmed(text, ExifNumberFormat::isLetterOrBlank);

    std::optional<double> seconds;
    // "1/250s" arrives here as "1/250" and gives 1 / 250 = 0.004.
    if (remainder.startsWith(u"1/")) {
        if (const auto denominator = ExifNumberFormat::parseCoded(remainder.sliced(2)))
            seconds = 1 / *denominator;
    } else {
        seconds = ExifNumberFormat::parseCoded(remainder);
    }
    // A reciprocal of 0 or of a negative number is as meaningless a time as a
    // plain 0 or a negative number.
    if (!seconds || !std::isfinite(*seconds) || !(*seconds > 0))
        throw ParseError(ParseError::Code::couldNotParse);
    return *seconds;
}

QString ShutterSpeedFormat::format(double seconds) const
{
    const auto reduced = [this](double value) { return m_roundValue ? std::round(value) : value; };
    // The branch is chosen before rounding: 0.8 gives 1 / 0.8 = 1.25 and shows as "1/1s".
    if (seconds < 1) {
        const double denominator = reduced(1 / seconds);
        return QStringLiteral("1/") + ExifNumberFormat::display(denominator, ExifNumberFormat::Grouping::none)
            + u's';
    }
    return ExifNumberFormat::display(reduced(seconds)) + u's';
}

void to_json(nlohmann::json& json, const ShutterSpeedFormat& format)
{
    json = { { "roundValue", format.roundValue() }, { "parseStrategy", format.parseStrategy } };
}

void from_json(const nlohmann::json& json, ShutterSpeedFormat& format)
{
    const bool roundValue
        = ExifJsonCoding::requireBool(ExifJsonCoding::requireKey(json, "roundValue", u"ShutterSpeedFormat"),
            u"ShutterSpeedFormat.roundValue");
    // Decoding into a local keeps format unchanged when a later read throws; roundValue can only
    // be set through the constructor.
    ShutterSpeedFormat decoded(roundValue);
    ExifJsonCoding::requireKey(json, "parseStrategy", u"ShutterSpeedFormat").get_to(decoded.parseStrategy);
    format = decoded;
}
