#include "TiffClaims.h"

#include "DecodeLimit.h"

#include <tiffio.h>

#include <algorithm>

namespace {

// The most bytes one stored byte can decode to in each scheme: PackBits
// repeats a byte 128 times for two, LZW gives at most 4,096 bytes (its
// table's size) for a code of 9 bits or more, zlib's Deflate at most 1,032
// bytes for one. For other schemes (JPEG, ZSTD, LZMA and the rest) a bound
// above any of theirs: zstd repeats a byte 131,072 times for four.
std::uint64_t mostBytesPerByte(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
        return 4096 * 8 / 9;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    default:
        return 32768;
    }
}

} // namespace

TiffClaims::Verdict TiffClaims::weigh(TIFF* tiff, std::uint64_t fileSize)
{
    Verdict verdict;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (width == 0 || height == 0) {
        verdict.refusal = QStringLiteral("it claims a picture of %1 x %2 pixels").arg(width).arg(height);
        return verdict;
    }
    if (claimsTooMuchWork(std::uint64_t(width) * height, fileSize)) {
        verdict.refusal = QStringLiteral("it claims %1 x %2 pixels from %3 bytes, a compression no real scan reaches")
                              .arg(width).arg(height).arg(fileSize);
        return verdict;
    }
    const bool tiled = TIFFIsTiled(tiff);
    const std::uint64_t striles = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    // Each strip or tile takes at least four bytes of the directory: its
    // offset and its byte count.
    if (striles == 0 || (striles > 1 && striles > fileSize / 4)) {
        verdict.refusal = QStringLiteral("it claims %1 strips or tiles in a file of %2 bytes").arg(striles).arg(fileSize);
        return verdict;
    }
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    const std::uint64_t stripsPerPlane = (std::uint64_t(height) + rowsPerStrip - 1) / rowsPerStrip;
    const std::uint64_t expansion = mostBytesPerByte(compression);

    for (std::uint64_t strile = 0; strile < striles; ++strile) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, uint32_t(strile));
        const std::uint64_t stored = TIFFGetStrileByteCount(tiff, uint32_t(strile));
        if (offset > fileSize || stored > fileSize - offset) {
            verdict.refusal = QStringLiteral("its strip or tile %1 of %2 bytes at %3 ends past the file's %4 bytes")
                                  .arg(strile).arg(stored).arg(offset).arg(fileSize);
            return verdict;
        }
        // A tile is stored whole even where it reaches past the picture's
        // edge; the last strip of each plane holds the rows left.
        std::uint64_t decoded = 0;
        if (tiled) {
            decoded = TIFFTileSize64(tiff);
        } else {
            const std::uint64_t firstRow = (strile % stripsPerPlane) * rowsPerStrip;
            decoded = TIFFVStripSize64(tiff, uint32_t(std::min<std::uint64_t>(rowsPerStrip, height - firstRow)));
        }
        // libtiff gives 0 for a size past what it can count. The bytes
        // needed to decode to `decoded`, at the least, rounded up.
        if (decoded == 0 || (decoded - 1) / expansion + 1 > stored) {
            verdict.refusal = QStringLiteral("its strip or tile %1 claims %2 bytes of picture from %3 stored bytes")
                                  .arg(strile).arg(decoded).arg(stored);
            return verdict;
        }
        verdict.largestStored = std::max(verdict.largestStored, stored);
        verdict.largestDecoded = std::max(verdict.largestDecoded, decoded);
    }
    return verdict;
}
