// The head up close: the part of the green it shows and where its panel
// stands; the distances in metres it shares with practice.
#include <gtest/gtest.h>

#include <cmath>

#include "GreenFixture.h"
#include "green/HeadRules.h"
#include "green/Metres.h"

namespace kestamo::green {
namespace {

TEST(Metres, DistancesOnTheFixedScale)
{
    // The whole run, mat to ditch, is 36 m.
    EXPECT_DOUBLE_EQ(metresOfTwips(kRunTwips), 36.0);
    struct Case {
        double metres;
        const char* text;
    };
    const Case cases[] = {{0.0, "0 cm"},        {0.004, "0 cm"},       {0.456, "46 cm"},  {0.999, "1 m 00 cm"},
                          {1.07, "1 m 07 cm"},  {12.345, "12 m 35 cm"}, {36.0, "36 m 00 cm"}};
    for (const auto& c : cases) EXPECT_EQ(metresText(c.metres), c.text) << c.metres;
}

TEST(Metres, NearestBowlOfEachSideInATeamEnd)
{
    MatchState s;
    s.format = Format::fours;
    prepareMatch(s, 2, jackHome(2), 1, 2600, 1, 2);
    layOutMatch(s);
    EXPECT_FALSE(nearestBowl(s, 1));
    EXPECT_FALSE(nearestBowl(s, 2));

    const auto place = [&](BowlBox box, int dx, int dy) {
        Piece& p = s.bowl(box);
        p.left = s.jack.left + kJackSize / 2 - kBowlWidth / 2 + dx;
        p.top = s.jack.top + kJackSize / 2 - kBowlHeight / 2 + dy;
    };
    // Side 2's nearest is one of the boxes the team games add.
    place(boxOf(1, 0), 0, 400);
    place(boxOf(1, 5), 300, 0);
    place(boxOf(2, 1), 0, -350);
    place(boxOf(2, 6), -200, 0);
    EXPECT_EQ(nearestBowl(s, 1), boxOf(1, 5));
    EXPECT_EQ(nearestBowl(s, 2), boxOf(2, 6));
    EXPECT_EQ(nearestBowl(s), boxOf(2, 6));
    // Half a twip off square: the jack's centre is on a half twip.
    EXPECT_NEAR(*metresFromJack(s, boxOf(2, 6)), std::hypot(200, 0.5) * 36.0 / 5660, 1e-9);

    // Out of play is not on the green; a box outside the format never counts.
    s.bowl(boxOf(2, 6)).visible = false;
    EXPECT_EQ(nearestBowl(s, 2), boxOf(2, 1));
    s.format = Format::singles;
    EXPECT_EQ(nearestBowl(s, 1), boxOf(1, 0));
}

TEST(Head, TheViewIsCentredOnTheJackAndKeptOnTheMatchRink)
{
    using head::Area;
    const auto jackAt = [](int left, int top) { return Piece{left, top, true, "JACK"}; };
    struct Case {
        const char* what;
        int rink;
        Piece jack;
        Area view;
    };
    // Jack centres of 3567, 2022, 3022 and so on: the view 270 left of it
    // and 450 above, to the nearest whole pixel of the green (15 twips).
    const Case cases[] = {
        {"centred", 2, jackAt(3545, 2600), {3300, 2175, 540, 900}},
        {"at the string of rink 1", 1, jackAt(2380, 2000), {2430 - 540, 1575, 540, 900}},
        {"at the bank of rink 1", 1, jackAt(100, 2000), {120, 1575, 540, 900}},
        {"at the left string of rink 3", 3, jackAt(4700, 3000), {4740, 2565, 540, 900}},
        {"at the bank of rink 4", 4, jackAt(9300, 3000), {9345 - 540, 2565, 540, 900}},
        {"in the ditch", 3, jackAt(5865, kJackDitchTop), {5610, head::kShownTop, 540, 900}},
        {"near the mat", 4, jackAt(8175, 6700), {7920, head::kTurfBottom - 900, 540, 900}},
    };
    for (const Case& c : cases) {
        const Area v = head::viewAround(c.rink, c.jack);
        EXPECT_EQ(v, c.view) << c.what << ": " << v.left << ',' << v.top;
        const Area strip = head::rinkStrip(c.rink);
        EXPECT_GE(v.left, strip.left) << c.what;
        EXPECT_LE(v.right(), strip.right()) << c.what;
        EXPECT_TRUE(head::inView(v, c.jack, kJackSize, kJackSize)) << c.what;
        EXPECT_EQ(v.left % 15, 0) << c.what;
        EXPECT_EQ(v.top % 15, 0) << c.what;
    }
    EXPECT_TRUE(head::showsDitch(head::viewAround(3, jackAt(5865, kJackDitchTop))));
    EXPECT_FALSE(head::showsDitch(head::viewAround(3, jackAt(5865, 2000))));
}

TEST(Head, ThePanelStandsOnAnotherRinkThanTheMatchAndPractice)
{
    for (int rink = 1; rink <= 4; ++rink) {
        const int panel = head::panelRink(rink);
        EXPECT_EQ(std::abs(panel - rink), 1) << rink;
        // Practice's panel stands over rink 4 for rinks 1 and 2, else over rink 1.
        EXPECT_NE(panel, rink <= 2 ? 4 : 1) << rink;
        EXPECT_FALSE(head::rinkStrip(panel).overlaps(head::rinkStrip(rink))) << rink;
    }
}

TEST(Head, APieceShowsWhenAnyPartOfItIsInView)
{
    const head::Area v{1000, 2000, 540, 900};
    struct Case {
        Piece p;
        bool shown;
    };
    const Case cases[] = {
        {{1000 - kBowlWidth + 1, 2000, true, ""}, true},
        {{1000 - kBowlWidth, 2000, true, ""}, false},
        {{1539, 2599, true, ""}, true},
        {{1540, 2000, true, ""}, false},
        {{1200, 2000 - kBowlHeight, true, ""}, false},
        {{1200, 2200, false, ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(head::inView(v, c.p, kBowlWidth, kBowlHeight), c.shown) << c.p.left << ',' << c.p.top;
}

}  // namespace
}  // namespace kestamo::green
