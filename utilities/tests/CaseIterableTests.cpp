/*
 * Tests stepping through the listed cases of an enum and asking whether a case is the first or
 * last. Two small enums supply the lists: one with three cases for ordinary steps and both ends,
 * and one with a single case where both ends coincide.
 */
#include "CaseIterable.h"

#include <gtest/gtest.h>

namespace {

enum class Letter { a, b, c };
enum class Single { only };

} // namespace

// A specialisation cannot be declared inside the unnamed namespace when its template lives outside
// it, so that namespace is closed here and reopened below. The order of the array is the order of
// the steps.
template <>
struct CaseList<Letter> {
    static constexpr std::array allCases{Letter::a, Letter::b, Letter::c};
};

template <>
struct CaseList<Single> {
    static constexpr std::array allCases{Single::only};
};

namespace {

TEST(CaseIterableTest, StepsWithAndWithoutWrapping)
{
    EXPECT_EQ(nextCase(Letter::b, false), Letter::c);
    EXPECT_EQ(previousCase(Letter::b, false), Letter::a);
    // At an end, a step without wrapping returns the same case; with wrapping it goes to the other
    // end.
    EXPECT_EQ(nextCase(Letter::c, false), Letter::c);
    EXPECT_EQ(nextCase(Letter::c, true), Letter::a);
    EXPECT_EQ(previousCase(Letter::a, false), Letter::a);
    EXPECT_EQ(previousCase(Letter::a, true), Letter::c);
    // Also checks that stepping works in constant expressions.
    static_assert(nextCase(Letter::a, true) == Letter::b);
}

TEST(CaseIterableTest, FirstAndLastTests)
{
    EXPECT_TRUE(isFirstCase(Letter::a));
    EXPECT_FALSE(isLastCase(Letter::a));
    EXPECT_TRUE(isLastCase(Letter::c));
    EXPECT_FALSE(isFirstCase(Letter::c));
    EXPECT_FALSE(isFirstCase(Letter::b));
    EXPECT_FALSE(isLastCase(Letter::b));
}

TEST(CaseIterableTest, ASingleCaseIsFirstLastAndEveryStep)
{
    EXPECT_TRUE(isFirstCase(Single::only));
    EXPECT_TRUE(isLastCase(Single::only));
    for (bool wrapping : {false, true}) {
        EXPECT_EQ(nextCase(Single::only, wrapping), Single::only);
        EXPECT_EQ(previousCase(Single::only, wrapping), Single::only);
    }
}

TEST(CaseIterableTest, AnUnlistedValueIsNeverSteppedOutOfRange)
{
    // 7 is not in the list and so has no position to step from; it must come back unchanged even
    // with wrapping.
    const auto stray = static_cast<Letter>(7);
    EXPECT_FALSE(isFirstCase(stray));
    EXPECT_FALSE(isLastCase(stray));
    EXPECT_EQ(nextCase(stray, true), stray);
    EXPECT_EQ(previousCase(stray, true), stray);
}

} // namespace
