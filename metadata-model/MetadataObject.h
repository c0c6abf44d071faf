#pragma once

#include "MetadataCodingError.h"
#include "MetadataEncodable.h"

#include <QHashFunctions>

#include <concepts>
#include <optional>

// A field that holds a nested record, flattened into the enclosing record's
// object: its own fields write their keys there. Absent, it writes nothing.
template<std::derived_from<MetadataEncodable> T>
class MetadataObject : public MetadataField {
public:
    explicit MetadataObject(std::optional<T> value = std::nullopt) : m_value(std::move(value)) {}

    const std::optional<T>& wrappedValue() const { return m_value; }
    void setWrappedValue(std::optional<T> value) { m_value = std::move(value); }

    void encodeField(MetadataEncoder& encoder) const override
    {
        if (m_value)
            m_value->encode(encoder);
    }

    // Nested records are written outward only; nothing reads them back.
    [[noreturn]] static MetadataObject decode(const nlohmann::json&)
    {
        throw MetadataDecodingError(QStringLiteral("Decoding is not yet supported :("));
    }

    friend bool operator==(const MetadataObject& left, const MetadataObject& right)
        requires std::equality_comparable<T>
    {
        return left.m_value == right.m_value;
    }
    // Both records present and the left less; an absent record is unordered.
    friend bool operator<(const MetadataObject& left, const MetadataObject& right)
    {
        return left.m_value && right.m_value && *left.m_value < *right.m_value;
    }
    friend bool operator<(const MetadataObject& left, const std::optional<MetadataObject>& right)
    {
        return right && left < *right;
    }
    friend size_t qHash(const MetadataObject& wrapper, size_t seed = 0)
    {
        return wrapper.m_value ? qHashMulti(seed, 1, *wrapper.m_value) : qHash(0, seed);
    }

private:
    std::optional<T> m_value;
};
