#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Copies what the write-ahead log holds into the catalogue file itself soon
// after each burst of writes, on a thread and a connection of its own.
//
// Without it the file alone would hold nothing written since the log began
// until the program closes: a copy of the file made by a backup tool, `cp`
// or `rsync`, or the file left after a crash whose "temporary" log a user
// deleted, would bring back the catalogue as it was at start. With it, the
// file lags the last commit by about half a second.
//
// The copy never waits: a checkpoint that a read still holds back (a fetch
// of every photo reading pages the log replaced) copies what it may and is
// tried again shortly, and the writing connection is never taken, so a
// write on the GUI thread never waits for it.
class LogCheckpointer {
public:
    // `checkpointed` is called on the checkpointer's thread each time the
    // file holds every commit noted before the checkpoint began. The thread
    // starts at the first commit noted.
    LogCheckpointer(const QString& path, std::function<void()> checkpointed);
    // Stops the thread and closes its connection; what is still only in the
    // log stays there, for the log's own close to fold in.
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // A write committed into the log. Cheap and safe from any thread (it is
    // called inside the commit, with the writing connection held).
    void noteCommit();

private:
    void run();
    // Waits for the burst of commits to settle: until no commit came for a
    // short while, or a longer while after the first one, whichever is first.
    // False once stopping.
    bool waitForQuiet(std::unique_lock<std::mutex>& lock);

    const QString m_path;
    const std::function<void()> m_checkpointed;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint64_t m_commits = 0;
    std::uint64_t m_copiedCommits = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
