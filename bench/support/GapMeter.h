#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

// The longest time between two turns of the GUI thread's event loop while
// the meter lives: a timer that fires on every turn notes the time since the
// last one. Each gap is also split by the kernel's account of the thread
// (/proc/thread-self/schedstat): the thread's own work, its wait for a
// processor on a busy machine, and the rest, in which it was blocked (on a
// lock, a file, a child). The meter keeps the longest of each.
class GapMeter
{
public:
    GapMeter()
    {
        m_schedule = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        m_last = now();
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { note(now()); });
        m_timer.start();
    }
    ~GapMeter()
    {
        if (m_schedule >= 0)
            ::close(m_schedule);
    }
    GapMeter(const GapMeter&) = delete;
    GapMeter& operator=(const GapMeter&) = delete;

    qint64 longest() { return qint64(settled().wall); }
    double longestWork() { return settled().work; }
    double longestQueued() { return settled().queued; }
    double longestBlocked() { return settled().blocked; }

private:
    struct Times
    {
        double wall = 0;
        double work = 0;
        double queued = 0;
        double blocked = 0;
    };

    Times now() const
    {
        Times times;
        times.wall = double(m_clock.nsecsElapsed()) / 1e6;
        char text[128] = {};
        if (m_schedule >= 0 && ::pread(m_schedule, text, sizeof text - 1, 0) > 0) {
            unsigned long long work = 0;
            unsigned long long queued = 0;
            if (std::sscanf(text, "%llu %llu", &work, &queued) == 2) {
                times.work = double(work) / 1e6;
                times.queued = double(queued) / 1e6;
            }
        }
        return times;
    }

    void note(const Times& at)
    {
        Times gap;
        gap.wall = at.wall - m_last.wall;
        gap.work = at.work - m_last.work;
        gap.queued = at.queued - m_last.queued;
        gap.blocked = std::max(0.0, gap.wall - gap.work - gap.queued);
        m_longest.wall = std::max(m_longest.wall, gap.wall);
        m_longest.work = std::max(m_longest.work, gap.work);
        m_longest.queued = std::max(m_longest.queued, gap.queued);
        m_longest.blocked = std::max(m_longest.blocked, gap.blocked);
        m_last = at;
    }

    // The gap still open counts as well.
    const Times& settled()
    {
        note(now());
        return m_longest;
    }

    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    int m_schedule = -1;
    QTimer m_timer;
    Times m_last;
    Times m_longest;
};
