#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// The catalogue file the application has open, told apart from whatever
// stands at its path later: moved or deleted while open, it is still open,
// and SQLite refuses every write to it as to a read-only file.
class CatalogueFile {
public:
    // What stops the catalogue being written: the file or folder that
    // refuses, and the system's reason.
    struct WriteRefusal {
        QString refusing;
        QString reason;
    };

    // Notes which file `path` names now: call once it is open.
    explicit CatalogueFile(QString path);

    QString path() const { return m_path; }

    // Whether the path no longer names the file noted: moved, deleted, or
    // another file put in its place.
    bool isGone() const;

    // Why changes cannot be saved: the folder refuses new files (SQLite
    // writes its journal beside the catalogue), or the file refuses
    // writing. None when both may be written.
    std::optional<WriteRefusal> writeRefusal() const;

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    static std::optional<Identity> identityOf(const QString& path);

    QString m_path;
    std::optional<Identity> m_opened;
};
