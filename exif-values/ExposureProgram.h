/*
 * Defines the exposure program codes 0 to 9 as 16-bit values and gives each its English label in
 * an ExifEnumerationTraits specialisation.
 */
#pragma once

#include "ExifEnumeration.h"

// The codes of the EXIF ExposureProgram tag.
enum class ExposureProgram : quint16 {
    notDefined = 0,
    manual = 1,
    programAE = 2,
    aperturePriorityAE = 3,
    shutterSpeedPriorityAE = 4,
    creativeSlowSpeed = 5,
    actionHighSpeed = 6,
    portrait = 7,
    landscape = 8,
    // The EXIF standard's own list ends at 8; this code is an extension to it.
    bulb = 9,
};

template <> struct ExifEnumerationTraits<ExposureProgram>
{
    static constexpr QStringView name = u"ExposureProgram";
    // A new code needs an enumerator, an entry here and a higher count: an entry beyond the tenth
    // does not compile.
    static constexpr std::array<ExifCase<ExposureProgram>, 10> cases { {
        { ExposureProgram::notDefined, u"Not Defined" },
        { ExposureProgram::manual, u"Manual" },
        { ExposureProgram::programAE, u"Program AE" },
        { ExposureProgram::aperturePriorityAE, u"Aperture-priority AE" },
        { ExposureProgram::shutterSpeedPriorityAE, u"Shutter speed priority AE" },
        { ExposureProgram::creativeSlowSpeed, u"Creative (Slow speed)" },
        { ExposureProgram::actionHighSpeed, u"Action (High speed)" },
        { ExposureProgram::portrait, u"Portrait" },
        { ExposureProgram::landscape, u"Landscape" },
        { ExposureProgram::bulb, u"Bulb" },
    } };
};
