#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <utility>

// Runs `handler(future)` on `context`'s thread once the future has finished
// (with a result, an exception or cancelled), unless `context` is destroyed
// first: then nothing runs. QFuture::then with a context object is not safe
// for that case in every Qt version this program builds against.
template <typename T, typename Handler> void whenFinished(QObject* context, QFuture<T> future, Handler handler)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         handler(watcher->future());
                     });
    watcher->setFuture(std::move(future));
}
