/*
 * Gtest checks of the challenge table and the rules that run a challenge: the table's shape, how
 * layHead sets a challenge's head on a MatchState, the turn order afterBowl keeps, how judge turns
 * a finished head into stars and a measure, the star thresholds, which groups open and how shot
 * text is parsed. Each test takes challenges by id through findChallenge and builds a fresh
 * MatchState with layHead before changing it. Two suites run once per entry: EveryChallenge over
 * every id in the table, searching with solve and replaying with attempt, and Judging over
 * kJudgeCases, each case named through caseName.
 */
#include <gtest/gtest.h>

#include <set>

#include "green/Match.h"
#include "green/Metres.h"
#include "learn/ChallengeRules.h"
#include "learn/ChallengeSolve.h"
#include "../support/CaseName.h"

namespace kestamo::learn {
namespace {

using green::BowlBox;
using green::MatchState;

TEST(ChallengeTable, TwelveInFourGroupsOfThreeEachLaidOnOneRinkWithRoomForItsBowls)
{
    const auto& t = challenges();
    ASSERT_EQ(t.size(), 12u);
    std::set<std::string> ids;
    for (const Challenge& c : t) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ids.insert(c.id).second);
        // The id was just inserted, so ids.size() - 1 is this entry's index, and the groups run in
        // threes: the fourth entry gives (4 - 1) / 3 + 1 = 2.
        EXPECT_EQ(c.group, static_cast<int>(ids.size() - 1) / 3 + 1);
        EXPECT_GE(c.bowls, 1);
        EXPECT_GE(c.rink, 1);
        EXPECT_LE(c.rink, 4);
        // One sentence.
        EXPECT_EQ(c.goal.back(), '.');
        EXPECT_EQ(c.goal.find(". "), std::string::npos);
        int own = 0, other = 0;
        for (const LaidBowl& l : c.laid)
            ++(l.side == 1 ? own : other);
        // Your laid bowls and those still to come must fit a side's four; with a reply due the
        // other side may lay at most three, leaving a bowl for the reply.
        EXPECT_LE(own + c.bowls, 4);
        EXPECT_LE(other, c.reply ? 3 : 4);
        // Each star asks more than the one before.
        EXPECT_TRUE(better(c, c.stars[1], c.stars[0]));
        EXPECT_TRUE(better(c, c.stars[2], c.stars[1]));
    }
}

TEST(ChallengeTable, TheLaidHeadIsOnTheGreenInTwoColoursWithYourBowlsWaitingAndTheFirstDue)
{
    for (const Challenge& c : challenges()) {
        SCOPED_TRACE(c.id);
        MatchState s;
        // The last two arguments are the colour codes checked below: 4 for side 1's sprites and 6
        // for side 2's.
        layHead(s, c, 4, 6);
        EXPECT_TRUE(s.soloEnd);
        EXPECT_EQ(s.Rink, c.rink);
        EXPECT_EQ(s.jack.top, c.jackTop);
        int laid = 0;
        for (int b = 0; b < green::kBowls; ++b) {
            const auto& p = s.bowls[static_cast<std::size_t>(b)];
            // A laid bowl is visible and lies above the waiting row; waiting bowls sit at
            // kWaitingTop.
            if (p.visible && p.top < green::kWaitingTop) {
                ++laid;
                EXPECT_EQ(p.sprite.substr(0, green::colourPrefix(green::playerOfBox(static_cast<BowlBox>(b)) == 1 ? 4 : 6).size()),
                          green::colourPrefix(green::playerOfBox(static_cast<BowlBox>(b)) == 1 ? 4 : 6));
            }
        }
        EXPECT_EQ(laid, static_cast<int>(c.laid.size()));
        for (const BowlBox box : yourBowls(c)) {
            EXPECT_EQ(green::playerOfBox(box), 1);
            EXPECT_EQ(s.bowl(box).top, green::kWaitingTop);
        }
        // The next slot due, taken from Bowl and First, must be the first of your bowls.
        EXPECT_EQ(green::boxOfSlot(s.Bowl, s.First), yourBowls(c).front());
        EXPECT_EQ(delivered(s, c), 0);
    }
}

// Every challenge can be won: the search finds three-star deliveries, which
// the keys can set, and which win three stars again when played.
class EveryChallenge : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryChallenge, HasThreeStarDeliveriesFoundBySearch)
{
    // The ids come from allIds, so each one is in the table.
    const Challenge& c = *findChallenge(GetParam());
    const auto found = solve(c);
    ASSERT_TRUE(found.has_value()) << c.id << " cannot be won with three stars";
    ASSERT_EQ(static_cast<int>(found->size()), c.bowls);
    std::string why;
    // Writing the deliveries as text and reading them back must give the same list, which shows
    // the keys can set them.
    EXPECT_EQ(parseShots(shotsText(*found), why), found) << why;
    const Attempt a = attempt(c, *found);
    EXPECT_EQ(a.result.stars, 3) << a.result.missed;
    EXPECT_TRUE(a.result.missed.empty());
    // The same again: the search and the attempt draw alike every time.
    EXPECT_EQ(solve(c), found);
    EXPECT_EQ(attempt(c, *found).state.bowls, a.state.bowls);
}

// Read when the suite is instantiated, so one case is made per challenge in the table.
std::vector<std::string> allIds()
{
    std::vector<std::string> ids;
    for (const Challenge& c : challenges())
        ids.push_back(c.id);
    return ids;
}

INSTANTIATE_TEST_SUITE_P(Challenges, EveryChallenge, ::testing::ValuesIn(allIds()),
                         [](const auto& info) { return test::caseName(info.param.c_str(), info.index); });

TEST(ChallengeOrder, YourBowlsComeInTurnThenTheReplyThenTheHeadIsHeld)
{
    const Challenge& two = *findChallenge("draw-jack");
    MatchState s;
    layHead(s, two, 1, 5);
    const auto mine = yourBowls(two);
    // Puts your first bowl on the green so it counts as delivered.
    s.bowl(mine[0]) = {s.Jack, 3000, true, "BLACKL2"};
    EXPECT_EQ(afterBowl(s, two), Next::player);
    EXPECT_EQ(green::boxOfSlot(s.Bowl, s.First), mine[1]);
    // A default Piece is out of play. Once the second bowl has gone, afterBowl reports the run
    // done and sets Pass to 10.
    s.bowl(mine[1]) = green::Piece{};  // out of play
    EXPECT_EQ(afterBowl(s, two), Next::done);
    EXPECT_EQ(s.Pass, 10);

    const Challenge& block = *findChallenge("block");
    ASSERT_TRUE(block.reply.has_value());
    layHead(s, block, 1, 5);
    s.bowl(yourBowls(block)[0]) = {s.Jack, 3000, true, "BLACKL2"};
    // With a reply, your last bowl hands the turn to side 2's bowl2d, and Bowl moves to kBowls.
    EXPECT_EQ(afterBowl(s, block), Next::reply);
    EXPECT_EQ(green::boxOfSlot(s.Bowl, s.First), green::bowl2d);
    EXPECT_EQ(s.Bowl, green::kBowls) << "the reply is the end's last bowl";
    s.bowl(green::bowl2d) = {s.Jack, 2000, true, "BROWNL2"};
    EXPECT_EQ(afterBowl(s, block), Next::done);
}

// Straight after layHead your first bowl waits on the mat with an aim left, and it is not counted
// as delivered.
TEST(ChallengeOrder, ABowlOnTheMatForItsAimHasNotBeenDelivered)
{
    const Challenge& c = *findChallenge("draw-jack");
    MatchState s;
    layHead(s, c, 1, 5);
    ASSERT_TRUE(green::aimLeft(s));
    EXPECT_EQ(delivered(s, c), 0);
    EXPECT_EQ(afterBowl(s, c), Next::player);
}

// Judging: a head as an attempt might leave it, and what it earns.
struct JudgeCase {
    const char* what;
    const char* id;
    // Where your delivered bowls lie from the jack's centre (twips across,
    // along; along < 0 is beyond the jack); out = taken out of play.
    std::vector<std::array<int, 2>> yours;
    // The deliveries handed to judge, written as across:along pairs just as parseShots reads them.
    std::vector<Shot> shots;
    int jackMovedBack = 0;  // twips
    int stars;
    std::optional<double> value;  // nothing: not checked
    bool missed;
    bool toucher = false;
    // Moves bowl2a 40 twips across before judging.
    bool moveFirstLaid = false;
    int jackLeftBy = 0;
};
// Put in the across slot it takes that bowl out of play, and the along value is then ignored.
constexpr int kOut = 99999;

class Judging : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Judging, EarnsTheStarsOfItsMeasure)
{
    const JudgeCase& k = GetParam();
    const Challenge& c = *findChallenge(k.id);
    MatchState s;
    layHead(s, c, 1, 5);
    // A smaller top lies farther up the rink, so "trailed a metre with shot" moves the jack 160
    // twips beyond where it was laid.
    s.jack.top -= k.jackMovedBack;
    s.jack.left += k.jackLeftBy;
    const double jx = s.jack.left + green::kJackSize / 2.0;
    const double jy = s.jack.top + green::kJackSize / 2.0;
    const auto mine = yourBowls(c);
    for (std::size_t i = 0; i < k.yours.size(); ++i) {
        green::Piece& p = s.bowl(mine[i]);
        if (k.yours[i][0] == kOut) {
            p = green::Piece{};
            continue;
        }
        // Sets the bowl's centre at the offset from the jack's centre. The cast truncates, so a
        // measured distance can differ from the offset by a fraction of a twip.
        p.left = static_cast<int>(jx - green::kBowlWidth / 2.0 + k.yours[i][0]);
        p.top = static_cast<int>(jy - green::kBowlHeight / 2.0 + k.yours[i][1]);
        // Only bowls left in play take the case's toucher flag.
        s.toucher(mine[i]) = k.toucher ? 1 : 0;
    }
    if (k.moveFirstLaid)
        s.bowl(green::bowl2a).left += 40;
    const Result r = judge(c, s, k.shots);
    EXPECT_EQ(r.stars, k.stars) << r.missed;
    EXPECT_EQ(!r.missed.empty(), k.missed) << r.missed;
    if (k.value) {
        // value_or(-1000) makes a missing value fail the comparison instead of being skipped.
        EXPECT_NEAR(r.value.value_or(-1000), *k.value, 0.01);
    }
}

// Fields run in JudgeCase order: what, id, yours, shots, jackMovedBack, stars, value, missed, then
// the optional toucher, moveFirstLaid and jackLeftBy.
const JudgeCase kJudgeCases[] = {
    {"draw within 40 cm, three stars", "draw-jack", {{0, 55}, {kOut, 0}}, {{30, -225}, {1, 15}}, 0, 3,
     green::metresOfTwips(55.5), false},
    {"draw at 80 cm, one star", "draw-jack", {{0, 126}, {kOut, 0}}, {{30, -225}, {1, 15}}, 0, 1, std::nullopt, false},
    {"draw past a metre, none", "draw-jack", {{0, 200}, {200, 0}}, {{30, -225}, {30, 225}}, 0, 0, std::nullopt, false},
    {"no bowl in play, nothing measured", "draw-jack", {{kOut, 0}, {kOut, 0}}, {{1, 15}, {1, 15}}, 0, 0, std::nullopt,
     true},
    {"each hand, both near", "draw-hands", {{60, 0}, {-60, 0}}, {{34, 210}, {38, -180}}, 0, 3, std::nullopt, false},
    {"each hand, the farther counts", "draw-hands", {{60, 0}, {0, 170}}, {{34, 210}, {38, -180}}, 0, 1,
     green::metresOfTwips(170), false},
    {"both on one hand, none", "draw-hands", {{60, 0}, {-60, 0}}, {{34, 210}, {38, 180}}, 0, 0, std::nullopt, true},
    {"trailed a metre with shot", "trail", {{0, 60}, {kOut, 0}}, {{35, 150}, {31, 210}}, 160, 3,
     green::metresOfTwips(160), false},
    {"trailed without shot, none", "trail", {{kOut, 0}, {kOut, 0}}, {{35, 150}, {31, 210}}, 20, 0, std::nullopt, true},
    {"jack not in the ditch, none", "ditch-jack", {{0, 60}, {kOut, 0}}, {{47, -150}, {1, 15}}, 0, 0, std::nullopt, true},
    {"jack in the ditch, shot lying close", "ditch-jack", {{0, 80}, {kOut, 0}}, {{47, -150}, {1, 15}}, 120, 3,
     std::nullopt, false},
    {"jack in the ditch but off the rink, dead", "ditch-jack", {{0, 80}, {kOut, 0}}, {{47, -150}, {1, 15}}, 120, 0,
     std::nullopt, true, false, false, 1300},
    {"a toucher resting close", "toucher", {{0, 60}, {kOut, 0}}, {{36, -165}, {1, 15}}, 0, 3, std::nullopt, false, true},
    {"close but no toucher, none", "toucher", {{0, 60}, {kOut, 0}}, {{36, -165}, {1, 15}}, 0, 0, std::nullopt, true},
    {"wicked in close", "wick", {{0, 60}, {kOut, 0}}, {{47, -90}, {1, 15}}, 0, 3, std::nullopt, false, false, true},
    {"close without a wick, none", "wick", {{0, 60}, {kOut, 0}}, {{47, -90}, {1, 15}}, 0, 0, std::nullopt, true},
    {"three shots with three bowls", "three", {{0, 60}, {60, 0}, {-60, 0}}, {{29, -225}, {29, -210}, {29, -210}}, 0, 3,
     3.0, false},
    {"one shot with three bowls", "three", {{0, 60}, {kOut, 0}, {kOut, 0}}, {{29, -225}, {1, 15}, {1, 15}}, 0, 1, 1.0,
     false},
    {"still two down, none", "save", {{kOut, 0}, {kOut, 0}}, {{1, 15}, {1, 15}}, 0, 0, -2.0, false},
    {"saved to one down, one star", "save", {{0, -82}, {kOut, 0}}, {{32, -210}, {1, 15}}, 0, 1, -1.0, false},
};

INSTANTIATE_TEST_SUITE_P(Heads, Judging, ::testing::ValuesIn(kJudgeCases),
                         [](const auto& info) { return test::caseName(info.param.what, info.index); });

TEST(ChallengeStars, ThresholdsCountAtTheirEdgeAndTheBetterWayRound)
{
    const Challenge& draw = *findChallenge("draw-jack");
    // A measure exactly at a threshold earns it: stars[2] itself gives three. For a draw, 0.01
    // worse than stars[0] gives none.
    EXPECT_EQ(starsFor(draw, draw.stars[2]), 3);
    EXPECT_EQ(starsFor(draw, draw.stars[0] + 0.01), 0);
    EXPECT_TRUE(better(draw, 0.3, 0.5));
    const Challenge& three = *findChallenge("three");
    EXPECT_EQ(starsFor(three, 2), 2);
    EXPECT_TRUE(better(three, 2, 1));
    // Shots are written signed, with "shot" singular for one; metres are written to two places, so
    // 0.354 shows as 0.35 m.
    EXPECT_EQ(valueText(three, 2), "+2 shots");
    EXPECT_EQ(valueText(three, -1), "-1 shot");
    EXPECT_EQ(valueText(draw, 0.354), "0.35 m");
}

TEST(ChallengeGroups, EachOpensWhenEveryChallengeOfTheOneBeforeHasAStar)
{
    Progress p;
    EXPECT_TRUE(groupOpen(1, p));
    EXPECT_FALSE(groupOpen(2, p));
    // Group 2 needs every challenge of group 1 to hold at least one star; a recorded zero does not
    // count.
    p["draw-jack"] = 3;
    p["draw-round"] = 1;
    EXPECT_FALSE(groupOpen(2, p));
    p["draw-hands"] = 0;
    EXPECT_FALSE(groupOpen(2, p)) << "a try without a star opens nothing";
    p["draw-hands"] = 2;
    EXPECT_TRUE(groupOpen(2, p));
    EXPECT_FALSE(groupOpen(3, p));
    // Stars in a later group do not open it while the one before is shut.
    p["drive"] = p["wick"] = p["split"] = 3;
    // Group 4 stays shut while group 3 is shut, even with every star of group 3 won.
    EXPECT_FALSE(groupOpen(4, p));
    p["trail"] = p["ditch-jack"] = p["toucher"] = 1;
    EXPECT_TRUE(groupOpen(3, p));
    EXPECT_TRUE(groupOpen(4, p));
    EXPECT_FALSE(groupOpen(5, p));
    // Only the last value for each id counts, so draw-hands is 2: 3 + 1 + 2 for group 1, 9 for
    // drive, wick and split, and 3 for trail, ditch-jack and toucher.
    EXPECT_EQ(starsEarned(p), 3 + 1 + 2 + 9 + 3);
    EXPECT_TRUE(challengeOpen(*findChallenge("save"), p));
}

TEST(ChallengeShots, OnlyWhatTheKeysCanSetIsRead)
{
    std::string why;
    EXPECT_EQ(parseShots("30:-225,1:15", why), (std::vector<Shot>{{30, -225}, {1, 15}}));
    // Each string must be rejected with a reason. Among the first numbers 0 and 51 fail while 1
    // and 30 pass; 0, 7 and 345 fail as the second; stray separators, a trailing comma and a plus
    // sign with a space also fail.
    for (const char* bad : {"", "30", "30:", ":15", "0:15", "51:15", "30:0", "30:7", "30:345", "x:15", "30:15,",
                            "30:15;1:15", "30:+15 "}) {
        SCOPED_TRACE(bad);
        // Cleared so that each rejection has to write its own reason.
        why.clear();
        EXPECT_FALSE(parseShots(bad, why).has_value());
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
}  // namespace kestamo::learn
