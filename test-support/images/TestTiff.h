#pragma once

#include <QFile>
#include <QString>

#include <tiffio.h>

#include <functional>
#include <optional>
#include <vector>

namespace TestImages {

// How a TIFF's samples are stored: scanners write strips of a few rows or
// one strip, compressed or not, in either byte order.
struct TiffLayout {
    uint32_t rowsPerStrip = 16;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t predictor = PREDICTOR_NONE;
    bool bigEndian = false;
    uint16_t bits = 16;
    uint16_t samples = 3; // 3 for RGB, 1 for grey
    std::optional<uint16_t> orientation = std::nullopt; // without the tag when none
};

// Writes a width x height TIFF stored as `layout` says, row by row as a
// scanner does, without the whole picture in memory: `fillRow(y, row)` puts
// row y's samples into `row` (uint16_t or uint8_t each, as the layout's bits
// say). Whether every row was written.
inline bool writeTiff(const QString& path, int width, int height, const TiffLayout& layout,
                      const std::function<void(int y, void* row)>& fillRow)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), layout.bigEndian ? "wb" : "wl");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    const uint16_t photometric = layout.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.predictor != PREDICTOR_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, layout.predictor);
    if (layout.orientation)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, *layout.orientation);
    // libtiff would set aside a whole strip for its coded bytes; it writes
    // them out each time this much is filled.
    bool written = TIFFWriteBufferSetup(tiff, nullptr, 1 << 20) != 0;
    std::vector<unsigned char> row(size_t(TIFFScanlineSize64(tiff)));
    for (int y = 0; written && y < height; ++y) {
        fillRow(y, row.data());
        written = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return written;
}

} // namespace TestImages
