/*
 * Moves a lens between its two Spec parts, a text of four numbers and JSON. codedPair() and
 * fromCodedPair() are the two directions of one convention, in which 0 means an absent number, and
 * must change together. codedText() and fromCodedText() build on them, and the JSON functions only
 * wrap that text. LensSpecification::description() prints the same pairs without a locale, whereas
 * Spec::description() writes for the user in the current one.
 */
#include "LensSpecification.h"

#include "ExifJsonCoding.h"
#include "ExifNumberFormat.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace {

using Spec = LensSpecification::Spec;

Spec fromBounds(double minimum, std::optional<double> maximum)
{
    // The test is for presence, not value: a maximum of 0 still makes a range from minimum to 0.
    return maximum ? Spec::range(minimum, *maximum) : Spec::fixed(minimum);
}

// The pair of numbers a focal-length or aperture part is coded as.
std::array<double, 2> codedPair(const Spec& part)
{
    switch (part.kind()) {
    case Spec::Kind::fixed:
        // Spec::fixed() keeps its number in both bounds, so the second place has to be an explicit
        // 0 here.
        return { *part.minValue(), 0 };
    case Spec::Kind::range:
        return { *part.minValue(), *part.maxValue() };
    case Spec::Kind::notSpecified:
        break;
    }
    return { 0, 0 };
}

// Zero stands for "not given": a pair with one zero is the other number alone.
Spec fromCodedPair(double first, double second)
{
    if (first == 0 && second == 0)
        return Spec::notSpecified();
    if (first == 0)
        return Spec::fixed(second);
    // A range with equal ends is coded as "50 50" and comes back as a fixed 50, so its kind
    // changes on the way and the two do not compare equal.
    if (second == 0 || first == second)
        return Spec::fixed(first);
    return Spec::range(first, second);
}

// A floating-point number as the language prints it: the shortest text that
// reads back as the same number, whole numbers keeping ".0".
QString plainDoubleText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 50 prints as "50" and gets ".0"; 1.8 has a point, and an exponent or "inf" has letters, so
    // those stay as they are.
    const bool integral = !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'-'; });
    if (integral)
        text += u".0";
    return text;
}

} // namespace

QList<double> Spec::array() const
{
    switch (m_kind) {
    case Kind::fixed:
        return { m_min };
    case Kind::range:
        return { m_min, m_max };
    case Kind::notSpecified:
        break;
    }
    return {};
}

std::optional<double> Spec::minValue() const
{
    if (m_kind == Kind::notSpecified)
        return std::nullopt;
    return m_min;
}

std::optional<double> Spec::maxValue() const
{
    if (m_kind == Kind::notSpecified)
        return std::nullopt;
    // For a fixed value this is the same number as minValue(), not an empty result.
    return m_max;
}

QString Spec::description() const
{
    switch (m_kind) {
    case Kind::fixed:
        return ExifNumberFormat::display(m_min);
    case Kind::range:
        if (m_min == m_max)
            return ExifNumberFormat::display(m_min);
        return ExifNumberFormat::display(m_min) + u'-' + ExifNumberFormat::display(m_max);
    case Kind::notSpecified:
        break;
    }
    return QString();
}

LensSpecification::LensSpecification(double minFocalLength, std::optional<double> maxFocalLength,
    double minAperture, std::optional<double> maxAperture)
    : focalLength(fromBounds(minFocalLength, maxFocalLength))
    , aperture(fromBounds(minAperture, maxAperture))
{ }

QString LensSpecification::codedText() const
{
    const auto focal = codedPair(focalLength);
    const auto stop = codedPair(aperture);
    return QStringList { ExifNumberFormat::coded(focal[0]), ExifNumberFormat::coded(focal[1]),
        ExifNumberFormat::coded(stop[0]), ExifNumberFormat::coded(stop[1]) }
        .join(u' ');
}

LensSpecification LensSpecification::fromCodedText(QStringView text)
{
    std::array<double, 4> numbers {};
    qsizetype index = 0;
    // Every single space separates two numbers, so two neighbouring spaces
    // enclose an empty, unreadable one.
    for (const QStringView piece : text.tokenize(u' ')) {
        // Tested before the write, so a fifth piece ends the loop instead of running past the
        // array.
        if (index == qsizetype(numbers.size()))
            break;
        // With a doubled space, "24  70 2.8 4" gives 24, 0, 70, 2.8: a fixed focal length of 24
        // and an aperture range from 70 to 2.8.
        numbers[size_t(index++)] = ExifNumberFormat::parseCoded(piece).value_or(0);
    }
    // Takes the constructor for two Specs, since the one for four numbers would not treat 0 as
    // absent.
    return LensSpecification(fromCodedPair(numbers[0], numbers[1]), fromCodedPair(numbers[2], numbers[3]));
}

QString LensSpecification::description() const
{
    const auto focal = codedPair(focalLength);
    const auto stop = codedPair(aperture);
    return QStringLiteral("Lens (%1 %2 %3 %4)")
        .arg(plainDoubleText(focal[0]), plainDoubleText(focal[1]), plainDoubleText(stop[0]),
            plainDoubleText(stop[1]));
}

QDebug operator<<(QDebug debug, const LensSpecification& lensInfo)
{
    // Puts the caller's quoting setting back once noquote() has done its work.
    QDebugStateSaver saver(debug);
    debug.noquote() << lensInfo.description();
    return debug;
}

void to_json(nlohmann::json& json, const LensSpecification& lensInfo)
{
    json = lensInfo.codedText().toStdString();
}

void from_json(const nlohmann::json& json, LensSpecification& lensInfo)
{
    lensInfo
        = LensSpecification::fromCodedText(ExifJsonCoding::requireString(json, u"LensSpecification"));
}
