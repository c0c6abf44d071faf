#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>

// A folder on another file system than `near`, for moves that the system
// makes as a copy and a deletion, as a move to another drive is. A small
// tmpfs is mounted for it where the process may (as root, as CI runs);
// else a folder in /dev/shm serves when that lies on another device; else
// there is none, and reason() says why, for the test to skip.
class OtherFileSystem {
public:
    explicit OtherFileSystem(const QString& near)
    {
        if (m_mountPoint.isValid()
            && ::mount("tmpfs", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs", 0, "size=64m,mode=0700")
                == 0) {
            m_mounted = true;
            m_path = m_mountPoint.path();
            return;
        }
        const QString shared = QStringLiteral("/dev/shm");
        if (QFileInfo(shared).isWritable() && device(shared) != device(near)) {
            m_scratch = std::make_unique<QTemporaryDir>(shared + QStringLiteral("/rollkeep-test-XXXXXX"));
            if (m_scratch->isValid()) {
                m_path = m_scratch->path();
                return;
            }
        }
        m_reason = QStringLiteral("no tmpfs could be mounted (not root, or no CAP_SYS_ADMIN) and /dev/shm is not a "
                                  "writable folder on another device than %1")
                       .arg(near);
    }
    ~OtherFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }
    OtherFileSystem(const OtherFileSystem&) = delete;
    OtherFileSystem& operator=(const OtherFileSystem&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

private:
    static dev_t device(const QString& path)
    {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(-1);
    }

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_path;
    QString m_reason;
};
