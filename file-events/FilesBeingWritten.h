#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>

// The files of the watched folders that some program has open for writing,
// as far as the folders' events tell: a file is marked from the moment it is
// made or has data written to it until it is closed after writing, deleted
// or moved out of the watched folders. A file renamed within them keeps its
// mark under the new name.
//
// Events can be lost (the kernel's queue overflows on a stalled or busy
// machine) or never come (a file written with no name, O_TMPFILE, and then
// linked into the folder is never heard of closing under its name), so a
// mark also ends once the file has settled: no process holds it open for
// writing (FilesOpenForWriting), and its modification time, which every
// write moves and with it every change of size, is `settleTime` in the past.
// A mark is looked at that way once nothing was heard of its file for
// `settleTime`; while a program holds the file open, less and less often.
//
// Each file is kept under its path as every stream watching its folder
// knows it. Only what happened while a stream watched the folder is known:
// a file opened before and not written since is not marked.
//
// The event thread makes the marks and looks at them; any thread may ask.
class FilesBeingWritten {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds settleTime{2000};
    // The longest wait between two looks at a file a program keeps open.
    static constexpr std::chrono::milliseconds longestLookInterval{32000};

    void add(const QString& path);
    // Removes the file; true when it was in the set.
    bool take(const QString& path);
    // Every file below `from` is now below `to`.
    void moveFolder(const QString& from, const QString& to);
    // Forgets the files directly inside `folder` (it is no longer watched).
    void forgetInside(const QString& folder);
    // Events were lost: every mark is looked at as soon as its file could
    // have settled, whatever was heard of it.
    void lookAtEverySoon();

    // Marked, as the events tell.
    bool contains(const QString& path) const;
    // Marked, and not settled now: a process holds the file open for
    // writing, or it changed within `settleTime`. A settled file's mark
    // ends. Looks through /proc when the file is marked: not for the GUI
    // thread.
    bool isBeingWritten(const QString& path);

    // When the next look is due, if any mark is waiting for one.
    std::optional<Clock::time_point> nextLook() const;
    // Looks at the marks due by now, with one pass through /proc for all.
    void lookAtDue();

private:
    struct Mark {
        Clock::time_point heard;    // the last event about the file
        Clock::time_point nextLook;
        std::chrono::milliseconds interval = settleTime;
    };
    enum class Look { settled, writing, unknown };

    // Looks at `paths` together; each settled mark heard of no later than
    // `lookedAt` ends. The others, when the look was `scheduled`, are
    // looked at again later.
    void look(const QList<QString>& paths, Clock::time_point lookedAt, bool scheduled);

    mutable std::mutex m_mutex;
    QHash<QString, Mark> m_marks;
};
