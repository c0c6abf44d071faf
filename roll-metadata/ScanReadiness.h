#pragma once

#include "FileError.h"
#include "FileIdentity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

// Keeps a roll's write off the scans another program is still writing. A
// scan is the photographer's only copy: exiftool writes a new file and
// renames it over the scan, so whatever the other program writes after that
// goes into the replaced file and is lost.
//
// When a write begins (begin()), a scan is left alone when the folder events
// say a program has it open for writing, when it changes while the write
// waits for the scans changed in the last moments to settle, and when it is
// a JPEG whose end is missing. A scan changed a moment ago may still be
// written by a program Rollkeep never saw open it (one that began before
// Rollkeep started, or in a folder that is not watched), so the write waits
// until such scans have not changed for `settleTime` and looks again. Just
// before each scan is handed to exiftool (check()), it must still be the
// file it was, of the same length and modification time.
//
// A scan whose file is as this writer's own last write of it left it is
// settled whenever that write was. A scan that cannot be looked at (it is
// gone) is left to exiftool, which says what is wrong with it. Safe to use
// from several threads.
class ScanReadiness {
public:
    static constexpr std::chrono::milliseconds settleTime{2000};
    // What the report says of a scan left alone because it is being written.
    static const QString beingWrittenMessage;

    // The scans of `paths` to leave alone, each with why. Waits for the
    // scans changed in the last `settleTime` (at most twice that, for a
    // modification time ahead of the clock), unless `interrupted` is set.
    QList<FileError> begin(const QStringList& paths, const std::atomic<bool>& interrupted);
    // Why the scan, looked at by begin(), must be left alone now; none when
    // it may be written.
    std::optional<FileError> check(const QString& path) const;
    // The scan has just been written by this writer.
    void written(const QString& path);

private:
    mutable std::mutex m_mutex;
    // Each scan as the current write found it.
    QHash<QString, FileIdentity> m_seen;
    // Each scan as this writer's last write of it left it.
    QHash<QString, FileIdentity> m_written;
};
