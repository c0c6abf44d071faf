#include "RollFolderPresence.h"

#include "Database.h"
#include "SqlStatement.h"
#include "StoredPath.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

std::optional<qint64> deviceOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return qint64(status.st_dev);
}

QString parentOf(const QString& folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

RollFolderPresence RollFolderPresence::of(Database& database, qint64 roll)
{
    RollFolderPresence presence;
    database.forEachRow(QStringLiteral("SELECT \"url\", \"fileDevice\" FROM \"filmPhoto\" WHERE \"filmRollId\" = ?"),
        {roll}, [&](const SqlStatement& row) {
            presence.m_files.append(row.requiredText(0));
            if (const std::optional<qint64> device = row.int64(1))
                presence.m_devices.insert(*device);
        });
    return presence;
}

RollFolderPresence::State RollFolderPresence::stateOf(const QString& folder) const
{
    if (!QFileInfo(folder).isDir())
        return State::missing;
    const std::optional<qint64> device = deviceOf(folder);
    if (!device || m_devices.isEmpty() || m_devices.contains(*device) || isMountPoint(folder))
        return State::there;
    // The scans were on another device: unless one of them is here (copied
    // onto the folder's own disk), the drive they were on is not mounted.
    for (const QString& file : m_files) {
        const std::optional<QString> path = StoredPath::decode(file);
        if (path && QFileInfo::exists(*path))
            return State::there;
    }
    return State::emptyMountPoint;
}

bool RollFolderPresence::isMountPoint(const QString& folder)
{
    const std::optional<qint64> device = deviceOf(folder);
    const std::optional<qint64> parent = deviceOf(parentOf(folder));
    return device && parent && *device != *parent;
}
