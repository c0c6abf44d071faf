#include "LogCheckpointer.h"

#include "Database.h"
#include "DatabaseLog.h"
#include "StoreError.h"

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// A burst of writes (a roll's dates stepped, a folder's refresh) is copied
// once it pauses this long...
constexpr auto quietTime = 100ms;
// ...or this long after its first commit, whichever comes first.
constexpr auto longestDelay = 500ms;
// A checkpoint a read held back is tried again after this.
constexpr auto retryDelay = 250ms;

} // namespace

LogCheckpointer::LogCheckpointer(const QString& path, std::function<void()> checkpointed)
    : m_path(path), m_checkpointed(std::move(checkpointed))
{
}

LogCheckpointer::~LogCheckpointer()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        thread = std::move(m_thread);
    }
    m_wake.notify_one();
    if (thread.joinable())
        thread.join();
}

void LogCheckpointer::noteCommit()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_commits;
        // Started by the first commit: a run that writes nothing, or a
        // catalogue opened only to be read, never pays for the thread.
        if (!m_thread.joinable() && !m_stopping)
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

bool LogCheckpointer::waitForQuiet(std::unique_lock<std::mutex>& lock)
{
    const auto first = std::chrono::steady_clock::now();
    std::uint64_t seen = m_commits;
    while (true) {
        if (m_wake.wait_for(lock, quietTime, [this] { return m_stopping; }))
            return false;
        if (m_commits == seen || std::chrono::steady_clock::now() - first >= longestDelay)
            return true;
        seen = m_commits;
    }
}

void LogCheckpointer::run()
{
    // Opened on this thread at the first checkpoint: a start that writes
    // nothing never pays for it.
    std::unique_ptr<Database> connection;
    bool retrying = false;
    bool failureLogged = false;
    std::unique_lock lock(m_mutex);
    while (true) {
        if (retrying) {
            if (m_wake.wait_for(lock, retryDelay, [this] { return m_stopping; }))
                return;
        } else {
            m_wake.wait(lock, [this] { return m_stopping || m_commits != m_copiedCommits; });
        }
        if (m_stopping || !waitForQuiet(lock))
            return;
        const std::uint64_t commits = m_commits;
        lock.unlock();
        bool complete = false;
        try {
            if (!connection)
                connection = std::make_unique<Database>(m_path, false);
            complete = connection->checkpointLog();
            failureLogged = false;
        } catch (const StoreError& error) {
            // The file refused the copy (full, gone): the log keeps every
            // commit meanwhile, and the next try may succeed.
            if (!failureLogged)
                qCWarning(lcLogCheckpointer, "%s", qUtf8Printable(error.description()));
            failureLogged = true;
        }
        if (complete)
            m_checkpointed();
        lock.lock();
        if (complete)
            m_copiedCommits = commits;
        retrying = !complete;
    }
}
