#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include "ExposureParseError.h"
#include "StatelessParseStrategy.h"

// A focal length in millimetres as display text ("50mm") and back.
class FocalLengthFormat
{
public:
    using ParseError = ExposureParseError;

    // Reads a focal length: letters and blanks at either end (a unit, a
    // stray "f") are dropped; the rest must be a number above 0 in the
    // locale-independent form. A minus sign stays, so "-35mm" is a negative
    // number, not 35. Throws ExposureParseError.
    class Strategy : public StatelessParseStrategy
    {
    public:
        double parse(QStringView text) const;
    };

    Strategy parseStrategy;

    static FocalLengthFormat focalLength() { return FocalLengthFormat(); }

    // Empty for a value that is not above 0; otherwise the unreduced number
    // in the current locale followed by "mm".
    QString format(double millimetres) const;

    friend bool operator==(const FocalLengthFormat&, const FocalLengthFormat&) = default;
};

inline size_t qHash(const FocalLengthFormat&, size_t seed = 0)
{
    return seed;
}

void to_json(nlohmann::json& json, const FocalLengthFormat& format);
void from_json(const nlohmann::json& json, FocalLengthFormat& format);
