#pragma once

#include "ExifEnumeration.h"

// The codes of the EXIF MeteringMode tag. The case Partial keeps the capital letter it has always had.
enum class MeteringMode : quint16 {
    unknown = 0,
    average = 1,
    centerWeightedAverage = 2,
    spot = 3,
    multiSpot = 4,
    multiSegment = 5,
    Partial = 6,
    other = 255,
};

template <> struct ExifEnumerationTraits<MeteringMode>
{
    static constexpr QStringView name = u"MeteringMode";
    static constexpr std::array<ExifCase<MeteringMode>, 8> cases { {
        { MeteringMode::unknown, u"Unknown" },
        { MeteringMode::average, u"Average" },
        { MeteringMode::centerWeightedAverage, u"Center-weighted average" },
        { MeteringMode::spot, u"Spot" },
        { MeteringMode::multiSpot, u"Multi-spot" },
        { MeteringMode::multiSegment, u"Multi-segment" },
        { MeteringMode::Partial, u"Partial" },
        { MeteringMode::other, u"Other" },
    } };
};
