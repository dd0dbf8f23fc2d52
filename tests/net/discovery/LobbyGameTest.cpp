// A game shown in an XMPP room: what a host writes reads back whole, and what
// anyone else in the room writes is checked field by field.
#include <gtest/gtest.h>

#include <string>

#include "net/discovery/LobbyGame.h"

namespace {

using namespace kestamo;
using net::Attributes;

// The one baseline game every test starts from. WrittenAndReadBack changes only its playing flag,
// and each field case changes one attribute of its written form.
net::LobbyGame game()
{
    return {net::GameOffer{3, "Ann Lee", green::Format::pairs, 11, true}, true, "ann@club.example", false};
}

// Writes the baseline game out and swaps the value of each entry with this key, so a case differs
// from a readable record in one field only. A key that is not written leaves the attributes as
// they were.
Attributes replaced(const std::string& key, const std::string& value)
{
    Attributes a = *net::lobbyAttributesOf(game());
    for (auto& [k, v] : a)
        if (k == key)
            v = value;
    return a;
}

TEST(LobbyGame, WrittenAndReadBack)
{
    // Both values of playing make the round trip, so a flag dropped or forced by either side fails
    // the comparison.
    for (const bool playing : {false, true}) {
        net::LobbyGame g = game();
        g.playing = playing;
        const auto attrs = net::lobbyAttributesOf(g);
        ASSERT_TRUE(attrs);
        const net::LobbyReading r = net::readLobbyGame(*attrs);
        ASSERT_TRUE(r.game) << r.problem;
        EXPECT_EQ(*r.game, g);
    }
}

// One field case. Its name is also the gtest parameter name, so each name must be unique and made
// only of letters, digits and underscores.
struct Case {
    const char* name;
    Attributes attrs;
    bool readable;
};

// gtest calls PrintTo to show a parameter. Printing only the name keeps whole attribute lists out
// of the test output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LobbyGameFields : public testing::TestWithParam<Case> {};

TEST_P(LobbyGameFields, OnlyGoodFieldsMakeAGame)
{
    const net::LobbyReading r = net::readLobbyGame(GetParam().attrs);
    // A refused reading must still say why: its problem text may not be empty.
    EXPECT_EQ(r.game.has_value(), GetParam().readable) << r.problem;
    if (!r.game) {
        EXPECT_FALSE(r.problem.empty());
    }
}

// AJidTooLong puts kMaxBareJid letters before "@x", so that jid is kMaxBareJid + 2 characters
// long. TooManyFields is 40 copies of one pair, and NoJid is a full set of fields without a jid.
INSTANTIATE_TEST_SUITE_P(
    Heard, LobbyGameFields,
    testing::Values(Case{"AsWritten", *net::lobbyAttributesOf(game()), true},
                    Case{"AFullJid", replaced("jid", "ann@club.example/phone"), false},
                    Case{"NoDomain", replaced("jid", "ann@"), false},
                    Case{"TwoAts", replaced("jid", "ann@club@example"), false},
                    Case{"MarkupInTheJid", replaced("jid", "<b>ann</b>@club.example"), false},
                    Case{"ASpaceInTheJid", replaced("jid", "ann lee@club.example"), false},
                    Case{"ControlInTheJid", replaced("jid", "ann\x01@club.example"), false},
                    Case{"AJidTooLong", replaced("jid", std::string(net::kMaxBareJid, 'a') + "@x"), false},
                    Case{"WatchersMaybe", replaced("watchers", "maybe"), false},
                    Case{"PlayingSometimes", replaced("playing", "sometimes"), false},
                    Case{"ShotsOutOfRange", replaced("shots", "26"), false},
                    Case{"ANameTheRuleRefuses", replaced("name", " Ann"), false},
                    Case{"NoJid", Attributes{{"pv", "3"}, {"name", "Ann"}, {"format", "pairs"}, {"shots", "7"},
                                             {"knock", "yes"}, {"watchers", "no"}},
                         false},
                    Case{"TooManyFields", Attributes(40, {"x", "y"}), false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
