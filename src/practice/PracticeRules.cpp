/*
 * Holds practice's pure rules on MatchState: clamping the choices, turning a length step into a
 * jack top, mapping deliveries to bowl boxes, laying out a round as a singles solo end, and
 * counting delivered bowls. startRound builds on green::prepareMatch and layOutMatch and sets
 * soloEnd, the flag that inPractice reads.
 */
#include "practice/PracticeRules.h"

#include <algorithm>

#include "green/Match.h"
#include "green/MatchDraws.h"
#include "green/Players.h"
#include "green/Scoring.h"

namespace kestamo::practice {

Choices sanitized(Choices c)
{
    c.rink = std::clamp(c.rink, 1, 4);
    c.length = std::clamp(c.length, kRandomLength, kLengthSteps);
    c.colour = std::clamp(c.colour, 1, 8);
    return c;
}

int jackTopFor(int length, Random& random)
{
    // Any step outside 1..kLengthSteps, kRandomLength included, draws the top as a match's first
    // end does.
    if (length < 1 || length > kLengthSteps)
        return random.draw(green::kStartJackSpan, green::kStartJackLow);
    // Step 1 gives shortest and step 10 gives longest exactly. Adding (kLengthSteps − 1) / 2 = 4
    // rounds to the nearest twip: with shortest − longest = 900, step 5 gives (3600 + 4) / 9 =
    // 400, so the top is shortest − 400.
    const int shortest = green::kStartJackLow + green::kStartJackSpan - 1;
    const int longest = green::kStartJackLow;
    // Whole twips, the ends exact.
    return shortest - ((shortest - longest) * (length - 1) + (kLengthSteps - 1) / 2) / (kLengthSteps - 1);
}

green::BowlBox boxOfDelivery(int delivery)
{
    // Deliveries outside 1..kBowls are clamped to the nearest end.
    return green::boxOfSlot(std::clamp(delivery, 1, green::kBowls), 1);
}

void startRound(green::MatchState& s, const Choices& choices, int jackTop)
{
    // Sanitized here too, so unchecked choices never reach the match state.
    const Choices c = sanitized(choices);
    s.Play = 2;
    // Inter is set to 1 when bowls knock each other and to 2 when they do not.
    s.Inter = c.interact ? 1 : 2;
    s.Lab1 = s.Lab2 = c.colour;
    s.format = green::Format::singles;
    green::prepareMatch(s, c.rink, green::jackHome(c.rink), 1, jackTop, green::kPersonCode,
                        green::kPersonCode);
    s.soloEnd = true;
    green::layOutMatch(s);
    // Both score texts are blank.
    s.scoreTexts = {"", ""};
}

bool inPractice(const green::MatchState& s)
{
    return s.soloEnd;
}

bool roundOver(const green::MatchState& s)
{
    return green::soloEndDone(s);
}

void holdRound(green::MatchState& s)
{
    green::holdEnd(s);
}

int deliveredCount(const green::MatchState& s)
{
    int n = 0;
    for (int d = 1; d <= green::kBowls; ++d) {
        const green::Piece& b = s.bowl(boxOfDelivery(d));
        // A delivery counts once its bowl is above the waiting top or no longer visible. n keeps
        // the highest such delivery, so with deliveries 1 and 3 gone the count is 3.
        if (b.top < green::kWaitingTop || !b.visible)
            n = d;
    }
    return n;
}

}  // namespace kestamo::practice
