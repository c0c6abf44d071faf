#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Makes a file or folder one this process cannot write, as a user meets it:
// its write permission bits taken away. The superuser (tests run as root in
// CI) writes through those bits, so there the item is also made immutable,
// which holds for root too; whether it worked is checked with access(),
// which knows both. `make` returns false when neither holds (no
// CAP_LINUX_IMMUTABLE, or a file system without the flag): the caller then
// cannot test the case honestly and skips it.
namespace ReadOnlyPath {

inline bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

inline bool isWritable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// On success `undo` names the item for `undo()`, which the test's cleanup
// calls whatever happened (an immutable folder cannot be removed).
inline bool make(const QString& path, QString& undoPath)
{
    undoPath = path;
    QFile::Permissions permissions = QFile::permissions(path);
    permissions &= ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
    QFile::setPermissions(path, permissions);
    if (!isWritable(path))
        return true;
    setImmutable(path, true);
    return !isWritable(path);
}

inline void undo(QString& undoPath)
{
    if (undoPath.isEmpty())
        return;
    setImmutable(undoPath, false);
    QFile::setPermissions(undoPath, QFile::permissions(undoPath) | QFile::WriteOwner);
    undoPath.clear();
}

} // namespace ReadOnlyPath
