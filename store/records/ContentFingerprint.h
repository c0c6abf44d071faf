#pragma once

#include <QString>

#include <optional>

// A fingerprint of a file's contents: a hash of its size and of its first
// and last 64 KB. Where a volume keeps no stable inode numbers, the scans of
// a card saved in one second share one size and one modification time; what
// they hold still tells them apart, and a rename keeps it. Reads at most
// 128 KB, however large the file.
namespace ContentFingerprint {

// The fingerprint of the regular file at `path` (symbolic links followed),
// if it has this size and modification time (nanoseconds since the epoch)
// before and after it is read; nothing where it is gone, is no regular
// file, cannot be read, or changed meanwhile.
std::optional<qint64> of(const QString& path, qint64 size, qint64 modified);

} // namespace ContentFingerprint
