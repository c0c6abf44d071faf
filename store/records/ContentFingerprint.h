#pragma once

#include <QString>

#include <optional>

// A fingerprint of a file's contents: a hash of its size and of its first
// and last 64 KB. The scans of a card saved in one second share one size
// and one modification time, and a copy restored from a backup has neither
// its inode nor its birth time; what they hold still tells them apart, and
// a rename or a copy keeps it. Reads at most 128 KB, however large the file.
namespace ContentFingerprint {

// The fingerprint of the regular file at `path` (symbolic links followed),
// if it has this size and modification time (nanoseconds since the epoch)
// before and after it is read; nothing where it is gone, is no regular
// file, cannot be read, or changed meanwhile.
std::optional<qint64> of(const QString& path, qint64 size, qint64 modified);

} // namespace ContentFingerprint
