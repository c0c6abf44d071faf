#pragma once

#include "ExifTag.h"
#include "MetadataEncoder.h"
#include "MetadataField.h"
#include "MetadataKeyedReader.h"
#include "MetadataValueCoding.h"

#include <QHashFunctions>

#include <optional>

// A field that writes its value under its tag's key only when it has one:
// an absent value leaves the key out, it never writes a null.
template<typename T>
    requires MetadataValueType<T> && MetadataCodable<T>
class OptionalMetadata : public MetadataField {
public:
    OptionalMetadata(std::optional<T> value, const ExifTag<T>& tag) : m_tag(tag.name()), m_value(std::move(value)) {}

    const QString& tag() const { return m_tag; }
    const std::optional<T>& wrappedValue() const { return m_value; }
    void setWrappedValue(std::optional<T> value) { m_value = std::move(value); }

    void encodeField(MetadataEncoder& encoder) const override
    {
        if (m_value)
            encoder.encode(SomeCodingKey(m_tag), MetadataValueCoding<T>::encode(*m_value));
    }

    // The wrapper on its own: {"tag": ...} and "value" only when present.
    nlohmann::json encode() const
    {
        nlohmann::json object = nlohmann::json::object();
        object["tag"] = m_tag.toStdString();
        if (m_value)
            object["value"] = MetadataValueCoding<T>::encode(*m_value);
        return object;
    }

    // "value" may be missing or null; both give an absent value.
    static OptionalMetadata decode(const nlohmann::json& json)
    {
        const MetadataKeyedReader reader(json);
        return OptionalMetadata(reader.required<QString>("tag"), reader.optional<T>("value"));
    }

    friend bool operator==(const OptionalMetadata& left, const OptionalMetadata& right)
    {
        return left.m_value == right.m_value;
    }
    // An absent value is neither less nor greater than any other.
    friend bool operator<(const OptionalMetadata& left, const OptionalMetadata& right)
    {
        return left.m_value && right.m_value && *left.m_value < *right.m_value;
    }
    friend size_t qHash(const OptionalMetadata& wrapper, size_t seed = 0)
    {
        return wrapper.m_value ? qHashMulti(seed, 1, *wrapper.m_value) : qHash(0, seed);
    }

private:
    OptionalMetadata(QString tag, std::optional<T> value) : m_tag(std::move(tag)), m_value(std::move(value)) {}

    QString m_tag;
    std::optional<T> m_value;
};
