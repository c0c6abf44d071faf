#pragma once

#include "ExifEnumeration.h"

// The codes of the EXIF FileSource tag; the catalogue stores a roll's file source as this code.
enum class FileSource : quint16 {
    filmScanner = 1,
    reflectionPrintScanner = 2,
    digitalCamera = 3,
};

template <> struct ExifEnumerationTraits<FileSource>
{
    static constexpr QStringView name = u"FileSource";
    static constexpr std::array<ExifCase<FileSource>, 3> cases { {
        { FileSource::filmScanner, u"Film Scanner" },
        { FileSource::reflectionPrintScanner, u"Reflection Print Scanner" },
        { FileSource::digitalCamera, u"Digital Camera" },
    } };
};
