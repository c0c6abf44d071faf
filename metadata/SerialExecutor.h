#pragma once

#include "RollkeepError.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>

#include <memory>
#include <type_traits>

// A thread of its own on which posted work runs one piece at a time, in the
// order posted. Results and errors come back as a QFuture.
class SerialExecutor {
public:
    explicit SerialExecutor(const QString& name);
    // Runs what was already posted, then ends the thread. Must not be called
    // from the executor's own thread.
    ~SerialExecutor();

    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    // An object living on the executor's thread, for queued calls and
    // continuations that must run there.
    QObject* context() const { return m_context.get(); }
    bool isCurrentThread() const { return QThread::currentThread() == m_thread.get(); }

    template<typename Function>
    auto run(Function&& function) -> QFuture<std::invoke_result_t<std::decay_t<Function>>>
    {
        using Result = std::invoke_result_t<std::decay_t<Function>>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([promise, function = std::forward<Function>(function)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    function();
                else
                    promise->addResult(function());
            } catch (const QException& error) {
                promise->setException(error);
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

private:
    void post(std::function<void()> task);

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;
};

// A future that ended without a result and without an error.
class CancelledError : public RollkeepError {
public:
    QString description() const override;
    ROLLKEEP_ERROR_CLONEABLE(CancelledError)
};

// Waits on this thread for a future and gives its result, or throws its error.
// Only for threads that may block: never the GUI thread.
template<typename T>
T awaitFuture(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (std::is_void_v<T>) {
        if (future.isCanceled())
            throw CancelledError();
    } else {
        if (future.resultCount() == 0)
            throw CancelledError();
        return future.result();
    }
}
