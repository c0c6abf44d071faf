#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

// An exFAT volume, as on a camera card or a USB stick, mounted on a folder
// the test names: an image file formatted with mkfs.exfat, attached to a
// loop device and mounted through exfat-fuse (the kernel's exfat module is
// not always there; FUSE is). exFAT keeps no inode numbers and its names
// ignore case. Needs the superuser, /dev/fuse and a free loop device (CI
// runs the tests as root), and the packages exfatprogs and exfat-fuse;
// where anything is missing or refused, isMounted() is false and reason()
// says why, for the test to skip with. Unmounted, and its loop device
// freed, when it goes out of scope.
class ExfatVolume {
public:
    ExfatVolume(const QString& mountPoint, const QString& image, qint64 bytes)
        : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
            m_reason = QStringLiteral("the volume's image cannot be made");
            return;
        }
        file.close();
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            m_reason = QStringLiteral("there is no /dev/fuse here");
            return;
        }
        if (!run(QStringLiteral("mkfs.exfat"), {image}))
            return;
        if (!run(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image}, &m_loopDevice))
            return;
        m_loopDevice = m_loopDevice.trimmed();
        mount();
    }

    // A 32 MB stick mounted on "Stick" in `folder`, its image beside it.
    static std::unique_ptr<ExfatVolume> stickIn(const QDir& folder)
    {
        return std::make_unique<ExfatVolume>(
            folder.filePath(QStringLiteral("Stick")), folder.filePath(QStringLiteral("stick.img")), 32 * 1024 * 1024);
    }

    ~ExfatVolume()
    {
        unmount();
        if (!m_loopDevice.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("--detach"), m_loopDevice});
    }

    ExfatVolume(const ExfatVolume&) = delete;
    ExfatVolume& operator=(const ExfatVolume&) = delete;

    bool isMounted() const { return m_mounted; }
    const QString& reason() const { return m_reason; }
    const QString& path() const { return m_mountPoint; }

    // As a stick pulled out and plugged in again.
    void unmount()
    {
        if (m_mounted && run(QStringLiteral("umount"), {m_mountPoint}))
            m_mounted = false;
    }
    void mount()
    {
        if (!m_mounted && !m_loopDevice.isEmpty())
            m_mounted = run(QStringLiteral("mount.exfat-fuse"), {m_loopDevice, m_mountPoint});
    }

private:
    bool run(const QString& name, const QStringList& arguments, QString* output = nullptr)
    {
        const QString program = QStandardPaths::findExecutable(name,
            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (program.isEmpty()) {
            m_reason = QStringLiteral("%1 is not installed (packages exfatprogs, exfat-fuse)").arg(name);
            return false;
        }
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            m_reason = QStringLiteral("%1 failed here: %2")
                           .arg(name, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
            return false;
        }
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return true;
    }

    QString m_mountPoint;
    QString m_loopDevice;
    QString m_reason;
    bool m_mounted = false;
};
