// The head up close: the part of the green it shows and where its panel
// stands; the distances in metres it shares with practice.
#include <gtest/gtest.h>

#include <cmath>

#include "GreenFixture.h"
#include "green/HeadRules.h"
#include "green/Metres.h"
#include "green/Players.h"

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

// A bowl wholly in view is drawn; one the edge would cut, or one level with
// the view beside it, is an arrow on the edge nearest it; one above or below
// the view and clear of it is not shown.
TEST(Head, BowlsCutByTheEdgeOrBesideTheViewShowAsArrows)
{
    const head::Area v{1000, 2000, 540, 900};
    using E = head::Edge;
    struct Case {
        const char* what;
        Piece p;
        bool whole;
        bool arrow;
        E edge;
        int x;
        int y;
    };
    const int w = kBowlWidth;
    const int h = kBowlHeight;
    const Case cases[] = {
        {"wholly in, at the left edge", {1000, 2400, true, ""}, true, false, E::left, 0, 0},
        {"wholly in, at the bottom right corner", {1540 - w, 2900 - h, true, ""}, true, false, E::left, 0, 0},
        {"cut by the left edge", {1000 - w / 2 + 10, 2400, true, ""}, false, true, E::left, 1000, 2400 + h / 2},
        {"cut by the right edge", {1540 - w / 2, 2400, true, ""}, false, true, E::right, 1540, 2400 + h / 2},
        {"beside, well left", {200, 2500, true, ""}, false, true, E::left, 1000, 2500 + h / 2},
        {"beside, right, level with the top corner", {2000, 1990, true, ""}, false, true, E::right, 1540,
         2000 + head::kArrowInset},
        {"cut by the top edge", {1200, 2000 - h / 2 - 5, true, ""}, false, true, E::top, 1200 + w / 2, 2000},
        {"cut by the bottom edge", {1200, 2900 - 20, true, ""}, false, true, E::bottom, 1200 + w / 2, 2900},
        {"cut at the corner, nearer the side", {1540 - 20, 2000 - 10, true, ""}, false, true, E::right, 1540,
         2000 + head::kArrowInset},
        {"short of the view", {1200, 4000, true, ""}, false, false, E::left, 0, 0},
        {"in the ditch above it", {1200, 1000, true, ""}, false, false, E::left, 0, 0},
        {"out of play", {1200, 2400, false, ""}, false, false, E::left, 0, 0},
    };
    for (const Case& c : cases) {
        const head::Shown s = head::showBowl(v, c.p, w, h);
        EXPECT_EQ(s.whole, c.whole) << c.what;
        EXPECT_EQ(s.arrow, c.arrow) << c.what;
        if (!c.arrow)
            continue;
        EXPECT_EQ(s.edge, c.edge) << c.what;
        EXPECT_EQ(s.x, c.x) << c.what;
        EXPECT_EQ(s.y, c.y) << c.what;
    }
}

// The legend names each side as the match record does.
TEST(Head, TheLegendNamesTheSides)
{
    struct Case {
        int play;
        int ai1;
        int ai2;
        bool solo;
        const char* name1;
        const char* name2;
    };
    const Case cases[] = {
        {1, kPersonCode, 3, false, "Me", "A2"}, {2, 1, 2, false, "Player 1", "Player 2"},
        {0, 9, 12, false, "DS", "NT"},          {1, 11, 10, false, "ST", "GP"},
        {1, 1, 2, true, "Me", "Me"},             {0, 0, 13, false, "?", "?"},
    };
    for (const Case& c : cases) {
        MatchState s;
        s.Play = c.play;
        s.AI1 = c.ai1;
        s.AI2 = c.ai2;
        s.soloEnd = c.solo;
        EXPECT_EQ(head::sideName(s, 1), c.name1) << c.play << ' ' << c.ai1;
        EXPECT_EQ(head::sideName(s, 2), c.name2) << c.play << ' ' << c.ai2;
    }
}

}  // namespace
}  // namespace kestamo::green
