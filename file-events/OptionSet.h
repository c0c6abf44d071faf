#pragma once

#include <cstdint>

// A set of options over 32 bits, for flag types whose members are named
// constants of the type itself (`Derived`). Only set algebra lives here;
// each flag type declares its own members.
template <typename Derived>
class OptionSet {
public:
    constexpr OptionSet() = default;
    constexpr explicit OptionSet(std::uint32_t raw) : m_rawValue(raw) { }

    constexpr std::uint32_t rawValue() const { return m_rawValue; }
    constexpr bool isEmpty() const { return m_rawValue == 0; }
    // True when every member of `other` is in this set.
    constexpr bool contains(Derived other) const { return (m_rawValue & other.rawValue()) == other.rawValue(); }
    constexpr void insert(Derived other) { m_rawValue |= other.rawValue(); }
    constexpr void remove(Derived other) { m_rawValue &= ~other.rawValue(); }

    constexpr Derived operator|(Derived other) const { return Derived(m_rawValue | other.rawValue()); }
    constexpr Derived operator&(Derived other) const { return Derived(m_rawValue & other.rawValue()); }
    constexpr Derived& operator|=(Derived other)
    {
        m_rawValue |= other.rawValue();
        return static_cast<Derived&>(*this);
    }
    constexpr bool operator==(const OptionSet&) const = default;

private:
    std::uint32_t m_rawValue = 0;
};
