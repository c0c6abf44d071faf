#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// A device read front to back through a fixed buffer, for the framing of a
// picture file: bytes are taken a few at a time without a system call each,
// and what lies past the buffer is passed over by a seek.
class ForwardReader {
public:
    // Reads `device` (a file, or another device that can seek) from where it
    // stands; it stays open while this reads it.
    explicit ForwardReader(QIODevice& device);

    // The next byte, or -1 at the end of the device.
    int byte()
    {
        if (m_position == m_filled && !refill())
            return -1;
        return quint8(m_buffer.at(m_position++));
    }
    // The next `count` bytes into `into`: how many there were, fewer where
    // the device ends first.
    qint64 read(char* into, qint64 count);
    // Passes over `count` bytes; false when the device ends first.
    bool skip(qint64 count);

private:
    bool refill();

    QIODevice& m_device;
    QByteArray m_buffer;
    qint64 m_filled = 0;
    qint64 m_position = 0;
};
