#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Whether a folder roll's folder is there, or away: missing, or an empty
// mount point where the drive holding the scans was mounted (an archive
// drive unplugged, its mount point left behind). A roll whose folder is
// away keeps its photos: a folder that is away is never taken for one
// whose scans were deleted.
//
// Each time the folder is found there, the mount point of the file system
// it lies on is recorded with the roll (column "folderMount" of "filmRoll").
// When the kernel no longer lists that mount point, the drive is not
// mounted, whatever its file system: the folder is away unless it holds one
// of the roll's scans (the scans copied onto the disk below, at the same
// place). Where the kernel's list cannot be read, a mount point whose
// device is its parent's has nothing mounted on it.
//
// A roll whose mount point was never recorded (its folder not seen since it
// was kept) is told by the device its scans were found on (their recorded
// identities): the folder is on another device now, the device of its
// parent (nothing is mounted there), and none of the roll's scans is there.
// Scans on file systems without stable inodes (FAT, exFAT, NTFS, network
// shares) record no device: such a roll's folder counts as there until its
// mount point is recorded.
class RollFolderPresence {
public:
    // What the catalogue knows of the roll's scans and folder; read on the
    // database queue, so that the disk is asked afterwards, outside the access.
    static RollFolderPresence of(Database& database, qint64 roll);

    enum class State { there, missing, emptyMountPoint };
    // Looks at the disk.
    State stateOf(const QString& folder) const;
    // The mount point that must be mounted again for a folder found
    // emptyMountPoint to be there: the recorded one, else the folder itself.
    QString awaitedMount(const QString& folder) const;
    // The mount point the folder lies on now, when it differs from the one
    // recorded: for recordMount(), once the folder was found there.
    std::optional<QString> mountToRecord(const QString& folder) const;
    static void recordMount(Database& database, qint64 roll, const QString& mountPoint);

    // Whether something is mounted at the folder now: another device than
    // its parent's.
    static bool isMountPoint(const QString& folder);
    // Whether a file system is mounted at the mount point (the kernel's
    // list, else the devices).
    static bool isMounted(const QString& mountPoint);
    // The mount point of the file system holding the folder, symbolic links
    // resolved; empty when the folder is not there.
    static QString mountPointOf(const QString& folder);

private:
    bool holdsOneOfItsScans() const;

    QSet<qint64> m_devices;
    QStringList m_files;
    std::optional<QString> m_mountPoint;
};
