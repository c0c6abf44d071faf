#pragma once

#include <QString>

// The XMP sidecar beside an image: the same folder and base name with the
// extension "xmp" in place of the last one ("img_001.tif" gives
// "img_001.xmp"; a name without an extension just gains ".xmp").
struct XmpSidecar {
    static QString pathFor(const QString& imagePath);
};
