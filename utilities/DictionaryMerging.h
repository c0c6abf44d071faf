#pragma once

#include <QAssociativeIterable>
#include <QByteArray>
#include <QSequentialIterable>
#include <QString>
#include <QVariant>

#include <utility>

// Merging dictionaries (QMap, QHash, std::map, ...) without overwriting values
// that are filled: on a key present in both, this dictionary's value stays
// unless it is an empty collection, which the other's value then replaces.
// Keys only the other has are added.
namespace DictionaryMerging {

// Whether a variant holds a collection (text, bytes, list, map) that is empty;
// found out at run time.
bool isEmptyCollection(const QVariant& value);

template <typename V>
bool isEmptyCollection(const V& value)
{
    if constexpr (requires { value.isEmpty(); })
        return value.isEmpty();
    else if constexpr (requires { value.empty(); })
        return value.empty();
    else
        return false;
}

template <typename Map>
void merge(Map& self, const Map& other)
{
    for (auto it = other.begin(); it != other.end(); ++it) {
        if constexpr (requires { it.key(); }) {
            auto existing = self.find(it.key());
            if (existing == self.end())
                self.insert(it.key(), it.value());
            else if (isEmptyCollection(existing.value()))
                existing.value() = it.value();
        } else {
            auto existing = self.find(it->first);
            if (existing == self.end())
                self.emplace(it->first, it->second);
            else if (isEmptyCollection(existing->second))
                existing->second = it->second;
        }
    }
}

template <typename Map>
Map merging(Map self, const Map& other)
{
    merge(self, other);
    return self;
}

} // namespace DictionaryMerging
