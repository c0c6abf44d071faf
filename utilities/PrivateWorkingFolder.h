#pragma once

#include "FileLock.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The program's private working folder: "Rollkeep" under $XDG_RUNTIME_DIR,
// else under the user's cache folder. It holds the metadata exchange files,
// the exiftool configuration (which exiftool runs as Perl code) and the
// write locks, so it is used only when it is a real folder (not a symbolic
// link) owned by the user with mode 0700; anything else is refused, never
// repaired. Files in it are reached through the opened folder and never
// through a symbolic link.
class PrivateWorkingFolder
{
public:
    // Where the folder is; nothing is checked or created.
    static QString location();

    // Opens the folder, creating it (and its parents) when missing. Throws
    // FileAccessError naming the folder when it cannot be made or is not a
    // real folder of the user's with mode 0700.
    static PrivateWorkingFolder open();

    ~PrivateWorkingFolder();
    PrivateWorkingFolder(PrivateWorkingFolder&& other) noexcept;
    PrivateWorkingFolder& operator=(PrivateWorkingFolder&& other) noexcept;
    PrivateWorkingFolder(const PrivateWorkingFolder&) = delete;
    PrivateWorkingFolder& operator=(const PrivateWorkingFolder&) = delete;

    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;

    // Gives the file `name` the content `bytes`: written to a new file
    // beside it, then renamed over it, so a reader never sees half a file
    // and a symbolic link in its place is replaced, not followed. Throws
    // FileAccessError.
    void writeFile(const QString& name, const QByteArray& bytes) const;
    // The content of `name` when it is a regular file of the user's; none
    // when it is missing, a symbolic link or anything else.
    std::optional<QByteArray> readFile(const QString& name) const;
    // Takes the lock `name` (a file in the folder), waiting while another
    // holder, in this process or another, has it; `waiting` is called once
    // before such a wait. Throws FileAccessError.
    FileLock lock(const QString& name, const std::function<void()>& waiting = {}) const;

private:
    PrivateWorkingFolder(int fd, QString path)
        : m_fd(fd)
        , m_path(std::move(path))
    { }

    int m_fd = -1;
    QString m_path;
};
