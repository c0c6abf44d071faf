#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// What a scan's file is at one moment, as far as telling whether it changed:
// which file it is (its device and inode), its length, and when its content
// last changed, to the nanosecond.
struct ScanState {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch

    // The file at `path`, symbolic links followed; none when there is none.
    static std::optional<ScanState> of(const QString& path);

    friend bool operator==(const ScanState&, const ScanState&) = default;
};
