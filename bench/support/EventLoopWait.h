#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop for `ms`, asleep while nothing happens (where
// processEvents with a time would turn it round and round).
inline void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds; false once `limitMs` have passed.
// Asleep meanwhile, so that a wait never takes a processor from the work it
// waits for: `done` is looked at each time the loop has handled what was
// pending and is about to sleep, and every 10 ms (for a state another thread
// changes without an event).
inline bool waitFor(const std::function<bool()>& done, int limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    bool met = false;
    const auto look = [&] {
        if (!met && done()) {
            met = true;
            loop.quit();
        }
    };
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, look);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, look);
    tick.start(10);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return met;
}
