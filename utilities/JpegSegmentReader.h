#pragma once

#include "ForwardReader.h"

// A JPEG file's markers and the segments they begin, read front to back
// through a fixed buffer the way libjpeg reads them, so that whatever looks
// at a JPEG before libjpeg decodes it (or before exiftool rewrites it) sees
// the segments the decoder will see. libjpeg accepts nothing before the
// start-of-image marker but passes over stray bytes before any other
// marker: bytes other than 0xFF, then 0xFF fill bytes, then the marker
// (a 0xFF followed by 0x00 is stray bytes too). After a start-of-scan
// segment the scan's coded data runs up to the next marker that is neither
// a stuffed 0x00 nor a restart marker.
class JpegSegmentReader {
public:
    enum class Step {
        // A marker was read (with its segment's length when it has one).
        marker,
        // The file ends before the next marker, or within a segment.
        fileEnds,
        // A segment whose length is less than its length field's two bytes.
        // The next step reads on just after that field, as libjpeg does
        // where it passes over a segment it does not use.
        damaged,
    };

    // Reads `device` (a file, or another device that can seek) from where it
    // stands; it stays open while this reads it.
    explicit JpegSegmentReader(QIODevice& device);

    // Whether the file begins with the start-of-image marker, read here.
    bool readStart();

    // Passes over what is left of the segment read last (after a start of
    // scan, over the scan's coded data too) and any stray bytes, then reads
    // the next marker and, for one that begins a segment, its length.
    Step next();

    // The marker read last, the byte after its 0xFF.
    int marker() const { return m_marker; }
    // The bytes of its segment after the length field; 0 for a marker
    // without one.
    qint64 segmentLength() const { return m_segmentLength; }

    // The next byte of the segment read last, or -1 past its end or the
    // file's.
    int segmentByte();
    // The next two bytes of the segment, most significant first, or -1.
    int segmentWord();

    static bool isRestart(int marker) { return marker >= 0xD0 && marker <= 0xD7; }
    // Start of image, end of image, restart and the temporary marker stand
    // alone; every other marker begins a segment with a length.
    static bool standsAlone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9); }
    static constexpr int startOfImage = 0xD8;
    static constexpr int endOfImage = 0xD9;
    static constexpr int startOfScan = 0xDA;

private:
    // The first byte after a 0xFF and the fill bytes that follow it, every
    // byte before them passed over; -1 at the end of the file.
    int byteAfterFill();

    ForwardReader m_reader;
    int m_marker = 0;
    qint64 m_segmentLength = 0;
    qint64 m_segmentLeft = 0;
};
