#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The files a write command may rewrite only while each is as the caller
// looked at it. exiftool replaces a file by renaming its copy over it, so a
// save another program makes between the caller's look and that rename
// would be lost; the shipped configuration has exiftool compare each file
// with this list as it begins with it and again just before the rename, and
// leave a file that changed (see rollkeep-exiftool.config).
namespace UnchangedFiles {

// A file's state as the kernel reports it: what a replacement (another
// inode), a rewrite (size, modification time) or a change of mode or flags
// (change time) alters.
struct State {
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;  // nanoseconds since the epoch

    // The state of the file at `path` (a link followed), or none.
    static std::optional<State> of(const QString& path);

    friend bool operator==(const State&, const State&) = default;
};

// The list exiftool reads, one line a file, each path as the command names
// it (ExiftoolCommand::fileArgument). Throws ExiftoolArgumentError for a
// path that cannot be passed.
QByteArray encode(const QList<std::pair<QString, State>>& files);

} // namespace UnchangedFiles
