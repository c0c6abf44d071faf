#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class Database;

// Whether a folder roll's folder is there, or away: missing, or an empty
// mount point where the drive holding the scans was mounted (an archive
// drive unplugged, its mount point left behind). A roll whose folder is
// away keeps its photos: a folder that is away is never taken for one
// whose scans were deleted.
//
// An empty mount point is told by the device the roll's scans were found on
// (their recorded identities): the folder is on another device now, the
// device of its parent (nothing is mounted there), and none of the roll's
// scans is there. A roll whose scans' devices were never recorded cannot be
// told this way; its folder counts as there.
class RollFolderPresence {
public:
    // What the catalogue knows of the roll's scans; read on the database
    // queue, so that the disk is asked afterwards, outside the access.
    static RollFolderPresence of(Database& database, qint64 roll);

    enum class State { there, missing, emptyMountPoint };
    // Looks at the disk.
    State stateOf(const QString& folder) const;
    // Whether something is mounted at the folder now: another device than
    // its parent's.
    static bool isMountPoint(const QString& folder);

private:
    QSet<qint64> m_devices;
    QStringList m_files;
};
