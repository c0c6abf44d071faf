/*
 * Turns the completion callbacks of item providers into futures. Each public function wraps one
 * provider method in a small callable and hands it to loadOne or loadMany, which make the promise,
 * start the loading and return the future. The callback ends the promise later, or during the
 * start call itself if the provider answers at once. Loads started together share one
 * mutex-guarded collection, and the last to call back ends their future.
 */
#include "AsyncLoading.h"

#include <QMutex>
#include <QPromise>

#include <atomic>

namespace {

// Starts one load and ends its future exactly once, whatever the provider
// does with the completion.
template <typename T, typename Start>
QFuture<std::optional<T>> loadOne(Start start)
{
    // QPromise can only be moved, so a shared pointer lets a copyable callback hold it and keeps
    // it alive after this function returns.
    auto promise = std::make_shared<QPromise<std::optional<T>>>();
    QFuture<std::optional<T>> future = promise->future();
    promise->start();
    auto ended = std::make_shared<std::atomic_bool>(false);
    start([promise, ended](std::optional<T> value, std::exception_ptr error) {
        // The exchange is atomic: of two calls racing on different threads, just one sees false
        // and goes on to finish the promise.
        if (ended->exchange(true))
            return;
        if (error)
            promise->setException(error);
        else
            promise->addResult(std::move(value));
        promise->finish();
    });
    return future;
}

template <typename T, typename Start>
QFuture<QList<T>> loadMany(const AsyncLoading::ProviderList& providers, Start start)
{
    struct Collection {
        QMutex mutex;
        QList<T> values;
        std::exception_ptr error;
        qsizetype remaining = 0;
        QPromise<QList<T>> promise;
    };
    auto collection = std::make_shared<Collection>();
    QFuture<QList<T>> future = collection->promise.future();
    collection->promise.start();
    // Set in full before any load starts: a provider may call back inside start, and a count built
    // up in the loop could reach zero after the first one.
    collection->remaining = providers.size();
    if (providers.isEmpty()) {
        collection->promise.addResult(QList<T>());
        collection->promise.finish();
        return future;
    }

    for (const std::shared_ptr<ItemProvider>& provider : providers) {
        // One flag per provider, since a repeated callback would otherwise count down for a load
        // that is still running.
        auto ended = std::make_shared<std::atomic_bool>(false);
        start(*provider, [collection, ended](std::optional<T> value, std::exception_ptr error) {
            if (ended->exchange(true))
                return;
            QMutexLocker locker(&collection->mutex);
            // The first error wins and stops further collecting. An absent value adds nothing but
            // still counts down below.
            if (error && !collection->error)
                collection->error = error;
            else if (!collection->error && value)
                collection->values.append(std::move(*value));
            if (--collection->remaining > 0)
                return;
            // Every load has called back: the collection ends here.
            if (collection->error) {
                collection->values.clear();
                collection->promise.setException(collection->error);
            } else {
                collection->promise.addResult(std::move(collection->values));
            }
            collection->promise.finish();
        });
    }
    return future;
}

} // namespace

namespace AsyncLoading {

QFuture<std::optional<QByteArray>> loadDataRepresentation(ItemProvider& provider, const QString& mimeType)
{
    // Capturing by reference holds because loadOne calls this callable before it returns and does
    // not keep it.
    return loadOne<QByteArray>(
        [&](ItemProvider::DataCompletion completion) { provider.loadDataRepresentation(mimeType, std::move(completion)); });
}

QFuture<std::optional<QVariant>> loadObject(ItemProvider& provider, QMetaType type)
{
    return loadOne<QVariant>(
        [&](ItemProvider::ObjectCompletion completion) { provider.loadObject(type, std::move(completion)); });
}

QFuture<QList<QByteArray>> loadDataRepresentations(const ProviderList& providers, const QString& mimeType)
{
    return loadMany<QByteArray>(providers, [&](ItemProvider& provider, ItemProvider::DataCompletion completion) {
        provider.loadDataRepresentation(mimeType, std::move(completion));
    });
}

QFuture<QList<QVariant>> loadObjects(const ProviderList& providers, QMetaType type)
{
    return loadMany<QVariant>(providers, [&](ItemProvider& provider, ItemProvider::ObjectCompletion completion) {
        provider.loadObject(type, std::move(completion));
    });
}

} // namespace AsyncLoading
