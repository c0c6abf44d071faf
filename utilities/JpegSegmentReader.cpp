#include "JpegSegmentReader.h"

JpegSegmentReader::JpegSegmentReader(QIODevice& device) : m_reader(device) { }

bool JpegSegmentReader::readStart()
{
    return m_reader.byte() == 0xFF && m_reader.byte() == startOfImage;
}

int JpegSegmentReader::byteAfterFill()
{
    int value = m_reader.byte();
    while (value >= 0 && value != 0xFF)
        value = m_reader.byte();
    while (value == 0xFF)
        value = m_reader.byte();
    return value;
}

JpegSegmentReader::Step JpegSegmentReader::next()
{
    const bool afterScan = m_marker == startOfScan;
    if (!m_reader.skip(m_segmentLeft))
        return Step::fileEnds;
    m_segmentLeft = 0;
    m_segmentLength = 0;
    // Stray bytes (or a scan's coded data), then fill bytes, then the
    // marker. A 0x00 after a 0xFF is a stuffed byte in a scan and stray
    // bytes elsewhere; a restart marker in a scan is part of its data.
    int value = 0;
    do {
        value = byteAfterFill();
        if (value < 0)
            return Step::fileEnds;
    } while (value == 0x00 || (afterScan && isRestart(value)));
    m_marker = value;
    if (standsAlone(m_marker))
        return Step::marker;
    const int high = m_reader.byte();
    const int low = m_reader.byte();
    if (low < 0)
        return Step::fileEnds;
    const int length = high << 8 | low;
    if (length < 2)
        return Step::damaged;
    m_segmentLength = length - 2;
    m_segmentLeft = m_segmentLength;
    return Step::marker;
}

int JpegSegmentReader::segmentByte()
{
    if (m_segmentLeft == 0)
        return -1;
    const int value = m_reader.byte();
    if (value >= 0)
        --m_segmentLeft;
    return value;
}

int JpegSegmentReader::segmentWord()
{
    const int high = segmentByte();
    const int low = segmentByte();
    return low < 0 ? -1 : high << 8 | low;
}
