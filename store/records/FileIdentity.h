#pragma once

#include <QString>

#include <optional>

// Which file a path names now: its device and inode, and its size and
// modification time as a check. A photo follows its file by this identity
// when the file is renamed, and values kept for a file that went away find
// it again under another name. Inodes are reused as soon as a file is
// deleted (a folder deleted and restored from a copy gets the same inodes
// back, shuffled among its files, and scans of one roll often have one
// size), so a match of device and inode alone may be another file: a file
// found under another name must also have kept its size and modification
// time, which a rename keeps and a copy made later (even with `cp -a`, which
// keeps each file's own time) does not give another file. A copy is another
// file (another inode); an in-place rewrite through a copy (as exiftool
// writes) gives the file a new inode under its old name.
//
// On file systems whose inode numbers are made up when mounted (FAT, exFAT,
// network and FUSE file systems) the same file may have another number at
// its next mount, and another file the old one: there the identity is not
// `stable` and never matches, so such files are followed by their names only.
struct FileIdentity {
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    bool stable = false;

    // The identity of the file at `path` (symbolic links followed), or
    // nothing when there is no file there.
    static std::optional<FileIdentity> of(const QString& path);

    // The same file: the same device and inode, both stable.
    bool sameFile(const FileIdentity& other) const
    {
        return stable && other.stable && device == other.device && inode == other.inode;
    }
    // The same file, unchanged: what a file found under another name must
    // show to be taken for a file known before.
    bool sameFileUnchanged(const FileIdentity& other) const
    {
        return sameFile(other) && size == other.size && modified == other.modified;
    }

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
