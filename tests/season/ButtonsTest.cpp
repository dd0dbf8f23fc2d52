/*
 * Tests the season rules for the Skip, Watch and Play buttons, the skip law and match set-up. The
 * button table builds each case from distinctState, overrides entry a's token and code and Q, then
 * calls pressButton and compares the joined message lines, the chosen action and the unchanged
 * Game. Skip tests drive skipResult with a seeded Random to check the strength order, the refusals
 * and the win shares over many trials. Set-up tests check dressOf's figure and badge lookups and
 * that setUpMatch draws the same rink, first player and jack as opponent::setUpComputerMatch given
 * the same seed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SeasonFixture.h"
#include "opponent/GameSimulator.h"
#include "green/MatchState.h"
#include "season/SeasonRules.h"

namespace kestamo::season {
namespace {

using testing::distinctState;

// ---------------------------------------------------------------------------
// Skip, Watch and Play.

std::vector<std::string> texts(const ButtonAnswer& answer)
{
    // Joins each message as title, colon, text, in the order pressButton gave them, so a wrong
    // order fails the vector comparison.
    std::vector<std::string> out;
    for (const Message& m : answer.messages)
        out.push_back(std::string(m.title) + ": " + std::string(m.text));
    return out;
}

// Expected lines in the form texts produces: a refusal for each button and the NEXT reminder.
const std::string kSkipNo = "Skip: Can't Skip this game!";
const std::string kWatchNo = "Watch: Can't Watch this game!";
const std::string kPlayNo = "Play: Can't Play this game!";
const std::string kNext = "Next: Must click 'Next' to continue!";

TEST(Buttons, TheTableOfWhatEachButtonMayDo)
{
    struct Case {
        const char* what;
        int players;
        int game;
        int tokenA;  // entry a's token (8: the person while one person plays)
        // In the cases below, Q 2 marks a level waiting for NEXT (per the section comment); every
        // other case uses 1.
        int Q;
        Button button;
        std::vector<std::string> messages;
        ButtonAction action;
    };
    using enum ButtonAction;
    const Case cases[] = {
        {"own match: skip", 1, 1, 8, 1, Button::Skip, {kSkipNo}, None},
        {"own match: watch", 1, 5, 8, 1, Button::Watch, {kWatchNo}, None},
        {"own match: play", 1, 20, 8, 1, Button::Play, {}, SetUpMatch},
        {"person lost, club: skip", 1, 5, 3, 1, Button::Skip, {}, ApplySkip},
        {"person lost, club: watch", 1, 7, 3, 1, Button::Watch, {}, SetUpMatch},
        {"person lost, club: play", 1, 7, 3, 1, Button::Play, {kPlayNo}, None},
        {"club champion above the club: skip", 1, 8, 3, 1, Button::Skip, {kSkipNo}, None},
        {"club champion above the club: watch", 1, 10, 3, 1, Button::Watch, {}, SetUpMatch},
        {"club champion above the club: play", 1, 10, 3, 1, Button::Play, {kPlayNo}, None},
        {"other match, one person: skip", 1, 2, 8, 1, Button::Skip, {}, ApplySkip},
        {"other match, one person: watch", 1, 9, 8, 1, Button::Watch, {}, SetUpMatch},
        {"other match, one person: play", 1, 33, 8, 1, Button::Play, {kPlayNo}, None},
        {"nobody, entry a at the club: skip", 0, 1, 8, 1, Button::Skip, {}, ApplySkip},
        {"nobody, entry a at the club: watch", 0, 7, 8, 1, Button::Watch, {}, SetUpMatch},
        {"nobody, entry a at the club: play", 0, 7, 8, 1, Button::Play, {kPlayNo}, None},
        {"nobody, entry a above: skip", 0, 34, 8, 1, Button::Skip, {kSkipNo}, None},
        {"nobody, entry a above: watch", 0, 11, 8, 1, Button::Watch, {}, SetUpMatch},
        {"nobody, entry a above: play", 0, 11, 8, 1, Button::Play, {kPlayNo}, None},
        {"nobody, other: skip", 0, 12, 8, 1, Button::Skip, {}, ApplySkip},
        {"nobody, other: watch", 0, 12, 8, 1, Button::Watch, {}, SetUpMatch},
        {"nobody, other: play", 0, 12, 8, 1, Button::Play, {kPlayNo}, None},
        // Waiting for NEXT: Skip and Watch judge the next level's first match first.
        {"NEXT due, own match: skip", 1, 8, 8, 2, Button::Skip, {kSkipNo, kNext}, None},
        {"NEXT due, own match: watch", 1, 8, 8, 2, Button::Watch, {kWatchNo, kNext}, None},
        {"NEXT due, own match: play", 1, 8, 8, 2, Button::Play, {kNext}, None},
        {"NEXT due, nobody: skip", 0, 14, 8, 2, Button::Skip, {kSkipNo, kNext}, None},
        {"NEXT due, nobody: watch", 0, 14, 8, 2, Button::Watch, {kNext}, None},
        {"NEXT due, club champion: watch", 1, 8, 3, 2, Button::Watch, {kNext}, None},
        {"after the World final: skip", 1, 35, 8, 2, Button::Skip, {kNext}, None},
        {"after the World final: watch", 0, 35, 8, 2, Button::Watch, {kNext}, None},
        {"after the World final: play", 1, 35, 8, 2, Button::Play, {kNext}, None},
    };
    // Every case starts from the fixture's state for its game, so only entry a's token, code and Q
    // differ between cases of one game.
    for (const Case& c : cases) {
        TournamentState s = distinctState(c.game);
        s.tokens[a] = static_cast<std::int16_t>(c.tokenA);
        // The code is set equal to the token so entry a's skill code agrees with the token the
        // case names.
        s.codes[a] = static_cast<std::int16_t>(c.tokenA);
        s.Q = static_cast<std::int16_t>(c.Q);
        // A copy is kept to show that pressButton only names an action for the caller and never
        // moves the Game itself.
        const TournamentState before = s;
        const ButtonAnswer answer = pressButton(s, c.button, c.players);
        EXPECT_EQ(texts(answer), c.messages) << c.what;
        EXPECT_EQ(answer.action, c.action) << c.what;
        EXPECT_EQ(s.Game, before.Game) << c.what;
    }
}

// Both a default state and a reset draw refuse all three buttons when two people play, with no
// action for Skip or Watch.
TEST(Buttons, EmptyDrawAfterAGameBetweenTwoPeopleRefusesSkipAndWatch)
{
    // A fresh run: Game 0 and nothing drawn; or a draw reset to its
    // place-holders with no skill code.
    TournamentState fresh;
    TournamentState reset;
    newSeasonPlaceholders(reset);
    // Game 1 makes the reset draw a playable match number, so the refusal comes from the empty
    // draw and not from Game 0.
    reset.Game = 1;
    for (const TournamentState* s : {&fresh, &reset}) {
        EXPECT_EQ(texts(pressButton(*s, Button::Skip, 2)), std::vector<std::string>{kSkipNo});
        EXPECT_EQ(texts(pressButton(*s, Button::Watch, 2)), std::vector<std::string>{kWatchNo});
        EXPECT_EQ(texts(pressButton(*s, Button::Play, 2)), std::vector<std::string>{kPlayNo});
        EXPECT_EQ(pressButton(*s, Button::Skip, 2).action, ButtonAction::None);
        EXPECT_EQ(pressButton(*s, Button::Watch, 2).action, ButtonAction::None);
    }
}

// ---------------------------------------------------------------------------
// The skip law.

TEST(Skip, StrengthOfEveryCode)
{
    // Indexed by code minus one: codes 1 to 8 run from strength 8 down to 1, and codes 9 to 12
    // keep their own number, so code 8 is strength 1 and code 12 is strength 12.
    const int strengths[] = {8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12};
    for (int code = 1; code <= 12; ++code)
        EXPECT_EQ(strengthOf(code), strengths[code - 1]) << code;
}

TEST(Skip, TheSkipperAlwaysBeatsTheWeakestClubPlayer)
{
    // A fixed seed makes every run draw the same totals.
    Random rng(1);
    for (int t = 0; t < 5000; ++t) {
        // Code 1 is strength 8 and code 8 is strength 1, so side 2's total is 1 in every trial and
        // side 1 must exceed it. Swapping the codes checks that side 2 wins the same way.
        const auto one = skipResult(1, 8, rng);
        ASSERT_TRUE(one);
        EXPECT_GT(one->total1, one->total2);
        EXPECT_EQ(one->total2, 1);
        const auto two = skipResult(8, 1, rng);
        ASSERT_TRUE(two);
        EXPECT_GT(two->total2, two->total1);
    }
}

// Side 1's chance: pairs with i > j over m x n - min(m, n).
double expectedShare(int m, int n)
{
    // Counts ordered pairs (i, j) with i in 1..m and j in 1..n where i > j, then divides by all
    // pairs less the min(m, n) ties. For m 12, n 8: i 1..8 give 0+1+...+7 = 28 and i 9..12 give 8
    // each, 32; 60 over 96 - 8 = 88.
    int wins = 0;
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            wins += i > j ? 1 : 0;
    return static_cast<double>(wins) / (m * n - std::min(m, n));
}

TEST(Skip, SideOneWinsWithItsShareOfTheUnequalPairs)
{
    struct Case {
        int code1;
        int code2;
        double share;  // written out where the rule names it
    };
    // Codes map through strengthOf: 12 v 1 is strength 12 v 8 (60/88), 1 v 12 is 8 v 12 (28/88), 5
    // v 11 is 4 v 11, and 7 v 10 is 2 v 10.
    const Case cases[] = {
        {12, 1, 60.0 / 88.0},  // strength 12 against 8
        {3, 3, 0.5},           // equal strengths split evenly
        {9, 9, 0.5},
        {1, 12, 28.0 / 88.0},
        {5, 11, expectedShare(4, 11)},
        {7, 10, expectedShare(2, 10)},
    };
    // With 200000 trials the standard error at a share of 0.5 is about 0.0011, so the 0.006
    // tolerance is more than five standard errors.
    const int trials = 200000;
    Random rng(42);
    for (const Case& c : cases) {
        int wins1 = 0;
        for (int t = 0; t < trials; ++t) {
            const auto r = skipResult(c.code1, c.code2, rng);
            ASSERT_TRUE(r);
            // Totals never tie, which is why expectedShare leaves the equal pairs out of its
            // denominator.
            EXPECT_NE(r->total1, r->total2);
            wins1 += r->total1 > r->total2 ? 1 : 0;
        }
        EXPECT_NEAR(static_cast<double>(wins1) / trials, c.share, 0.006) << c.code1 << " v " << c.code2;
    }
}

// 8 v 8 sets two strength-1 sides; 0 and 13 lie outside codes 1 to 12. 8 v 7 (strengths 1 and 2)
// is accepted, so only the both-at-1 pairing is refused.
TEST(Skip, TwoSidesOfStrengthOneOrAnUnknownCodeAreRefused)
{
    Random rng(1);
    EXPECT_FALSE(skipResult(8, 8, rng));
    EXPECT_FALSE(skipResult(0, 3, rng));
    EXPECT_FALSE(skipResult(3, 13, rng));
    EXPECT_TRUE(skipResult(8, 7, rng));
}

// ---------------------------------------------------------------------------
// Match set-up: the sides, the figures and badges, the green's draws.

TEST(SetUp, FiguresAndBadgesByToken)
{
    // The dress depends on side and player count as well as token. Token 8 gives the person's
    // figure and badge only on side 1 with one player.
    struct Case {
        int token;
        int side;
        int players;
        const char* figure;
        const char* badge;
    };
    const Case cases[] = {
        {8, 1, 1, "AniGIFMe", "ME"},   {8, 2, 1, "AniGIF8", "BL"},   {8, 1, 0, "AniGIF8", "BL"},
        {1, 1, 1, "AniGIF1", "AS"},    {7, 2, 0, "AniGIF7", "B2"},   {9, 2, 1, "AniGIF98", "AS"},
        {19, 2, 1, "AniGIF9", "DS"},   {22, 1, 0, "AniGIF12", "GP"}, {24, 2, 0, "AniGIF14", "GP"},
        {31, 2, 1, "AniGIFv", "ST"},   {41, 2, 1, "AniGIFAus", "NT"}, {48, 2, 1, "AniGIFWls", "NT"},
    };
    for (const Case& c : cases) {
        const auto dress = dressOf(c.token, c.side, c.players);
        ASSERT_TRUE(dress) << c.token;
        EXPECT_EQ(dress->figure, c.figure) << c.token;
        EXPECT_EQ(dress->badge, c.badge) << c.token;
    }
    // Tokens in the gaps between the dressed ranges, and 0, get no dress at all.
    for (int token : {0, 10, 18, 25, 30, 32, 40, 49})
        EXPECT_FALSE(dressOf(token, 1, 1)) << token;
}

TEST(SetUp, SidesOfTheMatchAndTheGreensDrawsFromTheOneSource)
{
    TournamentState s = distinctState(17);  // State, k = 4: g against h
    Random rng(77);
    // setUpMatch also writes the two sides' tokens into Teamx and Teamy of the state.
    const auto set = setUpMatch(s, rng);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->sides.side1.entry, g);
    EXPECT_EQ(set->sides.side2.entry, h);
    EXPECT_EQ(set->sides.side1.code, 7);
    EXPECT_EQ(set->sides.side2.token, 18);
    EXPECT_EQ(s.Teamx, 17);
    EXPECT_EQ(s.Teamy, 18);

    // The same draws as the green's own set-up of a computer match.
    green::MatchState m;
    // Seeded like rng, so both set-ups draw from the same sequence of numbers.
    Random again(77);
    opponent::setUpComputerMatch(m, {7, 8, 21, true}, again);
    EXPECT_EQ(set->rink, m.Rink);
    EXPECT_EQ(set->first, m.First);
    EXPECT_EQ(set->jackTop, m.Jackz);

    // The jack's left position is fixed by the rink, one entry for each rink 1 to 4, indexed by
    // rink minus one.
    const int homes[] = {1245, 3555, 5865, 8175};
    Random many(5);
    for (int t = 0; t < 400; ++t) {
        // Cycles through games 1 to 34, so every match of the season is set up several times.
        TournamentState any = distinctState(1 + t % 34);
        const auto u = setUpMatch(any, many);
        ASSERT_TRUE(u);
        ASSERT_GE(u->rink, 1);
        ASSERT_LE(u->rink, 4);
        EXPECT_EQ(u->jackLeft, homes[u->rink - 1]);
        EXPECT_GE(u->jackTop, 1320);
        EXPECT_LE(u->jackTop, 4099);
        EXPECT_TRUE(u->first == 1 || u->first == 2);
    }

    // A default state has nothing drawn, so there is no match to set up.
    TournamentState none;
    EXPECT_FALSE(setUpMatch(none, rng));
}

}  // namespace
}  // namespace kestamo::season
