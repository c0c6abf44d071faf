#include "FileIdentity.h"

#include "ContentFingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace {

// File-system types (statfs's f_type) whose inode numbers do not last from
// one mount to the next, or are not kept by the server.
constexpr long unstableTypes[] = {
    0x4d44,     // FAT (msdos, vfat)
    0x2011BAB0, // exFAT
    0x65735546, // FUSE (ntfs-3g, exfat-fuse, sshfs, ...)
    0x6969,     // NFS
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x517B,     // SMB
    0x5346544e, // NTFS (the old driver)
    0x7366746e, // NTFS (ntfs3)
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

qint64 nanoseconds(const struct statx_timestamp& time)
{
    return qint64(time.tv_sec) * 1000000000 + qint64(time.tv_nsec);
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct statx status {};
    if (::statx(AT_FDCWD, encoded.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0
        || !S_ISREG(status.stx_mode))
        return std::nullopt;
    FileIdentity identity;
    identity.size = qint64(status.stx_size);
    identity.modified = nanoseconds(status.stx_mtime);
    const dev_t device = makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.stable = hasStableInodes(device, encoded);
    if (identity.stable) {
        identity.device = qint64(device);
        identity.inode = qint64(status.stx_ino);
        if (status.stx_mask & STATX_BTIME)
            identity.born = nanoseconds(status.stx_btime);
    }
    return identity;
}

FileIdentity FileIdentity::withContentsOf(const QString& path) const
{
    FileIdentity identity = *this;
    identity.fingerprint = ContentFingerprint::of(path, size, modified);
    return identity;
}

bool namesIgnoreCase(const QString& file)
{
    const QFileInfo info(file);
    const QString name = info.fileName();
    QString turned = name;
    for (QChar& character : turned)
        character = character.isUpper() ? character.toLower() : character.toUpper();
    if (turned == name)
        return false;
    struct stat asListed {};
    struct stat asTurned {};
    if (::stat(QFile::encodeName(file).constData(), &asListed) != 0
        || ::stat(QFile::encodeName(info.path() + u'/' + turned).constData(), &asTurned) != 0)
        return false;
    if (asListed.st_dev == asTurned.st_dev && asListed.st_ino == asTurned.st_ino)
        return true;
    // Some drivers (exfat-fuse) number a file anew for each spelling it is
    // looked up by: the turned name is another file only if the folder
    // lists it.
    return !QDir(info.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).contains(turned);
}
