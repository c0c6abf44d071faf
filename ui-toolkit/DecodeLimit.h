#pragma once

#include <QtGlobal>

#include <cstdint>

// The most memory one decode of a picture may take, whatever its file claims.
// Up to one decode per processor runs at once, so together they stay within
// a few GB. It is what a real scan needs with room to spare: a PNG scan of
// 24 megapixels at 16 bits decodes whole to 192 MB (Qt's own default, 128 MB,
// refuses it), one of 64 megapixels at 8 bits to 256 MB; a JPEG is decoded
// to the size asked for, and a TIFF scan of any size is read a row at a time
// in a few MB.
constexpr qint64 decodeMemoryLimit = 256LL * 1024 * 1024;

// A decode's work grows with the pixels it goes over, whatever memory it
// takes: a file of a few hundred KB that claims 400 million pixels of one
// colour costs seconds of a processor at each thumbnail and viewer. A real
// scan's grain and noise leave its file at least a byte for every few
// pixels, so a claim of more than `mostPixelsPerFileByte` pixels for each
// byte of the file is a compression no real scan reaches; a picture of up
// to `pixelsAnyFileMayClaim` (8192 x 8192) is read whatever its
// file, a flat picture included.
constexpr std::uint64_t pixelsAnyFileMayClaim = 64ULL * 1024 * 1024;
constexpr std::uint64_t mostPixelsPerFileByte = 64;

constexpr bool claimsTooMuchWork(std::uint64_t pixels, std::uint64_t fileSize)
{
    return pixels > pixelsAnyFileMayClaim && pixels / mostPixelsPerFileByte > fileSize;
}
