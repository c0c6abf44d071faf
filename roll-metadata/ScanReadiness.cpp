#include "ScanReadiness.h"

#include "FileSystemStream.h"
#include "JpegEnd.h"
#include "RollMetadataLog.h"
#include "ScanProtection.h"

#include <QSet>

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

constexpr qint64 settle = std::chrono::nanoseconds(ScanReadiness::settleTime).count();

// Changed within the settle time; a time ahead of the clock counts only
// within it too, so that a scan given a time in the future is not refused
// for good.
bool isRecent(const FileIdentity& state, qint64 now)
{
    return state.modified > now - settle && state.modified < now + settle;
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
    QHash<QString, FileIdentity> candidates;
    QSet<QString> ownWrites;
    QHash<QString, FileIdentity> recent;
    const qint64 now = nowNanoseconds();
    {
        std::lock_guard lock(m_mutex);
        for (const QString& path : paths) {
            const std::optional<FileIdentity> state = FileIdentity::of(path);
            if (!state)
                continue;
            const auto own = m_written.constFind(path);
            if (own != m_written.constEnd() && *own == *state)
                ownWrites.insert(path);
            // A file closed a moment ago may not have been heard of closing
            // yet; it was written a moment ago, so it is looked at again
            // once it has settled.
            else if (isRecent(*state, now))
                recent.insert(path, *state);
            candidates.insert(path, *state);
        }
    }

    QList<FileError> leftAlone;
    if (!recent.isEmpty()) {
        qint64 until = now;
        for (const FileIdentity& state : std::as_const(recent))
            until = std::max(until, state.modified + settle);
        qCInfo(lcFilmRollWriter, "Waiting %lld ms for %lld scans changed a moment ago",
            static_cast<long long>((until - now) / 1000000), static_cast<long long>(recent.size()));
        waitUntil(until, interrupted);
        for (auto scan = recent.cbegin(); scan != recent.cend(); ++scan) {
            if (FileIdentity::of(scan.key()) != scan.value()) {
                leftAlone.append(beingWritten(scan.key()));
                candidates.remove(scan.key());
            }
        }
    }

    QHash<QString, FileIdentity> seen;
    for (auto scan = candidates.cbegin(); scan != candidates.cend(); ++scan) {
        if (std::optional<FileError> refusal = refusalOf(scan.key(), ownWrites.contains(scan.key()), true))
            leftAlone.append(*refusal);
        else
            seen.insert(scan.key(), scan.value());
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
    bool ownWrite = false;
    const std::optional<FileIdentity> now = FileIdentity::of(path);
    if (!now)
        return std::nullopt;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_seen.constFind(path);
        if (found != m_seen.constEnd())
            seen = *found;
        const auto own = m_written.constFind(path);
        ownWrite = own != m_written.constEnd() && *own == *now;
    }
    std::optional<FileError> refusal;
    if (seen && *now == *seen) {
        // As it was when the write began, where its end was looked at.
        refusal = refusalOf(path, ownWrite, false);
    } else if (!ownWrite && isRecent(*now, nowNanoseconds())) {
        // Made or changed since the write began, a moment ago.
        refusal = beingWritten(path);
    } else {
        // Not there, or another file, when the write began: it is looked at
        // as the write's beginning looks at every scan.
        refusal = refusalOf(path, ownWrite, true);
    }
    if (refusal) {
        qCWarning(lcFilmRollWriter, "Leaving %s alone: %s", qUtf8Printable(path), qUtf8Printable(refusal->message()));
    }
    return refusal;
}

std::optional<FileError> ScanReadiness::refusalOf(const QString& path, bool ownWrite, bool lookAtEnd)
{
    if (std::optional<FileError> protectedScan = ScanProtection::refusal(path))
        return protectedScan;
    if (!ownWrite && FileSystemStream::isBeingWritten(path))
        return beingWritten(path);
    if (lookAtEnd && JpegEnd::isMissing(path)) {
        return FileError(FileError::Status::error,
            u"its end is missing: it is damaged, or still being written; write the roll again when it is "
            u"complete, or replace it with a good copy"_s,
            path, FileError::Cause::incomplete);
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
