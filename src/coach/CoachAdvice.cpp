#include "coach/CoachAdvice.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "green/BowlRun.h"
#include "green/DeliveryRule.h"
#include "green/Match.h"
#include "green/Metres.h"
#include "platform/Random.h"

namespace kestamo::coach {

namespace {

// Closer than this along or across, a player cannot do better with the meter
// or a press of the arrows (one press moves a bowl about 80 cm at a usual length).
constexpr double kGoodWeight = 0.5;
constexpr double kGoodLine = 0.5;
constexpr double kLittle = 3.0;
constexpr double kMuch = 8.0;
constexpr double kLittleLine = 1.5;
// Under this a bowl is level with the jack, or on its line.
constexpr double kLevel = 0.05;

std::string weightWords(double along)
{
    const double off = std::abs(along);
    if (off <= kGoodWeight)
        return {};
    const char* more = along < 0 ? "more" : "less";
    if (off <= kLittle)
        return std::string("a little ") + more + " weight";
    if (off <= kMuch)
        return std::string(more) + " weight";
    return std::string("much ") + more + " weight";
}

// A bowl that ended left of the jack wants the line moved right, whichever
// side it was aimed: the wider the line, the farther out a bowl ends.
std::string lineWords(double aside)
{
    const double off = std::abs(aside);
    if (off <= kGoodLine)
        return {};
    const char* way = aside < 0 ? "right" : "left";
    return std::string(off <= kLittleLine ? "move the line a little " : "move the line ") + way;
}

std::string side(double aside)
{
    return aside < 0 ? "left" : "right";
}

}  // namespace

Miss missOf(const green::Piece& bowl, const green::Piece& jack)
{
    const double bowlX = bowl.left + green::kBowlWidth / 2.0;
    const double bowlY = bowl.top + green::kBowlHeight / 2.0;
    const double jackX = jack.left + green::kJackSize / 2.0;
    const double jackY = jack.top + green::kJackSize / 2.0;
    // A smaller top lies farther up the green, away from the mat.
    return {green::metresOfTwips(jackY - bowlY), green::metresOfTwips(bowlX - jackX)};
}

std::string distanceWords(double metres)
{
    const long centimetres = std::lround(std::abs(metres) * 100.0);
    const long m = centimetres / 100;
    const long cm = centimetres % 100;
    if (m == 0)
        return std::to_string(cm) + " cm";
    if (cm == 0)
        return std::to_string(m) + " m";
    return std::to_string(m) + " m " + (cm < 10 ? "0" : "") + std::to_string(cm);
}

std::string adviceFor(const Rest& r)
{
    if (!r.bowl.visible) {
        if (r.lastTop <= green::kDitchTop) {
            // It passed the jack by at least the jack's distance from the ditch.
            const double past = green::metresOfTwips(r.jack.top + green::kJackSize / 2.0 - green::kDitchTop);
            const std::string less = past > 0.05 ? weightWords(past) : std::string();
            return "Into the ditch and out of play" +
                   (past > 0.05 ? ", at least " + distanceWords(past) + " long" : std::string()) + ": " +
                   (less.empty() ? std::string("a little less weight") : less) + ".";
        }
        const bool leftSide = r.lastLeft + green::kBowlWidth / 2.0 < green::lineNearX(r.rink);
        return std::string("Off the rink on the ") + (leftSide ? "left" : "right") +
               " and out of play: move the line " + (leftSide ? "right" : "left") + ", not so wide.";
    }
    if (!r.jack.visible)
        return "The jack was knocked out of play.";

    const Miss miss = missOf(r.bowl, r.jack);
    const std::string along = std::abs(miss.along) < kLevel
                                  ? std::string("level with the jack")
                                  : distanceWords(miss.along) + (miss.along < 0 ? " short" : " long");
    const std::string aside = std::abs(miss.aside) < kLevel ? std::string("on its line")
                                                            : distanceWords(miss.aside) + " " + side(miss.aside);
    std::string text = along + " and " + aside + ": ";
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const std::string weight = weightWords(miss.along);
    const std::string line = lineWords(miss.aside);
    if (weight.empty() && line.empty())
        text += "a good bowl, the same again";
    else if (weight.empty())
        text += "good weight; " + line;
    else if (line.empty())
        text += weight;
    else
        text += weight + ", and " + line;
    return text + ".";
}

int pressesForJack(const green::MatchState& s, int weight, bool left)
{
    const int nearX = green::lineNearX(s.Rink);
    int best = green::kAimSteps;
    double bestMiss = -1;
    for (int presses = 1; presses <= green::kAimSteps; ++presses) {
        green::MatchState t = s;
        t.lineFarX = nearX + (left ? -presses : presses) * green::kAimStep;
        const auto d = green::deliveryValues(weight, t.lineFarX, nearX);
        if (!d)
            return best;
        // Nothing else lies on the rink to draw from it.
        Random unused(1);
        green::BowlRun run(t, *d, unused);
        run.runToEnd();
        const green::Piece& bowl = t.bowl(run.box());
        if (!bowl.visible)
            continue;
        const double miss = std::abs(missOf(bowl, t.jack).aside);
        if (bestMiss < 0 || miss < bestMiss) {
            best = presses;
            bestMiss = miss;
        }
    }
    return best;
}

std::string meterWords(int weight)
{
    const double full = static_cast<double>(weight) / green::kMaxWeight;
    if (full < 0.18)
        return "only a little way up";
    if (full > 0.85)
        return "nearly at the top";
    struct Mark {
        double at;
        const char* words;
    };
    static constexpr Mark kMarks[] = {{0.25, "about a quarter of the way up"}, {1.0 / 3, "about a third of the way up"},
                                      {0.5, "about half way up"},           {2.0 / 3, "about two thirds of the way up"},
                                      {0.75, "about three quarters of the way up"}};
    const Mark* best = &kMarks[0];
    for (const Mark& m : kMarks)
        if (std::abs(m.at - full) < std::abs(best->at - full))
            best = &m;
    return best->words;
}

}  // namespace kestamo::coach
