// The coach's words for a bowl at rest, and the lesson's steps in order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coach/CoachAdvice.h"
#include "coach/Lesson.h"
#include "green/Match.h"
#include "green/Metres.h"
#include "practice/PracticeRules.h"
#include "../support/CaseName.h"

namespace kestamo::coach {
namespace {

// The jack's top-left in twips; startRound in the green test below is given the same top, so the
// table's bowls and the real runs measure from one jack.
constexpr int kJackLeft = 1245;
constexpr int kJackTop = 2600;

green::Piece jackPiece()
{
    return {kJackLeft, kJackTop, true, "JACK"};
}

// Metres to twips at the run's own scale, rounded to the nearest twip.
int twips(double metres)
{
    return static_cast<int>(std::lround(metres * green::kRunTwips / green::kRunMetres));
}

// A bowl whose centre lies `along` metres beyond the jack's (negative: short)
// and `aside` to its right (negative: left).
green::Piece bowlAt(double along, double aside)
{
    // The jack's centre; the bowl's top-left is then set so that its centre sits at the offset.
    // "Along" is subtracted from Y, so a long bowl lies higher on the green than the jack.
    const double jackX = kJackLeft + green::kJackSize / 2.0;
    const double jackY = kJackTop + green::kJackSize / 2.0;
    return {static_cast<int>(std::lround(jackX + twips(aside) - green::kBowlWidth / 2.0)),
            static_cast<int>(std::lround(jackY - twips(along) - green::kBowlHeight / 2.0)), true, "BLACKL1"};
}

// `what` names the case for the test name; `said` is the whole sentence, compared exactly.
struct AdviceCase {
    const char* what;
    Rest rest;
    const char* said;
};

// A bowl at rest in play beside a visible jack on rink 1. The last-position fields stay 0 because
// they are only read for a bowl out of play.
Rest at(double along, double aside)
{
    return {bowlAt(along, aside), jackPiece(), 0, 0, 1};
}

// A bowl gone from play. Its last left and top are the only clue to where it went, so they decide
// between the ditch and either side of the rink.
Rest outOfPlay(int lastLeft, int lastTop)
{
    return {{0, 0, false, ""}, jackPiece(), lastLeft, lastTop, 1};
}

class Advice : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(Advice, SaysWhereTheBowlLiesAndWhatToChange)
{
    EXPECT_EQ(adviceFor(GetParam().rest), GetParam().said);
}

// Distances are spoken without sign: "short" or "long" carries the direction, and "left" or
// "right" the side. The out-of-play cases give only last positions, so the sentence names the
// place and not a miss.
const AdviceCase kAdvice[] = {
    {"short and a little left", at(-2.10, -0.40), "2 m 10 short and 40 cm left: a little more weight."},
    {"close enough both ways", at(0.30, 0.20), "30 cm long and 20 cm right: a good bowl, the same again."},
    {"good weight wide right", at(-0.20, 1.00), "20 cm short and 1 m right: good weight; move the line a little left."},
    {"long and well left", at(4.00, -2.50), "4 m long and 2 m 50 left: less weight, and move the line right."},
    {"far short on the line", at(-11.0, 0.0), "11 m short and on its line: much more weight."},
    {"level beside the jack", at(0.0, 0.70), "Level with the jack and 70 cm right: good weight; move the line a little left."},
    {"just past the little mark", at(-3.5, 0.0), "3 m 50 short and on its line: more weight."},
    {"into the ditch", outOfPlay(1200, 950),
     "Into the ditch and out of play, at least 10 m 45 long: much less weight."},
    {"off the rink on the left", outOfPlay(40, 3000),
     "Off the rink on the left and out of play: move the line right, not so wide."},
    {"off the rink on the right", outOfPlay(2400, 3000),
     "Off the rink on the right and out of play: move the line left, not so wide."},
    {"the jack knocked out", {bowlAt(0.5, 0.5), {0, 0, false, ""}, 0, 0, 1}, "The jack was knocked out of play."},
};
// caseName builds each case's name from `what` and its index.
INSTANTIATE_TEST_SUITE_P(Coach, Advice, ::testing::ValuesIn(kAdvice),
                         [](const auto& info) { return test::caseName(info.param.what, info.index); });

// Short and long, left and right, as the bowl really runs on the green: a
// light bowl stops short, and a line moved right ends a bowl farther right,
// on either hand, as the advice to move the line assumes.
TEST(Coach, TheAdvicesDirectionsHoldOnTheGreen)
{
    // Each run starts a fresh practice round and sets the line's far end `presses` aim steps from
    // the straight near line. The seed is fixed at 3, so identical arguments give identical rests.
    const auto runTo = [](int weight, int presses) {
        green::MatchState s;
        practice::startRound(s, {1, 5, true, 1}, kJackTop);
        const int nearX = green::lineNearX(1);
        s.lineFarX = nearX + presses * green::kAimStep;
        Random rng(3);
        green::BowlRun run(s, *green::deliveryValues(weight, s.lineFarX, nearX), rng);
        run.runToEnd();
        return Rest{s.bowl(green::bowl1a), s.jack, 0, 0, 1};
    };
    // The weight that reaches the jack, taking one weight step per 140 twips from just above the
    // near line up to the jack's top.
    const int toJack = (green::kLineNearY - 10 - kJackTop) / 140;
    // Six steps under and over that weight must land short and long, and the advice must ask for
    // more and less weight.
    const Rest light = runTo(toJack - 6, -12);
    EXPECT_LT(missOf(light.bowl, light.jack).along, 0);
    EXPECT_NE(adviceFor(light).find(" short and "), std::string::npos) << adviceFor(light);
    EXPECT_NE(adviceFor(light).find("more weight"), std::string::npos) << adviceFor(light);
    const Rest heavy = runTo(toJack + 6, -12);
    EXPECT_GT(missOf(heavy.bowl, heavy.jack).along, 0);
    EXPECT_NE(adviceFor(heavy).find("less weight"), std::string::npos) << adviceFor(heavy);

    // On one hand: across straight a bowl curls the other way.
    int compared = 0;
    // Each line is compared with one two presses farther right, and the bowl must come to rest
    // farther right.
    for (int presses = -22; presses < 20; ++presses) {
        const Rest here = runTo(toJack, presses);
        const Rest right = runTo(toJack, presses + 2);
        // Skips presses -2 and -1, whose pair crosses the straight line; there the bowl changes
        // hand and curls the other way.
        if (presses < 0 && presses + 2 >= 0)
            continue;
        // A bowl out of play has no miss to compare.
        if (!here.bowl.visible || !right.bowl.visible)
            continue;
        EXPECT_LT(missOf(here.bowl, here.jack).aside, missOf(right.bowl, right.jack).aside) << presses << " presses";
        ++compared;
    }
    // Of the 42 pairs, 40 remain after the skips; more than 20 must still have been compared with
    // both bowls in play.
    EXPECT_GT(compared, 20);

    // The line the coach suggests draws to the jack on either hand.
    green::MatchState s;
    practice::startRound(s, {1, 5, true, 1}, kJackTop);
    // The suggested line must be at least as wide as the lesson demands and must bring the bowl
    // within half a metre of the jack's line.
    for (bool left : {true, false}) {
        const int presses = pressesForJack(s, toJack, left);
        EXPECT_GE(presses, kWideEnough);
        const Rest drawn = runTo(toJack, left ? -presses : presses);
        EXPECT_LT(std::abs(missOf(drawn.bowl, drawn.jack).aside), 0.5) << presses << (left ? " left" : " right");
    }
}

TEST(Coach, DistancesAndTheMeterInAPlayersWords)
{
    // The sign is dropped. Centimetres are always two digits after "m", as in "1 m 05", and whole
    // metres drop them. Below a metre the distance is given in cm, and 0.999 rounds up to "1 m".
    EXPECT_EQ(distanceWords(2.10), "2 m 10");
    EXPECT_EQ(distanceWords(-2.10), "2 m 10");
    EXPECT_EQ(distanceWords(1.05), "1 m 05");
    EXPECT_EQ(distanceWords(3.0), "3 m");
    EXPECT_EQ(distanceWords(0.4), "40 cm");
    EXPECT_EQ(distanceWords(0.999), "1 m");
    // Meter values are turned into a rough height on the meter, one phrase per checked value.
    EXPECT_EQ(meterWords(3), "only a little way up");
    EXPECT_EQ(meterWords(17), "about a third of the way up");
    EXPECT_EQ(meterWords(25), "about half way up");
    EXPECT_EQ(meterWords(37), "about three quarters of the way up");
    EXPECT_EQ(meterWords(48), "nearly at the top");
}

// Heading and lines in one string, so says() can find words anywhere on the panel.
std::string joined(const Lesson& l)
{
    std::string all = l.heading();
    for (const std::string& line : l.lines())
        all += "\n" + line;
    return all;
}

bool says(const Lesson& l, const std::string& words)
{
    return joined(l).find(words) != std::string::npos;
}

// Every step waits for what it asks, and a key it does not mention does nothing.
TEST(Coach, TheLessonsStepsFollowThePlayer)
{
    // Opponent's name, the meter words for the weight step, and the press count quoted in the aim
    // text.
    Lesson l("B2", "about half way up", 14);
    EXPECT_EQ(l.step(), Step::matAndJack);
    EXPECT_TRUE(says(l, "mat") && says(l, "jack") && says(l, "Press Return"));
    EXPECT_EQ(l.use(Key::left), KeyUse::ignored);
    EXPECT_EQ(l.use(Key::right), KeyUse::ignored);
    EXPECT_EQ(l.use(Key::goOn), KeyUse::lesson);
    l.goOn();

    EXPECT_EQ(l.step(), Step::aim);
    EXPECT_TRUE(says(l, "Left and Right") && says(l, "bias") && says(l, "wide of the jack") &&
                says(l, "about 14 presses either way"));
    // Return cannot start the meter while the aim step waits for a wide enough line.
    EXPECT_EQ(l.use(Key::goOn), KeyUse::ignored);  // no meter before the line is wide
    EXPECT_EQ(l.use(Key::left), KeyUse::green);
    // The panel shows how far the line has moved as a plain count, without its sign. Reaching
    // kWideEnough either way moves the lesson on to weight.
    l.aimed(-3);
    EXPECT_EQ(l.step(), Step::aim);
    EXPECT_TRUE(says(l, "(now 3)"));
    l.aimed(-kWideEnough);
    EXPECT_EQ(l.step(), Step::weight);
    EXPECT_TRUE(says(l, "Return to start the meter and Return again to stop it") && says(l, "about half way up"));
    EXPECT_EQ(l.use(Key::goOn), KeyUse::green);
    l.meterStarted();
    EXPECT_TRUE(says(l, "Return again"));

    // Each coached bowl goes through watching to its advice. Before the last one, the bowling step
    // names the next bowl and the previous line, and both keys pass to the green.
    for (int bowl = 1; bowl <= kCoachedBowls; ++bowl) {
        l.bowlLeft(true, -150);
        EXPECT_EQ(l.step(), Step::watching);
        EXPECT_TRUE(says(l, "curl"));
        const std::string advice = "Bowl " + std::to_string(bowl) + " lies here.";
        l.rested(true, advice, 0);
        EXPECT_EQ(l.coachedBowls(), bowl);
        EXPECT_TRUE(says(l, "Your bowl: " + advice));
        if (bowl < kCoachedBowls) {
            EXPECT_EQ(l.step(), Step::bowling);
            EXPECT_TRUE(says(l, "Bowl " + std::to_string(bowl + 1) + " of 4"));
            EXPECT_TRUE(says(l, "Its line was 10 presses left"));
            EXPECT_EQ(l.use(Key::left), KeyUse::green);
            EXPECT_EQ(l.use(Key::goOn), KeyUse::green);
        }
    }
    EXPECT_EQ(l.step(), Step::matchAhead);
    EXPECT_TRUE(says(l, "against B2") && says(l, "Press Return to start"));
    EXPECT_EQ(l.use(Key::left), KeyUse::ignored);
    l.goOn();

    EXPECT_EQ(l.step(), Step::match);
    EXPECT_FALSE(says(l, "Your last bowl"));
    l.bowlLeft(true, 120);
    // Here the last argument, 1, gives "You hold shot"; after B2's bowl below, 2 gives "B2 holds
    // shot".
    l.rested(true, "2 m short.", 1);
    EXPECT_TRUE(says(l, "Your last bowl: 2 m short.") && says(l, "You hold shot"));
    l.turn(false);
    EXPECT_TRUE(says(l, "B2 is bowling."));
    // The lesson still hands Return to the green, which refuses it on its own while the computer
    // bowls.
    EXPECT_EQ(l.use(Key::goOn), KeyUse::green);  // the green refuses it while the computer bowls
    l.bowlLeft(false, -200);
    l.rested(false, "1 m from the jack.", 2);
    l.turn(true);
    EXPECT_TRUE(says(l, "B2's last bowl: 1 m from the jack.") && says(l, "B2 holds shot") &&
                says(l, "Set the line"));
    l.endWithoutShots();
    // The no-score note lasts only until the next bowl leaves the mat.
    EXPECT_TRUE(says(l, "Nobody scored that end"));
    l.bowlLeft(true, 120);
    EXPECT_FALSE(says(l, "Nobody scored that end"));
    EXPECT_EQ(l.step(), Step::match);
    // The person's shots come first, then B2's; the winner and the plural follow from them, as the
    // one-shot win below shows.
    l.matchOver(0, 2);

    EXPECT_EQ(l.step(), Step::done);
    EXPECT_TRUE(says(l, "B2 won the end by 2 shots."));
    EXPECT_TRUE(says(l, "You are ready for Practice (Ctrl+P), a Friendly Match (Ctrl+F), Challenges, or the "
                        "Club Singles career."));
    // At done, Return belongs to the lesson, which closes it.
    EXPECT_EQ(l.use(Key::goOn), KeyUse::lesson);
    // Empty meter words still allow the lesson to finish normally.
    Lesson won("B2", "", 14);
    won.matchOver(1, 0);
    EXPECT_TRUE(says(won, "You won the end by 1 shot."));
}

}  // namespace
}  // namespace kestamo::coach
