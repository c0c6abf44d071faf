#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include "ExposureParseError.h"
#include "StatelessParseStrategy.h"

// A shutter speed or exposure time in seconds as display text ("1/250s",
// "2s") and back.
class ShutterSpeedFormat
{
public:
    using ParseError = ExposureParseError;

    // Reads a time: letters and blanks at either end are dropped; "1/" and a
    // number is the reciprocal of that number, anything else must be a number
    // itself. A time that is not a finite number above 0 ("0", "-1", "1/0",
    // "1/-4") cannot be a shutter speed: couldNotParse. Throws
    // ExposureParseError, never with negativeNumber.
    class Strategy : public StatelessParseStrategy
    {
    public:
        double parse(QStringView text) const;
    };

    Strategy parseStrategy;

    // roundValue: show whole numbers only (1/3s for 0.3, 2s for 1.5).
    explicit ShutterSpeedFormat(bool roundValue = true)
        : m_roundValue(roundValue)
    { }
    static ShutterSpeedFormat shutterSpeed(bool roundValue = true) { return ShutterSpeedFormat(roundValue); }

    bool roundValue() const { return m_roundValue; }

    // Below 1 second "1/" and the denominator (no grouping separator), else the
    // seconds (with the locale's grouping), then "s". Nothing is rejected:
    // 0 gives an infinite denominator, a negative value a negative one.
    QString format(double seconds) const;

    friend bool operator==(const ShutterSpeedFormat& left, const ShutterSpeedFormat& right)
    {
        return left.m_roundValue == right.m_roundValue;
    }

private:
    bool m_roundValue;
};

inline size_t qHash(const ShutterSpeedFormat& format, size_t seed = 0)
{
    return qHash(format.roundValue(), seed);
}

void to_json(nlohmann::json& json, const ShutterSpeedFormat& format);
void from_json(const nlohmann::json& json, ShutterSpeedFormat& format);
