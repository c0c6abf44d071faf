#pragma once

#include <QList>

#include <concepts>
#include <optional>
#include <ranges>
#include <type_traits>

// The optional itself: what makes std::optional an OptionalConvertible.
template <typename T>
const std::optional<T>& asOptional(const std::optional<T>& value)
{
    return value;
}

// A value that can be seen as an optional of its `Wrapped` type.
template <typename V>
concept OptionalConvertible = requires(const V& value) {
    typename V::value_type;
    { asOptional(value) } -> std::convertible_to<std::optional<typename V::value_type>>;
};

// The present values, in order; absent ones are left out.
template <std::ranges::input_range R>
    requires OptionalConvertible<std::ranges::range_value_t<R>>
QList<typename std::ranges::range_value_t<R>::value_type> compacted(const R& values)
{
    QList<typename std::ranges::range_value_t<R>::value_type> result;
    for (const auto& value : values) {
        if (const auto& optional = asOptional(value))
            result.append(*optional);
    }
    return result;
}
