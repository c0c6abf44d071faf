#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

#include "ItemProvider.h"

// Loads from item providers as futures. A failed load makes its future fail
// with the error the provider reported. Providers must stay alive until their
// load has called back.
namespace AsyncLoading {

using ProviderList = QList<std::shared_ptr<ItemProvider>>;

QFuture<std::optional<QByteArray>> loadDataRepresentation(ItemProvider& provider, const QString& mimeType);
QFuture<std::optional<QVariant>> loadObject(ItemProvider& provider, QMetaType type);

template <typename T>
QFuture<std::optional<T>> loadObject(ItemProvider& provider)
{
    return loadObject(provider, QMetaType::fromType<T>()).then([](const std::optional<QVariant>& object) {
        return object ? std::optional<T>(object->value<T>()) : std::nullopt;
    });
}

// Loads from every provider at once. The list holds the present values in the
// order the loads finished; absent values are left out. When a load fails,
// the future fails with the first error, but only once every load has called
// back, and no partial list is given.
QFuture<QList<QByteArray>> loadDataRepresentations(const ProviderList& providers, const QString& mimeType);
QFuture<QList<QVariant>> loadObjects(const ProviderList& providers, QMetaType type);

template <typename T>
QFuture<QList<T>> loadObjects(const ProviderList& providers)
{
    return loadObjects(providers, QMetaType::fromType<T>()).then([](const QList<QVariant>& objects) {
        QList<T> typed;
        typed.reserve(objects.size());
        for (const QVariant& object : objects)
            typed.append(object.value<T>());
        return typed;
    });
}

} // namespace AsyncLoading
