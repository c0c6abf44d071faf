#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <type_traits>
#include <utility>
#include <variant>

#include "EmptyValue.h"
#include "ExposureMode.h"
#include "ExposureProgram.h"
#include "FileSource.h"
#include "FlashValues.h"
#include "LensSpecification.h"
#include "LightSource.h"
#include "MeteringMode.h"
#include "WhiteBalance.h"

// Every type a tag's value can have. Dates are QDateTime; a file location is
// its absolute path as QString, so it travels as text.
using MetadataValue = std::variant<
    QString, double, qint64, quint8, quint16, quint32, bool, QDateTime, EmptyValue,
    ExposureMode, ExposureProgram, FileSource, FlashValues, LensSpecification, LightSource,
    MeteringMode, WhiteBalance,
    QList<QString>, QList<double>, QList<qint64>, QList<quint8>, QList<quint16>, QList<quint32>,
    QList<bool>, QList<QDateTime>, QList<EmptyValue>>;

namespace MetadataValueDetail {
template <typename T, typename Variant>
struct IsAlternative;
template <typename T, typename... Types>
struct IsAlternative<T, std::variant<Types...>> : std::bool_constant<(std::is_same_v<T, Types> || ...)> {};
} // namespace MetadataValueDetail

// Whether T is one of the value types a tag can have.
template <typename T>
concept MetadataValueType = MetadataValueDetail::IsAlternative<T, MetadataValue>::value;

// One value under a tag's key, kept with its type, so that values of
// different types travel side by side in one list keyed by tag.
class MetadataValueBox {
public:
    template <MetadataValueType T>
    MetadataValueBox(QString tag, T value)
        : m_tag(std::move(tag))
        , m_value(std::in_place_type<T>, std::move(value))
    {
    }

    // The tag's full key, such as "EXIF:ISO".
    const QString& tag() const noexcept { return m_tag; }
    const MetadataValue& value() const noexcept { return m_value; }

    template <MetadataValueType T>
    bool holds() const noexcept
    {
        return std::holds_alternative<T>(m_value);
    }

    // The value as T, or nullptr when the box holds another type.
    template <MetadataValueType T>
    const T* valueIf() const noexcept
    {
        return std::get_if<T>(&m_value);
    }

private:
    QString m_tag;
    MetadataValue m_value;
};
