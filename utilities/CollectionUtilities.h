#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>

#include "RollkeepError.h"

// Thrown by batchReplacingOccurrences when there are fewer replacement texts
// than input texts.
class StringReplacementError : public RollkeepError {
public:
    StringReplacementError(qsizetype elementCount, qsizetype replacementCount);
    QString description() const override { return failureReason(); }
    // "More input strings (3) given than replacement strings (2)."
    QString failureReason() const;
    qsizetype elementCount() const { return m_elementCount; }
    qsizetype replacementCount() const { return m_replacementCount; }
    ROLLKEEP_ERROR_CLONEABLE(StringReplacementError)

private:
    qsizetype m_elementCount;
    qsizetype m_replacementCount;
};

// Helpers on collections with integer positions (QList, std::vector, arrays).
namespace CollectionUtilities {

template <typename C>
using ElementOf = std::ranges::range_value_t<C>;

constexpr bool isFalse(bool value)
{
    return !value;
}

template <std::ranges::sized_range C>
bool isNotEmpty(const C& collection)
{
    return std::ranges::size(collection) != 0;
}

// The position one step before the end; -1 for an empty collection.
template <std::ranges::sized_range C>
qsizetype lastValidIndex(const C& collection)
{
    return qsizetype(std::ranges::size(collection)) - 1;
}

// The first element whose `id` equals the identifier, or nothing.
template <std::ranges::input_range C, typename Id>
std::optional<ElementOf<C>> firstWithID(const C& collection, const Id& id)
{
    for (const auto& element : collection) {
        if (element.id == id)
            return element;
    }
    return std::nullopt;
}

// Nothing for an absent identifier, else as above.
template <std::ranges::input_range C, typename Id>
std::optional<ElementOf<C>> firstWithID(const C& collection, const std::optional<Id>& id)
{
    if (!id)
        return std::nullopt;
    return firstWithID(collection, *id);
}

// The elements, in their order, whose `id` is among the given identifiers.
template <std::ranges::input_range C, std::ranges::input_range Ids>
QList<ElementOf<C>> filterByIDs(const C& collection, const Ids& ids)
{
    QList<ElementOf<C>> result;
    for (const auto& element : collection) {
        if (std::ranges::find(ids, element.id) != std::ranges::end(ids))
            result.append(element);
    }
    return result;
}

// The element at `index` modulo the count; a negative index counts back from
// the end the same way. The collection must not be empty.
template <std::ranges::random_access_range C>
decltype(auto) loopingAt(const C& collection, qsizetype index)
{
    const auto count = qsizetype(std::ranges::size(collection));
    Q_ASSERT(count > 0);
    const qsizetype position = ((index % count) + count) % count;
    return std::ranges::begin(collection)[position];
}

template <std::ranges::sized_range C>
bool indexIsValid(const C& collection, qsizetype index)
{
    return index >= 0 && index < qsizetype(std::ranges::size(collection));
}

// The element at `index`, or nothing outside the collection.
template <std::ranges::random_access_range C>
std::optional<ElementOf<C>> safeAt(const C& collection, qsizetype index)
{
    if (!indexIsValid(collection, index))
        return std::nullopt;
    return std::ranges::begin(collection)[index];
}

// The element at `index`, or `fallback` outside the collection.
template <std::ranges::random_access_range C>
ElementOf<C> valueAt(const C& collection, qsizetype index, const ElementOf<C>& fallback)
{
    if (!indexIsValid(collection, index))
        return fallback;
    return std::ranges::begin(collection)[index];
}

// With `orGreater`, whether index + 1 >= count; without, index + 1 == count.
template <std::ranges::sized_range C>
bool indexIsLast(const C& collection, qsizetype index, bool orGreater)
{
    const auto count = qsizetype(std::ranges::size(collection));
    return orGreater ? index + 1 >= count : index + 1 == count;
}

// With `orLess`, whether index <= 0; without, index == 0.
template <std::ranges::range C>
bool indexIsFirst(const C&, qsizetype index, bool orLess)
{
    return orLess ? index <= 0 : index == 0;
}

// Whether any element satisfies the predicate; the predicate is not called
// again once it said yes, and an exception it throws reaches the caller.
template <std::ranges::input_range C, typename Predicate>
bool anySatisfy(const C& collection, Predicate&& predicate)
{
    for (const auto& element : collection) {
        if (predicate(element))
            return true;
    }
    return false;
}

// Sorts by each element's first position in `order`; an element missing from
// it ranks with the first listed one when `unknownToStart`, else after all.
// The order of elements of equal rank is unspecified.
template <typename T>
void sortByOrder(QList<T>& items, const QList<T>& order, bool unknownToStart)
{
    auto rank = [&](const T& item) {
        const qsizetype at = order.indexOf(item);
        if (at >= 0)
            return at;
        return unknownToStart ? qsizetype(0) : order.size();
    };
    std::sort(items.begin(), items.end(), [&](const T& left, const T& right) { return rank(left) < rank(right); });
}

template <typename T>
QList<T> sortedByOrder(QList<T> items, const QList<T>& order, bool unknownToStart)
{
    sortByOrder(items, order, unknownToStart);
    return items;
}

// The smallest and the largest element, or nothing for an empty collection.
template <std::ranges::forward_range C>
std::optional<std::pair<ElementOf<C>, ElementOf<C>>> range(const C& collection)
{
    if (std::ranges::empty(collection))
        return std::nullopt;
    return std::pair<ElementOf<C>, ElementOf<C>>(*std::ranges::min_element(collection),
                                                 *std::ranges::max_element(collection));
}

// Puts the elements in a new order within the collection itself, each moved
// once and one held aside per cycle: `order[i]` is where the element that
// belongs at i is now (a permutation of the positions, as sorting indices
// gives). `order` is used up. For large elements in a long list, cheaper
// than a second list, whose fresh memory costs more than the moves.
template <typename C>
void arrangeInPlace(C& collection, QList<qsizetype> order)
{
    auto* elements = std::ranges::data(collection);
    for (qsizetype start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        ElementOf<C> held = std::move(elements[start]);
        qsizetype at = start;
        while (order[at] != start) {
            const qsizetype from = order[at];
            elements[at] = std::move(elements[from]);
            order[at] = at;
            at = from;
        }
        elements[at] = std::move(held);
        order[at] = at;
    }
}

// A span of text positions: `length` UTF-16 units from `start`.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Each input text with every occurrence of `target` replaced by the
// replacement at the same position (surplus replacements are ignored), within
// `range` when given (clipped to each text). Throws StringReplacementError,
// replacing nothing, when there are fewer replacements than texts.
QStringList batchReplacingOccurrences(const QStringList& texts, const QString& target,
                                      const QStringList& replacements,
                                      Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive,
                                      std::optional<TextRange> range = std::nullopt);

} // namespace CollectionUtilities
