#pragma once

#include "ExifEnumeration.h"
#include "LensSpecification.h"
#include "MetadataCodingError.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// How one value of a tag's value type looks in a keyed document, and how it
// is read back. Specialised for every value type a metadata field may hold.
template<typename T>
struct MetadataValueCoding;

template<>
struct MetadataValueCoding<QString> {
    static nlohmann::json encode(const QString& value);
    static QString decode(const nlohmann::json& json);
};

// Integral values are written without a fraction part ("50", not "50.0");
// a number that is not finite has no JSON form and is refused.
template<>
struct MetadataValueCoding<double> {
    static nlohmann::json encode(double value);
    static double decode(const nlohmann::json& json);
};

template<>
struct MetadataValueCoding<quint16> {
    static nlohmann::json encode(quint16 value);
    static quint16 decode(const nlohmann::json& json);
};

// A point in time as EXIF date-time text in the machine's time zone.
template<>
struct MetadataValueCoding<QDateTime> {
    static nlohmann::json encode(const QDateTime& value);
    static QDateTime decode(const nlohmann::json& json);
};

// EXIF enumerations are written as their codes.
template<ExifEnumeration E>
struct MetadataValueCoding<E> {
    static nlohmann::json encode(E value) { return static_cast<std::uint64_t>(ExifValues::rawValue(value)); }
    static E decode(const nlohmann::json& json) { return ExifValues::fromJsonCode<E>(json); }
};

// Four numbers in the plain decimal form, whatever the user's locale:
// exiftool reads "1,4" as something other than 1.4.
template<>
struct MetadataValueCoding<LensSpecification> {
    static nlohmann::json encode(const LensSpecification& value);
    static LensSpecification decode(const nlohmann::json& json);
};

template<typename T>
concept MetadataCodable = requires(const T& value, const nlohmann::json& json) {
    { MetadataValueCoding<T>::encode(value) } -> std::same_as<nlohmann::json>;
    { MetadataValueCoding<T>::decode(json) } -> std::same_as<T>;
};
