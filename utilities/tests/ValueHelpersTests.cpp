/*
 * Pins down the results of small value helpers: subscripts, lookups, ordering and replacement on
 * collections, clamping, interpolation, dropping empty optionals, and regular expression matches.
 * Each test builds its own input and shares no state with the others, so they can run in any
 * order. Much of the weight lies on edge cases, such as empty collections, indexes out of range
 * and missing IDs, where a helper must give an empty optional, a fallback or an exception.
 */
#include "Clamping.h"
#include "CollectionUtilities.h"
#include "Interpolation.h"
#include "OptionalUtilities.h"
#include "RegularExpression.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace CollectionUtilities;

namespace {

struct Record {
    // Empty for a record that has no ID, a state the lookups must not mistake for a match.
    std::optional<qint64> id;
    QString name;
};

TEST(CollectionUtilitiesTest, IndexTestsOnAThreeElementCollection)
{
    const QList<int> items{10, 20, 30};
    EXPECT_TRUE(indexIsLast(items, 2, false));
    // The last argument decides whether an index beyond the end, here 5 of 3, still counts as
    // last. The same switch lets -1 count as first below.
    EXPECT_TRUE(indexIsLast(items, 5, true));
    EXPECT_FALSE(indexIsLast(items, 5, false));
    EXPECT_TRUE(indexIsFirst(items, -1, true));
    EXPECT_FALSE(indexIsFirst(items, -1, false));
    EXPECT_FALSE(indexIsValid(items, 3));
    EXPECT_TRUE(indexIsValid(items, 2));
    EXPECT_EQ(lastValidIndex(items), 2);
    EXPECT_TRUE(isNotEmpty(items));
    EXPECT_FALSE(isNotEmpty(QList<int>()));
    EXPECT_TRUE(isFalse(false));
}

TEST(CollectionUtilitiesTest, LoopingSafeAndDefaultSubscripts)
{
    const std::vector<QString> items{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The index wraps around the size: 7 leaves 1 when divided by 3, giving "b". For -1 the C++
    // remainder would be -1 itself, so negative indexes have to be brought up to 2, giving "c".
    EXPECT_EQ(loopingAt(items, 7), QStringLiteral("b"));
    EXPECT_EQ(loopingAt(items, -1), QStringLiteral("c"));
    EXPECT_EQ(safeAt(items, -1), std::nullopt);
    EXPECT_EQ(safeAt(items, 3), std::nullopt);
    EXPECT_EQ(safeAt(items, 0), QStringLiteral("a"));
    EXPECT_EQ(valueAt(items, 3, QStringLiteral("z")), QStringLiteral("z"));
    EXPECT_EQ(valueAt(items, 1, QStringLiteral("z")), QStringLiteral("b"));
}

TEST(CollectionUtilitiesTest, LookupsByIdentity)
{
    const QList<Record> records{{1, QStringLiteral("one")}, {2, QStringLiteral("two")}, {std::nullopt, QStringLiteral("new")}, {3, QStringLiteral("three")}};
    EXPECT_EQ(firstWithID(records, qint64(2))->name, QStringLiteral("two"));
    EXPECT_EQ(firstWithID(records, qint64(9)), std::nullopt);
    // An empty ID finds nothing, even though the record named "new" has an empty ID too; comparing
    // the two optionals directly would match it.
    EXPECT_EQ(firstWithID(records, std::optional<qint64>()), std::nullopt);
    EXPECT_EQ(firstWithID(records, std::optional<qint64>(3))->name, QStringLiteral("three"));
    // The result keeps the order of the records, not that of the requested IDs: asking for 3 and 1
    // yields "one" before "three".
    const QList<Record> chosen = filterByIDs(records, QList<qint64>{3, 1});
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].name, QStringLiteral("one"));
    EXPECT_EQ(chosen[1].name, QStringLiteral("three"));
}

TEST(CollectionUtilitiesTest, AnySatisfyStopsAskingAndPassesFailuresOn)
{
    EXPECT_FALSE(anySatisfy(QList<int>(), [](int) { return true; }));
    int calls = 0;
    // The counter proves the early stop: 2 matches on the second call, so 3 and 4 are never looked
    // at.
    EXPECT_TRUE(anySatisfy(QList<int>{1, 2, 3, 4}, [&](int value) { ++calls; return value == 2; }));
    EXPECT_EQ(calls, 2);
    // The first element returns false, so the search goes on to 2, whose exception must reach the
    // caller instead of counting as no match.
    EXPECT_THROW(anySatisfy(QList<int>{1, 2}, [](int value) -> bool {
                     if (value == 2)
                         throw StringReplacementError(1, 0);
                     return false;
                 }),
                 StringReplacementError);
}

TEST(CollectionUtilitiesTest, SortByAGivenOrder)
{
    const QList<QString> order{QStringLiteral("a"), QStringLiteral("b")};
    const QList<QString> items{QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("y")};

    const QList<QString> unknownLast = sortedByOrder(items, order, false);
    EXPECT_EQ(unknownLast.mid(0, 2), order);
    // Compared as a set because the order among items missing from the given order is left open.
    EXPECT_EQ(QSet<QString>(unknownLast.begin() + 2, unknownLast.end()), (QSet<QString>{QStringLiteral("x"), QStringLiteral("y")}));

    QList<QString> unknownFirst = items;
    sortByOrder(unknownFirst, order, true);
    EXPECT_EQ(unknownFirst.last(), QStringLiteral("b"));
    EXPECT_EQ(QSet<QString>(unknownFirst.begin(), unknownFirst.end() - 1),
              (QSet<QString>{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("a")}));
}

TEST(CollectionUtilitiesTest, ArrangeInPlaceFollowsEveryCycleOfTheOrder)
{
    // Where the element that belongs at each place is now: none moved, one
    // long cycle, several cycles with fixed points between them.
    const QList<QList<qsizetype>> orders{{}, {0, 1, 2, 3, 4}, {4, 0, 1, 2, 3}, {1, 0, 2, 4, 3}, {3, 2, 1, 0, 4}};
    for (const QList<qsizetype>& order : orders) {
        // Elements that can only be moved, each knowing where it started.
        std::vector<std::unique_ptr<qsizetype>> elements;
        for (qsizetype i = 0; i < order.size(); ++i)
            elements.push_back(std::make_unique<qsizetype>(i));
        // Each place in the order names the index its element comes from. With {4, 0, 1, 2, 3} the
        // last element moves to the front and the others shift up by one. As every element holds
        // its starting index, the arranged values must equal the order itself.
        arrangeInPlace(elements, order);
        QList<qsizetype> arranged;
        // A pointer left empty by a lost move shows up as -1, which no order contains, instead of
        // being dereferenced.
        for (const auto& element : elements)
            arranged.append(element ? *element : -1);
        EXPECT_EQ(arranged, order);
    }
}

TEST(CollectionUtilitiesTest, RangeGivesSmallestAndLargest)
{
    EXPECT_EQ(range(QList<int>{4, -2, 9, 0}), std::make_pair(-2, 9));
    // An empty collection has no smallest or largest value, hence no pair at all.
    EXPECT_EQ(range(QList<int>()), std::nullopt);
}

TEST(CollectionUtilitiesTest, BatchReplacementPairsTextsWithReplacements)
{
    const QStringList texts{QStringLiteral("foo"), QStringLiteral("bob")};
    // Text and replacement are paired by position, and every match within a text gets the same
    // one: "foo" takes "0" twice, "bob" takes "1". The spare "2" is ignored.
    EXPECT_EQ(batchReplacingOccurrences(texts, QStringLiteral("o"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}),
              (QStringList{QStringLiteral("f00"), QStringLiteral("b1b")}));
    EXPECT_EQ(batchReplacingOccurrences({QStringLiteral("FoO")}, QStringLiteral("o"), {QStringLiteral("0")}, Qt::CaseInsensitive),
              QStringList{QStringLiteral("F00")});
    // Only the characters at 1 and 2 are replaced, so the outer two of "oooo" stay. The second
    // text ends before the range begins and comes back unchanged.
    EXPECT_EQ(batchReplacingOccurrences({QStringLiteral("oooo"), QStringLiteral("o")}, QStringLiteral("o"),
                                        {QStringLiteral("0"), QStringLiteral("1")}, Qt::CaseSensitive, TextRange{1, 2}),
              (QStringList{QStringLiteral("o00o"), QStringLiteral("o")}));
    // Caught by hand because the counts and message carried by the error are checked too; FAIL
    // covers the case where nothing is thrown.
    try {
        batchReplacingOccurrences(texts, QStringLiteral("o"), {QStringLiteral("0")});
        FAIL() << "no error for too few replacements";
    } catch (const StringReplacementError& error) {
        EXPECT_EQ(error.elementCount(), 2);
        EXPECT_EQ(error.replacementCount(), 1);
        EXPECT_EQ(error.failureReason(), QStringLiteral("More input strings (2) given than replacement strings (1)."));
    }
}

TEST(ClampingTest, ClosedAndHalfOpenRanges)
{
    constexpr ClosedRange<int> closed{0, 10};
    EXPECT_EQ(closed.clamp(15), 10);
    EXPECT_EQ(closed.clamp(-3), 0);
    EXPECT_EQ(closed.clamp(7), 7);
    // The upper bound is excluded, so the largest integer allowed is 10 - 1 = 9.
    EXPECT_EQ((HalfOpenRange<int>{0, 10}.clamp(15)), 9);
    EXPECT_EQ((HalfOpenRange<int>{0, 10}.clamp(-4)), 0);
    // An empty range has no value to offer; the lower bound 5 wins over 5 - 1 = 4.
    EXPECT_EQ((HalfOpenRange<int>{5, 5}.clamp(8)), 5);
    double value = 12.5;
    // Changes the variable in place, whereas clamped returns the result.
    clamp(value, ClosedRange<double>{0.0, 1.0});
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(clamped(3, HalfOpenRange<int>{0, 2}), 1);
}

TEST(InterpolationTest, LinesAndCurves)
{
    // A fraction outside 0 to 1 extrapolates, 10 + 1.5 * 10 = 25, unless the last argument holds
    // it to the end points.
    EXPECT_DOUBLE_EQ(Interpolation::lerp(10.0, 20.0, 1.5), 25.0);
    EXPECT_DOUBLE_EQ(Interpolation::lerp(10.0, 20.0, 1.5, true), 20.0);
    EXPECT_DOUBLE_EQ(Interpolation::lerp(10.0, 20.0, -1.0, true), 10.0);
    // The third argument is the value reached at 0.5, with a straight line on either side. So 0.25
    // is halfway from 0 to 2, and 0.75 halfway from 2 to 10, which is 6.
    EXPECT_DOUBLE_EQ(Interpolation::lerpThrough(0.0, 10.0, 2.0, 0.25), 1.0);
    EXPECT_DOUBLE_EQ(Interpolation::lerpThrough(0.0, 10.0, 2.0, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(Interpolation::lerpThrough(0.0, 10.0, 2.0, 0.75), 6.0);
    EXPECT_FLOAT_EQ(Interpolation::curve(0.0f, 0.0f, 1.0f, 0.5f), 0.5f);
}

TEST(OptionalUtilitiesTest, CompactedKeepsPresentValuesInOrder)
{
    const std::vector<std::optional<int>> values{1, std::nullopt, 3};
    EXPECT_EQ(compacted(values), (QList<int>{1, 3}));
    EXPECT_TRUE(compacted(std::vector<std::optional<int>>{std::nullopt}).isEmpty());
}

TEST(RegularExpressionTest, MatchesAndCapturedGroups)
{
    const RegularExpression expression(QStringLiteral("(?<roll>\\d+)(x)?"));
    const QString text = QStringLiteral("roll 12 and 7x");
    const QList<QRegularExpressionMatch> all = expression.matches(text);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(RegularExpression::matchedString(all[0], QStringLiteral("roll")), QStringLiteral("12"));
    // The optional "x" took no part in matching "12", and that is reported as no value rather than
    // as an empty string.
    EXPECT_EQ(RegularExpression::matchedString(all[0], 2), std::nullopt);
    EXPECT_EQ(RegularExpression::matchedString(all[1], 2), QStringLiteral("x"));
    EXPECT_EQ(RegularExpression::matchedString(all[1], 0), QStringLiteral("7x"));
    EXPECT_EQ(expression.firstMatch(QStringLiteral("none")), std::nullopt);
    // The unclosed bracket is rejected on construction, before any matching.
    EXPECT_THROW(RegularExpression(QStringLiteral("[a-")), RegularExpressionError);
}

} // namespace
