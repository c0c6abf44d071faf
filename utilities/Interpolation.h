#pragma once

#include <algorithm>
#include <concepts>

// Values along a line, a two-segment line or a quadratic curve; time 0 is the
// start and 1 the end.
namespace Interpolation {

// a + (b - a) * t; a time outside 0 to 1 extrapolates unless `clampTime`.
template <std::floating_point T>
constexpr T lerp(T a, T b, T t, bool clampTime = false)
{
    if (clampTime)
        t = std::clamp(t, T(0), T(1));
    return a + (b - a) * t;
}

// From a to m over the first half of the time, from m to b over the second.
template <std::floating_point T>
constexpr T lerpThrough(T a, T b, T m, T t)
{
    const T half = T(1) / T(2);
    if (t < half)
        return lerp(a, m, t * T(2));
    return lerp(m, b, (t - half) * T(2));
}

// The quadratic curve from a to b with the control point m.
template <std::floating_point T>
constexpr T curve(T a, T b, T m, T t)
{
    return lerp(lerp(a, m, t), lerp(m, b, t), t);
}

} // namespace Interpolation
