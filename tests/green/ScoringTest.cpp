// Counting the shots, completing ends and games.
#include <gtest/gtest.h>

#include <vector>

#include "GreenFixture.h"
#include "../support/CaseName.h"

namespace kestamo::green {
namespace {

using namespace green::testing;

constexpr int kOut = -1;
// Taken out of play where it lay, right on the jack: hidden, never measured.
constexpr int kDeadOnJack = -2;

// Puts the bowl of `slot` straight below the jack, `below` twips further down
// (centre to centre), or out of play.
void placeSlot(MatchState& s, int slot, int below)
{
    Piece& p = s.bowls[boxOfSlot(slot, s.First)];
    if (below == kOut) {
        p = Piece{0, 0, false, p.sprite};
        return;
    }
    if (below == kDeadOnJack) {
        p = Piece{s.jack.left - 15, s.jack.top - 22, false, p.sprite};
        return;
    }
    p.left = s.jack.left - 15;
    p.top = s.jack.top - 22 + below;
    p.visible = true;
}

// A match whose first `below.size()` slots have been delivered.
MatchState headOf(int first, const std::vector<int>& below, int jackTop = 2000)
{
    MatchState s = freshMatch(1, jackTop, first);
    for (std::size_t i = 0; i < below.size(); ++i)
        placeSlot(s, static_cast<int>(i) + 1, below[i]);
    s.Bowl = static_cast<int>(below.size());
    return s;
}

// The boxes that hold shot, as the slots that delivered them.
std::vector<int> markedSlots(const MatchState& s)
{
    std::vector<int> slots;
    for (int slot = 1; slot <= kBowls; ++slot)
        if (s.holdsShot[boxOfSlot(slot, s.First)])
            slots.push_back(slot);
    return slots;
}

struct CountCase {
    const char* what;
    int first;
    std::vector<int> below;  // per slot, in slot order
    int shot1;
    int shot2;
    std::vector<int> marked;  // slots whose bowls hold shot
};

class Count : public ::testing::TestWithParam<CountCase> {};

TEST_P(Count, ShotsOfTheNearerSide)
{
    const CountCase& c = GetParam();
    MatchState s = headOf(c.first, c.below);
    measureShots(s);
    EXPECT_EQ(s.Shot1, c.shot1) << c.what;
    EXPECT_EQ(s.Shot2, c.shot2) << c.what;
    EXPECT_EQ(s.Pass, 2);
    // The markers are exactly the bowls counted, one per shot.
    EXPECT_EQ(markedSlots(s), c.marked) << c.what;
    EXPECT_EQ(static_cast<int>(c.marked.size()), c.shot1 + c.shot2) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Count,
    ::testing::Values(
        CountCase{"first bowl holds one shot", 1, {900}, 1, 0, {1}},
        CountCase{"first bowl of player 2 opening", 2, {900}, 0, 1, {1}},
        CountCase{"equal distance: lower slot ranks first", 1, {300, 300}, 1, 0, {1}},
        CountCase{"equal distance, player 2 in the lower slot", 2, {300, 300}, 0, 1, {1}},
        CountCase{"nearer second bowl", 1, {300, 200}, 0, 1, {2}},
        CountCase{"two of player 1 nearer", 1, {100, 300, 200}, 2, 0, {1, 3}},
        CountCase{"player 2 holds three", 1, {400, 100, 500, 150, 600, 200, 700, 800}, 0, 3, {2, 4, 6}},
        CountCase{"player 1 holds four", 1, {10, 100, 20, 150, 30, 200, 40, 800}, 4, 0, {1, 3, 5, 7}},
        CountCase{"out of play never counts", 1, {kOut, 3000}, 0, 1, {2}},
        CountCase{"dead bowl on the jack is not marked", 1, {kDeadOnJack, 500, 300}, 1, 0, {3}},
        CountCase{"opponent all out: every live bowl counts", 2,
                  {100, kOut, 3000, kOut, 200, kOut, kOut, kOut}, 0, 3, {1, 3, 5}},
        CountCase{"everything out: no shot, nothing marked", 1, {kOut, kOut}, 0, 0, {}}),
    kestamo::test::ByWhat{});

TEST(Count, MarkersLastUntilTheNextDelivery)
{
    MatchState s = headOf(1, {100, 300, 200});
    measureShots(s);
    ASSERT_EQ(markedSlots(s), (std::vector<int>{1, 3}));
    s.Bowl = 4;
    Random rng(3);
    BowlRun run(s, aimed(1, 20, 0), rng);
    EXPECT_TRUE(markedSlots(s).empty());
    run.runToEnd();
    measureShots(s);
    EXPECT_FALSE(markedSlots(s).empty());
    // The bowls go back for a new end: nothing holds shot there.
    MatchState end = headOf(1, {400, 100, 500, 150, 600, 200, 700, 800});
    end.Total3 = 21;
    measureShots(end);
    ASSERT_FALSE(markedSlots(end).empty());
    const AfterBowl a = afterBowl(end, rng);
    ASSERT_TRUE(a.newEnd);
    EXPECT_TRUE(markedSlots(end).empty());
}

TEST(Count, OutOfPlayBowlIsNotMeasuredFromTheCorner)
{
    // Rink 1 with the jack high up: measured from (0, 0) the hidden bowl
    // would be nearer than a live bowl lying far back.
    MatchState s = freshMatch(1, 1320);
    placeSlot(s, 1, kOut);
    Piece& live = s.bowls[boxOfSlot(2, 1)];
    live = Piece{s.jack.left, 5400, true, "BROWNR2"};
    s.Bowl = 2;
    const auto dist = allSlotDistances(s);
    EXPECT_EQ(dist[0], kWaitingDistance);
    EXPECT_GT(dist[1], 1800);
    EXPECT_LT(dist[1], kWaitingDistance);
    measureShots(s);
    EXPECT_EQ(s.Shot1, 0);
    EXPECT_EQ(s.Shot2, 1);
    EXPECT_EQ(markedSlots(s), std::vector<int>{2});
}

TEST(Count, DistanceIsCentreToCentreRoundedHalfToEven)
{
    MatchState s = freshMatch(1, 2000);
    Piece& p = s.bowls[boxOfSlot(1, 1)];
    // Centres 30 and 40.5 apart: 50.5 rounds to 50 ... check against sqrt.
    p = Piece{s.jack.left - 15 + 30, s.jack.top - 22 + 40, true, "BLACKL1"};
    const auto dist = allSlotDistances(s);
    EXPECT_EQ(dist[0], cint(std::sqrt(30.0 * 30.0 + 40.5 * 40.5)));
    EXPECT_EQ(dist[1], kWaitingDistance);
}

TEST(AfterBowl, ScoreBoxesShowShotsAndTotals)
{
    MatchState s = headOf(1, {100, 300, 200});
    s.Total1 = 9;
    s.Total2 = 12;
    measureShots(s);
    EXPECT_EQ(s.scoreTexts[0], "     2|09");
    EXPECT_EQ(s.scoreTexts[1], "     0|12");
}

TEST(AfterBowl, EightBowlsCompleteTheEnd)
{
    MatchState s = headOf(1, {400, 100, 500, 150, 600, 200, 700, 800});
    s.Total3 = 7;
    s.Lab2 = 8;
    s.Toucher[bowl1b] = 1;
    EXPECT_TRUE(measureShots(s));  // the pause is due
    ASSERT_EQ(s.Shot2, 3);
    Random rng(5);
    const AfterBowl a = afterBowl(s, rng);
    EXPECT_TRUE(a.endCompleted);
    EXPECT_TRUE(a.newEnd);
    EXPECT_FALSE(a.gameCompleted);
    EXPECT_EQ(s.Total1, 0);
    EXPECT_EQ(s.Total2, 3);
    EXPECT_EQ(s.First, 2);
    EXPECT_EQ(s.Bowl, 1);
    EXPECT_EQ(s.Toucher, (std::array<int, kBowls>{}));
    EXPECT_EQ(s.scoreTexts[0], "     0|00");
    EXPECT_EQ(s.scoreTexts[1], "     0|03");
    // The shots of the end stay for the computer's first bowl.
    EXPECT_EQ(s.Shot2, 3);
    EXPECT_EQ(s.jack.left, s.Jack);
    EXPECT_EQ(s.jack.top, s.Jackz);
    for (int b = 0; b < kBowls; ++b) {
        const auto box = static_cast<BowlBox>(b);
        EXPECT_EQ(s.bowls[b].left, waitingLeft(box, s.Jack));
        EXPECT_EQ(s.bowls[b].top, kWaitingTop);
        EXPECT_TRUE(s.bowls[b].visible);
        EXPECT_EQ(s.bowls[b].sprite, box < bowl2a ? "BLACKL2" : "GREENL2");
    }
    EXPECT_EQ(s.Pass, 2);
    EXPECT_EQ(s.Busy, 0);
    // Player 2 opens the next end: with no person playing that is the computer.
    EXPECT_EQ(s.CpuTurn, 1);
}

TEST(AfterBowl, NewJackLiesFrom1320To3899)
{
    int low = 10000, high = 0;
    for (std::uint64_t seed = 0; seed < 20000; ++seed) {
        MatchState s = headOf(1, {100, 200, 300, 400, 500, 600, 700, 800});
        s.Total3 = 25;
        measureShots(s);
        Random rng(seed);
        afterBowl(s, rng);
        low = std::min(low, s.Jackz);
        high = std::max(high, s.Jackz);
    }
    EXPECT_EQ(low, 1320);
    EXPECT_EQ(high, 3899);
}

TEST(AfterBowl, OneShotToWinEndsTheGameAfterOneEnd)
{
    MatchState s = headOf(2, {100, 200, 300, 400, 500, 600, 700, 800});
    s.Total3 = 1;
    measureShots(s);
    const auto bowlsBefore = s.bowls;
    Random rng(1);
    const AfterBowl a = completeBowl(s, rng);
    EXPECT_TRUE(a.endCompleted);
    EXPECT_FALSE(a.newEnd);
    EXPECT_TRUE(a.gameCompleted);
    EXPECT_EQ(s.Total2, 1);
    EXPECT_EQ(s.bowls, bowlsBefore);
    EXPECT_FALSE(readyNextDelivery(s, false));
    EXPECT_EQ(s.CpuTurn, 0);
    EXPECT_EQ(s.Pass, 2);
}

// Whether the end just counted begins another or ends the game is the one
// test every other part of the program asks (gameOn): a game without a
// target goes on.
TEST(AfterBowl, NextEndOrGameCompletedAsGameOnSays)
{
    struct Case {
        const char* what;
        int total3;
        int total1;
        bool newEnd;
    };
    const Case cases[] = {
        {"short of the target", 7, 0, true},
        {"the end reaches it", 3, 2, false},
        {"already past it", 2, 4, false},
        {"a game without a target", 0, 0, true},
    };
    for (const Case& c : cases) {
        MatchState s = headOf(1, {100, 200, 300, 400, 500, 600, 700, 800});
        s.Total3 = c.total3;
        s.Total1 = c.total1;
        measureShots(s);
        ASSERT_EQ(s.Shot1, 1) << c.what;
        Random rng(3);
        const AfterBowl a = completeBowl(s, rng);
        EXPECT_TRUE(a.endCompleted) << c.what;
        EXPECT_EQ(a.newEnd, c.newEnd) << c.what;
        EXPECT_EQ(a.gameCompleted, !c.newEnd) << c.what;
        EXPECT_EQ(a.gameCompleted, !gameOn(s)) << c.what;
    }
}

// A won match shows its line again, but neither the arrows nor Return
// deliver any more; a practice end, which has no target, still aims.
TEST(AfterBowl, AWonMatchTakesNoDelivery)
{
    MatchState s = headOf(2, {100, 200, 300, 400, 500, 600, 700, 800});
    s.Play = 2;
    s.Total3 = 1;
    measureShots(s);
    Random rng(1);
    ASSERT_TRUE(afterBowl(s, rng).gameCompleted);
    ASSERT_TRUE(s.lineShown);
    ASSERT_EQ(s.Pass, 2);
    const MatchState before = s;
    EXPECT_FALSE(aimLeft(s));
    EXPECT_FALSE(aimRight(s));
    EXPECT_EQ(pressDeliver(s, 30).result, PressResult::Ignored);
    s.lineFarX = lineNearX(s.Rink) - 45;
    EXPECT_EQ(pressDeliver(s, 30).result, PressResult::Ignored);
    EXPECT_EQ(s.Pass, before.Pass);
    EXPECT_EQ(s.Ang4, before.Ang4);

    // The same line in a match still on is taken.
    MatchState on = headOf(2, {100, 200, 300});
    on.Play = 2;
    EXPECT_TRUE(aimLeft(on));
    EXPECT_EQ(pressDeliver(on, 30).result, PressResult::MeterStarted);
}

TEST(AfterBowl, NextSlotWithinAnEnd)
{
    MatchState s = headOf(1, {100, 200, 300});
    EXPECT_FALSE(measureShots(s));
    Random rng(1);
    const AfterBowl a = afterBowl(s, rng);
    EXPECT_FALSE(a.endCompleted);
    EXPECT_EQ(s.Bowl, 4);
    EXPECT_EQ(s.lineFarX, lineNearX(1));
    EXPECT_TRUE(s.lineShown);
}

TEST(AfterBowl, EndMessageOnlyWhenAPersonPlays)
{
    struct Case {
        int play;
        int ai1;
        bool due;
    };
    for (const Case c : {Case{2, 1, true}, Case{1, 8, true}, Case{1, 3, false}, Case{0, 8, false}}) {
        MatchState s = freshMatch(1);
        s.Play = c.play;
        s.AI1 = c.ai1;
        s.Bowl = 8;
        EXPECT_EQ(endMessageDue(s), c.due) << c.play << " " << c.ai1;
        s.Bowl = 7;
        EXPECT_FALSE(endMessageDue(s));
    }
}

}  // namespace
}  // namespace kestamo::green
