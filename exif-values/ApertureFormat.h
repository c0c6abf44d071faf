#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <optional>

#include "ExposureParseError.h"
#include "StatelessParseStrategy.h"

// An f-number as display text ("2.8", "f/2.8", "𝑓2.8", "1∶2.8") and back,
// with the APEX conversion between f-numbers and aperture values.
class ApertureFormat
{
public:
    // The prefix written in front of the number. The raw texts are stored in
    // the settings, so they never change.
    enum class Style { plain, fStop, fancy, ratio };

    using ParseError = ExposureParseError;

    // Reads an f-number from text: whatever surrounds the number at either
    // end (a prefix, a unit, blanks, a minus sign) is dropped; the rest must
    // be a number above 0 in the locale-independent form with "." as the
    // decimal point. Throws ExposureParseError.
    class Strategy : public StatelessParseStrategy
    {
    public:
        double parse(QStringView text) const;
    };

    Strategy parseStrategy;
    Style style = Style::plain;

    ApertureFormat() = default;
    explicit ApertureFormat(Style style_)
        : style(style_)
    { }
    static ApertureFormat aperture() { return ApertureFormat(); }
    static ApertureFormat aperture(Style style) { return ApertureFormat(style); }

    // Empty for a value that is not above 0; otherwise the style's prefix and
    // the reduced number in the current locale: from 8 up the nearest whole
    // number (halves away from zero), below 8 cut (not rounded) to one decimal.
    QString format(double fNumber) const;
    // The reduced number alone, as format() writes it; empty when not above 0.
    static QString numberText(double fNumber);

    static QString prefix(Style style);
    static QString rawValue(Style style);
    // Exact, case-sensitive match of the raw text.
    static std::optional<Style> styleFromRawValue(QStringView rawValue);
    static QList<Style> allStyles();

    // The f-number of an APEX aperture value with a bias: √2 to the power
    // (apertureValue + bias).
    static double fNumber(double apertureValue, double bias);
    // The APEX aperture value nearest to an f-number, halves away from zero;
    // nothing for an f-number that is not above 0 or not finite.
    static std::optional<int> apertureValue(double fNumber);

    friend bool operator==(const ApertureFormat& left, const ApertureFormat& right)
    {
        return left.style == right.style;
    }
};

inline size_t qHash(const ApertureFormat& format, size_t seed = 0)
{
    return qHash(int(format.style), seed);
}

void to_json(nlohmann::json& json, ApertureFormat::Style style);
void from_json(const nlohmann::json& json, ApertureFormat::Style& style);
void to_json(nlohmann::json& json, const ApertureFormat& format);
void from_json(const nlohmann::json& json, ApertureFormat& format);
