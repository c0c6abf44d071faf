#pragma once

#include "FileError.h"
#include "FileIdentity.h"
#include "FilesBeingWritten.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

// Keeps a roll's write off the scans another program is still writing, and
// off those the user protected. A scan is the photographer's only copy:
// exiftool writes a new file and renames it over the scan, so whatever the
// other program writes after that goes into the replaced file and is lost,
// and a read-only scan would be replaced all the same.
//
// When a write begins (begin()), a scan is left alone when the user made it
// read-only or locked it (ScanProtection), when it is being written
// (FileSystemStream::isBeingWritten: the folder events marked it and it has
// not settled), when it changes while the write waits for the scans changed
// in the last moments to settle, and when it is a JPEG whose end is missing.
// A scan changed a moment ago may still be written by a program Rollkeep
// never saw open it (one that began before Rollkeep started, or in a folder
// that is not watched), so the write waits until such scans have not
// changed for `settleTime` and looks again.
//
// Just before each scan is handed to exiftool (check()), it is looked at
// again: protected or being written now, it is left alone. A scan that is
// still the file begin() found is not read again. One that was not there
// then, or is another file now (deleted and made again), is looked at as
// begin() looks at every scan, except that one changed a moment ago is left
// alone rather than waited for. check() costs a stat, a faccessat and an
// open with one ioctl; /proc is read only for a scan the folder events mark,
// and the file's end only for one that was not seen at the beginning.
//
// A scan whose file is as this writer's own last write of it left it is
// settled whenever that write was. A scan that cannot be looked at (it is
// gone) is left to exiftool, which says what is wrong with it. Safe to use
// from several threads.
class ScanReadiness {
public:
    // The folder events' marks end on the same settle time.
    static constexpr std::chrono::milliseconds settleTime = FilesBeingWritten::settleTime;
    // What the report says of a scan left alone because it is being written.
    static const QString beingWrittenMessage;

    // The scans of `paths` to leave alone, each with why. Waits for the
    // scans changed in the last `settleTime` (at most twice that, for a
    // modification time ahead of the clock), unless `interrupted` is set.
    QList<FileError> begin(const QStringList& paths, const std::atomic<bool>& interrupted);
    // Why the scan must be left alone now; none when it may be written.
    std::optional<FileError> check(const QString& path) const;
    // The scan has just been written by this writer.
    void written(const QString& path);

private:
    // Why a scan settled or left by this writer's own write (`ownWrite`)
    // must be left alone: it is protected, being written, or (`lookAtEnd`)
    // a JPEG whose end is missing.
    static std::optional<FileError> refusalOf(const QString& path, bool ownWrite, bool lookAtEnd);

    mutable std::mutex m_mutex;
    // Each scan as the current write found it.
    QHash<QString, FileIdentity> m_seen;
    // Each scan as this writer's last write of it left it.
    QHash<QString, FileIdentity> m_written;
};
