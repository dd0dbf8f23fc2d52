/*
 * Checks the practice rules against the shared match state. Each length step picks the jack's
 * distance, and startRound sets up a solo round of eight bowls, all of them the person's.
 * Delivered bowls are measured from the jack and the nearest is marked, and out-of-range choices
 * are pulled back into range. Each test builds its own state and random source.
 */
#include <gtest/gtest.h>

#include <set>

#include "green/Match.h"
#include "green/MatchDraws.h"
#include "green/Metres.h"
#include "green/Scoring.h"
#include "practice/PracticeRules.h"

namespace kestamo::practice {
namespace {

TEST(Practice, JackLengthsRunFromTheShortestDealtToTheLongest)
{
    Random rng(1);
    // Step 1 gives the highest top, which is the shortest jack, and the last step gives the
    // lowest.
    EXPECT_EQ(jackTopFor(1, rng), green::kStartJackLow + green::kStartJackSpan - 1);  // 4099: nearest the mat
    EXPECT_EQ(jackTopFor(kLengthSteps, rng), green::kStartJackLow);                   // 1320: farthest
    for (int k = 2; k <= kLengthSteps; ++k)
        EXPECT_LT(jackTopFor(k, rng), jackTopFor(k - 1, rng)) << "step " << k << " is longer";
    std::set<int> random;
    // The random length must spread widely, with more than 100 distinct tops in 500 draws.
    for (int i = 0; i < 500; ++i) {
        const int top = jackTopFor(kRandomLength, rng);
        EXPECT_GE(top, green::kStartJackLow);
        EXPECT_LE(top, green::kStartJackLow + green::kStartJackSpan - 1);
        random.insert(top);
    }
    EXPECT_GT(random.size(), 100u);
}

TEST(Practice, ARoundIsEightBowlsOfThePersonsThatStayWhereTheyRest)
{
    green::MatchState s;
    // The jack's top, 2600, is passed in directly, so the length choice does not set it here.
    startRound(s, Choices{3, 4, false, 6}, 2600);
    EXPECT_TRUE(s.soloEnd);
    EXPECT_EQ(s.Rink, 3);
    EXPECT_EQ(s.jack.top, 2600);
    EXPECT_EQ(s.Inter, 2);
    EXPECT_EQ(s.Lab1, 6);
    EXPECT_EQ(s.Lab2, 6);
    EXPECT_EQ(deliveredCount(s), 0);
    // With no bowl delivered there is nothing to mark as nearest.
    EXPECT_FALSE(green::nearestBowl(s));
    // Every slot is the person's turn and never the computer's, and the round ends with no
    // end-of-end message.
    for (int slot = 1; slot <= green::kBowls; ++slot) {
        s.Bowl = slot;
        EXPECT_TRUE(green::personDue(s)) << slot;
        EXPECT_FALSE(green::computerDue(s)) << slot;
    }
    EXPECT_FALSE(green::endMessageDue(s));
    EXPECT_TRUE(roundOver(s));

    // A bowl in front of the jack, another beside it: distances centre to
    // centre, as the count measures them, and the nearer one is marked.
    s.Bowl = 3;
    green::Piece& first = s.bowl(boxOfDelivery(1));
    green::Piece& second = s.bowl(boxOfDelivery(2));
    first.left = s.jack.left - 15;  // centres in one column
    first.top = s.jack.top + 300;
    second.left = s.jack.left + 400;
    second.top = s.jack.top - 22;
    EXPECT_EQ(deliveredCount(s), 2);
    const auto d1 = green::metresFromJack(s, boxOfDelivery(1));
    const auto d2 = green::metresFromJack(s, boxOfDelivery(2));
    ASSERT_TRUE(d1 && d2);
    EXPECT_NEAR(*d1, green::metresOfTwips(300 + 22.5), 1e-9);
    const auto twips = green::allSlotDistances(s);
    // allSlotDistances works in whole twips, so it agrees with the metre distances to within one
    // twip.
    EXPECT_NEAR(*d1, green::metresOfTwips(twips[0]), green::metresOfTwips(1));
    EXPECT_NEAR(*d2, green::metresOfTwips(twips[1]), green::metresOfTwips(1));
    EXPECT_EQ(green::nearestBowl(s), boxOfDelivery(1));
    // Delivery 3 is the current bowl and has not been sent, so it has no distance.
    EXPECT_FALSE(green::metresFromJack(s, boxOfDelivery(3))) << "still waiting";

    // A match prepared afterwards is no practice.
    green::prepareMatch(s, 1, green::jackHome(1), 1, 2000, 1, 2);
    EXPECT_FALSE(s.soloEnd);
}

TEST(Practice, ChoicesOutOfRangeAreBroughtBack)
{
    // Rink 9 comes down to 4, and a negative length becomes the random-length choice.
    const Choices c = sanitized({9, -3, true, 0});
    EXPECT_EQ(c.rink, 4);
    EXPECT_EQ(c.length, kRandomLength);
    EXPECT_EQ(c.colour, 1);
    // A length above the last step is capped at kLengthSteps instead of being made random.
    EXPECT_EQ(sanitized({0, 11, false, 12}).length, kLengthSteps);
}

}  // namespace
}  // namespace kestamo::practice
