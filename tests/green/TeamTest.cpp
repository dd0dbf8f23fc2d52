// Pairs, triples and fours: the order of play, the waiting rows, the count
// with up to eighteen bowls, and touchers and dead bowls among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "GreenFixture.h"
#include "opponent/GameSimulator.h"
#include "opponent/MatchAim.h"

namespace kestamo::green {
namespace {

using namespace green::testing;

struct FormatCase {
    Format format;
    int perSide;
    std::vector<std::string> positions;  // of a side's bowls in order
};

std::vector<std::string> repeat(std::initializer_list<std::pair<const char*, int>> runs)
{
    std::vector<std::string> out;
    for (const auto& [name, n] : runs)
        out.insert(out.end(), static_cast<std::size_t>(n), name);
    return out;
}

const FormatCase kCases[] = {
    {Format::singles, 4, repeat({{"", 4}})},
    {Format::pairs, 8, repeat({{"Lead", 4}, {"Skip", 4}})},
    {Format::triples, 9, repeat({{"Lead", 3}, {"2nd", 3}, {"Skip", 3}})},
    {Format::fours, 8, repeat({{"Lead", 2}, {"2nd", 2}, {"3rd", 2}, {"Skip", 2}})},
};

MatchState teamMatch(Format f, int rink = 1, int jackTop = kJackOutOfTheWay, int first = 1)
{
    MatchState s;
    s.Play = 0;
    s.Inter = 1;
    s.Total3 = 7;
    s.format = f;
    prepareMatch(s, rink, jackHome(rink), first, jackTop, 1, 2);
    layOutMatch(s);
    return s;
}

TEST(TeamOrder, SidesAlternateEachLeadFirstAndTheSkipLast)
{
    for (const FormatCase& c : kCases) {
        const std::string name(rulesOf(c.format).word);
        ASSERT_EQ(bowlsPerSide(c.format), c.perSide) << name;
        ASSERT_EQ(lastSlot(c.format), 2 * c.perSide) << name;
        for (int first = 1; first <= 2; ++first) {
            std::set<int> boxes;
            std::vector<std::string> seen[2];
            int lastPosition = 0;
            for (int slot = 1; slot <= lastSlot(c.format); ++slot) {
                const int side = ownerOfSlot(slot, first);
                EXPECT_EQ(side, slot % 2 == 1 ? first : 3 - first) << name << " slot " << slot;
                const BowlBox box = boxOfSlot(slot, first);
                EXPECT_TRUE(boxInPlay(c.format, box)) << name << " slot " << slot;
                EXPECT_EQ(playerOfBox(box), side) << name << " slot " << slot;
                EXPECT_EQ(slotOfBox(box, first), slot) << name << " slot " << slot;
                boxes.insert(box);
                seen[side - 1].push_back(positionOfSlot(c.format, slot));
                // Every lead bowls before any second, and so on to the skips.
                const int position = positionOfLetter(c.format, (slot - 1) / 2);
                EXPECT_GE(position, lastPosition) << name << " slot " << slot;
                lastPosition = position;
            }
            EXPECT_EQ(boxes.size(), std::size_t(2 * c.perSide)) << name;
            EXPECT_EQ(seen[0], c.positions) << name << " first " << first;
            EXPECT_EQ(seen[1], c.positions) << name << " first " << first;
        }
    }
}

TEST(TeamOrder, ThePositionDueFollowsTheEnd)
{
    MatchState s = teamMatch(Format::fours, 1, kJackOutOfTheWay, 2);
    EXPECT_EQ(positionDue(s, 2), "Lead");
    EXPECT_EQ(positionDue(s, 1), "Lead");
    s.Bowl = 5;  // side 2's third bowl: its 2nd
    EXPECT_EQ(positionDue(s, 2), "2nd");
    EXPECT_EQ(positionDue(s, 1), "2nd");
    s.Bowl = 4;  // side 1's second bowl, still its lead's
    EXPECT_EQ(positionDue(s, 1), "Lead");
    EXPECT_EQ(positionDue(s, 2), "2nd");
    s.Bowl = 16;
    EXPECT_EQ(positionDue(s, 1), "Skip");
    EXPECT_EQ(positionDue(s, 2), "Skip");
    EXPECT_EQ(positionDue(teamMatch(Format::singles), 1), "");
}

TEST(TeamLayout, WaitingRowsStayOnTheirRinkApartAndUnusedBoxesHidden)
{
    for (const FormatCase& c : kCases) {
        const std::string name(rulesOf(c.format).word);
        for (int rink = 1; rink <= 4; ++rink) {
            const MatchState s = teamMatch(c.format, rink);
            std::vector<int> lefts[2];
            for (int b = 0; b < kMaxBowls; ++b) {
                const auto box = static_cast<BowlBox>(b);
                const Piece& p = s.bowl(box);
                if (!boxInPlay(c.format, box)) {
                    EXPECT_FALSE(p.visible) << name << " box " << b;
                    continue;
                }
                EXPECT_TRUE(p.visible) << name << " box " << b;
                EXPECT_EQ(p.top, kWaitingTop) << name << " box " << b;
                EXPECT_FALSE(offRink(rink, p.left)) << name << " rink " << rink << " box " << b;
                EXPECT_FALSE(offRink(rink, p.left + kBowlWidth)) << name << " rink " << rink << " box " << b;
                if (c.format == Format::singles) {
                    EXPECT_EQ(p.left, waitingLeft(box, jackHome(rink))) << "singles keeps its row";
                }
                lefts[playerOfBox(box) - 1].push_back(p.left);
            }
            for (auto& row : lefts) {
                ASSERT_EQ(row.size(), std::size_t(c.perSide));
                std::sort(row.begin(), row.end());
                for (std::size_t i = 1; i < row.size(); ++i)
                    EXPECT_GE(row[i] - row[i - 1], kBowlWidth) << name << ": bowls overlap in the row";
            }
        }
    }
}

// Places side 1's bowls nearer the jack than side 2's: the count is the
// format's whole side, and never more.
TEST(TeamCount, AWholeSideNearestScoresTheFormatsMostShots)
{
    for (const FormatCase& c : kCases) {
        const std::string name(rulesOf(c.format).word);
        MatchState s = teamMatch(c.format, 2, 2600);
        s.Total3 = 25;  // the end scores, and the game goes on
        for (int slot = 1; slot <= lastSlot(c.format); ++slot) {
            Piece& p = s.bowl(boxOfSlot(slot, s.First));
            // Side 1's bowls 100 to 190 twips from the jack, side 2's 600 and more.
            const int k = (slot - 1) / 2;
            const double r = (ownerOfSlot(slot, s.First) == 1 ? 100 : 600) + 10 * k;
            const double a = k * 0.7;
            p.left = s.jack.left + 22 - 37 + static_cast<int>(r * std::cos(a));
            p.top = s.jack.top + 22 - 45 + static_cast<int>(r * std::sin(a));
            s.Bowl = slot;
            measureShots(s);
            EXPECT_LE(s.Shot1 + s.Shot2, c.perSide) << name;
            EXPECT_TRUE(s.Shot1 == 0 || s.Shot2 == 0) << name;
        }
        EXPECT_EQ(s.Shot1, c.perSide) << name;
        EXPECT_EQ(s.Shot2, 0) << name;
        int marked = 0;
        for (int b = 0; b < kMaxBowls; ++b)
            marked += s.holds(static_cast<BowlBox>(b)) ? 1 : 0;
        EXPECT_EQ(marked, c.perSide) << name;

        // Only the last slot ends the end.
        Random rng(3);
        const AfterBowl after = afterBowl(s, rng);
        EXPECT_TRUE(after.endCompleted) << name;
        EXPECT_EQ(s.Total1, c.perSide) << name;
        EXPECT_EQ(s.Bowl, 1) << name;
        for (int b = 0; b < kMaxBowls; ++b) {
            const auto box = static_cast<BowlBox>(b);
            EXPECT_EQ(s.bowl(box).top, boxInPlay(c.format, box) ? kWaitingTop : 0) << name << " box " << b;
            EXPECT_FALSE(s.holds(box));
        }
    }
}

// Whole computer ends of each format: the right side and box for every
// delivery, the count never above the format's most, the end over exactly
// after the last slot.
TEST(TeamEnd, ComputerEndsTakeEverySlotInOrder)
{
    for (const FormatCase& c : kCases) {
        const std::string name(rulesOf(c.format).word);
        int mostShots = 0;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            Random rng(seed);
            opponent::GameOptions o;
            o.format = c.format;
            o.code1 = static_cast<int>(seed % 12) + 1;
            o.code2 = static_cast<int>((seed * 5) % 12) + 1;
            MatchState s;
            opponent::setUpComputerMatch(s, o, rng);
            opponent::ComputerTurn turn;
            const int first = s.First;
            for (int slot = 1; slot <= lastSlot(c.format); ++slot) {
                ASSERT_EQ(s.Bowl, slot) << name;
                ASSERT_EQ(s.CpuTurn, 1) << name;
                const BowlBox box = boxOfSlot(slot, first);
                const Piece waiting = s.bowl(box);
                ASSERT_EQ(waiting.top, kWaitingTop) << name << " slot " << slot << ": not yet bowled";
                if (!opponent::playComputerBowl(s, turn, rng))
                    break;
                EXPECT_NE(s.bowl(box).top, kWaitingTop) << name << " slot " << slot << ": its own box ran";
                EXPECT_LE(s.Shot1 + s.Shot2, c.perSide) << name;
                mostShots = std::max({mostShots, s.Shot1, s.Shot2});
                const AfterBowl after = afterBowl(s, rng);
                EXPECT_EQ(after.endCompleted, slot == lastSlot(c.format)) << name << " slot " << slot;
            }
            EXPECT_LE(s.Total1 + s.Total2, c.perSide) << name;
        }
        EXPECT_GE(mostShots, 2) << name << ": a count above one was expected in forty ends";
    }
}

TEST(TeamEnd, WholeGamesOfEveryFormatEnd)
{
    for (const FormatCase& c : kCases) {
        Random rng(11);
        opponent::GameOptions o;
        o.format = c.format;
        o.shots = 11;
        const opponent::GameRecord rec = opponent::playComputerGame(o, rng);
        EXPECT_TRUE(rec.completed) << rulesOf(c.format).word;
        EXPECT_EQ(std::max(rec.total1, rec.total2) >= 11, true);
        EXPECT_LE(std::max(rec.total1, rec.total2), 10 + c.perSide);
        EXPECT_EQ(rec.bowls, rec.ends * lastSlot(c.format));
    }
}

// A triples skip's last bowl, with seventeen bowls already on the rink,
// strikes the jack into the ditch: it is a toucher and rests there.
TEST(TeamTouchers, TheEighteenthBowlTouchesAndFollowsTheJackIntoTheDitch)
{
    const Delivery d = aimed(2, 45, 150);
    const auto path = pathOf(d, 2);
    const std::size_t k = stepSendingTheJackIntoTheDitch(path);
    ASSERT_LT(k, path.size());
    int leftMost = path.front().left, rightMost = path.front().left;
    for (const StepAt& at : path) {
        leftMost = std::min(leftMost, at.left);
        rightMost = std::max(rightMost, at.left);
    }

    MatchState s = teamMatch(Format::triples, 2);
    s.jack.left = path[k].left;
    s.jack.top = path[k].top - 30;
    // The other seventeen lie well clear of the run, on the side it never goes.
    const bool roomLeft = leftMost - 400 > 2400;
    for (int slot = 1; slot < 18; ++slot) {
        Piece& p = s.bowl(boxOfSlot(slot, s.First));
        p.left = roomLeft ? leftMost - 250 - (slot % 2) * 90 : rightMost + kBowlWidth + 150 + (slot % 2) * 90;
        p.top = 1500 + slot * 120;
        ASSERT_FALSE(offRink(2, p.left)) << p.left;
    }
    s.Bowl = 18;
    const BowlBox skip = boxOfSlot(18, s.First);
    ASSERT_GE(skip, kBowls) << "the last bowl of a triples end has a box of its own";
    Random rng(1);
    deliver(s, d, rng);
    EXPECT_EQ(s.jack.top, kJackDitchTop);
    EXPECT_EQ(s.toucher(skip), 1);
    EXPECT_TRUE(s.bowl(skip).visible);
    EXPECT_EQ(s.bowl(skip).top, kToucherDitchTop);
    for (int slot = 1; slot < 18; ++slot) {
        const BowlBox box = boxOfSlot(slot, s.First);
        EXPECT_TRUE(s.bowl(box).visible) << "slot " << slot;
        EXPECT_EQ(s.toucher(box), 0) << "slot " << slot;
    }
    // The jack in the ditch is no bowl's: the toucher scores as any other.
    EXPECT_EQ(s.holds(skip), true);

    // The end is over; the next starts with every mark gone.
    afterBowl(s, rng);
    EXPECT_EQ(s.toucher(skip), 0);
    EXPECT_EQ(s.bowl(skip).top, kWaitingTop);
}

// After a strike the scan goes through every pair of the format's boxes, the
// last block too: two bowls lying on each other far from the run are parted.
TEST(TeamTouchers, AStrikeRescansEveryPairOfSixteenBowls)
{
    // Out on the left hand and back: the run never goes right of the mat.
    const Delivery d = aimed(2, 29, -205);
    const auto path = pathOf(d, 2);
    int rightMost = 0;
    for (const StepAt& at : path)
        rightMost = std::max(rightMost, at.left);

    MatchState s = teamMatch(Format::fours, 2, kJackOutOfTheWay, 1);
    s.Bowl = 2;  // side 2's lead; side 1's first two bowls come last in the scan
    Piece& struck = s.bowl(boxOf(1, 2));
    struck.left = path[59].left;
    struck.top = path[59].top - 60;
    const Piece struckBefore = struck;
    Piece& under = s.bowl(boxOf(1, 1));
    Piece& over = s.bowl(boxOf(1, 0));
    under.left = rightMost + 300;
    under.top = 3000;
    over.left = under.left + 10;
    over.top = under.top + 10;
    ASSERT_FALSE(offRink(2, over.left + kBowlWidth));
    const Piece underBefore = under;
    Random rng(1);
    BowlRun run(s, d, rng);
    run.runToEnd();
    ASSERT_NE(s.bowl(boxOf(1, 2)), struckBefore) << "the run was meant to strike a bowl";
    const Piece& parted = s.bowl(boxOf(1, 1));
    EXPECT_TRUE(parted.visible);
    // Pushed up the rink until it no longer lies under the other.
    EXPECT_LT(parted.top, underBefore.top) << "the bowls lying on each other were never parted";
    EXPECT_LT(parted.top + kBowlHeight, s.bowl(boxOf(1, 0)).top);
}

// Random heavy ends with eighteen bowls: a bowl in the ditch is there only
// as a toucher, and every other one that reached it is out of play.
TEST(TeamTouchers, OnlyTouchersSurviveTheDitchWithEighteenBowls)
{
    int ditchTouchers = 0, dead = 0, teamTouchers = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        MatchState s = teamMatch(Format::triples, static_cast<int>(seed % 4) + 1, 1100 + static_cast<int>(seed % 5) * 120);
        Random rng(seed);
        Random aims(seed * 31);
        for (int slot = 1; slot <= 18; ++slot) {
            const int weight = aims.between(28, 50);
            const int aim = aims.between(-260, 260);
            const BowlBox box = boxOfSlot(slot, s.First);
            deliver(s, aimed(s.Rink, weight, aim), rng);
            ASSERT_LE(s.Shot1 + s.Shot2, 9);
            for (int b = 0; b < kMaxBowls; ++b) {
                const auto other = static_cast<BowlBox>(b);
                const Piece& p = s.bowl(other);
                if (!p.visible)
                    continue;
                ASSERT_TRUE(boxInPlay(Format::triples, other));
                if (p.top <= kDitchTop) {
                    EXPECT_EQ(s.toucher(other), 1) << "seed " << seed << " box " << b;
                    EXPECT_EQ(p.top, kToucherDitchTop) << "seed " << seed << " box " << b;
                }
            }
            const Piece& me = s.bowl(box);
            if (!me.visible)
                ++dead;
            if (s.toucher(box) == 1 && box >= kBowls)
                ++teamTouchers;
            if (s.toucher(box) == 1 && me.visible && me.top == kToucherDitchTop)
                ++ditchTouchers;
            if (slot < 18) {
                completeBowl(s, rng);
                readyNextDelivery(s, true);
            }
        }
    }
    EXPECT_GT(dead, 0);
    EXPECT_GT(teamTouchers, 0);
    EXPECT_GT(ditchTouchers, 0);
}

// The computer's slot tests read the end as a whole: "before its side's
// last bowl" is up to slot 6 of 8 in singles and slot 16 of 18 in triples.
TEST(TeamComputer, HoldingShortOnlyBeforeTheSidesLastBowl)
{
    struct Case {
        int Bowl;
        int lastSlot;
        bool holdsShort;
    };
    const Case cases[] = {{3, 8, true},   {6, 8, true},   {7, 8, false},  {8, 8, false},
                          {14, 16, true}, {15, 16, false}, {16, 16, false}, {16, 18, true},
                          {17, 18, false}, {18, 18, false}};
    // Code 10 (GP) holds with the short shot whenever its side holds shot and
    // lies short; otherwise its holding draw is 1 to 20.
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            Random rng(seed);
            const opponent::ShotSituation s{10, c.Bowl, 1, true, c.lastSlot};
            EXPECT_EQ(opponent::drawShotType(s, rng) == 30, c.holdsShort)
                << "slot " << c.Bowl << " of " << c.lastSlot;
        }
    }
}

// What the computer reads of a side: all its bowls, in every format.
TEST(TeamComputer, ASideLiesShortOnlyWhileNoneOfItsBowlsIsBeyondTheJack)
{
    MatchState s = teamMatch(Format::triples, 1, 2600);
    s.Bowl = 17;  // side 1's skip, its last bowl
    s.AI = s.Player1 = s.AI1;
    EXPECT_TRUE(opponent::shotSituation(s).allShort);
    EXPECT_EQ(opponent::shotSituation(s).lastSlot, 18);
    s.bowl(boxOf(1, 7)).top = s.jack.top - 200;  // side 1's eighth bowl lies beyond the jack
    EXPECT_FALSE(opponent::shotSituation(s).allShort);
    s.bowl(boxOf(1, 7)).top = kWaitingTop;
    s.bowl(boxOf(2, 8)).top = s.jack.top - 200;  // the other side's does not count
    EXPECT_TRUE(opponent::shotSituation(s).allShort);
}

}  // namespace
}  // namespace kestamo::green
