/*
 * Names the flash codes as whole values and gives each an English label in an
 * ExifEnumerationTraits specialisation. The enumerators are finished combinations, not flags to be
 * joined: a code is the sum of its bits, but a sum that is not listed has no enumerator and no
 * label. The name prefixes on_, off_ and auto_ follow the mode in bits 3-4, and the suffixes
 * follow the return light and red-eye bits.
 */
#pragma once

#include "ExifEnumeration.h"

// The codes of the EXIF Flash tag. The codes combine the tag's bit field (bit 0 fired, bits 1-2 return light,
// bits 3-4 flash mode, bit 5 no flash function, bit 6 red-eye reduction); only these combinations are cases.
enum class FlashValues : quint16 {
    noFlash = 0x00,
    fired = 0x01,
    // 0x05 is fired (0x01) plus 0x04, the return light bits for "not detected"; the next code has
    // both return bits set, 0x01 + 0x06 = 0x07, for "detected".
    fired_ReturnNotDetected = 0x05,
    fired_ReturnDetected = 0x07,
    // The mode is apart from the outcome: 0x08 is mode "on" with bit 0 clear, so the flash did not
    // fire, and 0x09 is the same mode with it set.
    on_DidNotFire = 0x08,
    on_Fired = 0x09,
    on_ReturnNotDetected = 0x0D,
    on_ReturnDetected = 0x0F,
    off_DidNotFire = 0x10,
    off_DidNotFire_ReturnNotDetected = 0x14,
    // Mode "auto" sets both mode bits, 0x08 + 0x10 = 0x18.
    auto_DidNotFire = 0x18,
    auto_Fired = 0x19,
    auto_Fired_ReturnNotDetected = 0x1D,
    auto_Fired_ReturnDetected = 0x1F,
    noFlashFunction = 0x20,
    // 0x20 for no flash function plus 0x10 for mode "off".
    off_NoFlashFunction = 0x30,
    fired_RedEyeReduction = 0x41,
    fired_RedEyeReduction_ReturnNotDetected = 0x45,
    fired_RedEyeReduction_ReturnDetected = 0x47,
    // 0x40 + 0x08 + 0x01: the fired bit is set although neither the name nor the label says so.
    // The same holds for the two codes that follow, which add 0x04 and 0x06.
    on_RedEyeReduction = 0x49,
    on_RedEyeReduction_ReturnNotDetected = 0x4D,
    on_RedEyeReduction_ReturnDetected = 0x4F,
    off_RedEyeReduction = 0x50,
    auto_DidNotFire_RedEyeReduction = 0x58,
    auto_Fired_RedEyeReduction = 0x59,
    auto_Fired_RedEyeReduction_ReturnNotDetected = 0x5D,
    auto_Fired_RedEyeReduction_ReturnDetected = 0x5F,
};

template <> struct ExifEnumerationTraits<FlashValues>
{
    static constexpr QStringView name = u"FlashValues";
    // One entry for each enumerator, in the same order. The count is part of the type, so it has
    // to grow with the list.
    static constexpr std::array<ExifCase<FlashValues>, 27> cases { {
        { FlashValues::noFlash, u"No Flash" },
        { FlashValues::fired, u"Fired" },
        { FlashValues::fired_ReturnNotDetected, u"Fired, Return not detected" },
        { FlashValues::fired_ReturnDetected, u"Fired, Return detected" },
        { FlashValues::on_DidNotFire, u"On, Did not fire" },
        { FlashValues::on_Fired, u"On, Fired" },
        { FlashValues::on_ReturnNotDetected, u"On, Return not detected" },
        { FlashValues::on_ReturnDetected, u"On, Return detected" },
        { FlashValues::off_DidNotFire, u"Off, Did not fire" },
        { FlashValues::off_DidNotFire_ReturnNotDetected, u"Off, Did not fire, Return not detected" },
        { FlashValues::auto_DidNotFire, u"Auto, Did not fire" },
        { FlashValues::auto_Fired, u"Auto, Fired" },
        { FlashValues::auto_Fired_ReturnNotDetected, u"Auto, Fired, Return not detected" },
        { FlashValues::auto_Fired_ReturnDetected, u"Auto, Fired, Return detected" },
        { FlashValues::noFlashFunction, u"No flash function" },
        { FlashValues::off_NoFlashFunction, u"Off, No flash function" },
        { FlashValues::fired_RedEyeReduction, u"Fired, Red-eye reduction" },
        { FlashValues::fired_RedEyeReduction_ReturnNotDetected,
            u"Fired, Red-eye reduction, Return not detected" },
        { FlashValues::fired_RedEyeReduction_ReturnDetected, u"Fired, Red-eye reduction, Return detected" },
        { FlashValues::on_RedEyeReduction, u"On, Red-eye reduction" },
        { FlashValues::on_RedEyeReduction_ReturnNotDetected, u"On, Red-eye reduction, Return not detected" },
        { FlashValues::on_RedEyeReduction_ReturnDetected, u"On, Red-eye reduction, Return detected" },
        { FlashValues::off_RedEyeReduction, u"Off, Red-eye reduction" },
        { FlashValues::auto_DidNotFire_RedEyeReduction, u"Auto, Did not fire, Red-eye reduction" },
        { FlashValues::auto_Fired_RedEyeReduction, u"Auto, Fired, Red-eye reduction" },
        { FlashValues::auto_Fired_RedEyeReduction_ReturnNotDetected,
            u"Auto, Fired, Red-eye reduction, Return not detected" },
        { FlashValues::auto_Fired_RedEyeReduction_ReturnDetected,
            u"Auto, Fired, Red-eye reduction, Return detected" },
    } };
};
