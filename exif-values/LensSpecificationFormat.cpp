/*
 * Builds the one-line lens text and codes the format's settings as JSON. For each of the two
 * parts, shownNumbers() picks the numbers the setting asks for, joinedNumbers() writes them with
 * an en dash between, and format() adds the unit or prefix. An absent result from shownNumbers()
 * drops the part altogether, which differs from a part that is present with an empty text.
 */
#include "LensSpecificationFormat.h"

#include "ExifDecodingError.h"
#include "ExifJsonCoding.h"
#include "ExifNumberFormat.h"

#include <QStringList>

namespace {

using Spec = LensSpecification::Spec;
using LensValues = LensSpecificationFormat::LensValues;

constexpr QChar enDash = u'\u2013';

// The numbers a focal-length or aperture part shows under the chosen values; none when the
// value is not given or not asked for. Ranges keep both ends even when equal.
std::optional<QList<double>> shownNumbers(const Spec& part, LensValues values)
{
    // This has to come before the switch: minValue() and maxValue() are empty for a part that is
    // not specified, and the cases below dereference them unchecked.
    if (part.kind() == Spec::Kind::notSpecified || values == LensValues::none)
        return std::nullopt;
    switch (values) {
    case LensValues::range:
        return part.array();
    case LensValues::min:
        return QList<double> { *part.minValue() };
    case LensValues::max:
        // A fixed 50 shows as 50 under min and max alike; a range from 24 to 70 gives just 70
        // here.
        return QList<double> { *part.maxValue() };
    case LensValues::none:
        break;
    }
    return std::nullopt;
}

template <typename WriteNumber> QString joinedNumbers(const QList<double>& numbers, WriteNumber write)
{
    QStringList texts;
    for (double number : numbers)
        texts.append(write(number));
    return texts.join(enDash);
}

} // namespace

std::optional<LensValues> LensSpecificationFormat::lensValuesFromRawValue(qint64 rawValue)
{
    // The limits are those of LensValues and must follow it. Checking the 64-bit number before the
    // cast keeps 4294967296 from being cut down to 0 and read as range.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return LensValues(rawValue);
}

QString LensSpecificationFormat::format(const LensSpecification& lensInfo) const
{
    QStringList parts;
    if (const auto numbers = shownNumbers(lensInfo.focalLength, focalLength)) {
        // The lambda supplies the one-argument call; display() passed directly would lose its
        // default grouping argument.
        QString text = joinedNumbers(*numbers, [](double value) { return ExifNumberFormat::display(value); });
        if (!text.isEmpty())
            text += QStringLiteral("mm");
        parts.append(text);
    }
    if (const auto numbers = shownNumbers(lensInfo.aperture, aperture)) {
        QString text = joinedNumbers(*numbers, ApertureFormat::numberText);
        if (!text.isEmpty())
            text.prepend(ApertureFormat::prefix(apertureStyle));
        // Added even when empty, so the join still puts a space before it if a focal length came
        // first.
        parts.append(text);
    }
    return parts.join(u' ');
}

// Defined here because LensSpecification.h only forward-declares the format class, whose own
// header includes it.
QString LensSpecification::formatted(const LensSpecificationFormat& style) const
{
    return style.format(*this);
}

void to_json(nlohmann::json& json, LensSpecificationFormat::LensValues values)
{
    json = LensSpecificationFormat::rawValue(values);
}

void from_json(const nlohmann::json& json, LensSpecificationFormat::LensValues& values)
{
    const qint64 raw = ExifJsonCoding::requireInteger(json, u"LensSpecificationFormat.LensValues");
    const auto decoded = LensSpecificationFormat::lensValuesFromRawValue(raw);
    if (!decoded) {
        throw ExifDecodingError(ExifDecodingError::Kind::dataCorrupted,
            QStringLiteral("Cannot initialize LensSpecificationFormat.LensValues from invalid value %1.")
                .arg(raw));
    }
    values = *decoded;
}

void to_json(nlohmann::json& json, const LensSpecificationFormat& format)
{
    json = { { "focalLength", format.focalLength }, { "aperture", format.aperture },
        { "apertureStyle", format.apertureStyle } };
}

void from_json(const nlohmann::json& json, LensSpecificationFormat& format)
{
    constexpr QStringView type = u"LensSpecificationFormat";
    // Decoding goes into a local copy, so an exception at any key leaves the caller's format as it
    // was.
    LensSpecificationFormat decoded;
    ExifJsonCoding::requireKey(json, "focalLength", type).get_to(decoded.focalLength);
    ExifJsonCoding::requireKey(json, "aperture", type).get_to(decoded.aperture);
    ExifJsonCoding::requireKey(json, "apertureStyle", type).get_to(decoded.apertureStyle);
    format = decoded;
}
