#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QThread>

#include <functional>
#include <stdexcept>
#include <type_traits>

// Runs the event loop (so that the folder watch's notices arrive) until
// `condition` holds or the limit passes; whether it held.
inline bool eventually(const std::function<bool()>& condition, int limitMs = 30000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Waits, with a limit, for an operation while the event loop runs, and
// returns its result or throws its error.
template <typename T>
T await(QFuture<T> future)
{
    if (!eventually([&] { return future.isFinished(); }))
        throw std::runtime_error("operation did not finish in time");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}
