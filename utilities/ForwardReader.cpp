/*
 * Serves small reads from a buffer that is refilled from the device when used up. The device
 * therefore stands at the buffer's end, ahead of the reader's own place.
 */
#include "ForwardReader.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr qint64 bufferSize = 64 * 1024;

} // namespace

ForwardReader::ForwardReader(QIODevice& device) : m_device(device), m_buffer(bufferSize, Qt::Uninitialized) { }

bool ForwardReader::refill()
{
    // A failed read gives -1, which is taken as 0 and so looks like the end of the device.
    m_filled = std::max<qint64>(0, m_device.read(m_buffer.data(), bufferSize));
    m_position = 0;
    return m_filled > 0;
}

qint64 ForwardReader::read(char* into, qint64 count)
{
    qint64 taken = 0;
    while (taken < count && (m_position < m_filled || refill())) {
        const qint64 piece = std::min(count - taken, m_filled - m_position);
        std::copy_n(m_buffer.constData() + m_position, piece, into + taken);
        m_position += piece;
        taken += piece;
    }
    return taken;
}

bool ForwardReader::skip(qint64 count)
{
    const qint64 buffered = m_filled - m_position;
    if (count <= buffered) {
        m_position += count;
        return true;
    }
    // With the device at 65536 and 6 bytes still buffered, skipping 100 seeks to 65536 + 100 - 6 =
    // 65630.
    const qint64 target = m_device.pos() + count - buffered;
    m_position = m_filled;
    return target <= m_device.size() && m_device.seek(target);
}
