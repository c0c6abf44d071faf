/*
 * One detached thread sleeps until the deadline held in a shared Watch. Each begin() replaces the
 * step and its deadline under the mutex and wakes the thread, which then waits for the new one. A
 * deadline that passes unreplaced ends the process, so the last step stays bounded until the
 * program exits.
 */
#include "StepBound.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace StepBound {

namespace {

struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    std::string step;
    std::chrono::steady_clock::time_point began;
    std::chrono::steady_clock::time_point deadline;
    bool started = false;
};

// Never destroyed: the watching thread waits on it until the process ends.
Watch& watch()
{
    static Watch* const instance = new Watch;
    return *instance;
}

[[noreturn]] void watchSteps()
{
    Watch& w = watch();
    std::unique_lock lock(w.mutex);
    for (;;) {
        const auto deadline = w.deadline;
        // True means another step began; a spurious wakeup leaves the deadline equal and the wait
        // goes on.
        if (w.changed.wait_until(lock, deadline, [&] { return w.deadline != deadline; }))
            continue;
        const double waited
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - w.began).count();
        std::printf("\nNOT finished: waited %.0f s for the step \"%s\", past its bound; the benchmark stops here\n",
            waited, w.step.c_str());
        std::fflush(stdout);
        // Skips static destructors and exit handlers, which might wait on the stalled step; hence
        // the flush before it.
        std::_Exit(3);
    }
}

} // namespace

void begin(std::string step, std::chrono::seconds bound)
{
    Watch& w = watch();
    std::lock_guard lock(w.mutex);
    w.step = std::move(step);
    w.began = std::chrono::steady_clock::now();
    w.deadline = w.began + bound;
    if (!w.started) {
        w.started = true;
        std::thread(watchSteps).detach();
    }
    w.changed.notify_all();
}

} // namespace StepBound
