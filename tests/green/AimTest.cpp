// The match's layout, the boxes' texts, the aim and the meter.
#include <gtest/gtest.h>

#include "GreenFixture.h"
#include "../support/CaseName.h"

namespace kestamo::green {
namespace {

using namespace green::testing;

// scoreText right-aligns the first count in six characters, then puts a bar and the second count
// as two digits. aimText is the two-digit form alone, so 5 reads 05.
TEST(Texts, ScoreAndAim)
{
    EXPECT_EQ(scoreText(0, 9), "     0|09");
    EXPECT_EQ(scoreText(0, 10), "     0|10");
    EXPECT_EQ(scoreText(2, 5), "     2|05");
    EXPECT_EQ(scoreText(0, 12), "     0|12");
    EXPECT_EQ(aimText(0), "00");
    EXPECT_EQ(aimText(5), "05");
    EXPECT_EQ(aimText(12), "12");
    EXPECT_EQ(aimText(22), "22");
}

TEST(Layout, SlotsOwnersAndWaitingRow)
{
    // Slot order when side 1 opens: the sides alternate, each taking its boxes a to d in turn.
    // first2 is the same order with the sides swapped.
    const BowlBox first1[] = {bowl1a, bowl2a, bowl1b, bowl2b, bowl1c, bowl2c, bowl1d, bowl2d};
    const BowlBox first2[] = {bowl2a, bowl1a, bowl2b, bowl1b, bowl2c, bowl1c, bowl2d, bowl1d};
    // boxOfSlot and slotOfBox must undo each other for either opener, and an odd slot always
    // belongs to the opening side, so with side 2 first, slot 3 is side 2's.
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_EQ(boxOfSlot(slot, 1), first1[slot - 1]);
        EXPECT_EQ(boxOfSlot(slot, 2), first2[slot - 1]);
        EXPECT_EQ(slotOfBox(first1[slot - 1], 1), slot);
        EXPECT_EQ(slotOfBox(first2[slot - 1], 2), slot);
        EXPECT_EQ(ownerOfSlot(slot, 1), slot % 2 == 1 ? 1 : 2);
        EXPECT_EQ(ownerOfSlot(slot, 2), slot % 2 == 1 ? 2 : 1);
    }
    // Waiting spots for jack left 5865, boxes in enum order: side 1's four wait left of it at 210,
    // 360, 510 and 660 twips, and side 2's wait to the right at 180, 330, 480 and 630, each 150
    // apart.
    const int lefts[] = {5655, 5505, 5355, 5205, 6045, 6195, 6345, 6495};
    for (int b = 0; b < kBowls; ++b)
        EXPECT_EQ(waitingLeft(static_cast<BowlBox>(b), 5865), lefts[b]);
    // A sprite name is the word picked by the label number, then the hand letter, then the stage.
    EXPECT_EQ(bowlSprite(5, 'L', 2), "BROWNL2");
    EXPECT_EQ(bowlSprite(8, 'R', 3), "GREENR3");
}

TEST(Layout, PreparedMatchWaitsForActivation)
{
    MatchState s;
    s.Lab1 = 4;
    s.Lab2 = 8;
    // Pass and Lgth1 start at 10 here so the test shows prepareMatch resetting them.
    s.Pass = 10;
    s.Lgth1 = 10;
    // Arguments as the cases use them: rink 3, jack left 5865, side 2 to open, jack top 2500, then
    // the values other tests call ai1 and ai2.
    prepareMatch(s, 3, 5865, 2, 2500, 1, 2);
    // Shotz 2 marks a match prepared but not laid out. Pass 2 is the state in which the arrows and
    // the deliver key are taken.
    EXPECT_EQ(s.Shotz, 2);
    EXPECT_EQ(s.Pass, 2);
    EXPECT_EQ(s.Lgth1, 0);
    EXPECT_EQ(s.jack, (Piece{5865, 2500, true, "JACK"}));
    // The aim's far end may swing 330 twips either side of 5885, which stands 20 right of the
    // jack's left.
    EXPECT_EQ(s.Line2Left, 5885 - 330);
    EXPECT_EQ(s.Line2Right, 5885 + 330);
    // Waiting side-1 boxes face L and side-2 boxes face R, both at stage 2, named from the labels
    // 4 and 8 set above.
    EXPECT_EQ(s.bowl(bowl1c), (Piece{5355, kWaitingTop, true, "REDL2"}));
    EXPECT_EQ(s.bowl(bowl2b), (Piece{6195, kWaitingTop, true, "GREENR2"}));
    EXPECT_TRUE(s.rinkShown);

    s.Total1 = 3;  // as if an earlier game left it
    // The first layOutMatch returns true, moves Shotz to 1, clears the totals and score texts, and
    // puts the mat 10 left of the jack's left at top 6640.
    EXPECT_TRUE(layOutMatch(s));
    EXPECT_EQ(s.Shotz, 1);
    EXPECT_EQ(s.Total1, 0);
    EXPECT_EQ(s.MatLeft, 5855);
    EXPECT_EQ(s.MatTop, 6640);
    EXPECT_EQ(s.scoreTexts[0], "     0|00");

    // A second activation changes nothing, even in the middle of a match.
    s.Bowl = 5;
    s.Total2 = 4;
    const MatchState before = s;
    // With Shotz already 1, layOutMatch returns false and keeps the bowl count, the totals and
    // every piece as they were.
    EXPECT_FALSE(layOutMatch(s));
    EXPECT_EQ(s.Bowl, before.Bowl);
    EXPECT_EQ(s.Total2, before.Total2);
    EXPECT_EQ(s.bowls, before.bowls);
}

TEST(Layout, WhoDeliversFirst)
{
    struct Case {
        int play;
        int ai1;
        int first;
        int cpu;
    };
    // CpuTurn is 1 only when the opening side is a computer. With Play 1, ai1 8 marks side 1 as
    // the person in these cases and ai1 3 does not. With Play 0 every opener is a computer, and
    // with Play 2 none is.
    for (const Case c : {Case{1, 8, 1, 0}, Case{1, 8, 2, 1}, Case{1, 3, 1, 1}, Case{0, 8, 1, 1},
                         Case{0, 8, 2, 1}, Case{2, 1, 2, 0}}) {
        MatchState s;
        s.Play = c.play;
        prepareMatch(s, 1, 1245, c.first, 2000, c.ai1, 2);
        layOutMatch(s);
        EXPECT_EQ(s.CpuTurn, c.cpu) << c.play << " " << c.ai1 << " " << c.first;
    }
}

TEST(Layout, ClearingHidesEverything)
{
    // clearGreen must hide every piece, set Pass and Lgth1 to 10, and set Shotz to 1.
    MatchState s = freshMatch(2);
    clearGreen(s);
    EXPECT_FALSE(s.rinkShown);
    EXPECT_FALSE(s.jack.visible);
    for (const Piece& p : s.bowls)
        EXPECT_FALSE(p.visible);
    EXPECT_EQ(s.Pass, 10);
    EXPECT_EQ(s.Lgth1, 10);
    EXPECT_EQ(s.Shotz, 1);
    // A cleared green takes no key, even once Pass is 2 again.
    readyNextDelivery(s, false);
    // Pass is 2 again and Play 2 names a person, so the refusal rests on the cleared green alone.
    s.Play = 2;
    EXPECT_FALSE(aimLeft(s));
    EXPECT_FALSE(s.bowl(bowl1a).visible);
}

TEST(Delivery, ValuesFromLineAndWeight)
{
    struct Case {
        int weight;
        int offset;
        int driftDiv;
        int hand;
        int drift0;
    };
    // Travel is always weight × 140. DriftDiv follows the weight alone: 29 and 30 give 17, 40
    // gives 12, 8 gives 62, and 50 gives 10. Hand is 1 when the far end lies left of the near end
    // and 2 otherwise, a straight line included.
    for (const Case c : {Case{29, -205, 17, 1, 12}, Case{40, -150, 12, 1, 12},
                         Case{40, 150, 12, 2, 12}, Case{8, -330, 62, 1, 5},
                         Case{30, 0, 17, 2, 0}, Case{50, 15, 10, 2, 2}}) {
        const auto d = deliveryValues(c.weight, 1265 + c.offset, 1265);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Travel, c.weight * 140);
        EXPECT_EQ(d->DriftDiv, c.driftDiv) << c.weight;
        EXPECT_EQ(d->Hand, c.hand) << c.offset;
        EXPECT_EQ(d->Drift0, c.drift0) << c.weight << " " << c.offset;
    }
    // A zero meter reading yields no delivery at all.
    EXPECT_FALSE(deliveryValues(0, 1000, 1265));
}

// Two people at the keyboard, player 2 opening.
MatchState twoPeople()
{
    MatchState s;
    s.Play = 2;
    s.Lab1 = 4;
    s.Lab2 = 6;
    // Rink 2, jack left 3555, player 2 opening, so slot 1 is bowl2a, named from Lab2 6.
    prepareMatch(s, 2, 3555, 2, 2000, 1, 2);
    layOutMatch(s);
    return s;
}

TEST(Keys, ArrowsMoveTheFarEndWithinItsLimits)
{
    MatchState s = twoPeople();
    // Each press moves the far end 15 twips, so 22 presses reach the 330 limit and the last 3 left
    // presses change nothing. Ang4 counts presses from straight.
    const int nearX = lineNearX(2);
    for (int i = 0; i < 25; ++i)
        aimLeft(s);
    EXPECT_EQ(s.lineFarX, nearX - 330);
    EXPECT_EQ(s.Ang4, 22);
    EXPECT_EQ(aimText(s.Ang4), "22");
    // Once aimed, the due bowl, bowl2a because player 2 opens, sits on the mat with the L1 picture
    // for a leftward aim.
    const Piece due = s.bowl(bowl2a);
    EXPECT_EQ(due.left, s.MatLeft);
    EXPECT_EQ(due.top, s.MatTop);
    EXPECT_EQ(due.sprite, "AQUAL1");

    // 44 of the 50 right presses carry the far end from 330 left to 330 right. Ang4 stays the size
    // of the angle, 22, while the picture turns to R.
    for (int i = 0; i < 50; ++i)
        aimRight(s);
    EXPECT_EQ(s.lineFarX, nearX + 330);
    EXPECT_EQ(s.Ang4, 22);
    EXPECT_EQ(s.bowl(bowl2a).sprite, "AQUAR1");
}

TEST(Keys, BackToStraightReturnsTheBowlToItsPlace)
{
    MatchState s = twoPeople();
    // Two left presses and two right ones bring Ang4 back to 0. The line is straight again and the
    // bowl goes back from the mat to its waiting spot.
    EXPECT_TRUE(aimLeft(s));
    EXPECT_TRUE(aimLeft(s));
    EXPECT_EQ(s.Ang4, 2);
    EXPECT_TRUE(aimRight(s));
    EXPECT_EQ(s.Ang4, 1);
    EXPECT_TRUE(aimRight(s));
    EXPECT_EQ(s.Ang4, 0);
    EXPECT_EQ(s.lineFarX, lineNearX(2));
    const Piece p = s.bowl(bowl2a);
    EXPECT_EQ(p.left, waitingLeft(bowl2a, 3555));
    EXPECT_EQ(p.top, kWaitingTop);
    EXPECT_EQ(p.sprite, "AQUAL1");  // keeps the picture it last had
}

TEST(Keys, MeterStartsThenDelivers)
{
    MatchState s = twoPeople();
    // Straight: the press starts nothing, and says the line is why.
    EXPECT_EQ(pressDeliver(s, 0).result, PressResult::Straight);
    EXPECT_EQ(s.Pass, 2);
    // Fourteen left presses put the far end 14 × 15 = 210 twips left, which the delivered values
    // below must match.
    for (int i = 0; i < 14; ++i)
        aimLeft(s);
    EXPECT_EQ(pressDeliver(s, 0).result, PressResult::MeterStarted);
    EXPECT_EQ(s.Pass, 1);
    // Arrows do nothing while the meter runs.
    EXPECT_FALSE(aimLeft(s));
    EXPECT_EQ(s.Ang4, 14);
    // Stopped on the empty meter: refused, and the meter keeps running.
    EXPECT_EQ(pressDeliver(s, 0).result, PressResult::Ignored);
    EXPECT_EQ(s.Pass, 1);
    // A reading of 29 delivers and returns Pass to 2.
    const Press p = pressDeliver(s, 29);
    ASSERT_EQ(p.result, PressResult::Delivered);
    EXPECT_EQ(p.delivery, *deliveryValues(29, lineNearX(2) - 210, lineNearX(2)));
    EXPECT_EQ(s.Pass, 2);
}

TEST(Keys, RefusedWhenNoPersonIsDueOrABowlIsBusy)
{
    // One player against the computer, the computer's slot due.
    MatchState s;
    s.Play = 1;
    // Side 2, with code 3, opens against the person on side 1, so MayAim is 0 and both keys are
    // refused.
    prepareMatch(s, 1, 1245, 2, 2000, 8, 3);
    layOutMatch(s);
    EXPECT_FALSE(aimLeft(s));
    EXPECT_EQ(s.MayAim, 0);
    EXPECT_EQ(pressDeliver(s, 20).result, PressResult::Ignored);

    // Watching two computers.
    s = MatchState{};
    s.Play = 1;
    prepareMatch(s, 1, 1245, 1, 2000, 3, 4);
    layOutMatch(s);
    EXPECT_FALSE(aimLeft(s));

    // The person's own slot is due, but the eighth bowl is still settling.
    s = twoPeople();
    aimLeft(s);
    s.Busy = 1;
    EXPECT_FALSE(aimLeft(s));
    EXPECT_EQ(pressDeliver(s, 20).result, PressResult::Ignored);
    // A refused press leaves Pass at 2 and starts no meter.
    EXPECT_EQ(s.Pass, 2);

    // A computer length pending.
    s = twoPeople();
    aimLeft(s);
    // Any nonzero Lgth1 blocks the press.
    s.Lgth1 = 20;
    EXPECT_EQ(pressDeliver(s, 20).result, PressResult::Ignored);

    // No match rink yet.
    s = MatchState{};
    s.Play = 2;
    EXPECT_FALSE(aimLeft(s));
    EXPECT_EQ(pressDeliver(s, 20).result, PressResult::Ignored);
}

// Whose turn the green shows, and whose bowl may be hurried.
struct TurnCase {
    const char* what;
    int play;
    int ai1;
    int first;
    int bowl;
    void (*change)(MatchState&);
    int side;    // sideToBowl
    bool hurry;  // mayHurry
};

class Turn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Turn, SideToBowlAndHurry)
{
    const TurnCase& c = GetParam();
    MatchState s;
    s.Play = c.play;
    // Total3 is the score that the game over case reaches by setting Total2 to 7.
    s.Total3 = 7;
    prepareMatch(s, 3, jackHome(3), c.first, 2000, c.ai1, 4);
    layOutMatch(s);
    s.Bowl = c.bowl;
    // CpuTurn is cleared after layout so that only a case's change can set it.
    s.CpuTurn = 0;
    // Each change runs after layout and before the two checks. A null change keeps the state
    // layout left.
    if (c.change)
        c.change(s);
    EXPECT_EQ(sideToBowl(s), c.side) << c.what;
    EXPECT_EQ(mayHurry(s), c.hurry) << c.what;
}

// sideToBowl is the side whose person may act now, or 0 when none may. mayHurry is true only where
// a computer's bowl is due or being chosen in a match with a person.
INSTANTIATE_TEST_SUITE_P(
    Table, Turn,
    ::testing::Values(
        TurnCase{"two people, player 1 opens", 2, 1, 1, 1, nullptr, 1, false},
        TurnCase{"two people, second slot", 2, 1, 1, 2, nullptr, 2, false},
        TurnCase{"two people, player 2 opens", 2, 1, 2, 1, nullptr, 2, false},
        TurnCase{"person's slot", 1, 8, 1, 3, nullptr, 1, false},
        TurnCase{"computer's slot in the person's match", 1, 8, 1, 4, nullptr, 0, true},
        TurnCase{"computer opens against the person", 1, 8, 2, 1, nullptr, 0, true},
        TurnCase{"watching two computers", 1, 3, 1, 1, nullptr, 0, false},
        TurnCase{"nobody plays", 0, 1, 1, 1, nullptr, 0, false},
        TurnCase{"meter running: still the person's turn", 2, 1, 1, 1,
                 [](MatchState& m) { m.Pass = 1; }, 1, false},
        TurnCase{"a bowl runs", 2, 1, 1, 1, [](MatchState& m) { m.Pass = 10; m.Busy = 1; }, 0, false},
        TurnCase{"the eighth bowl settles", 2, 1, 1, 8, [](MatchState& m) { m.Busy = 1; }, 0, false},
        TurnCase{"the computer chooses", 1, 8, 1, 2, [](MatchState& m) { m.CpuTurn = 1; }, 0, true},
        TurnCase{"a computer length pending", 1, 8, 1, 2, [](MatchState& m) { m.Lgth1 = 20; }, 0, true},
        TurnCase{"game over", 2, 1, 1, 1, [](MatchState& m) { m.Total2 = 7; }, 0, false},
        TurnCase{"prepared, not laid out", 2, 1, 1, 1, [](MatchState& m) { m.Shotz = 2; }, 0, false},
        TurnCase{"green cleared", 2, 1, 1, 1, [](MatchState& m) { clearGreen(m); }, 0, false}),
    kestamo::test::ByWhat{});

TEST(Computer, TurnAndDelivery)
{
    MatchState s;
    s.Play = 0;
    // Rink 4, jack left 8175, side 2 opens, jack top 3000, codes 5 and 9, nobody at the keyboard.
    prepareMatch(s, 4, 8175, 2, 3000, 5, 9);
    layOutMatch(s);
    // Slot 1 belongs to side 2, so its code 9 becomes AI and Player2, while Player1 is 0.
    beginComputerTurn(s);
    EXPECT_EQ(s.AI, 9);
    EXPECT_EQ(s.Player2, 9);
    EXPECT_EQ(s.Player1, 0);
    // JackGap is the mat top 6640 less the jack top: 3640. Lgth1 is that gap over 140, rounded:
    // exactly 26, the weight computerDelivery then sends.
    EXPECT_EQ(s.JackGap, 6640 - 3000);
    EXPECT_EQ(s.Lgth1, cint(3640 / 140.0));
    EXPECT_EQ(s.CpuTurn, 0);
    // A far end 200 right of the near end gives hand 2, and the delivery uses up Lgth1.
    const auto d = computerDelivery(s, lineNearX(4) + 200, lineNearX(4));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Weight, 26);
    EXPECT_EQ(d->Hand, 2);
    EXPECT_EQ(s.Lgth1, 0);

    // Slot 2 belongs to side 1, whose code 5 takes over as AI and Player1.
    s.Bowl = 2;
    beginComputerTurn(s);
    EXPECT_EQ(s.AI, 5);
    EXPECT_EQ(s.Player1, 5);
    EXPECT_EQ(s.Player2, 0);
}

}  // namespace
}  // namespace kestamo::green
