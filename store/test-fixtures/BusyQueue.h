#pragma once

#include "DatabaseQueue.h"

#include <QFuture>
#include <QSemaphore>

#include <atomic>

// Holds a database queue busy, as an import or a watcher's writes do, from
// its making until release(): whatever is asked of the queue meanwhile
// waits behind it. The hold is bounded, so that a thread that waits for the
// queue while it is held fails the test instead of hanging it.
class BusyQueue
{
public:
    explicit BusyQueue(DatabaseQueue& queue)
    {
        m_hold = queue.writeAsync([this](Database&) {
            m_holding.release();
            m_heldUntilReleased = m_release.tryAcquire(1, 30000);
        });
        m_holding.acquire();
    }
    ~BusyQueue() { release(); }
    BusyQueue(const BusyQueue&) = delete;
    BusyQueue& operator=(const BusyQueue&) = delete;

    // Lets the queue go on; false when the hold ran out first, as it does
    // while the releasing thread is kept waiting for the queue.
    bool release()
    {
        if (!m_released) {
            m_released = true;
            m_release.release();
        }
        m_hold.waitForFinished();
        return m_heldUntilReleased;
    }

private:
    QSemaphore m_holding;
    QSemaphore m_release;
    std::atomic<bool> m_heldUntilReleased = false;
    bool m_released = false;
    QFuture<void> m_hold;
};
