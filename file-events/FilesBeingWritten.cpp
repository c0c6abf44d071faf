/*
 * Keeps one mark per path and ends it when an event says so or a look finds the file settled. The
 * event thread limits its wait by nextLook() and then calls lookAtDue(); isBeingWritten() runs the
 * same look for one path on the caller's thread. The mutex guards the marks but is not held while
 * files are examined, so look() compares times to notice a mark renewed meanwhile.
 */
#include "FilesBeingWritten.h"

#include "FilesOpenForWriting.h"

#include <QFile>
#include <QStringView>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The folder part of a kept path: everything before its last "/".
QStringView folderOf(const QString& path)
{
    return QStringView(path).first(std::max<qsizetype>(0, path.lastIndexOf(u'/')));
}

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// File modification times follow the wall clock, so they cannot be compared with the steady clock
// the marks use.
qint64 wallClockNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

} // namespace

void FilesBeingWritten::add(const QString& path)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    // Replaces an existing mark, so each new write puts the next look off to 2 s from now and
    // resets the interval.
    m_marks.insert(path, Mark{now, now + settleTime, settleTime});
}

bool FilesBeingWritten::take(const QString& path)
{
    std::lock_guard lock(m_mutex);
    return m_marks.remove(path);
}

void FilesBeingWritten::moveFolder(const QString& from, const QString& to)
{
    // The slash keeps a move of "/a/scan" from also taking the files of "/a/scan2".
    const QString below = from + u'/';
    std::lock_guard lock(m_mutex);
    // Collected apart, because inserting into the hash during the walk could rehash it and
    // invalidate the iterator.
    QHash<QString, Mark> moved;
    for (auto mark = m_marks.begin(); mark != m_marks.end();) {
        if (mark.key().startsWith(below)) {
            // From "/a/old" to "/b/new", "/a/old/x/1.tif" becomes "/b/new/x/1.tif"; the mark keeps
            // its times.
            moved.insert(to + mark.key().mid(from.size()), mark.value());
            mark = m_marks.erase(mark);
        } else {
            ++mark;
        }
    }
    m_marks.insert(moved);
}

void FilesBeingWritten::forgetInside(const QString& folder)
{
    std::lock_guard lock(m_mutex);
    m_marks.removeIf([&](const auto& mark) { return folderOf(mark.key()) == folder; });
}

void FilesBeingWritten::lookAtEverySoon()
{
    const Clock::time_point soon = Clock::now() + settleTime;
    std::lock_guard lock(m_mutex);
    for (Mark& mark : m_marks) {
        // Only ever brings a look forward: one due in 20 s is now due in 2 s, one due in 500 ms
        // stays.
        mark.nextLook = std::min(mark.nextLook, soon);
        mark.interval = settleTime;
    }
}

bool FilesBeingWritten::contains(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    return m_marks.contains(path);
}

bool FilesBeingWritten::isBeingWritten(const QString& path)
{
    // Taken before the look, so that an event arriving during it counts as newer and keeps the
    // mark.
    const Clock::time_point lookedAt = Clock::now();
    if (!contains(path))
        return false;
    look({path}, lookedAt, false);
    return contains(path);
}

std::optional<FilesBeingWritten::Clock::time_point> FilesBeingWritten::nextLook() const
{
    std::lock_guard lock(m_mutex);
    if (m_marks.isEmpty())
        return std::nullopt;
    Clock::time_point earliest = Clock::time_point::max();
    for (const Mark& mark : m_marks)
        earliest = std::min(earliest, mark.nextLook);
    return earliest;
}

void FilesBeingWritten::lookAtDue()
{
    const Clock::time_point now = Clock::now();
    QList<QString> due;
    {
        // Only the paths are copied under the lock; look() takes the same non-recursive mutex
        // itself.
        std::lock_guard lock(m_mutex);
        for (auto mark = m_marks.cbegin(); mark != m_marks.cend(); ++mark) {
            if (mark->nextLook <= now)
                due.append(mark.key());
        }
    }
    if (!due.isEmpty())
        look(due, now, true);
}

void FilesBeingWritten::look(const QList<QString>& paths, Clock::time_point lookedAt, bool scheduled)
{
    struct Seen {
        FileKey key;
        qint64 modified = 0;
    };
    QHash<QString, std::optional<Seen>> seen;
    QSet<FileKey> keys;
    for (const QString& path : paths) {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
            seen.insert(path, std::nullopt);
            continue;
        }
        const Seen file{{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)}, nanoseconds(status.st_mtim)};
        seen.insert(path, file);
        keys.insert(file.key);
    }
    // Runs without the lock, since a pass through /proc can take seconds and add() on the event
    // thread would wait for it.
    const std::optional<QSet<FileKey>> open = FilesOpenForWriting::among(keys);
    const qint64 settle = std::chrono::nanoseconds(settleTime).count();
    const qint64 wallNow = wallClockNow();

    std::lock_guard lock(m_mutex);
    for (auto file = seen.cbegin(); file != seen.cend(); ++file) {
        const auto mark = m_marks.find(file.key());
        // Heard of since the look began: the next look settles it.
        if (mark == m_marks.end() || mark->heard > lookedAt)
            continue;
        Look result = Look::settled;
        if (!file.value()) {
            // Gone, or no longer a file: nothing is being written there,
            // unless the events of its move are still on their way.
            if (lookedAt - mark->heard < settleTime)
                result = Look::unknown;
        } else {
            // A time ahead of the clock counts only within the settle time,
            // so that a file given a future time is not marked for good.
            const qint64 age = wallNow - file.value()->modified;
            // An unknown answer keeps the mark whatever the file's age. For a file not held open,
            // an age of 500 ms or -1 s keeps it, while 3 s or -5 s ends it.
            if (!open)
                result = Look::unknown;
            else if (open->contains(file.value()->key))
                result = Look::writing;
            else if (age < settle && age > -settle)
                result = Look::writing;
        }
        if (result == Look::settled) {
            m_marks.erase(mark);
            continue;
        }
        // A look made for isBeingWritten() leaves the schedule alone, so frequent asking does not
        // lengthen the interval.
        if (!scheduled)
            continue;
        // A program that keeps the file open may do so for long: each look
        // finding it so waits twice as long as the one before.
        mark->nextLook = Clock::now() + mark->interval;
        // The waits after successive looks are 2, 4, 8, 16 and 32 s, then stay at 32 s; an unknown
        // result lengthens them too.
        mark->interval = std::min<std::chrono::milliseconds>(mark->interval * 2, longestLookInterval);
    }
}
