// An end that belongs to no match: one person bowls every slot, nothing is
// counted, and the end stays as it lies after its last bowl.
#include <gtest/gtest.h>

#include "GreenFixture.h"

namespace kestamo::green {
namespace {

MatchState soloEndOn(int rink)
{
    MatchState s;
    s.Play = 1;  // a computer would be due for side 2 in a match
    s.Total3 = 7;
    prepareMatch(s, rink, jackHome(rink), 1, 2600, 8, 3);
    s.soloEnd = true;
    layOutMatch(s);
    return s;
}

TEST(SoloEnd, ThePersonBowlsEverySlotAndNothingIsCounted)
{
    MatchState s = soloEndOn(2);
    EXPECT_EQ(s.CpuTurn, 0);
    EXPECT_FALSE(matchInProgress(s));
    for (int slot = 1; slot <= endSlots(s); ++slot) {
        s.Bowl = slot;
        EXPECT_TRUE(personDue(s)) << slot;
        EXPECT_FALSE(computerDue(s)) << slot;
        EXPECT_FALSE(endMessageDue(s)) << slot;
        EXPECT_EQ(soloEndDone(s), slot == endSlots(s)) << slot;
    }
}

TEST(SoloEnd, StaysAsItLiesOnceItsLastBowlIsBowled)
{
    MatchState s = soloEndOn(1);
    s.Bowl = endSlots(s);
    s.Busy = 1;
    const auto bowls = s.bowls;
    const Piece jack = s.jack;
    holdEnd(s);
    EXPECT_EQ(s.Pass, 10);  // nothing more to bowl
    EXPECT_EQ(s.Busy, 0);
    EXPECT_FALSE(s.lineShown);
    EXPECT_EQ(s.bowls, bowls);
    EXPECT_EQ(s.jack, jack);
    EXPECT_EQ(sideToBowl(s), 0);
}

TEST(SoloEnd, AnyMatchOrClearingEndsIt)
{
    MatchState s = soloEndOn(3);
    prepareMatch(s, 1, jackHome(1), 1, 2000, 1, 2);
    EXPECT_FALSE(s.soloEnd);
    s = soloEndOn(3);
    clearGreen(s);
    EXPECT_FALSE(s.soloEnd);
    EXPECT_FALSE(soloEndDone(s));
}

}  // namespace
}  // namespace kestamo::green
