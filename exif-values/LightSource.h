/*
 * Defines the light source codes as 16-bit values and gives each its English label in an
 * ExifEnumerationTraits specialisation. The codes have gaps, so a code is not a position in the
 * list of cases: fineWeather is code 9 but the sixth entry, and other is code 255 but the last of
 * 31. An entry has to be found by comparing its code.
 */
#pragma once

#include "ExifEnumeration.h"

// The codes of the EXIF LightSource tag. Codes 5-8 and 25 name no case.
// GCC's -Wshadow reports the scoped enumerator daylight against the C
// library's global variable of that name, though the two cannot clash.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class LightSource : quint16 {
    unknown = 0,
    daylight = 1,
    fluorescent = 2,
    tungsten = 3,
    flash = 4,
    fineWeather = 9,
    cloudy = 10,
    shade = 11,
    // Several light colours occur once for each kind of lamp, and only the suffix tells them
    // apart: warm white is 16 as fluorescent, 29 with no kind named and 34 as LED.
    daylightFluorescent = 12,
    dayWhiteFluorescent = 13,
    coolWhiteFluorescent = 14,
    whiteFluorescent = 15,
    warmWhiteFluorescent = 16,
    standardLightA = 17,
    standardLightB = 18,
    standardLightC = 19,
    // The codes do not follow the numbers in the names: d50 comes after d75, as 23.
    d55 = 20,
    d65 = 21,
    d75 = 22,
    d50 = 23,
    isoStudioTungsten = 24,
    dayWhite = 26,
    coolWhite = 27,
    white = 28,
    warmWhite = 29,
    daylightLed = 30,
    dayWhiteLed = 31,
    coolWhiteLed = 32,
    whiteLed = 33,
    warmWhiteLed = 34,
    // Kept apart from unknown, which is 0: the two have their own labels and must not be merged.
    other = 255,
};
#pragma GCC diagnostic pop

template <> struct ExifEnumerationTraits<LightSource>
{
    static constexpr QStringView name = u"LightSource";
    // One entry for each enumerator, in ascending order of code. A label can say more than the
    // name, as tungsten does with "Tungsten (Incandescent)", so neither can be derived from the
    // other.
    static constexpr std::array<ExifCase<LightSource>, 31> cases { {
        { LightSource::unknown, u"Unknown" },
        { LightSource::daylight, u"Daylight" },
        { LightSource::fluorescent, u"Fluorescent" },
        { LightSource::tungsten, u"Tungsten (Incandescent)" },
        { LightSource::flash, u"Flash" },
        { LightSource::fineWeather, u"Fine Weather" },
        { LightSource::cloudy, u"Cloudy" },
        { LightSource::shade, u"Shade" },
        { LightSource::daylightFluorescent, u"Daylight Fluorescent" },
        { LightSource::dayWhiteFluorescent, u"Day White Fluorescent" },
        { LightSource::coolWhiteFluorescent, u"Cool White Fluorescent" },
        { LightSource::whiteFluorescent, u"White Fluorescent" },
        { LightSource::warmWhiteFluorescent, u"Warm White Fluorescent" },
        { LightSource::standardLightA, u"Standard Light A" },
        { LightSource::standardLightB, u"Standard Light B" },
        { LightSource::standardLightC, u"Standard Light C" },
        { LightSource::d55, u"D55" },
        { LightSource::d65, u"D65" },
        { LightSource::d75, u"D75" },
        { LightSource::d50, u"D50" },
        { LightSource::isoStudioTungsten, u"ISO Studio Tungsten" },
        { LightSource::dayWhite, u"Day White" },
        { LightSource::coolWhite, u"Cool White" },
        { LightSource::white, u"White" },
        { LightSource::warmWhite, u"Warm White" },
        { LightSource::daylightLed, u"Daylight LED" },
        { LightSource::dayWhiteLed, u"Day White LED" },
        { LightSource::coolWhiteLed, u"Cool White LED" },
        { LightSource::whiteLed, u"White LED" },
        { LightSource::warmWhiteLed, u"Warm White LED" },
        { LightSource::other, u"Other" },
    } };
};
