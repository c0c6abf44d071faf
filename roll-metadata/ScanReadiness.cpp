#include "ScanReadiness.h"

#include "FileSystemStream.h"
#include "JpegEnd.h"
#include "RollMetadataLog.h"

#include <algorithm>
#include <thread>

using namespace Qt::StringLiterals;

const QString ScanReadiness::beingWrittenMessage = u"still being written; write the roll again when it is complete"_s;

namespace {

qint64 nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

FileError beingWritten(const QString& path)
{
    return FileError(FileError::Status::error, ScanReadiness::beingWrittenMessage, path,
        FileError::Cause::beingWritten);
}

// Sleeps until `until` (the system clock's nanoseconds), in short steps so
// that an interruption is heard.
void waitUntil(qint64 until, const std::atomic<bool>& interrupted)
{
    constexpr qint64 step = 20'000'000;
    for (qint64 now = nowNanoseconds(); now < until && !interrupted; now = nowNanoseconds())
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(step, until - now)));
}

} // namespace

QList<FileError> ScanReadiness::begin(const QStringList& paths, const std::atomic<bool>& interrupted)
{
    const qint64 settle = std::chrono::nanoseconds(settleTime).count();
    QHash<QString, FileIdentity> seen;
    QHash<QString, FileIdentity> recent;
    QList<FileError> leftAlone;
    const qint64 now = nowNanoseconds();
    {
        std::lock_guard lock(m_mutex);
        for (const QString& path : paths) {
            const std::optional<FileIdentity> state = FileIdentity::of(path);
            if (!state)
                continue;
            const auto own = m_written.constFind(path);
            if (own != m_written.constEnd() && *own == *state)
                seen.insert(path, *state);
            // A file closed a moment ago may not have been heard of closing
            // yet; it was written a moment ago, so it is looked at again
            // once it has settled.
            else if (state->modified > now - settle && state->modified < now + settle)
                recent.insert(path, *state);
            else if (FileSystemStream::isBeingWritten(path))
                leftAlone.append(beingWritten(path));
            else
                seen.insert(path, *state);
        }
    }

    if (!recent.isEmpty()) {
        qint64 until = now;
        for (const FileIdentity& state : std::as_const(recent))
            until = std::max(until, state.modified + settle);
        qCInfo(lcFilmRollWriter, "Waiting %lld ms for %lld scans changed a moment ago",
            static_cast<long long>((until - now) / 1000000), static_cast<long long>(recent.size()));
        waitUntil(until, interrupted);
        for (auto scan = recent.cbegin(); scan != recent.cend(); ++scan) {
            if (FileIdentity::of(scan.key()) != scan.value() || FileSystemStream::isBeingWritten(scan.key()))
                leftAlone.append(beingWritten(scan.key()));
            else
                seen.insert(scan.key(), scan.value());
        }
    }

    for (auto scan = seen.begin(); scan != seen.end();) {
        if (JpegEnd::isMissing(scan.key())) {
            leftAlone.append(FileError(FileError::Status::error,
                u"its end is missing: it is damaged, or still being written; write the roll again when it is "
                u"complete, or replace it with a good copy"_s,
                scan.key(), FileError::Cause::incomplete));
            scan = seen.erase(scan);
        } else {
            ++scan;
        }
    }
    for (const FileError& error : std::as_const(leftAlone))
        qCWarning(lcFilmRollWriter, "Leaving %s alone: %s", qUtf8Printable(error.file()), qUtf8Printable(error.message()));

    std::lock_guard lock(m_mutex);
    m_seen = std::move(seen);
    return leftAlone;
}

std::optional<FileError> ScanReadiness::check(const QString& path) const
{
    std::optional<FileIdentity> seen;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_seen.constFind(path);
        if (found == m_seen.constEnd())
            return std::nullopt;
        seen = *found;
    }
    const std::optional<FileIdentity> now = FileIdentity::of(path);
    if (!now)
        return std::nullopt;
    if (*now != *seen || FileSystemStream::isBeingWritten(path)) {
        qCWarning(lcFilmRollWriter, "Leaving %s alone: it changed after the write began", qUtf8Printable(path));
        return beingWritten(path);
    }
    return std::nullopt;
}

void ScanReadiness::written(const QString& path)
{
    const std::optional<FileIdentity> state = FileIdentity::of(path);
    std::lock_guard lock(m_mutex);
    if (state)
        m_written.insert(path, *state);
    else
        m_written.remove(path);
}
