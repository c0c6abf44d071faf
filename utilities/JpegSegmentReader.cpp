#include "JpegSegmentReader.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr qint64 bufferSize = 64 * 1024;

} // namespace

JpegSegmentReader::JpegSegmentReader(QIODevice& device) : m_device(device), m_buffer(bufferSize, Qt::Uninitialized) { }

bool JpegSegmentReader::refill()
{
    m_filled = std::max<qint64>(0, m_device.read(m_buffer.data(), bufferSize));
    m_position = 0;
    return m_filled > 0;
}

bool JpegSegmentReader::skip(qint64 count)
{
    const qint64 buffered = m_filled - m_position;
    if (count <= buffered) {
        m_position += count;
        return true;
    }
    const qint64 target = m_device.pos() + count - buffered;
    m_position = m_filled;
    return target <= m_device.size() && m_device.seek(target);
}

bool JpegSegmentReader::readStart()
{
    return byte() == 0xFF && byte() == startOfImage;
}

int JpegSegmentReader::byteAfterFill()
{
    int value = byte();
    while (value >= 0 && value != 0xFF)
        value = byte();
    while (value == 0xFF)
        value = byte();
    return value;
}

JpegSegmentReader::Step JpegSegmentReader::next()
{
    const bool afterScan = m_marker == startOfScan;
    if (!skip(m_segmentLeft))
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
    const int high = byte();
    const int low = byte();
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
    const int value = byte();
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
