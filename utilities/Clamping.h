#pragma once

#include <algorithm>
#include <concepts>

// A range that includes both bounds; `lower` is not above `upper`.
template <std::totally_ordered T>
struct ClosedRange {
    T lower;
    T upper;

    constexpr T clamp(const T& value) const { return std::min(std::max(value, lower), upper); }
};

// A range that includes `lower` and excludes `upper`; for numbers only, since
// its largest member is taken to be `upper` - 1. An empty range (lower equal
// to upper) holds no value; it clamps everything to `lower`.
template <typename T>
    requires std::totally_ordered<T> && requires(T value) { value - T(1); }
struct HalfOpenRange {
    T lower;
    T upper;

    constexpr T clamp(const T& value) const
    {
        if (!(lower < upper))
            return lower;
        return std::min(std::max(value, lower), T(upper - T(1)));
    }
};

template <typename T>
constexpr T clamped(const T& value, const ClosedRange<T>& range)
{
    return range.clamp(value);
}

template <typename T>
constexpr T clamped(const T& value, const HalfOpenRange<T>& range)
{
    return range.clamp(value);
}

template <typename T>
constexpr void clamp(T& value, const ClosedRange<T>& range)
{
    value = range.clamp(value);
}

template <typename T>
constexpr void clamp(T& value, const HalfOpenRange<T>& range)
{
    value = range.clamp(value);
}
