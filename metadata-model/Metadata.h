#pragma once

#include "ExifTag.h"
#include "MetadataCodingError.h"
#include "MetadataEncoder.h"
#include "MetadataField.h"
#include "MetadataKeyedReader.h"
#include "MetadataValueCoding.h"

#include <QHashFunctions>

// A field that always writes its value under its tag's key. The tag constant
// must have the field's own value type; only its key text is kept.
template<typename T>
    requires MetadataValueType<T> && MetadataCodable<T>
class Metadata : public MetadataField {
public:
    Metadata(T value, const ExifTag<T>& tag) : m_tag(tag.name()), m_value(std::move(value)) {}

    const QString& tag() const { return m_tag; }
    const T& wrappedValue() const { return m_value; }
    void setWrappedValue(T value) { m_value = std::move(value); }

    void encodeField(MetadataEncoder& encoder) const override
    {
        encoder.encode(SomeCodingKey(m_tag), MetadataValueCoding<T>::encode(m_value));
    }

    // The wrapper on its own: {"tag": ..., "value": ...}.
    nlohmann::json encode() const
    {
        nlohmann::json object = nlohmann::json::object();
        object["tag"] = m_tag.toStdString();
        object["value"] = MetadataValueCoding<T>::encode(m_value);
        return object;
    }

    // Takes the document's tag as it stands; it is not checked against any constant.
    static Metadata decode(const nlohmann::json& json)
    {
        const MetadataKeyedReader reader(json);
        return Metadata(reader.required<QString>("tag"), reader.required<T>("value"));
    }

    friend bool operator==(const Metadata& left, const Metadata& right) { return left.m_value == right.m_value; }
    friend bool operator<(const Metadata& left, const Metadata& right) { return left.m_value < right.m_value; }
    friend size_t qHash(const Metadata& wrapper, size_t seed = 0) { return qHash(wrapper.m_value, seed); }

private:
    Metadata(QString tag, T value) : m_tag(std::move(tag)), m_value(std::move(value)) {}

    QString m_tag;
    T m_value;
};
