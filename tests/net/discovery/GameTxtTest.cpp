/*
 * Checks the TXT record used to announce a game. txtOf turns a GameOffer into key=value entries
 * and can say why it refuses one; readTxt turns entries back into an offer, the protocol version
 * and a problem text. Because the first entry for a key wins, the helpers put a replacement in
 * front of a valid record, so each bad case changes one field only. Further tests check that
 * announcing refuses whatever reading would, how names from the network are checked as UTF-8, and
 * that service names are cut without splitting a character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/discovery/GameTxt.h"

using namespace kestamo;
using net::GameOffer;
using net::readTxt;
using net::txtOf;

namespace {

GameOffer offer(green::Format f = green::Format::pairs, int shots = 11, bool interact = false)
{
    // The first field is the protocol version that appears as pv=3 in the record.
    return GameOffer{3, "Ann Lee", f, shots, interact};
}

// Dereferences without checking, so it relies on the default offer always being announceable.
std::vector<std::string> good() { return *txtOf(offer()); }

std::vector<std::string> with(std::string entry)
{
    // What a reader sees first wins, so a replacement goes in front.
    auto t = good();
    t.insert(t.begin(), std::move(entry));
    return t;
}

}  // namespace

TEST(GameTxt, EveryOfferReadsBackAsWritten)
{
    // Every format crossed with the lowest, a middle and the highest shot count and both knock
    // settings.
    for (const auto& f : green::kFormats)
        for (const int shots : {net::kMinShots, 7, net::kMaxShots})
            for (const bool interact : {false, true}) {
                const GameOffer o = offer(f.format, shots, interact);
                const auto txt = txtOf(o);
                ASSERT_TRUE(txt);
                const auto r = readTxt(*txt);
                ASSERT_TRUE(r.offer) << r.problem;
                EXPECT_EQ(*r.offer, o);
                EXPECT_EQ(r.protocol, 3);
                EXPECT_TRUE(r.problem.empty());
            }
}

TEST(GameTxt, WritesPlainKeyValueEntries)
{
    // Fixes the exact keys, their spelling and their order, not just that the record reads back.
    EXPECT_EQ(good(), (std::vector<std::string>{"pv=3", "name=Ann Lee", "format=pairs", "shots=11", "knock=0"}));
}

// A record from the network is refused field by field, never used unchecked.
TEST(GameTxt, RefusesBadRecords)
{
    struct Case {
        const char* what;
        std::vector<std::string> txt;
        int protocol;  // what is still read of it
        const char* problem;
    };
    const std::string longName(25, 'a');
    // The protocol column is what readTxt still reports. A bad pv gives 0. A bare "pv" with no "="
    // does not shadow the pv=3 behind it, while "pv=" does. An entry of 256 bytes or 33 entries
    // refuse the whole record before its version is read. "Pairs" fails although keys ignore case,
    // so format values are case-sensitive.
    const std::vector<Case> cases = {
        {"no version", {"name=Ann", "format=singles", "shots=7", "knock=1"}, 0, "protocol version"},
        {"version a word", with("pv=abc"), 0, "protocol version"},
        {"version zero", with("pv=0"), 0, "protocol version"},
        {"version signed", with("pv=+3"), 0, "protocol version"},
        {"version negative", with("pv=-3"), 0, "protocol version"},
        {"version too big", with("pv=65536"), 0, "protocol version"},
        {"version huge", with("pv=99999999999999999999"), 0, "protocol version"},
        {"version empty", with("pv="), 0, "protocol version"},
        {"version without value", with("pv"), 3, ""},
        {"name empty", with("name="), 3, "name"},
        {"name too long", with("name=" + longName), 3, "name"},
        {"name with a control character", with("name=Ann\x1b[2J"), 3, "name"},
        {"name with a NUL", with(std::string("name=Ann\0Lee", 12)), 3, "name"},
        {"name with a space at the end", with("name=Ann "), 3, "name"},
        {"name turned around", with("name=Ann\xe2\x80\xae" "eeL"), 3, "name"},
        {"name not UTF-8", with("name=Zo\xeb"), 3, "name"},
        {"format unknown", with("format=doubles"), 3, "format"},
        {"format by title", with("format=Pairs"), 3, "format"},
        {"shots zero", with("shots=0"), 3, "shots to win"},
        {"shots too many", with("shots=26"), 3, "shots to win"},
        {"shots with a space", with("shots= 7"), 3, "shots to win"},
        {"shots with a tail", with("shots=7x"), 3, "shots to win"},
        {"knock a word", with("knock=yes"), 3, "knocking"},
        {"entry too long", with("x=" + std::string(254, 'y')), 0, "too long"},
        {"too many entries", std::vector<std::string>(33, "pv=3"), 0, "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = readTxt(c.txt);
        EXPECT_EQ(r.protocol, c.protocol);
        // A non-empty problem means a refusal is expected and its problem text must contain that
        // phrase.
        if (*c.problem) {
            EXPECT_FALSE(r.offer);
            EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
        } else {
            EXPECT_TRUE(r.offer) << r.problem;
        }
    }
}

// A host's name in any script is announced and listed as it is.
TEST(GameTxt, NamesInAnyScriptAreAnnouncedAndListed)
{
    // Includes three CJK characters in nine bytes and a name of exactly 24 ASCII letters, both at
    // or near the limits.
    for (const std::string& name : std::vector<std::string>{"Zo\xc3\xab", "Bob", "Jos\xc3\xa9 Mar\xc3\xad" "a", "\xe6\x9d\x8e\xe5\xb0\x8f\xe9\xbe\x8d",
                                   std::string(24, 'a')}) {
        const GameOffer o{1, name, green::Format::pairs, 11, false};
        const auto txt = txtOf(o);
        ASSERT_TRUE(txt) << name;
        const auto r = readTxt(*txt);
        ASSERT_TRUE(r.offer) << name << ": " << r.problem;
        EXPECT_EQ(r.offer->person, name);
    }
}

TEST(GameTxt, FirstOfARepeatedKeyCountsAndKeysIgnoreCase)
{
    // The record now holds four shots entries under three spellings; the one put in front wins
    // with 13. The unknown colour key is ignored, not refused.
    auto t = good();
    t.push_back("shots=99");
    t.push_back("SHOTS=1");
    t.insert(t.begin(), "Shots=13");
    t.push_back("colour=green");  // a later version's key
    const auto r = readTxt(t);
    ASSERT_TRUE(r.offer) << r.problem;
    EXPECT_EQ(r.offer->shotsToWin, 13);
}

// The protocol version is read even when the rest is not, so the list can
// say that a host runs another version.
TEST(GameTxt, ReadsTheVersionOfARecordItCannotRead)
{
    // The version 9 comes back though the unknown format and the missing entries refuse the offer.
    const auto r = readTxt({"pv=9", "name=Ann", "format=octets"});
    EXPECT_EQ(r.protocol, 9);
    EXPECT_FALSE(r.offer);
}

TEST(GameTxt, RefusesToAnnounceWhatItWouldRefuseToRead)
{
    struct Case {
        const char* what;
        GameOffer o;
    };
    const std::vector<Case> cases = {
        {"version zero", {0, "Ann", green::Format::singles, 7, true}},
        {"version too big", {70000, "Ann", green::Format::singles, 7, true}},
        {"name empty", {1, "", green::Format::singles, 7, true}},
        {"name with a space at the end", {1, "Bob ", green::Format::singles, 7, true}},
        {"name too long", {1, std::string(25, 'a'), green::Format::singles, 7, true}},
        {"shots zero", {1, "Ann", green::Format::singles, 0, true}},
        {"shots too many", {1, "Ann", green::Format::singles, 26, true}},
        {"format out of range", {1, "Ann", static_cast<green::Format>(7), 7, true}},
    };
    for (const Case& c : cases) {
        std::string why;
        // txtOf fills the optional why with its reason whenever it refuses.
        EXPECT_FALSE(txtOf(c.o, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(GameTxt, NamesFromTheNetworkAreCheckedUtf8)
{
    struct Case {
        std::string name;
        bool good;
    };
    // With the service-name cap, 63 ASCII bytes pass and 64 do not. Overlong forms, surrogates,
    // cut sequences, code points past the Unicode range, C0 and C1 controls, DEL and an embedded
    // NUL are all refused.
    const std::vector<Case> cases = {
        {"Ann's game on desk", true},
        {"Caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\xb3", true},
        {"", false},
        {std::string(64, 'a'), false},
        {std::string(63, 'a'), true},
        {"over\xc0\xaflong", false},
        {"surrogate \xed\xa0\x80", false},
        {"cut \xc3", false},
        {"beyond \xf4\x90\x80\x80", false},
        {"escape \x1b[2J", false},
        {"C1 \xc2\x85", false},
        {"delete \x7f", false},
        {std::string("nul \0 inside", 12), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::goodNetworkName(c.name, net::kMaxServiceName), c.good) << c.name;
}

TEST(GameTxt, ServiceNameIsCutAtACharacterBoundary)
{
    EXPECT_EQ(net::serviceNameFor("Ann", "desk"), "Ann on desk");
    // An empty person falls back to the program's name before " on ".
    EXPECT_EQ(net::serviceNameFor("", "desk"), "Kestamo on desk");
    // Fifty ASCII bytes plus three two-byte characters push "Annabel on ..." past the cap, so the
    // cut lands among the two-byte characters and must not leave half of one; the result must pass
    // the same UTF-8 check.
    const std::string machine = std::string(50, 'm') + "\xc3\xa9\xc3\xa9\xc3\xa9";
    const std::string name = net::serviceNameFor("Annabel", machine);
    EXPECT_LE(name.size(), net::kMaxServiceName);
    EXPECT_TRUE(net::goodNetworkName(name, net::kMaxServiceName)) << name;
}
