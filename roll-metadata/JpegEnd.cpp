#include "JpegEnd.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr qint64 bufferSize = 64 * 1024;

// A file read front to back through one buffer.
class ByteReader {
public:
    explicit ByteReader(QFile& file) : m_file(file), m_buffer(bufferSize, Qt::Uninitialized) { }

    // The next byte, or -1 at the end of the file.
    int next()
    {
        if (m_position == m_filled) {
            m_filled = std::max<qint64>(0, m_file.read(m_buffer.data(), bufferSize));
            m_position = 0;
            if (m_filled == 0)
                return -1;
        }
        return quint8(m_buffer.at(m_position++));
    }

    // Passes over `count` bytes; false when the file ends first.
    bool skip(qint64 count)
    {
        const qint64 buffered = m_filled - m_position;
        if (count <= buffered) {
            m_position += count;
            return true;
        }
        const qint64 target = m_file.pos() + count - buffered;
        m_position = m_filled;
        return target <= m_file.size() && m_file.seek(target);
    }

private:
    QFile& m_file;
    QByteArray m_buffer;
    qint64 m_filled = 0;
    qint64 m_position = 0;
};

bool isRestart(int marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

} // namespace

bool JpegEnd::isMissing(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(3) != QByteArrayLiteral("\xFF\xD8\xFF"))
        return false;
    // Nearly every JPEG ends with its end-of-image marker; only the others
    // (cut short, or with data after the image) are read through.
    if (file.size() >= 5 && file.seek(file.size() - 2) && file.read(2) == QByteArrayLiteral("\xFF\xD9"))
        return false;
    if (!file.seek(2))
        return false;

    // Segments, each a marker and its length, up to a scan; in a scan's
    // coded data a 0xFF byte is followed by 0x00 (a stuffed byte) or a
    // restart marker, and any other marker ends the scan: another segment
    // (a progressive JPEG has several scans) or the end of the image.
    ByteReader reader(file);
    bool inScan = false;
    for (;;) {
        const int byte = reader.next();
        if (byte < 0)
            return true;
        if (byte != 0xFF) {
            if (inScan)
                continue;
            // No marker where one belongs: damaged in some other way.
            return false;
        }
        int marker = reader.next();
        while (marker == 0xFF) // fill bytes before a marker
            marker = reader.next();
        if (marker < 0)
            return true;
        if (inScan && (marker == 0x00 || isRestart(marker)))
            continue;
        if (marker == 0xD9)
            return false;
        inScan = false;
        if (marker == 0x01 || isRestart(marker)) // markers without a length
            continue;
        const int high = reader.next();
        const int low = reader.next();
        if (low < 0)
            return true;
        const int length = (high << 8) | low;
        if (length < 2)
            return false;
        if (!reader.skip(length - 2))
            return true;
        inScan = marker == 0xDA;
    }
}
