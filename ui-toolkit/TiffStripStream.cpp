/*
 * Decodes a TIFF's one compressed strip a row at a time from the file, so the strip is never held
 * whole. Opening asks libtiff for the layout and gives nothing for one not handled here, which
 * sends the caller back to libtiff's own row reading. Each row is then pulled through the decoder
 * and put right in place. Input and decoder keep their place between calls, so rows come in stored
 * order only, without skipping or going back.
 */
#include "TiffStripStream.h"

#include "TiffStripDecoders.h"

#include <tiffio.h>

#include <cstring>

std::unique_ptr<TiffStripStream> TiffStripStream::open(TIFF* tiff, const QString& path)
{
    uint16_t compression = COMPRESSION_NONE;
    uint16_t predictor = PREDICTOR_NONE;
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t bits = 0;
    uint16_t samples = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    auto decoder = StripDecoder::forCompression(compression);
    // Uncompressed data has no decoder and ends here too. A second strip would have its own
    // offset, which the stream never moves to.
    if (!decoder || TIFFIsTiled(tiff) || TIFFNumberOfStrips(tiff) != 1)
        return nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Only the schemes that know a predictor can be asked for one.
    if (compression != COMPRESSION_PACKBITS)
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &predictor);
    // With no samples the step in readRow would be 0, and each sample would be added to itself.
    if (planar != PLANARCONFIG_CONTIG || fillOrder != FILLORDER_MSB2LSB || (bits != 8 && bits != 16)
        || samples == 0 || (predictor != PREDICTOR_NONE && predictor != PREDICTOR_HORIZONTAL))
        return nullptr;
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, 0);
    const std::uint64_t length = TIFFGetStrileByteCount(tiff, 0);
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    if (offset == 0 || length == 0 || rowBytes <= 0)
        return nullptr;
    if (compression == COMPRESSION_LZW) {
        // LZW as written before 1990 (bits in the other order) starts with
        // a zero byte where today's starts with its clear code.
        StripInput start(path, offset, length);
        // The clear code 256 in nine bits is 100000000, so today's first byte is 128. The byte
        // taken here is gone from this input, so the stream opens a fresh one.
        unsigned char first = 0;
        if (!start.isOpen() || !start.next(first) || first == 0)
            return nullptr;
    }

    std::unique_ptr<TiffStripStream> stream(new TiffStripStream);
    stream->m_input = std::make_unique<StripInput>(path, offset, length);
    if (!stream->m_input->isOpen())
        return nullptr;
    stream->m_decoder = std::move(decoder);
    stream->m_rowBytes = std::size_t(rowBytes);
    stream->m_samples = samples;
    stream->m_bits = bits;
    stream->m_differenced = predictor == PREDICTOR_HORIZONTAL;
    stream->m_swapped = bits == 16 && TIFFIsByteSwapped(tiff);
    return stream;
}

TiffStripStream::~TiffStripStream() = default;

// After a false return the row may be partly written.
bool TiffStripStream::readRow(unsigned char* row)
{
    if (!m_decoder->decode(*m_input, row, m_rowBytes))
        return false;
    const std::size_t step = std::size_t(m_samples);
    if (m_bits == 16) {
        // As libtiff: into this machine's byte order, then the differences
        // added up, each sample onto the same sample of the pixel before.
        // (Samples are copied in and out: the row need not be aligned.)
        const std::size_t count = m_rowBytes / 2;
        // Swapping comes first because a sum's carry must pass from the low byte to the high one.
        if (m_swapped) {
            for (std::size_t at = 0; at < count; ++at) {
                std::uint16_t value;
                std::memcpy(&value, row + at * 2, 2);
                value = std::uint16_t((value >> 8) | (value << 8));
                std::memcpy(row + at * 2, &value, 2);
            }
        }
        if (m_differenced) {
            for (std::size_t at = step; at < count; ++at) {
                std::uint16_t value, before;
                std::memcpy(&value, row + at * 2, 2);
                std::memcpy(&before, row + (at - step) * 2, 2);
                value = std::uint16_t(value + before);
                std::memcpy(row + at * 2, &value, 2);
            }
        }
    } else if (m_differenced) {
        // Left to right, since each sum needs the finished one before it. Sums wrap at 256: with
        // three samples, 10 20 30 1 2 255 becomes 10 20 30 11 22 29.
        for (std::size_t at = step; at < m_rowBytes; ++at)
            row[at] = static_cast<unsigned char>(row[at] + row[at - step]);
    }
    return true;
}
