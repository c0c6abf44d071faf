/*
 * Each call reads its /proc file anew and cuts one figure out of the text.
 */
#include "ProcessStatus.h"

#include <QByteArray>
#include <QFile>

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0);
}

qint64 processMegabytes(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Takes the number before the unit: "VmRSS: 204800 kB" leaves "204800", and 204800 / 1024
        // gives 200.
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}
