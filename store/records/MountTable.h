#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The file systems mounted now, as the kernel lists them for this process
// (/proc/self/mountinfo): where a roll's folder lay on a drive, whether
// that drive is still mounted, whatever its file system (FAT, exFAT, NTFS
// and network shares record no device of their files, so nothing else
// tells an unplugged drive's bare mount point from an emptied folder).
class MountTable {
public:
    // The table now; nothing where the kernel's list cannot be read.
    static std::optional<MountTable> current();
    // Reads the text of a mountinfo file.
    static MountTable parse(const QByteArray& mountinfo);

    // Whether a file system is mounted at the path (as the table writes it:
    // absolute, no final "/", symbolic links resolved).
    bool lists(const QString& mountPoint) const;
    // The mount point of the file system that holds the resolved path: the
    // longest mount point that is the path or one of its parent folders.
    QString mountPointOf(const QString& resolvedPath) const;

    const QStringList& mountPoints() const { return m_mountPoints; }

private:
    QStringList m_mountPoints;
};
