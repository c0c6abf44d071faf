#include "FileIdentity.h"

#include <QFile>
#include <QHash>

#include <mutex>

#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// File-system types (statfs's f_type) whose inode numbers do not last from
// one mount to the next, or are not kept by the server.
constexpr long unstableTypes[] = {
    0x4d44,     // FAT (msdos, vfat)
    0x2011BAB0, // exFAT
    0x65735546, // FUSE (ntfs-3g, sshfs, ...)
    0x6969,     // NFS
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x517B,     // SMB
    0x5346544e, // NTFS (the old driver)
    0x9660,     // ISO 9660
};

// Asked once per device: a device keeps its file system while mounted.
bool hasStableInodes(dev_t device, const QByteArray& path)
{
    static std::mutex mutex;
    static QHash<qint64, bool> known;
    std::lock_guard lock(mutex);
    const auto found = known.constFind(qint64(device));
    if (found != known.constEnd())
        return *found;
    struct statfs system {};
    if (::statfs(path.constData(), &system) != 0)
        return false;
    bool stable = true;
    for (const long type : unstableTypes) {
        if (static_cast<long>(system.f_type) == type)
            stable = false;
    }
    known.insert(qint64(device), stable);
    return stable;
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    FileIdentity identity;
    identity.size = qint64(status.st_size);
    identity.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec);
    identity.stable = hasStableInodes(status.st_dev, encoded);
    if (identity.stable) {
        identity.device = qint64(status.st_dev);
        identity.inode = qint64(status.st_ino);
    }
    return identity;
}
