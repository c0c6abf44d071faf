#pragma once

// The value of a tag that carries no data: there is exactly one such value.
// A type of its own (rather than std::monostate) so that a box holding it is
// never mistaken for a box that holds nothing.
struct EmptyValue {
    friend constexpr bool operator==(EmptyValue, EmptyValue) noexcept { return true; }
};
