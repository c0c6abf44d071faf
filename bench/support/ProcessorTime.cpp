#include "ProcessorTime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

namespace {

double seconds(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

double usageSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The fields of /proc/<pid>/stat after the command's name, which may hold
// spaces and parentheses: the state is the first.
QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return line.mid(close + 2).split(' ');
}

const double ticks = double(sysconf(_SC_CLK_TCK));

} // namespace

double processorSecondsOf(qint64 pid)
{
    // After the name: state, ppid, ..., utime is the 12th, stime the 13th.
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

double ProcessorTime::ownNow()
{
    return usageSeconds(RUSAGE_SELF);
}

ProcessorTime ProcessorTime::now()
{
    ProcessorTime time;
    time.own = usageSeconds(RUSAGE_SELF);
    time.children = usageSeconds(RUSAGE_CHILDREN);
    const qint64 self = getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() >= 13 && fields[1].toLongLong() == self)
            time.children += (fields[11].toDouble() + fields[12].toDouble()) / ticks;
    }
    return time;
}
