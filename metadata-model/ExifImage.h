#pragma once

#include "ExifTag.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// One image's metadata as exiftool keys it ("EXIF:Make", "SourceFile"), with
// typed access through the tag constants. Values are whatever was stored:
// what exiftool's JSON gave (texts, numbers, lists, objects), dates, file
// URLs, or any value set through a tag. An image is identified by its object
// identity: two images with equal tables are still two images.
class ExifImage {
public:
    explicit ExifImage(QVariantMap metadata = {});
    // An image whose only entry is "SourceFile", holding the file location
    // itself (a QUrl), not its path text.
    static std::shared_ptr<ExifImage> fromUrl(const QString& path);

    ExifImage(const ExifImage&) = delete;
    ExifImage& operator=(const ExifImage&) = delete;

    const QVariantMap& metadata() const { return m_metadata; }
    QVariantMap& metadata() { return m_metadata; }

    // "SourceFile" as a path: that of a stored file location, or a stored text.
    std::optional<QString> sourceFile() const;

    // The stored value under the tag's key, whatever its kind.
    template<typename T>
    std::optional<QVariant> rawValue(const ExifTag<T>& tag) const
    {
        return rawValue(tag.name());
    }
    std::optional<QVariant> rawValue(const QString& key) const;

    // The stored value when it converts to T without loss: a value of type T,
    // a number that T holds exactly (a truth value only from 0 and 1), a
    // text, a list whose every element converts. Never an enumeration from a
    // number. Lists of texts and dates have forms of their own.
    template<typename T>
    std::optional<T> value(const ExifTag<T>& tag) const
    {
        const auto stored = rawValue(tag.name());
        if (!stored)
            return std::nullopt;
        if constexpr (std::is_same_v<T, QDateTime>)
            return dateValue(*stored);
        else
            return convert<T>(*stored);
    }
    // Never absent: a stored text is split at ", ", anything else gives nothing.
    QStringList value(const ExifTag<QStringList>& tag) const;

    // The subscript: the plain checked conversion for every tag.
    template<typename T>
    std::optional<T> get(const ExifTag<T>& tag) const
    {
        const auto stored = rawValue(tag.name());
        return stored ? convert<T>(*stored) : std::nullopt;
    }

    // Stores the value under the tag's key; nothing removes the entry. A
    // later set of any kind replaces an earlier value of any kind.
    template<typename T>
    void set(const std::optional<T>& value, const ExifTag<T>& tag)
    {
        if (value)
            m_metadata.insert(tag.name(), QVariant::fromValue(*value));
        else
            m_metadata.remove(tag.name());
    }

    // Adds every entry; on a shared key the new value wins only when asked.
    void merge(const QVariantMap& other, bool useNewValue);

    // A copy ready for a JSON serialiser: dates become EXIF date text, file
    // locations their paths, enumerations their codes; only the top level
    // changes.
    QVariantMap jsonMetadata() const;

    // True when the value is made only of texts, numbers, truth values,
    // nulls, and lists and objects of these.
    static bool isJsonValue(const QVariant& value);

    template<typename T>
    static std::optional<T> convert(const QVariant& value);

private:
    static std::optional<QString> pathValue(const QVariant& stored);
    static std::optional<QDateTime> dateValue(const QVariant& stored);
    static std::optional<double> number(const QVariant& value);

    QVariantMap m_metadata;
};

template<typename T>
std::optional<T> ExifImage::convert(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    if constexpr (std::is_same_v<T, bool>) {
        if (const auto n = number(value); n && (*n == 0 || *n == 1))
            return *n == 1;
        return std::nullopt;
    } else if constexpr (std::is_arithmetic_v<T>) {
        const auto n = number(value);
        if (!n)
            return std::nullopt;
        if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(*n);
        } else {
            // Only whole numbers inside T's range convert.
            if (*n != std::trunc(*n) || *n < static_cast<double>(std::numeric_limits<T>::lowest())
                || *n >= std::ldexp(1.0, std::numeric_limits<T>::digits))
                return std::nullopt;
            return static_cast<T>(*n);
        }
    } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, QString>) {
        if (value.metaType() != QMetaType::fromType<QVariantList>())
            return std::nullopt;
        T result;
        for (const QVariant& element : value.toList()) {
            auto converted = convert<typename T::value_type>(element);
            if (!converted)
                return std::nullopt;
            result.push_back(std::move(*converted));
        }
        return result;
    } else {
        return std::nullopt;
    }
}
