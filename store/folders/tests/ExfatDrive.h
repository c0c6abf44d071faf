#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// An archive drive as users plug it in: an exFAT file system in an image
// file, on a loop device, mounted through its FUSE driver on a fixed mount
// point. exFAT keeps no inode numbers, so nothing of its files tells one
// mount from the next. Making and mounting it needs the tools (exfatprogs,
// exfat-fuse) and the superuser allowed to mount (CI runs the tests as
// root); where any of that is missing, isReady() is false and reason() says
// why, for the test to skip with. Unmounted and detached when it goes out of
// scope, before the test's folder is removed.
class ExfatDrive {
public:
    ExfatDrive(const QString& image, const QString& mountPoint, qint64 bytes)
        : m_image(image), m_mountPoint(mountPoint)
    {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
            m_reason = QStringLiteral("the drive image %1 cannot be made").arg(image);
            return;
        }
        file.close();
        QString output;
        if (!run(QStringLiteral("mkfs.exfat"), {image}, output) || !run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, output))
            return;
        m_device = output.trimmed();
        m_ready = mount();
    }

    ~ExfatDrive()
    {
        unmount();
        QString output;
        if (!m_device.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device}, output);
    }

    ExfatDrive(const ExfatDrive&) = delete;
    ExfatDrive& operator=(const ExfatDrive&) = delete;

    bool isReady() const { return m_ready; }
    const QString& reason() const { return m_reason; }

    // Plugged in: mounted on its mount point.
    bool mount()
    {
        QString output;
        m_mounted = run(QStringLiteral("mount.exfat-fuse"), {m_device, m_mountPoint}, output);
        return m_mounted;
    }
    // Unplugged: the bare mount point stays behind.
    bool unmount()
    {
        if (!m_mounted)
            return true;
        QString output;
        m_mounted = !run(QStringLiteral("umount"), {m_mountPoint}, output);
        return !m_mounted;
    }

private:
    bool run(const QString& program, const QStringList& arguments, QString& output)
    {
        const QString path = QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (path.isEmpty()) {
            m_reason = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)").arg(program);
            return false;
        }
        QProcess process;
        process.start(path, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            m_reason = QStringLiteral("%1 failed (%2): an exFAT drive image cannot be mounted here; it needs the "
                                      "superuser with the right to mount, loop devices and FUSE")
                           .arg(program, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
            return false;
        }
        output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return true;
    }

    QString m_image;
    QString m_mountPoint;
    QString m_device;
    bool m_ready = false;
    bool m_mounted = false;
    QString m_reason;
};
