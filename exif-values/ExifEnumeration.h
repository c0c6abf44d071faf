#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

#include "ExifDecodingError.h"
#include "ExifJsonCoding.h"

// The seven EXIF value enumerations share one shape: a fixed list of cases,
// each with its 16-bit EXIF code (the enumerator's value) and an English
// description. Each enumeration specialises ExifEnumerationTraits with its
// table; everything else here works on any of them.

template <typename E> struct ExifCase
{
    E value;
    QStringView description;
};

template <typename E> struct ExifEnumerationTraits;

template <typename E>
concept ExifEnumeration = std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, quint16> && requires
{
    {
        ExifEnumerationTraits<E>::name
        } -> std::convertible_to<QStringView>;
    ExifEnumerationTraits<E>::cases.size();
};

namespace ExifValues {

// The case's EXIF code.
template <ExifEnumeration E> constexpr quint16 rawValue(E value)
{
    return static_cast<quint16>(value);
}

// The identity used by lists and pickers: the code.
template <ExifEnumeration E> constexpr quint16 id(E value)
{
    return rawValue(value);
}

// The case with exactly this code, or nothing: no nearest value, no default.
template <ExifEnumeration E> constexpr std::optional<E> fromRawValue(quint16 code)
{
    for (const auto& entry : ExifEnumerationTraits<E>::cases) {
        if (rawValue(entry.value) == code)
            return entry.value;
    }
    return std::nullopt;
}

// The checked form for coders: a code outside 0...65535 is a type mismatch,
// one that names no case is corrupted data.
template <ExifEnumeration E> E fromCode(qint64 code)
{
    const QString name = ExifEnumerationTraits<E>::name.toString();
    if (code < 0 || code > 0xFFFF) {
        throw ExifDecodingError(ExifDecodingError::Kind::typeMismatch,
            QStringLiteral("%1 is not a 16-bit code of %2.").arg(code).arg(name));
    }
    if (const auto value = fromRawValue<E>(static_cast<quint16>(code)))
        return *value;
    throw ExifDecodingError(ExifDecodingError::Kind::dataCorrupted,
        QStringLiteral("Cannot initialize %1 from invalid code %2.").arg(name).arg(code));
}

template <ExifEnumeration E> QString description(E value)
{
    for (const auto& entry : ExifEnumerationTraits<E>::cases) {
        if (entry.value == value)
            return entry.description.toString();
    }
    // Only reachable through a cast of a code that names no case.
    return QString::number(rawValue(value));
}

// Every case, in the order of its table.
template <ExifEnumeration E> QList<E> allCases()
{
    QList<E> cases;
    cases.reserve(qsizetype(ExifEnumerationTraits<E>::cases.size()));
    for (const auto& entry : ExifEnumerationTraits<E>::cases)
        cases.append(entry.value);
    return cases;
}

// Reads a bare code from JSON: only an integer number is a code.
template <ExifEnumeration E> E fromJsonCode(const nlohmann::json& json)
{
    return fromCode<E>(ExifJsonCoding::requireInteger(json, ExifEnumerationTraits<E>::name));
}

} // namespace ExifValues

// Hashing follows the code, so the enumerations serve as QSet and QHash keys.
template <ExifEnumeration E> size_t qHash(E value, size_t seed = 0) noexcept
{
    return qHash(ExifValues::rawValue(value), seed);
}

// Printed as its description.
template <ExifEnumeration E> QDebug operator<<(QDebug debug, E value)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << ExifValues::description(value);
    return debug;
}

// In JSON an enumeration is its bare code.
template <ExifEnumeration E> struct nlohmann::adl_serializer<E>
{
    static void to_json(nlohmann::json& json, E value) { json = ExifValues::rawValue(value); }
    static void from_json(const nlohmann::json& json, E& value) { value = ExifValues::fromJsonCode<E>(json); }
};
