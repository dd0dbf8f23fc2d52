// The draws that start a match: rink, first bowler and jack.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "green/MatchDraws.h"
#include "platform/Random.h"

namespace kestamo::green {
namespace {

// Draws 1 to 100 fall into four bands of 25, one per rink. The first bowler is 1 for rinks 1 and 2
// and 2 for rinks 3 and 4, as both come from the same number.
TEST(MatchDraws, RinkAndFirstBowlerByDraw) {
    struct Case {
        int r, rink, first;
    };
    const Case cases[] = {{1, 1, 1},  {25, 1, 1}, {26, 2, 1}, {50, 2, 1},
                          {51, 3, 2}, {75, 3, 2}, {76, 4, 2}, {100, 4, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(rinkOfDraw(c.r), c.rink) << c.r;
        EXPECT_EQ(firstOfDraw(c.r), c.first) << c.r;
    }
}

// 40000 draws from seed 7 must put each rink within 1000 of a quarter and side 1 first within 1000
// of half. The jack's left moves 2310 twips per rink from 1245, and its top covers 1320 to 4099
// inclusive.
TEST(MatchDraws, DrawsAreUniformOverTheirRanges) {
    Random random(7);
    constexpr int kDraws = 40000;
    std::array<int, 5> rinks{};
    std::array<int, 3> firsts{};
    int lowest = 100000, highest = 0;
    for (int i = 0; i < kDraws; ++i) {
        const auto start = drawMatchStart(random);
        ASSERT_GE(start.rink, 1);
        ASSERT_LE(start.rink, 4);
        ASSERT_EQ(start.jackLeft, 1245 + 2310 * (start.rink - 1));
        ASSERT_TRUE(start.first == 1 || start.first == 2);
        ++rinks[start.rink];
        ++firsts[start.first];
        lowest = std::min(lowest, start.jackTop);
        highest = std::max(highest, start.jackTop);
    }
    for (int rink = 1; rink <= 4; ++rink) EXPECT_NEAR(rinks[rink], kDraws / 4, kDraws / 40) << rink;
    EXPECT_NEAR(firsts[1], kDraws / 2, kDraws / 40);
    // Both ends of the jack's range are reached and never passed.
    EXPECT_EQ(lowest, 1320);
    EXPECT_EQ(highest, 4099);
}

}  // namespace
}  // namespace kestamo::green
