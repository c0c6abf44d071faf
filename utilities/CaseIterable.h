#pragma once

#include <array>
#include <concepts>
#include <cstddef>

// The ordered list of every case of an enumeration, declared once beside it:
//
//   template <> struct CaseList<OnboardingStep> {
//       static constexpr std::array allCases{OnboardingStep::welcome, OnboardingStep::models};
//   };
//
// The stepping and first/last tests below then work on its values.
template <typename E>
struct CaseList;

template <typename E>
concept CaseIterable = std::equality_comparable<E> && requires {
    { CaseList<E>::allCases.size() } -> std::convertible_to<std::size_t>;
    { CaseList<E>::allCases[0] } -> std::convertible_to<E>;
};

namespace CaseIterableDetail {

// The first position of the case in the list; the list's size when it is not
// listed at all.
template <CaseIterable E>
constexpr std::size_t position(E value)
{
    const auto& cases = CaseList<E>::allCases;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i] == value)
            return i;
    }
    return cases.size();
}

} // namespace CaseIterableDetail

template <CaseIterable E>
constexpr bool isFirstCase(E value)
{
    return CaseIterableDetail::position(value) == 0;
}

template <CaseIterable E>
constexpr bool isLastCase(E value)
{
    return CaseIterableDetail::position(value) + 1 == CaseList<E>::allCases.size();
}

// The case after this one; at the last case the first when wrapping, else the
// last again. A value missing from the list is returned unchanged.
template <CaseIterable E>
constexpr E nextCase(E value, bool wrapping)
{
    const auto& cases = CaseList<E>::allCases;
    if (isLastCase(value))
        return wrapping ? cases.front() : value;
    const std::size_t at = CaseIterableDetail::position(value);
    return at < cases.size() ? cases[at + 1] : value;
}

// The case before this one; at the first case the last when wrapping, else the
// first again. A value missing from the list is returned unchanged.
template <CaseIterable E>
constexpr E previousCase(E value, bool wrapping)
{
    const auto& cases = CaseList<E>::allCases;
    if (isFirstCase(value))
        return wrapping ? cases.back() : value;
    const std::size_t at = CaseIterableDetail::position(value);
    return at < cases.size() ? cases[at - 1] : value;
}
