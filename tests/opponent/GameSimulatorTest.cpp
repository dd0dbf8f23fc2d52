/*
 * Checks how the computer opponent works on a green::MatchState: the situations it reads, the
 * single bowl it plays, and whole games between two codes. preparedMatch sets up rink 2 and lays
 * it out. Each test then edits the state and calls beginComputerTurn before reading a view or
 * playing a bowl. Games draw from one Random, so a seed fixes every result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "green/Match.h"
#include "opponent/GameSimulator.h"
#include "opponent/MatchAim.h"
#include "platform/Random.h"

namespace kestamo::opponent {
namespace {

TEST(Meter, ComputerLengthIsShownOnlyWithinTheMeter)
{
    // Lengths 1 to 50 pass through unchanged; anything else is clamped to the nearest end, so 0
    // and -3 show as 1, and 51 as 50.
    for (int length = 1; length <= 50; ++length)
        EXPECT_EQ(meterAfterComputerSet(length), length) << length;
    EXPECT_EQ(meterAfterComputerSet(0), 1);
    EXPECT_EQ(meterAfterComputerSet(51), 50);
    EXPECT_EQ(meterAfterComputerSet(-3), 1);
}

// A match on rink 2 with side 1 (code 12) and side 2 (code 8), player 1 opening.
green::MatchState preparedMatch(int jackTop = 2500)
{
    green::MatchState s;
    s.Play = 0;
    s.Total3 = 21;
    // Arguments in order: rink 2, its jack home, player 1 to open, the jack top, then the codes of
    // side 1 and side 2. layOutMatch runs on the prepared state afterwards.
    green::prepareMatch(s, 2, green::jackHome(2), 1, jackTop, 12, 8);
    green::layOutMatch(s);
    return s;
}

TEST(MatchView, OwnShotsAndBowlsBeyondTheJackBelongToTheSideDelivering)
{
    struct Case {
        const char* what;
        int Bowl;
        int shot1;
        int shot2;
        int side1Top;  // top of bowl1a
        int side2Top;  // top of bowl2a
        int own;
        bool allShort;
    };
    // Jack top 2500: a bowl with top 2410 or less lies level or beyond.
    const Case cases[] = {
        {"player 1 holding, all waiting", 1, 2, 0, 6660, 6660, 2, true},
        {"player 2 not holding", 2, 2, 0, 6660, 6660, 0, true},
        {"player 2 holding with a bowl beyond", 4, 0, 3, 3000, 2400, 3, false},
        {"player 1 short while player 2 lies beyond", 3, 1, 0, 2411, 2000, 1, true},
        {"player 1 with a bowl out of play", 5, 1, 0, 0, 6660, 1, false},
    };
    for (const Case& c : cases) {
        green::MatchState s = preparedMatch(2500);
        s.Bowl = c.Bowl;
        s.Shot1 = c.shot1;
        s.Shot2 = c.shot2;
        s.bowl(green::bowl1a).top = c.side1Top;
        s.bowl(green::bowl2a).top = c.side2Top;
        // The state is edited first, then the turn is begun, then the view is taken.
        green::beginComputerTurn(s);
        const ShotSituation view = shotSituation(s);
        EXPECT_EQ(view.AI, c.Bowl % 2 == 1 ? 12 : 8) << c.what;
        EXPECT_EQ(view.Bowl, c.Bowl) << c.what;
        EXPECT_EQ(view.ownShots, c.own) << c.what;
        EXPECT_EQ(view.allShort, c.allShort) << c.what;
    }
}

TEST(MatchView, LineReadsTheJackWhereItLies)
{
    green::MatchState s = preparedMatch(2500);
    // The jack moves 70 right and nearer. The view must report where it lies now, while the home
    // and near line still come from rink 2.
    s.jack.left += 70;
    s.jack.top = 2200;
    green::beginComputerTurn(s);
    const LineSituation view = lineSituation(s);
    EXPECT_EQ(view.jackTop, 2200);
    EXPECT_EQ(view.jackLeft, green::jackHome(2) + 70);
    EXPECT_EQ(view.jackHome, green::jackHome(2));
    EXPECT_EQ(view.lineNearX, green::lineNearX(2));
}

// The bowl leaves with the jack's length plus the shot type's extra units, along the
// chosen line, and the green is left waiting for the count.
TEST(ComputerBowl, LeavesWithTheChosenLengthAndLine)
{
    Random rng(41);
    for (int jackTop : {1320, 2000, 2777, 3899, 4099}) {
        for (int i = 0; i < 40; ++i) {
            green::MatchState s = preparedMatch(jackTop);
            // Cycles bowls 1 to 8, so both sides' codes deliver.
            s.Bowl = 1 + i % 8;
            ComputerTurn turn;
            const auto bowl = playComputerBowl(s, turn, rng);
            ASSERT_TRUE(bowl.has_value());
            // The base is (6640 - jack top) / 140, rounded by cint. Jack top 2000 gives 33.1, so
            // 33; 2777 gives 27.6, so 28.
            const int base = cint((6640.0 - jackTop) / 140.0);
            EXPECT_EQ(bowl->length, base + extraLength(bowl->shotType)) << jackTop;
            EXPECT_EQ(bowl->delivery.Weight, bowl->length);
            EXPECT_EQ(bowl->aim.CpuX2, green::lineNearX(2));
            // Hand 1 when the far end lies left of the near line, otherwise 2.
            EXPECT_EQ(bowl->delivery.Hand, bowl->aim.CpuX1 < bowl->aim.CpuX2 ? 1 : 2);
            EXPECT_EQ(s.Lgth1, 0);
            EXPECT_EQ(s.Pass, 2);
        }
    }
}

TEST(WholeGame, EveryGameIsPlayedToTheShotsToWin)
{
    struct Case {
        int code1;
        int code2;
        int shots;
        bool interact;
    };
    // The 1-shot cases must finish in a single end; 8 v 8 puts the same code on both sides.
    const Case cases[] = {
        {12, 8, 21, true}, {8, 12, 21, true}, {1, 7, 5, false}, {5, 6, 25, true},
        {9, 10, 13, false}, {11, 3, 1, true}, {2, 4, 1, false}, {8, 8, 7, true},
    };
    Random rng(2024);
    for (const Case& c : cases) {
        for (int g = 0; g < 10; ++g) {
            const GameRecord rec =
                playComputerGame({c.code1, c.code2, c.shots, c.interact}, rng);
            const std::string what = std::to_string(c.code1) + " v " + std::to_string(c.code2) +
                                     " to " + std::to_string(c.shots);
            ASSERT_TRUE(rec.completed) << what;
            // The winner reaches the target and the loser stays under it, so no game ends level.
            EXPECT_GE(std::max(rec.total1, rec.total2), c.shots) << what;
            EXPECT_LT(std::min(rec.total1, rec.total2), c.shots) << what;
            // A total can pass the target by at most three in the last end.
            EXPECT_LE(std::max(rec.total1, rec.total2), c.shots + 3) << what;
            EXPECT_GE(rec.ends, 1) << what;
            // Every end is eight bowls.
            EXPECT_EQ(rec.bowls, rec.ends * 8) << what;
            if (c.shots == 1) {
                EXPECT_EQ(rec.ends, 1) << what;
            }
        }
    }
}

TEST(WholeGame, SameSeedSameGame)
{
    Random a(77);
    Random b(77);
    // Two generators with the same seed must give the same totals and the same number of ends.
    const GameRecord ra = playComputerGame({12, 8, 21, true}, a);
    const GameRecord rb = playComputerGame({12, 8, 21, true}, b);
    EXPECT_EQ(ra.total1, rb.total1);
    EXPECT_EQ(ra.total2, rb.total2);
    EXPECT_EQ(ra.ends, rb.ends);
}

// The National representative against the weakest club grade: the better player must
// win clearly from either side, which a wrong sign in the line or the length would undo.
TEST(WholeGame, TheStrongerCodeWinsMostGames)
{
    Random rng(5150);
    int strongFirst = 0;
    int strongSecond = 0;
    for (int g = 0; g < 60; ++g) {
        const GameRecord a = playComputerGame({12, 8, 11, true}, rng);
        // The comparison adds 1 for each game the code-12 side wins. At least 45 of 60 means three
        // wins in four.
        strongFirst += a.total1 > a.total2;
        const GameRecord b = playComputerGame({8, 12, 11, true}, rng);
        strongSecond += b.total2 > b.total1;
    }
    EXPECT_GE(strongFirst, 45);
    EXPECT_GE(strongSecond, 45);
}

}  // namespace
}  // namespace kestamo::opponent
