// The run of a bowl and what it meets on the way.
#include <gtest/gtest.h>

#include "GreenFixture.h"
#include "../support/CaseName.h"

namespace kestamo::green {
namespace {

using namespace green::testing;

// Weight 29 with the far end 205 left gives hand 1, DriftDiv 17 and Drift0 12. Undisturbed, with
// the jack in the ditch, the bowl takes all 140 steps, widest() reports 618, and it rests 15 left
// of the mat and 4060 above it, the travel 29 × 140.
TEST(Run, WorkedExampleSwingsOutAndCurlsBack)
{
    const Delivery d = aimed(1, 29, -205);
    EXPECT_EQ(d.Hand, 1);
    EXPECT_EQ(d.DriftDiv, 17);
    EXPECT_EQ(d.Drift0, 12);

    MatchState s = freshMatch(1);
    Random rng(1);
    BowlRun run(s, d, rng);
    run.runToEnd();
    EXPECT_EQ(run.steps(), 140);
    EXPECT_EQ(run.widest(), 618);
    const Piece& b = s.bowl(bowl1a);
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.left, s.MatLeft - 15);
    EXPECT_EQ(b.top, s.MatTop - 4060);
    EXPECT_EQ(b.sprite, "BLACKL3");
    // After the run Pass is 10 and Busy 1, which keep the keys closed while the bowl settles, and
    // the aim line is hidden.
    EXPECT_EQ(s.Pass, 10);
    EXPECT_EQ(s.Busy, 1);
    EXPECT_FALSE(s.lineShown);
}

struct EndCase {
    const char* what;
    int weight;
    int offset;
    bool inPlay;
    int steps;  // 0: not checked
};

class RunEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnd, BowlRestsOrIsTakenOut)
{
    const EndCase c = GetParam();
    MatchState s = freshMatch(1);
    Random rng(7);
    BowlRun run(s, aimed(1, c.weight, c.offset), rng);
    run.runToEnd();
    const Piece& b = s.bowl(bowl1a);
    EXPECT_EQ(b.visible, c.inPlay) << c.what;
    // A bowl taken out of play is hidden and moved to 0,0.
    if (!c.inPlay) {
        EXPECT_EQ(b.left, 0) << c.what;
        EXPECT_EQ(b.top, 0) << c.what;
    }
    if (c.steps) {
        EXPECT_EQ(run.steps(), c.steps) << c.what;
    }
}

// Weights 41 and 50 reach the ditch and, not touching, go out. Weights 8 and 1 stop short and are
// removed after all 140 steps, while 9 stays. A wide heavy aim leaves rink 1 at step 36, and a
// straight heavy one bends off the green.
INSTANTIATE_TEST_SUITE_P(
    Table, RunEnd,
    ::testing::Values(EndCase{"weight 41 reaches the ditch", 41, -100, false, 0},
                      EndCase{"weight 50 reaches the ditch", 50, -60, false, 0},
                      EndCase{"weight 40 stops on the green", 40, -100, true, 140},
                      EndCase{"weight 8 is short", 8, -30, false, 140},
                      EndCase{"weight 1 is short", 1, -30, false, 140},
                      EndCase{"weight 9 is long enough", 9, -30, true, 140},
                      EndCase{"drifted left of 70 on rink 1", 50, -330, false, 36},
                      EndCase{"straight and heavy bends off the green", 30, 0, false, 0}),
    kestamo::test::ByWhat{});

TEST(Run, HeavyBowlStopsAt920AndOnlyAToucherStays)
{
    for (int weight : {41, 45, 50}) {
        // Without touching the jack it is out as soon as it reaches the ditch.
        MatchState s = freshMatch(1);
        Random rng(1);
        BowlRun plain(s, aimed(1, weight, -100), rng);
        plain.runToEnd();
        // Without the toucher flag the run ends between kStopTop and kDitchTop with the bowl out.
        EXPECT_GT(plain.posTop(), kStopTop) << weight;
        EXPECT_LE(plain.posTop(), kDitchTop) << weight;
        EXPECT_FALSE(s.bowl(bowl1a).visible) << weight;

        // A toucher runs on to 920 and rests at 930.
        s = freshMatch(1);
        // Setting Toucher before the run makes the bowl count as having touched the jack. rng
        // carries on from the plain run.
        s.Toucher[bowl1a] = 1;
        BowlRun toucher(s, aimed(1, weight, -100), rng);
        toucher.runToEnd();
        EXPECT_EQ(toucher.posTop(), kStopTop) << weight;
        // Each step lifts the bowl by its weight, so the count is the ceiling of (6640 − kStopTop)
        // / weight.
        EXPECT_EQ(toucher.steps(), (6640 - kStopTop + weight - 1) / weight) << weight;
        EXPECT_TRUE(s.bowl(bowl1a).visible) << weight;
        EXPECT_EQ(s.bowl(bowl1a).top, kToucherDitchTop) << weight;
    }
}

TEST(Run, StraightDeliveryBendsLeftFromStep36)
{
    // Straight on rink 2 gives hand 2 and Drift0 0, so the bowl holds the mat's left, 30 left of
    // the line's near end, for 35 steps. path[i] is the state after step i + 1: at step 36 the
    // drift turns to −3 and the left moves 3 per step, ending over 1000 left of the mat.
    const Delivery d = aimed(2, 30, 0);
    EXPECT_EQ(d.Hand, 2);
    EXPECT_EQ(d.Drift0, 0);
    const auto path = pathOf(d, 2);
    const int mat = lineNearX(2) - 30;
    for (int i = 0; i < 35; ++i)
        ASSERT_EQ(path[i].left, mat) << "step " << i + 1;
    EXPECT_EQ(path[35].drift, -3);
    EXPECT_EQ(path[35].left, mat - 3);
    EXPECT_EQ(path[36].left, mat - 6);
    EXPECT_LT(path.back().left, mat - 1000);
}

TEST(Run, StagePicturesFollowTheDrift)
{
    MatchState s = freshMatch(1);
    s.Lab1 = 4;
    Random rng(1);
    // A starting drift of 1 to 3 shows stage 2 at once.
    BowlRun small(s, aimed(1, 29, -40), rng);
    small.step();
    EXPECT_EQ(s.bowl(bowl1a).sprite, "REDL2");

    s = freshMatch(1);
    s.Lab1 = 4;
    BowlRun run(s, aimed(1, 29, 205), rng);
    run.step();
    EXPECT_EQ(s.bowl(bowl1a).sprite, "REDR1");
    run.runToEnd();
    EXPECT_EQ(s.bowl(bowl1a).sprite, "REDR3");
}

TEST(Run, DelayOnlyWithAPersonAndGrowingAfterAQuarter)
{
    MatchState s = freshMatch(1);
    Random rng(1);
    BowlRun none(s, aimed(1, 29, -205), rng);
    none.runToEnd();
    // freshMatch has Play 0, so delay() stays 0 throughout.
    EXPECT_EQ(none.delay(), 0.0);

    s = freshMatch(1);
    s.Play = 2;
    BowlRun run(s, aimed(1, 29, -205), rng);
    // With Play 2 the delay is 0.01 for the first 35 steps, then grows 0.001 per step, reaching
    // 0.115 after 140. Summed before each step: 140 × 0.01 + 0.001 × (0 + 1 + … + 104) = 1.4 +
    // 5.46 = 6.86.
    double total = 0;
    while (!run.finished()) {
        total += run.delay();
        if (run.steps() < 35) {
            EXPECT_DOUBLE_EQ(run.delay(), 0.01);
        }
        run.step();
    }
    EXPECT_NEAR(run.delay(), 0.01 + 0.001 * 105, 1e-9);
    EXPECT_NEAR(total, 6.86, 0.001);
}

struct JackBand {
    int hand;
    int d;         // bowl left minus jack left when they meet
    int sideways;  // expected move of the jack's left
};

class JackStrike : public ::testing::TestWithParam<JackBand> {};

TEST_P(JackStrike, JackMovesUpAndBySideBand)
{
    const JackBand c = GetParam();
    const Delivery d = aimed(2, 40, c.hand == 1 ? -150 : 150);
    ASSERT_EQ(d.Hand, c.hand);
    ASSERT_EQ(d.Drift0, 12);
    const int k = 20;
    const auto path = pathOf(d, 2);
    const StepAt at = path[k - 1];

    MatchState s = freshMatch(2);
    // The jack goes 30 above the bowl's step-20 spot and d to its side, so steps 1 to 19 leave it
    // alone and step 20 strikes it.
    const int jackLeft = at.left - c.d;
    const int jackTop = at.top - 30;
    s.jack.left = jackLeft;
    s.jack.top = jackTop;
    Random rng(1);
    BowlRun run(s, d, rng);
    for (int i = 1; i < k; ++i) {
        run.step();
        ASSERT_EQ(s.jack.left, jackLeft) << "struck early at step " << i;
    }
    run.step();
    // A strike lifts the jack 45 twips, shifts it by the band's amount and marks the striker a
    // toucher.
    EXPECT_EQ(s.jack.top, jackTop - 45);
    EXPECT_EQ(s.jack.left, jackLeft + c.sideways) << "hand " << c.hand << " d " << c.d;
    EXPECT_EQ(s.Toucher[bowl1a], 1);
}

// Bands read from the cases' edges. Hand 1: d ≤ −55 moves the jack +38, −54 to −25 gives +12, −24
// to 15 gives 0, and 16 up gives −38. Hand 2: d ≤ −56 gives +38, −55 to −26 gives 0, −25 to 14
// gives −12, and 15 up gives −38.
INSTANTIATE_TEST_SUITE_P(
    Table, JackStrike,
    ::testing::Values(JackBand{1, -65, 38}, JackBand{1, -55, 38}, JackBand{1, -54, 12},
                      JackBand{1, -25, 12}, JackBand{1, -24, 0}, JackBand{1, 10, 0},
                      JackBand{1, 15, 0}, JackBand{1, 16, -38}, JackBand{1, 35, -38},
                      JackBand{2, -65, 38}, JackBand{2, -56, 38}, JackBand{2, -55, 0},
                      JackBand{2, -26, 0}, JackBand{2, -25, -12}, JackBand{2, 10, -12},
                      JackBand{2, 14, -12}, JackBand{2, 15, -38}, JackBand{2, 35, -38}),
    [](const ::testing::TestParamInfo<JackBand>& info) {
        // hand 1, meeting 65 to the left: hand1_left65
        const int d = info.param.d;
        return "hand" + std::to_string(info.param.hand) + (d < 0 ? "_left" : "_right") + std::to_string(d < 0 ? -d : d);
    });

TEST(Interaction, JackKnockedIntoTheDitchRestsAt940AndToucherAt930)
{
    const Delivery d = aimed(2, 45, 150);
    const auto path = pathOf(d, 2);
    // The step at which the bowl is just low enough to send the jack over 980.
    const std::size_t k = stepSendingTheJackIntoTheDitch(path);
    ASSERT_LT(k, path.size());
    MatchState s = freshMatch(2);
    // path[k] is the bowl's spot after step k + 1. A jack 30 above it is lifted 45 by that strike
    // to a top no greater than kDitchTop.
    s.jack.left = path[k].left;
    s.jack.top = path[k].top - 30;
    Random rng(1);
    BowlRun run(s, d, rng);
    run.runToEnd();
    // The jack rests at kJackDitchTop, and the striker, now a toucher, rests at kToucherDitchTop
    // instead of going out.
    EXPECT_EQ(s.jack.top, kJackDitchTop);
    EXPECT_EQ(s.Toucher[bowl1a], 1);
    const Piece& b = s.bowl(bowl1a);
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.top, kToucherDitchTop);
}

TEST(Interaction, ToucherInTheDitchTakesPartInNoCollision)
{
    const Delivery d = aimed(1, 45, -100);
    const auto path = pathOf(d, 1);
    MatchState s = freshMatch(1);
    // bowl2a lies in the ditch as a toucher right where the new bowl arrives.
    const Piece ditch{path.back().left, kToucherDitchTop, true, "BROWNR2"};
    s.bowl(bowl2a) = ditch;
    s.Toucher[bowl2a] = 1;
    Random rng(1);
    BowlRun run(s, d, rng);
    run.runToEnd();
    // The ditch toucher is left exactly as placed, though the running bowl ends on its spot.
    EXPECT_EQ(s.bowl(bowl2a), ditch);
    EXPECT_FALSE(s.bowl(bowl1a).visible);  // no toucher itself: out of play
}

TEST(Interaction, OnlyTheDeliveredBowlBecomesAToucher)
{
    const Delivery d = aimed(1, 30, 0);
    const auto path = pathOf(d, 1);
    // path[29] is the bowl's spot after step 30. bowl2a goes 60 above it, and the jack 60 above
    // bowl2a and 10 right, so the knocked bowl can reach the jack.
    const StepAt at = path[29];
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        MatchState s = freshMatch(1);
        Piece& other = s.bowl(bowl2a);
        other.left = at.left;
        other.top = at.top - 60;
        s.jack.left = other.left + 10;
        s.jack.top = other.top - 60;
        const Piece jackBefore = s.jack;
        const int otherTop = other.top;
        Random rng(seed);
        BowlRun run(s, d, rng);
        // Steps until bowl2a first moves, or until step() returns false at the end of the run.
        while (s.bowl(bowl2a).top == otherTop && run.step()) {
        }
        // For every seed the knocked bowl rises 45 and moves the jack, yet neither bowl is marked
        // a toucher.
        ASSERT_EQ(s.bowl(bowl2a).top, otherTop - 45) << "seed " << seed;
        EXPECT_NE(s.jack, jackBefore) << "the knocked bowl reached the jack, seed " << seed;
        EXPECT_EQ(s.Toucher[bowl2a], 0) << "seed " << seed;
        EXPECT_EQ(s.Toucher[bowl1a], 0) << "seed " << seed;
    }
}

TEST(Interaction, ABowlLyingUnderTheRunningOneIsNoToucher)
{
    // Bowls not interacting: bowl2a lies exactly where the new bowl passes
    // when it strikes the jack.
    const Delivery d = aimed(2, 40, -150);
    const auto path = pathOf(d, 2);
    const StepAt at = path[19];
    MatchState s = freshMatch(2);
    // Inter 2 turns off bowl-on-bowl strikes. bowl2a sits at the bowl's very step-20 spot and is
    // passed over, while the jack, 30 above and 10 left, is struck.
    s.Inter = 2;
    s.bowl(bowl2a) = Piece{at.left, at.top, true, "BROWNR2"};
    s.jack.left = at.left - 10;
    s.jack.top = at.top - 30;
    Random rng(1);
    BowlRun run(s, d, rng);
    for (int i = 0; i < 20; ++i)
        run.step();
    // 75 is the 30 the jack was placed above plus the 45 of the strike.
    EXPECT_EQ(s.jack.top, at.top - 75);
    EXPECT_EQ(s.Toucher[bowl1a], 1);
    EXPECT_EQ(s.Toucher[bowl2a], 0);
}

TEST(Interaction, ToucherTakenOffTheRinkStaysOutAndStopsNoLaterBowl)
{
    // A bowl that touches the jack early and then curls off rink 2.
    const Delivery d = aimed(2, 36, 75);
    const auto path = pathOf(d, 2);
    // Weight 36 with the far end 75 right ends off rink 2. The jack is placed so the bowl meets it
    // at step 20.
    ASSERT_TRUE(offRink(2, path.back().left));
    const StepAt at = path[19];
    MatchState s = freshMatch(2);
    s.jack.left = at.left - 10;
    s.jack.top = at.top - 30;
    Random rng(1);
    deliver(s, d, rng);
    ASSERT_EQ(s.Toucher[bowl1a], 1);
    // Taken out, the toucher is hidden at 0,0 but keeps its sprite.
    const Piece out{0, 0, false, s.bowl(bowl1a).sprite};
    ASSERT_EQ(s.bowl(bowl1a), out);
    // afterBowl moves play on to slot 2, bowl2a's.
    afterBowl(s, rng);

    // The next bowl of the end runs its full course; the toucher stays out.
    BowlRun run(s, aimed(2, 29, -205), rng);
    run.runToEnd();
    // The out-of-play toucher takes no part: the next bowl runs the same 140 steps to the worked
    // example's rest, and side 2 holds the only shot.
    EXPECT_EQ(run.steps(), 140);
    EXPECT_EQ(s.bowl(bowl1a), out);
    const Piece& next = s.bowl(bowl2a);
    EXPECT_TRUE(next.visible);
    EXPECT_EQ(next.left, s.MatLeft - 15);
    EXPECT_EQ(next.top, s.MatTop - 4060);
    measureShots(s);
    EXPECT_EQ(s.Shot1, 0);
    EXPECT_EQ(s.Shot2, 1);
}

TEST(Interaction, StruckBowlIsKnockedUpAndStrikerSlows)
{
    const Delivery d = aimed(1, 29, -205);
    MatchState s = freshMatch(1);
    Random rng(3);
    deliver(s, d, rng);
    const Piece first = s.bowl(bowl1a);
    afterBowl(s, rng);

    // The same delivery again meets the first bowl. The first is knocked at least 45 up, and the
    // striker stops before 140 steps and leaves its old top.
    BowlRun run(s, d, rng);
    run.runToEnd();
    const Piece struck = s.bowl(bowl1a);
    EXPECT_LE(struck.top, first.top - 45);
    EXPECT_LT(run.steps(), 140);
    EXPECT_NE(s.bowl(bowl2a).top, first.top);
}

TEST(Interaction, WithoutInteractionASecondBowlRestsOnTheFirst)
{
    const Delivery d = aimed(1, 29, -205);
    // Jack top 2300 and Inter 2: two identical deliveries end on one spot, the second resting on
    // the first.
    MatchState s = freshMatch(1, 2300);
    s.Inter = 2;
    Random rng(3);
    deliver(s, d, rng);
    afterBowl(s, rng);
    deliver(s, d, rng);
    const Piece a = s.bowl(bowl1a);
    const Piece b = s.bowl(bowl2a);
    EXPECT_TRUE(a.visible);
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    // Slots 1 and 2 measure the same distance, below kWaitingDistance.
    const auto dist = allSlotDistances(s);
    EXPECT_EQ(dist[0], dist[1]);
    EXPECT_LT(dist[0], kWaitingDistance);
    // Equal distances: the lower slot holds the shot.
    EXPECT_EQ(s.Shot1, 1);
    EXPECT_EQ(s.Shot2, 0);
}

TEST(Interaction, PileUpSettlesWithinTheBound)
{
    const Delivery d = aimed(1, 30, 0);
    const auto path = pathOf(d, 1);
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        MatchState s = freshMatch(1);
        const StepAt at = path[60];
        // Every box from bowl1b on is heaped near the bowl's step-61 spot, 5 twips apart in height
        // and 0, 10 or 20 to the side, with the jack 50 above.
        for (int b = bowl1b; b < kBowls; ++b)
            s.bowls[b] = Piece{at.left + (b % 3) * 10, at.top - 5 * b, true, "BLACKL2"};
        s.jack.left = at.left;
        s.jack.top = at.top - 50;
        Random rng(seed);
        BowlRun run(s, d, rng);
        run.runToEnd();
        EXPECT_TRUE(run.finished());
        // Across 50 seeds the chain of strikes must settle without any scan cut short.
        EXPECT_EQ(run.scansCutShort(), 0) << "seed " << seed;
    }
}

TEST(Run, RinkLimitsAtTheEnd)
{
    struct Case {
        int rink;
        int left;
        bool off;
    };
    // The cases sit on each limit: rink 1 holds lefts up to 2390, and rink 2 from 2380 to 4700, so
    // the two share 2380 to 2390. Rink 3 is off at 4689 and holds up to 7010, and rink 4 holds
    // from 7000.
    for (const Case c : {Case{1, 2390, false}, Case{1, 2391, true}, Case{2, 2379, true},
                         Case{2, 2380, false}, Case{2, 4700, false}, Case{2, 4701, true},
                         Case{3, 4689, true}, Case{3, 7010, false}, Case{3, 7011, true},
                         Case{4, 6999, true}, Case{4, 7000, false}})
        EXPECT_EQ(offRink(c.rink, c.left), c.off) << c.rink << " " << c.left;
}

}  // namespace
}  // namespace kestamo::green

// Steps are timed from the start of the run: however long each step takes to
// handle and draw (below its delay), the run lasts the sum of its delays.
TEST(RunScheduleTest, HandlingTimeDoesNotAddUp)
{
    // Handling of up to 9 ms per step stays below the 10 ms starting delay, which grows 1 ms per
    // step after step 35. The delays sum to 1400 + (1 + … + 104) = 6860 ms, and the end time must
    // stay within 1 ms of that.
    for (const double handlingMs : {0.0, 1.0, 4.0, 9.0}) {
        kestamo::green::RunSchedule schedule;
        double now = 0;
        double delays = 0;
        double delay = 10;
        for (int step = 0; step < 140; ++step) {
            now += handlingMs;  // the step itself
            // waitMs takes the step's delay and the current time, and returns the wait until the
            // step's due time counted from the start.
            const int wait = schedule.waitMs(delay, now);
            delays += delay;
            now += wait;        // the timer fires on time
            if (step >= 35)
                delay += 1;
        }
        EXPECT_NEAR(now, delays, 1.0) << handlingMs;
    }
}

// A step already late waits for nothing and the next one catches up.
TEST(RunScheduleTest, LateStepsCatchUp)
{
    kestamo::green::RunSchedule schedule;
    // Due times add up from the first call at 0: 10, 20, 30. A late step gets 0 and the next still
    // aims at 30.
    EXPECT_EQ(schedule.waitMs(10, 0), 10);
    EXPECT_EQ(schedule.waitMs(10, 25), 0);   // due at 20, already 25
    EXPECT_EQ(schedule.waitMs(10, 26), 4);   // due at 30
}

namespace kestamo::green {
namespace {

using namespace green::testing;

// The traced path is the run itself: it leaves from the mat, every later
// point is where a step left the bowl (checked against the pieces after each
// step), and it ends where the bowl rests. Struck pieces start where they stood.
TEST(Run, PathsAreTheRunsStepsFromTheMatToRest)
{
    struct Case {
        const char* what;
        int weight;
        int offset;
    };
    const Case cases[] = {{"a draw to the jack", 29, -205}, {"a short one", 12, 150}, {"a drive through the ditch", 50, 0}};
    for (const auto& c : cases) {
        MatchState s = freshMatch(1);
        Random rng(3);
        BowlRun run(s, aimed(1, c.weight, c.offset), rng);
        // The recorded path starts at the mat with step 0, so the reference does too. Later points
        // are added only when the visible bowl moves.
        std::vector<PathPoint> seen{{s.MatLeft, s.MatTop, 0}};
        while (true) {
            const bool goesOn = run.step();
            const Piece& b = s.bowl(bowl1a);
            if (b.visible && (b.left != seen.back().left || b.top != seen.back().top))
                seen.push_back({b.left, b.top, run.steps()});
            if (!goesOn)
                break;
        }
        // paths() is indexed by box, with kJackPath for the jack.
        const Path& path = run.paths()[bowl1a];
        EXPECT_EQ(path, seen) << c.what;
        const Piece& rest = s.bowl(bowl1a);
        if (rest.visible) {
            EXPECT_EQ(path.back().left, rest.left) << c.what;
            EXPECT_EQ(path.back().top, rest.top) << c.what;
        }
        // Step numbers in a path only rise.
        for (std::size_t i = 1; i < path.size(); ++i)
            EXPECT_GT(path[i].step, path[i - 1].step) << c.what;
        // Undisturbed, no other box gets a path.
        for (int other = bowl1b; other <= bowl2d; ++other)
            EXPECT_TRUE(run.paths()[other].empty()) << c.what << ": nothing else was touched";
    }

    // A bowl that runs into the jack moves it: the jack's path starts where it lay.
    MatchState s = freshMatch(1, 2600);
    const Piece jackBefore = s.jack;
    Random rng(1);
    BowlRun run(s, aimed(1, 29, -205), rng);
    run.runToEnd();
    ASSERT_FALSE(s.jack == jackBefore) << "the bowl was meant to strike the jack";
    const Path& jack = run.paths()[kJackPath];
    ASSERT_GE(jack.size(), 2u);
    // The jack's path begins where it lay before the run, at step 0, and holds at least one
    // further point.
    EXPECT_EQ(jack.front(), (PathPoint{jackBefore.left, jackBefore.top, 0}));
    if (s.jack.visible) {
        EXPECT_EQ(jack.back().left, s.jack.left);
        EXPECT_EQ(jack.back().top, s.jack.top);
    }
}

}  // namespace
}  // namespace kestamo::green
