#pragma once

#include <QByteArray>
#include <QList>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>

namespace TestImages {

// One entry of a TIFF directory: its tag, its type (TIFF_SHORT or
// TIFF_LONG) and its values.
struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    QList<uint32_t> values;
};

// A little-endian TIFF put together byte by byte, so that it can claim what
// no writer would: its directory says whatever `entries` say, and `data`
// ends the file, as when a copy of a scan whose directory comes first is
// cut short. Strip offsets are counted from the data's start.
inline QByteArray craftedTiff(QList<TiffEntry> entries, const QByteArray& data)
{
    const auto put16 = [](QByteArray& bytes, uint32_t value) {
        bytes.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
    };
    const auto put32 = [&](QByteArray& bytes, uint32_t value) {
        put16(bytes, value & 0xFFFF);
        put16(bytes, value >> 16);
    };
    std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    const auto bytesOf = [&](const TiffEntry& entry) {
        QByteArray values;
        for (const uint32_t value : entry.values)
            entry.type == TIFF_SHORT ? put16(values, value) : put32(values, value);
        return values;
    };

    // Values that do not fit in their entry go after the directory, the
    // data after them.
    const uint32_t outside = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
    uint32_t dataStart = outside;
    for (const TiffEntry& entry : entries) {
        if (const qsizetype size = bytesOf(entry).size(); size > 4)
            dataStart += uint32_t(size);
    }
    QByteArray file("II\x2A\x00\x08\x00\x00\x00", 8);
    QByteArray after;
    put16(file, uint32_t(entries.size()));
    for (TiffEntry entry : entries) {
        if (entry.tag == TIFFTAG_STRIPOFFSETS) {
            for (uint32_t& offset : entry.values)
                offset += dataStart;
        }
        const QByteArray values = bytesOf(entry);
        put16(file, entry.tag);
        put16(file, entry.type);
        put32(file, uint32_t(entry.values.size()));
        if (values.size() <= 4) {
            file.append(values.leftJustified(4, '\0'));
        } else {
            put32(file, outside + uint32_t(after.size()));
            after.append(values);
        }
    }
    put32(file, 0); // no next directory
    return file + after + data;
}

// The directory of a picture stored in strips of `rowsPerStrip` rows, one
// plane, with no predictor: every strip starts at the data's start and
// claims `stripBytes`, true or not.
inline QList<TiffEntry> stripEntries(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples,
                                     uint16_t compression, uint32_t rowsPerStrip, uint32_t stripBytes)
{
    const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    return {
        {TIFFTAG_IMAGEWIDTH, TIFF_LONG, {width}},
        {TIFFTAG_IMAGELENGTH, TIFF_LONG, {height}},
        {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, QList<uint32_t>(samples, bits)},
        {TIFFTAG_COMPRESSION, TIFF_SHORT, {compression}},
        {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, {samples == 3u ? uint32_t(PHOTOMETRIC_RGB) : uint32_t(PHOTOMETRIC_MINISBLACK)}},
        {TIFFTAG_STRIPOFFSETS, TIFF_LONG, QList<uint32_t>(strips, 0)},
        {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, {samples}},
        {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, {rowsPerStrip}},
        {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, QList<uint32_t>(strips, stripBytes)},
        {TIFFTAG_PLANARCONFIG, TIFF_SHORT, {PLANARCONFIG_CONTIG}},
    };
}

} // namespace TestImages
