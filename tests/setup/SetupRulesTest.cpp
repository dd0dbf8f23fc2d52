#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/Random.h"
#include "setup/Choices.h"
#include "green/MatchDraws.h"

namespace kestamo::setup {
namespace {

TEST(ShotsToWin, JudgesTheBoxText) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"1", true},    {"9", true},    {"10", true},  {"19", true},   {"20", true},  {"25", true},
        {"0", false},   {"00", false},  {"05", false}, {"26", false},  {"30", false}, {"99", false},
        {"100", false}, {"1-25", false}, {"3a", false}, {"a", false},  {"-5", false}, {" 5", false},
        {"5 ", false},  {"", false},    {"2a", false}, {"+5", false},
    };
    for (const auto& c : cases) EXPECT_EQ(shotsToWinValid(c.text), c.valid) << '"' << c.text << '"';
}

TEST(ShotsToWin, EveryNumberFromOneToTwentyFiveAndNoOther) {
    for (int n = 0; n <= 120; ++n) {
        EXPECT_EQ(shotsToWinValid(std::to_string(n)), n >= 1 && n <= 25) << n;
    }
}

TEST(Colours, NamesAndCodesMatch) {
    const std::array<const char*, 8> names{"Black", "DBlue", "LBlue", "Red", "Maroon", "Aqua", "Orange", "Green"};
    for (int code = 1; code <= 8; ++code) {
        EXPECT_STREQ(colourName(code), names[code - 1]);
        EXPECT_EQ(colourCode(names[code - 1]), code);
    }
    EXPECT_EQ(colourName(0), nullptr);
    EXPECT_EQ(colourName(9), nullptr);
    for (const char* unknown : {"Brown", "black", "", "Black "}) EXPECT_FALSE(colourCode(unknown)) << unknown;
}

TEST(MatchDraws, RinkAndFirstBowlerByDraw) {
    struct Case {
        int r, rink, first;
    };
    const Case cases[] = {{1, 1, 1},  {25, 1, 1}, {26, 2, 1}, {50, 2, 1},
                          {51, 3, 2}, {75, 3, 2}, {76, 4, 2}, {100, 4, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(green::rinkOfDraw(c.r), c.rink) << c.r;
        EXPECT_EQ(green::firstOfDraw(c.r), c.first) << c.r;
    }
}

TEST(MatchDraws, DrawsAreUniformOverTheirRanges) {
    Random random(7);
    constexpr int kDraws = 40000;
    std::array<int, 5> rinks{};
    std::array<int, 3> firsts{};
    int lowest = 100000, highest = 0;
    for (int i = 0; i < kDraws; ++i) {
        const auto start = green::drawMatchStart(random);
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
}  // namespace kestamo::setup
