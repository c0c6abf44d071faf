#pragma once

#include <QByteArray>
#include <QFile>

// The process's peak resident memory, from a moment on: what a test that
// takes an endless reply checks it did not keep.
class PeakMemory {
public:
    // Starts counting the peak from what is resident now.
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        m_start = kibibytes("VmRSS:");
    }

    // How far the peak rose above the start, in bytes; -1 when unknown.
    qint64 growth() const
    {
        const qint64 peak = kibibytes("VmHWM:");
        return peak < 0 || m_start < 0 ? -1 : (peak - m_start) * 1024;
    }

private:
    static qint64 kibibytes(const QByteArray& field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }

    qint64 m_start = -1;
};
