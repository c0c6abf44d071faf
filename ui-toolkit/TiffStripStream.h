#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class StripDecoder;
class StripInput;
typedef struct tiff TIFF;

// The rows of a TIFF picture stored as one compressed strip, decoded from the
// file a piece at a time. libtiff reads a strip whole before it decodes any
// of it: for a scan stored in one strip (as some scanners write them) that is
// most of the file, 100 MB and more for a 16-bit scan. (An uncompressed
// single strip libtiff cuts into rows itself.) Reads Deflate, LZW and
// PackBits data, with or without horizontal differencing, of 8 or 16 bits
// per sample, one plane.
class TiffStripStream {
public:
    // Nothing when the open picture is not stored so, or in a way not read
    // here; libtiff then reads it.
    static std::unique_ptr<TiffStripStream> open(TIFF* tiff, const QString& path);
    ~TiffStripStream();
    TiffStripStream(const TiffStripStream&) = delete;
    TiffStripStream& operator=(const TiffStripStream&) = delete;

    // The next row as TIFFReadScanline gives it (samples in this machine's
    // byte order). False when the data ends early or is damaged.
    bool readRow(unsigned char* row);

private:
    TiffStripStream() = default;

    std::unique_ptr<StripInput> m_input;
    std::unique_ptr<StripDecoder> m_decoder;
    std::size_t m_rowBytes = 0;
    int m_samples = 0;
    int m_bits = 0;
    bool m_differenced = false;
    bool m_swapped = false;
};
