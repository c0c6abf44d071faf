/*
 * Turns the kernel's accounting into seconds of processor time. getrusage covers this process and
 * the children it has waited for; running children and single threads are read from their stat
 * files under /proc, whose clock ticks are divided by the system's tick rate. The readings are
 * running totals, so a step's cost is the difference between one taken before it and one taken
 * after.
 */
#include "ProcessorTime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>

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
    // Skips the parenthesis and the space behind it: "42 (a b) S 7 ..." gives "S", "7" and so on,
    // which puts the parent's pid at index 1.
    return line.mid(close + 2).split(' ');
}

// Ticks per second: at 100, a utime of 250 is 2.5 s.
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
        // A process that ended since the listing gives no fields and is passed over. One that
        // ended but has not been waited for still has its entry here, while RUSAGE_CHILDREN does
        // not hold it yet.
        if (fields.size() >= 13 && fields[1].toLongLong() == self)
            time.children += (fields[11].toDouble() + fields[12].toDouble()) / ticks;
    }
    return time;
}

ThreadTimes ThreadTimes::now()
{
    ThreadTimes times;
    const QStringList entries = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile file(QStringLiteral("/proc/self/task/%1/stat").arg(entry));
        // A thread may end between the listing and this open; it is then left out of the reading.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        times.byId.insert(entry.toLongLong(),
            {QString::fromUtf8(line.mid(open + 1, close - open - 1)),
                (fields[11].toDouble() + fields[12].toDouble()) / ticks});
    }
    return times;
}

QHash<QString, double> ThreadTimes::spentByName(const ThreadTimes& before, const QList<ThreadTimes>& later)
{
    QHash<QString, double> spent;
    QSet<qint64> counted;
    for (const ThreadTimes& reading : later) {
        for (auto thread = reading.byId.cbegin(); thread != reading.byId.cend(); ++thread) {
            // The first reading that holds a thread decides, so `later` must run from the latest
            // back. With 1.0 s before, 3.0 s in the latest and 2.5 s in an older one, the thread
            // adds 2.0 s, once.
            if (counted.contains(thread.key()))
                continue;
            counted.insert(thread.key());
            const auto earlier = before.byId.constFind(thread.key());
            // A thread absent from `before` counts with its whole time.
            spent[thread->name] += thread->seconds - (earlier == before.byId.cend() ? 0 : earlier->seconds);
        }
    }
    return spent;
}
