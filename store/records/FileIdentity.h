#pragma once

#include <QString>

#include <optional>

// Which file a path names now, as evidence rather than proof: its device and
// inode, its birth time where the file system keeps one, and its size and
// modification time as a check. A photo follows its file by this identity
// when the file is renamed, and values kept for a file that went away find
// it again under another name.
//
// An inode number outlives its file: the kernel gives it to the next file
// made, so a folder deleted and restored from a copy (rsync -a, cp -p) gets
// its inode numbers back shuffled among its files, and the scans of one
// roll often share one size and one modification time. The birth time
// (statx's, on ext4, btrfs, XFS, tmpfs and others) tells a reused inode from
// the same file; where it is unknown on either side, a match of device,
// inode, size and modification time is only likely, and the decision of
// what an arriving file is (FileArrivals) lets the name win over it.
//
// On file systems whose inode numbers are made up when mounted (FAT, exFAT,
// network and FUSE file systems) the same file may have another number at
// its next mount, and another file the old one: there the identity is not
// `stable`, and only the size and modification time, which a rename keeps,
// are recorded. On every volume a fingerprint of the file's contents
// (ContentFingerprint) is recorded too: it tells apart look-alikes saved in
// one second, and a copy restored from a backup (a new inode) from another.
struct FileIdentity {
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 born = 0; // nanoseconds since the epoch; 0 where not known
    bool stable = false;
    // Of the contents, where recorded or read; never read by `of`.
    std::optional<qint64> fingerprint;

    // The identity of the file at `path` (symbolic links followed), or
    // nothing when there is no file there.
    static std::optional<FileIdentity> of(const QString& path);

    // The identity with the fingerprint of the contents of the file at
    // `path` (which it is the identity of) read now; none where that fails.
    FileIdentity withContentsOf(const QString& path) const;

    // Whether this is the file `recorded` was taken of, unchanged: the same
    // device, inode and birth time, size and modification time. Only then
    // may the fingerprint recorded stand for the file's own.
    bool isUnchanged(const FileIdentity& recorded) const
    {
        return stable && recorded.stable && device == recorded.device && inode == recorded.inode && born != 0
            && born == recorded.born && sameContentSignature(recorded);
    }

    // The same size and modification time, and fingerprints that, where
    // both are known, agree.
    bool looksLike(const FileIdentity& other) const
    {
        return sameContentSignature(other) && !(fingerprint && other.fingerprint && fingerprint != other.fingerprint);
    }

    // The same size and modification time: what a rename, a move within a
    // volume, and a copy that keeps times (cp -p, rsync -a) all keep.
    bool sameContentSignature(const FileIdentity& other) const
    {
        return size == other.size && modified == other.modified;
    }

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Whether names in the folder holding `file` (an existing file) ignore
// case, as on FAT, exFAT, NTFS and ext4 folders with casefolding: the name
// with its letters' case turned names the same file. False where the name
// has no letter to turn, or cannot tell.
bool namesIgnoreCase(const QString& file);
