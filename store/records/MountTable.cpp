#include "MountTable.h"

#include <QFile>

namespace {

// The table writes a space, a tab, a line break and a backslash in a path as
// a backslash and three octal digits.
QString unescaped(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype index = 0; index < field.size(); ++index) {
        const char c = field.at(index);
        if (c == '\\' && index + 3 < field.size()) {
            const QByteArray digits = field.mid(index + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok) {
                bytes.append(char(value));
                index += 3;
                continue;
            }
        }
        bytes.append(c);
    }
    return QFile::decodeName(bytes);
}

bool holds(const QString& mountPoint, const QString& path)
{
    if (mountPoint == u"/")
        return path.startsWith(u'/');
    return path == mountPoint || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == u'/');
}

} // namespace

std::optional<MountTable> MountTable::current()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file of the proc file system tells no size: read to its end.
    const QByteArray text = file.readAll();
    if (text.isEmpty())
        return std::nullopt;
    return parse(text);
}

MountTable MountTable::parse(const QByteArray& mountinfo)
{
    MountTable table;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // "36 35 98:0 /root /mount/point options ... - type source options"
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        QString mountPoint = unescaped(fields.at(4));
        while (mountPoint.size() > 1 && mountPoint.endsWith(u'/'))
            mountPoint.chop(1);
        if (mountPoint.startsWith(u'/'))
            table.m_mountPoints.append(mountPoint);
    }
    return table;
}

bool MountTable::lists(const QString& mountPoint) const
{
    return m_mountPoints.contains(mountPoint);
}

QString MountTable::mountPointOf(const QString& resolvedPath) const
{
    QString found;
    for (const QString& mountPoint : m_mountPoints) {
        if (mountPoint.size() > found.size() && holds(mountPoint, resolvedPath))
            found = mountPoint;
    }
    return found;
}
