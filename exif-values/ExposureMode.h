/*
 * Defines the three exposure mode codes as 16-bit values and gives each its English label in an
 * ExifEnumerationTraits specialisation.
 */
#pragma once

#include "ExifEnumeration.h"

// The codes of the EXIF ExposureMode tag.
enum class ExposureMode : quint16 {
    // The underscore is needed because auto is a keyword.
    auto_ = 0,
    manual = 1,
    autoBracket = 2,
};

template <> struct ExifEnumerationTraits<ExposureMode>
{
    static constexpr QStringView name = u"ExposureMode";
    static constexpr std::array<ExifCase<ExposureMode>, 3> cases { {
        { ExposureMode::auto_, u"Auto" },
        { ExposureMode::manual, u"Manual" },
        { ExposureMode::autoBracket, u"Auto bracket" },
    } };
};
