#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <sys/types.h>

// Whether process `pid` has ended. An orphan nobody has reaped yet is a
// zombie: ended all the same.
inline bool processIsGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

// Waits up to `milliseconds` for process `pid` to end; whether it did.
inline bool waitUntilGone(pid_t pid, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!processIsGone(pid) && !deadline.hasExpired())
        QThread::msleep(10);
    return processIsGone(pid);
}
