/*
 * Keeps waiting calls in a map ordered by due time and runs them one after another on a single
 * thread, which the first call starts. after() works out the due moment and hands it to the one
 * Timer; a new entry wakes the thread. The mutex guards the map and the quit flag.
 */
#include "DelayedCalls.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace DelayedCalls {

namespace {

using Clock = std::chrono::steady_clock;

class Timer {
public:
    ~Timer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            m_waiting.clear();
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(Clock::time_point when, std::function<void()> call)
    {
        {
            std::lock_guard lock(m_mutex);
            m_waiting.emplace(when, std::move(call));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_changed.notify_all();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (m_waiting.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const auto first = m_waiting.begin();
            // A copy: the entry may be gone when the wait ends.
            const Clock::time_point due = first->first;
            if (Clock::now() < due) {
                // An addition can end this wait early, so the loop looks at the map afresh: a call
                // due in 100 ms overtakes one due in 500.
                m_changed.wait_until(lock, due);
                continue;
            }
            std::function<void()> call = std::move(first->second);
            m_waiting.erase(first);
            lock.unlock();
            // Run without the lock, so that a call may itself use after().
            call();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::multimap<Clock::time_point, std::function<void()>> m_waiting;
    bool m_quit = false;
    std::thread m_thread;
};

Timer& timer()
{
    static Timer shared;
    return shared;
}

} // namespace

void after(std::chrono::milliseconds delay, std::function<void()> call)
{
    timer().add(Clock::now() + delay, std::move(call));
}

} // namespace DelayedCalls
