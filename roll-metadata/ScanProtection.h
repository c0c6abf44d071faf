#pragma once

#include "FileError.h"

#include <QString>

#include <optional>

// Whether the user protected a scan against being written. A roll's write
// replaces each scan with a new file, which a writable folder allows whatever
// the scan's own mode, owner or flags say; so the write asks first.
//
// A scan is protected when the user may not write it by its mode, owner or
// access list (faccessat with the effective ids), when no one has the write
// bit on it (which counts even for root, whom the kernel lets write
// anything: removing every write bit is how a user says "leave this"), or
// when it is marked immutable or append-only. A scan on a read-only file
// system is not protected by the user; exiftool's refusal says what that is.
//
// Costs one faccessat, one open and one ioctl per scan.
namespace ScanProtection {

// Why the scan at `path` must be left alone, or nothing when it may be
// written (or is not there to look at).
std::optional<FileError> refusal(const QString& path);

} // namespace ScanProtection
