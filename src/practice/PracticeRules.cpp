#include "practice/PracticeRules.h"

#include <algorithm>
#include <cmath>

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
    if (length < 1 || length > kLengthSteps)
        return random.draw(green::kStartJackSpan, green::kStartJackLow);
    const int shortest = green::kStartJackLow + green::kStartJackSpan - 1;
    const int longest = green::kStartJackLow;
    // Whole twips, the ends exact.
    return shortest - ((shortest - longest) * (length - 1) + (kLengthSteps - 1) / 2) / (kLengthSteps - 1);
}

double metresOfTwips(double twips)
{
    return twips * kRunMetres / kRunTwips;
}

std::optional<double> metresFromJack(const green::MatchState& s, green::BowlBox box)
{
    const green::Piece& b = s.bowl(box);
    if (!b.visible || b.top >= green::kWaitingTop)
        return std::nullopt;
    const double dx = b.left + green::kBowlWidth / 2.0 - (s.jack.left + green::kJackSize / 2.0);
    const double dy = b.top + green::kBowlHeight / 2.0 - (s.jack.top + green::kJackSize / 2.0);
    return metresOfTwips(std::sqrt(dx * dx + dy * dy));
}

std::string metresText(double metres)
{
    const long centimetres = std::lround(metres * 100.0);
    const long m = centimetres / 100;
    const long cm = centimetres % 100;
    std::string text;
    if (m > 0) {
        text = std::to_string(m) + " m ";
        if (cm < 10)
            text += '0';
    }
    return text + std::to_string(cm) + " cm";
}

std::optional<green::BowlBox> nearestBowl(const green::MatchState& s)
{
    std::optional<green::BowlBox> best;
    double bestMetres = 0;
    for (int i = 0; i < green::kBowls; ++i) {
        const auto box = static_cast<green::BowlBox>(i);
        const auto m = metresFromJack(s, box);
        if (m && (!best || *m < bestMetres)) {
            best = box;
            bestMetres = *m;
        }
    }
    return best;
}

green::BowlBox boxOfDelivery(int delivery)
{
    return green::boxOfSlot(std::clamp(delivery, 1, green::kBowls), 1);
}

void startRound(green::MatchState& s, const Choices& choices, int jackTop)
{
    const Choices c = sanitized(choices);
    s.Play = 2;
    s.Inter = c.interact ? 1 : 2;
    s.Lab1 = s.Lab2 = c.colour;
    s.format = green::Format::singles;
    green::prepareMatch(s, c.rink, green::jackHome(c.rink), 1, jackTop, green::kPersonCode,
                        green::kPersonCode);
    s.soloEnd = true;
    green::layOutMatch(s);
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
        if (b.top < green::kWaitingTop || !b.visible)
            n = d;
    }
    return n;
}

}  // namespace kestamo::practice
