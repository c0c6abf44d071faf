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

namespace CaseIterableDetail {

// One step forwards or backwards; at the end it is walking towards, the other
// end when wrapping, else the same case. An unlisted value stays as it is.
template <CaseIterable E>
constexpr E step(E value, bool wrapping, bool forwards)
{
    const auto& cases = CaseList<E>::allCases;
    const std::size_t at = position(value);
    if (at == cases.size())
        return value;
    const bool atEnd = forwards ? at + 1 == cases.size() : at == 0;
    if (atEnd)
        return wrapping ? (forwards ? cases.front() : cases.back()) : value;
    return cases[forwards ? at + 1 : at - 1];
}

} // namespace CaseIterableDetail

// The case after this one; at the last case the first when wrapping, else the
// last again. A value missing from the list is returned unchanged.
template <CaseIterable E>
constexpr E nextCase(E value, bool wrapping)
{
    return CaseIterableDetail::step(value, wrapping, true);
}

// The case before this one; at the first case the last when wrapping, else the
// first again. A value missing from the list is returned unchanged.
template <CaseIterable E>
constexpr E previousCase(E value, bool wrapping)
{
    return CaseIterableDetail::step(value, wrapping, false);
}
