/*
 * Checks the rounding helpers and the seeded random source: cint rounds halves to even, intPart
 * floors, and draws stay in range and repeat for a repeated seed.
 */
#include <gtest/gtest.h>

#include "platform/Random.h"

using kestamo::cint;
using kestamo::intPart;
using kestamo::Random;

TEST(Rounding, CIntGoesHalfToEven)
{
    struct Case { double in; int out; };
    const Case cases[] = {{12.5, 12}, {62.5, 62}, {13.5, 14}, {-2.5, -2}, {17.24, 17}, {29.41, 29}, {0.5, 0}, {1.5, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(cint(c.in), c.out) << c.in;
}

TEST(Rounding, IntTakesTheFloor)
{
    EXPECT_EQ(intPart(3.99), 3);
    EXPECT_EQ(intPart(-0.5), -1);
}

TEST(Random, DrawsStayInTheirRangeAndReachBothEnds)
{
    Random r(42);
    int lo = 1000, hi = -1000;
    for (int i = 0; i < 20000; ++i) {
        // The first argument is the span and the second the low end: 1320 + 2580 - 1 = 3899 is the
        // highest value.
        const int v = r.draw(2580, 1320);
        ASSERT_GE(v, 1320);
        ASSERT_LE(v, 3899);
        const int b = r.between(-3, 3);
        lo = std::min(lo, b);
        hi = std::max(hi, b);
    }
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 3);
}

TEST(Random, SameSeedSameSequence)
{
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.draw(100, 1), b.draw(100, 1));
}
