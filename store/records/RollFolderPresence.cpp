/*
 * Tells a folder that is missing, or whose drive is not mounted, from one that is there, by
 * holding the catalogue's record of the roll against the disk. The database reads come first and
 * fill the object; the state is then worked out from mount points, devices and the scans'
 * locations without the database. A newly found mount point is written back by a separate call.
 */
#include "RollFolderPresence.h"

#include "Database.h"
#include "MountTable.h"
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
    // With its final "/" left on, "/a/b/" would give "/a/b", the folder itself, as its parent; a
    // lone "/" is kept.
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
    const QVariant mount
        = database.scalar(QStringLiteral("SELECT \"folderMount\" FROM \"filmRoll\" WHERE \"id\" = ?"), {roll});
    // No row gives an invalid value and an unrecorded mount a null one: both leave the mount point
    // unset, so that stateOf goes by the devices.
    if (mount.isValid() && !mount.isNull())
        presence.m_mountPoint = StoredPath::decode(mount.toString());
    return presence;
}

RollFolderPresence::State RollFolderPresence::stateOf(const QString& folder) const
{
    if (!QFileInfo(folder).isDir())
        return State::missing;
    if (m_mountPoint) {
        // The scans may have been copied onto the disk below, at the same
        // place: then the folder is there, on another file system.
        if (isMounted(*m_mountPoint) || holdsOneOfItsScans())
            return State::there;
        return State::emptyMountPoint;
    }
    const std::optional<qint64> device = deviceOf(folder);
    // A failed stat or a roll without recorded devices counts as there. With scans recorded on
    // device 50 and both the folder and its parent on 8, none of these tests holds, and only then
    // are the scans looked up.
    if (!device || m_devices.isEmpty() || m_devices.contains(*device) || isMountPoint(folder))
        return State::there;
    // The scans were on another device: unless one of them is here (copied
    // onto the folder's own disk), the drive they were on is not mounted.
    return holdsOneOfItsScans() ? State::there : State::emptyMountPoint;
}

QString RollFolderPresence::awaitedMount(const QString& folder) const
{
    return m_mountPoint.value_or(folder);
}

std::optional<QString> RollFolderPresence::mountToRecord(const QString& folder) const
{
    const QString mountPoint = mountPointOf(folder);
    // An unset recorded mount equals no path, so the first mount point found is returned too.
    if (mountPoint.isEmpty() || mountPoint == m_mountPoint)
        return std::nullopt;
    return mountPoint;
}

void RollFolderPresence::recordMount(Database& database, qint64 roll, const QString& mountPoint)
{
    database.execute(QStringLiteral("UPDATE \"filmRoll\" SET \"folderMount\" = ? WHERE \"id\" = ?"),
        {StoredPath::encode(mountPoint), roll});
}

bool RollFolderPresence::holdsOneOfItsScans() const
{
    for (const QString& file : m_files) {
        // A location that cannot be decoded is passed over; one scan found is enough, and a roll
        // without photos gives false.
        const std::optional<QString> path = StoredPath::decode(file);
        if (path && QFileInfo::exists(*path))
            return true;
    }
    return false;
}

bool RollFolderPresence::isMountPoint(const QString& folder)
{
    const std::optional<qint64> device = deviceOf(folder);
    const std::optional<qint64> parent = deviceOf(parentOf(folder));
    return device && parent && *device != *parent;
}

bool RollFolderPresence::isMounted(const QString& mountPoint)
{
    // The root is its own parent in parentOf, so comparing devices would never show it as mounted.
    if (mountPoint == u"/")
        return true;
    if (const std::optional<MountTable> table = MountTable::current())
        return table->lists(mountPoint);
    return isMountPoint(mountPoint);
}

QString RollFolderPresence::mountPointOf(const QString& folder)
{
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty())
        return {};
    if (const std::optional<MountTable> table = MountTable::current())
        return table->mountPointOf(resolved);
    // The topmost folder on the same device.
    QString mountPoint = resolved;
    // Each step shortens the path, so the climb ends at "/" at the latest.
    while (mountPoint != u"/" && !isMountPoint(mountPoint))
        mountPoint = parentOf(mountPoint);
    return mountPoint;
}
