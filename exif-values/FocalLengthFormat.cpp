/*
 * Reads a typed focal length, writes one for display, and codes the format itself as a JSON object
 * with the single key parseStrategy.
 */
#include "FocalLengthFormat.h"

#include "ExifJsonCoding.h"
#include "ExifNumberFormat.h"

double FocalLengthFormat::Strategy::parse(QStringView text) const
{
    if (text.isEmpty())
        throw ParseError(ParseError::Code::emptyString);
    // Only a text that was empty before trimming is emptyString; "mm" trims to nothing and ends as
    // couldNotParse.
    return ParseError::readPositiveNumber(ExifNumberFormat::trimmed(text, ExifNumberFormat::isLetterOrBlank));
}

QString FocalLengthFormat::format(double millimetres) const
{
    // Written as a negation so that NaN gives the empty text too.
    if (!(millimetres > 0))
        return QString();
    return ExifNumberFormat::display(millimetres) + QStringLiteral("mm");
}

void to_json(nlohmann::json& json, const FocalLengthFormat& format)
{
    json = { { "parseStrategy", format.parseStrategy } };
}

void from_json(const nlohmann::json& json, FocalLengthFormat& format)
{
    ExifJsonCoding::requireKey(json, "parseStrategy", u"FocalLengthFormat").get_to(format.parseStrategy);
}
