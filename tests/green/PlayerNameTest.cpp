#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "green/PlayerName.h"

using namespace kestamo::green;

// One rule for every name a match keeps: any script, trimmed, nothing that
// does not show as itself.
TEST(PlayerName, PrintableUnicodeTrimmedWithoutControlOrBidi)
{
    struct Case {
        std::string name;
        bool good;
    };
    std::string e24, e25;
    for (int i = 0; i < 24; ++i)
        e24 += "\xc3\xa9";
    e25 = e24 + "e";
    const std::vector<Case> cases{
        {"Zo\xc3\xab", true},
        {"Jos\xc3\xa9 Mar\xc3\xad" "a", true},
        {"Bob", true},
        {"\xe6\x9d\x8e\xe5\xb0\x8f\xe9\xbe\x8d", true},      // CJK
        {"\xf0\x9f\x8e\xb3 Bo", true},                       // an emoji, then a space inside
        {"Ann  Lee", true},
        {e24, true},
        {e25, false},
        {"", false},
        {"Bob ", false},
        {" Bob", false},
        {"Bob\xc2\xa0", false},                              // a no-break space at the end
        {"\xe3\x80\x80" "Bo", false},                        // an ideographic space first
        {"A\tB", false},
        {"A\nB", false},
        {"A\x7f" "B", false},
        {"A\xc2\x85" "B", false},                            // C1 next line
        {"evil\xe2\x80\xae" "txet", false},                  // right-to-left override
        {"\xe2\x81\xa6" "Bo", false},                        // left-to-right isolate
        {"Bo\xe2\x80\x8f", false},                           // right-to-left mark
        {"B\xe2\x80\x8bo", false},                           // zero-width space
        {"B\xe2\x80\xa8o", false},                           // line separator
        {"\xef\xbb\xbf" "Bo", false},                        // byte order mark
        {"B\xee\x80\x80o", false},                           // private use
        {"B\xef\xbf\xbfo", false},                           // a noncharacter
        {"\xc3", false},                                     // cut short
        {"\xc0\xaf", false},                                 // overlong
        {"\xed\xa0\x80", false},                             // a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(goodName(c.name), c.good) << c.name;
    // A match file's side may have 40 characters.
    EXPECT_TRUE(goodName(std::string(40, 'x'), kMaxSideName));
    EXPECT_FALSE(goodName(std::string(41, 'x'), kMaxSideName));
}

TEST(PlayerName, TrimmedAsAPersonTypedIt)
{
    struct Case {
        std::string typed;
        std::string trimmed;
    };
    const std::vector<Case> cases{
        {"Bob ", "Bob"},
        {"  Jos\xc3\xa9 Mar\xc3\xad" "a\xc2\xa0", "Jos\xc3\xa9 Mar\xc3\xad" "a"},
        {"Zo\xc3\xab", "Zo\xc3\xab"},
        {"   ", ""},
        {"\xc3", "\xc3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimmedName(c.typed), c.trimmed) << c.typed;
        if (!c.trimmed.empty() && c.trimmed != "\xc3") {
            EXPECT_TRUE(goodName(trimmedName(c.typed))) << c.typed;
        }
    }
}
