/*
 * Pairs each code with its display text in a constexpr table.
 */
#pragma once

#include "ExifEnumeration.h"

// The codes of the EXIF WhiteBalance tag.
enum class WhiteBalance : quint16 {
    // The trailing underscore is needed because auto is a keyword.
    auto_ = 0,
    manual = 1,
};

template <> struct ExifEnumerationTraits<WhiteBalance>
{
    static constexpr QStringView name = u"WhiteBalance";
    static constexpr std::array<ExifCase<WhiteBalance>, 2> cases { {
        { WhiteBalance::auto_, u"Auto" },
        { WhiteBalance::manual, u"Manual" },
    } };
};
