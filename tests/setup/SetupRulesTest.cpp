#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/Random.h"
#include "setup/Choices.h"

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

}  // namespace
}  // namespace kestamo::setup
