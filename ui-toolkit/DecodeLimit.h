#pragma once

#include <QtGlobal>

// The most memory one decode of a picture may take, whatever its file claims.
// Up to one decode per processor runs at once, so together they stay within
// a few GB. It is what a real scan needs with room to spare: a JPEG just
// under twice a 4K viewer's side (7,680 x 5,120) is decoded whole at 157 MB,
// a 64-megapixel PNG at 256 MB; a TIFF scan of any size is read a row at a
// time in a few MB.
constexpr qint64 decodeMemoryLimit = 256LL * 1024 * 1024;
