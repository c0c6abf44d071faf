#pragma once

#include <QHashFunctions>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "ApertureFormat.h"
#include "LensSpecification.h"

// One line of display text for a lens: "24–70mm f/2.8–4". Formats only.
class LensSpecificationFormat
{
public:
    // Which value of a focal length or aperture to show. The raw values are
    // what coded documents hold.
    enum class LensValues : int {
        range = 0, // the one number, or both ends of a range
        min = 1, // the one number, or the lower end as stored
        max = 2, // the one number, or the upper end as stored
        none = 3, // nothing
    };

    static int rawValue(LensValues values) { return int(values); }
    static std::optional<LensValues> lensValuesFromRawValue(qint64 rawValue);

    LensValues focalLength = LensValues::range;
    LensValues aperture = LensValues::range;
    ApertureFormat::Style apertureStyle = ApertureFormat::Style::fStop;

    LensSpecificationFormat() = default;
    LensSpecificationFormat(
        LensValues focalLength_, LensValues aperture_, ApertureFormat::Style apertureStyle_)
        : focalLength(focalLength_)
        , aperture(aperture_)
        , apertureStyle(apertureStyle_)
    { }
    static LensSpecificationFormat lens() { return LensSpecificationFormat(); }
    static LensSpecificationFormat lens(
        LensValues focalLength, LensValues aperture, ApertureFormat::Style apertureStyle)
    {
        return LensSpecificationFormat(focalLength, aperture, apertureStyle);
    }

    // The focal-length part (numbers as they are, "mm" appended) and the
    // aperture part (numbers reduced as apertures are, one prefix in front),
    // joined by a space. A part that is not given or not asked for is left
    // out; one whose numbers write as nothing stays, empty.
    QString format(const LensSpecification& lensInfo) const;

    friend bool operator==(const LensSpecificationFormat&, const LensSpecificationFormat&) = default;
};

inline size_t qHash(const LensSpecificationFormat& format, size_t seed = 0)
{
    return qHashMulti(seed, int(format.focalLength), int(format.aperture), int(format.apertureStyle));
}

void to_json(nlohmann::json& json, LensSpecificationFormat::LensValues values);
void from_json(const nlohmann::json& json, LensSpecificationFormat::LensValues& values);
void to_json(nlohmann::json& json, const LensSpecificationFormat& format);
void from_json(const nlohmann::json& json, LensSpecificationFormat& format);
