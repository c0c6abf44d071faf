#pragma once

#include "MetadataCodingError.h"
#include "MetadataValueCoding.h"

#include <nlohmann/json.hpp>

#include <optional>

// Reads the fields of one keyed document, failing on a missing key or a
// value of the wrong kind.
class MetadataKeyedReader {
public:
    explicit MetadataKeyedReader(const nlohmann::json& json);

    bool contains(const char* key) const;
    const nlohmann::json& at(const char* key) const;

    template<typename T>
    T required(const char* key) const
    {
        return MetadataValueCoding<T>::decode(at(key));
    }

    template<typename T>
    std::optional<T> optional(const char* key) const
    {
        if (!contains(key) || m_json.at(key).is_null())
            return std::nullopt;
        return MetadataValueCoding<T>::decode(m_json.at(key));
    }

private:
    const nlohmann::json& m_json;
};
