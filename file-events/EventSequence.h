#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

// An unbounded, thread-safe buffer between one producer (the event thread)
// and one reader. The producer never waits: `yield` appends and returns. A
// reader either waits for the next value with a time limit, or installs a
// ready handler and drains the buffer with `tryNext` when told.
template <typename T>
class EventSequence {
public:
    // Appends a value; ignored once the sequence is finished.
    void yield(T value)
    {
        std::function<void()> handler;
        {
            std::lock_guard lock(m_mutex);
            if (m_finished)
                return;
            m_buffer.push_back(std::move(value));
            handler = m_readyHandler;
        }
        m_available.notify_all();
        if (handler)
            handler();
    }

    // No value follows; values already buffered can still be read.
    void finish()
    {
        std::function<void()> handler;
        {
            std::lock_guard lock(m_mutex);
            if (m_finished)
                return;
            m_finished = true;
            handler = m_readyHandler;
        }
        m_available.notify_all();
        if (handler)
            handler();
    }

    // The next value, waiting at most `timeout` for one; nothing when the
    // time ran out or the sequence is finished and drained.
    std::optional<T> next(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_available.wait_for(lock, timeout, [this] { return !m_buffer.empty() || m_finished; });
        return popLocked();
    }

    std::optional<T> tryNext()
    {
        std::lock_guard lock(m_mutex);
        return popLocked();
    }

    // True once finished and every buffered value has been read.
    bool isFinished() const
    {
        std::lock_guard lock(m_mutex);
        return m_finished && m_buffer.empty();
    }

    // Called on the producer's thread after every yield and at finish. It
    // must not block; it typically schedules a drain elsewhere.
    void setReadyHandler(std::function<void()> handler)
    {
        std::lock_guard lock(m_mutex);
        m_readyHandler = std::move(handler);
    }

    // Whether a value waiting to be read holds `test`; nothing is taken.
    bool anyWaiting(const std::function<bool(const T&)>& test) const
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_buffer.begin(), m_buffer.end(), test);
    }

private:
    std::optional<T> popLocked()
    {
        if (m_buffer.empty())
            return std::nullopt;
        T value = std::move(m_buffer.front());
        m_buffer.pop_front();
        return value;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    std::deque<T> m_buffer;
    std::function<void()> m_readyHandler;
    bool m_finished = false;
};
