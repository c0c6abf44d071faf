#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <sys/types.h>

// Whether process `pid` has ended. An orphan nobody has reaped yet is a
// zombie: ended all the same. A process reaped between the opening of its
// file and the read reads as nothing: ended too.
inline bool processIsGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Waits up to `milliseconds` for process `pid` to end; whether it did. Once
// seen ended it is not looked at again: its number may already be another's.
inline bool waitUntilGone(pid_t pid, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (processIsGone(pid))
            return true;
        QThread::msleep(10);
    }
    return processIsGone(pid);
}
