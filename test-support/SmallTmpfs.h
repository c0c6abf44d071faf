#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs mounted on a folder the test names, for what a user meets on
// a disk of its own: a full disk, another file system. Mounting needs the
// superuser allowed to mount (CI runs the tests as root); where the mount is
// refused, isMounted() is false and reason() says why, for the test to skip
// with. Unmounted when it goes out of scope, before the test's folder is
// removed.
class SmallTmpfs {
public:
    SmallTmpfs(const QString& mountPoint, qint64 bytes)
        : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("rollkeep-test", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            == 0) {
            m_mounted = true;
            return;
        }
        m_reason = QStringLiteral("a tmpfs cannot be mounted here (%1; it needs the superuser with the right to "
                                  "mount)")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }

    ~SmallTmpfs()
    {
        // Lazily, so that a file some process still holds open does not
        // keep the mount (and the test's folder) behind.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }

    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool isMounted() const { return m_mounted; }
    const QString& reason() const { return m_reason; }
    const QString& path() const { return m_mountPoint; }

    // Takes every byte left with one file, "filler"; true once the file
    // system says it is full.
    bool fill() const
    {
        const QByteArray filler = QFile::encodeName(m_mountPoint + QStringLiteral("/filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno == ENOSPC;
        const std::vector<char> block(4096, 0);
        bool full = false;
        while (true) {
            const ssize_t written = ::write(fd, block.data(), block.size());
            if (written < 0) {
                full = errno == ENOSPC;
                break;
            }
            // A short write leaves the last bytes; the next one then fails.
        }
        ::close(fd);
        return full;
    }

private:
    QString m_mountPoint;
    bool m_mounted = false;
    QString m_reason;
};
