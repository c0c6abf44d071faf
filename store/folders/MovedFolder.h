#pragma once

#include <QSet>
#include <QString>

#include <optional>

// Where a watched folder went when it was renamed or moved within its
// parent (the kernel tells that the folder moved, not where to): the folder
// of the parent with the watched folder's node (device and inode), which a
// rename keeps, on every file system while it stays mounted (FAT, exFAT and
// FUSE file systems number a folder anew only at the next mount). A node is
// evidence, not proof: inode numbers are reused once a folder is deleted, so
// the folder found must also hold one of the roll's scans by name, unless
// the roll has none. A copy of the folder (another node) is never taken for it.
namespace MovedFolder {

struct Node {
    qint64 device = 0;
    qint64 inode = 0;
    friend bool operator==(const Node&, const Node&) = default;
};
// The node of the folder at `path`; nothing when no folder is there.
std::optional<Node> nodeOf(const QString& path);

// The folder of `folder`'s parent that `folder` became, as above; `scans`
// are the file names the roll's photos have directly in the folder.
// Nothing when none matches, or when `folder` is there.
std::optional<QString> find(const QString& folder, const Node& node, const QSet<QString>& scans);

} // namespace MovedFolder
