#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A reduced copy of a TIFF scan read one row at a time and averaged into the
// smaller picture as it goes, so that a scan of any size (a 16-bit 6000 by
// 4000 scan decodes to 137 MB) never needs its full-size picture in memory.
// Reads stripped, one-plane RGB and grey pictures of 8 or 16 bits per
// sample, turned upright by the file's orientation; a null image for any
// other TIFF, which the caller then decodes as a whole.
namespace TiffRowReader {

// The picture at `size` (the stored, not the upright, orientation's width
// and height); at most the stored size.
QImage readScaled(const QString& path, QSize size);

} // namespace TiffRowReader
