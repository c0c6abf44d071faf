#pragma once

#include "ViewSupport.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

// Texts for values that may be absent. None styles the placeholder apart from
// a value: a caller that wants it dimmed styles the result itself.
namespace PlaceholderText {

// The value as written when present (also when empty), else the placeholder;
// neither is translated.
inline QString verbatim(const std::optional<QString>& value, const QString& placeholder)
{
    return value ? *value : placeholder;
}

// The translation of the key when present, else of the placeholder key.
inline QString localizedKey(const std::optional<QString>& key, const QString& placeholderKey)
{
    return localized(key ? *key : placeholderKey);
}

namespace detail {

// A format is a callable or an object with `format(value)`; formats whose
// input is itself optional get the value as a present optional.
template <typename T, typename Format>
QString apply(const Format& format, const T& value)
{
    if constexpr (std::is_invocable_r_v<QString, const Format&, const T&>)
        return std::invoke(format, value);
    else if constexpr (std::is_invocable_r_v<QString, const Format&, const std::optional<T>&>)
        return std::invoke(format, std::optional<T>(value));
    else if constexpr (requires { { format.format(value) } -> std::convertible_to<QString>; })
        return format.format(value);
    else
        return format.format(std::optional<T>(value));
}

} // namespace detail

// The formatted value, or the empty text when absent.
template <typename T, typename Format>
QString formatted(const std::optional<T>& value, const Format& format)
{
    return value ? detail::apply(format, *value) : QString();
}

// The formatted value, or the translated placeholder when absent.
template <typename T, typename Format>
QString formatted(const std::optional<T>& value, const QString& placeholderKey, const Format& format)
{
    return value ? detail::apply(format, *value) : localized(placeholderKey);
}

} // namespace PlaceholderText

// The two texts with a line break between them (what `++` joins in the
// product's texts): "Aperture" and "Shutter" give two lines; an empty left
// text gives a text that begins with an empty line.
inline QString joinedLines(const QString& first, const QString& second)
{
    return first + QLatin1Char('\n') + second;
}
