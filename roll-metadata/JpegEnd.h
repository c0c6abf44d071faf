#pragma once

#include <QString>

// Whether a JPEG file holds its picture to the end. exiftool rewrites a JPEG
// by copying whatever follows its metadata as it is, so it writes a JPEG
// whose end is missing without a word, while it refuses a TIFF cut short;
// such a JPEG is either damaged or still arriving, and writing it would
// make it so for good.
namespace JpegEnd {

// True when the file at `path` begins as a JPEG does (a start-of-image
// marker) and ends before its end-of-image marker, its segments read as the
// decoder reads them (stray bytes between them passed over). Anything else,
// a file that cannot be read or a segment whose length is damaged included,
// is false: exiftool judges it. Reads the file through a fixed buffer,
// whatever its size.
bool isMissing(const QString& path);

} // namespace JpegEnd
