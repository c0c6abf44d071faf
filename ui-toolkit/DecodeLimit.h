#pragma once

#include <QtGlobal>

// The most memory one decode of a picture may take, whatever its file claims.
// Up to one decode per processor runs at once, so together they stay within
// a few GB. It is what a real scan needs with room to spare: a PNG scan of
// 24 megapixels at 16 bits decodes whole to 192 MB (Qt's own default, 128 MB,
// refuses it), one of 64 megapixels at 8 bits to 256 MB; a JPEG is decoded
// to the size asked for, and a TIFF scan of any size is read a row at a time
// in a few MB.
constexpr qint64 decodeMemoryLimit = 256LL * 1024 * 1024;
