/*
 * Holds the fixed challenge table, built once on first use, and the rules for reading it. These
 * cover lookup by id, the wrap-round order used by Next, and group names. They also turn a
 * measured value into stars and text and decide which groups the earned stars unlock. Jack and
 * bowl tops in the table come from the weight helpers, so each head sits where a bowl of a given
 * meter reading would rest.
 */
#include "learn/Challenges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestamo::learn {

namespace {

// Lengths on the green: a bowl comes to rest 140 twips up the rink for each
// step of the meter, so a jack at jackFor(W) lies where a bowl of weight W
// would stop on it, and one at besideFor(W) just beyond where it stops
// without touching. A bowl is about half a metre across on the green's
// scale, so a bowl that does not touch rests some 35 cm from the jack at
// best.
constexpr int restTop(int weight)
{
    // For weight 30: 6640 - 4200 = 2440, so jackFor(30) is 2462 and besideFor(30) is 2404.
    return 6640 - 140 * weight;
}
constexpr int jackFor(int weight)
{
    return restTop(weight) + 22;
}
constexpr int besideFor(int weight)
{
    return restTop(weight) - 36;
}

std::vector<Challenge> makeTable()
{
    using G = Goal;
    std::vector<Challenge> t;
    // Drawing.
    t.push_back({"draw-jack", 1, "To the jack",
                 "Draw a bowl to rest beside the jack: within 40 cm earns three stars.", 2, 2, 0, besideFor(30), {},
                 G::nearest, {1.0, 0.6, 0.4}, std::nullopt, 11});
    // Laid bowls are side, offset across from the jack's home, and top, as layHead reads them; a
    // top 150 above besideFor(30) is shorter, since heavier bowls rest at smaller tops.
    t.push_back({"draw-round", 1, "Round a short bowl",
                 "Curl a bowl round the short bowl in front and rest it by the jack.", 2, 2, 0, besideFor(30),
                 {{2, -100, besideFor(30) + 150}}, G::nearest, {1.0, 0.6, 0.4}, std::nullopt, 12});
    t.push_back({"draw-hands", 1, "On each hand",
                 "Draw one bowl on the forehand and one on the backhand, both near the jack.", 2, 2, 0, besideFor(34),
                 {}, G::eachHand, {1.2, 0.9, 0.65}, std::nullopt, 13});
    // Weight.
    t.push_back({"trail", 2, "Trail the jack back",
                 "Carry the jack back towards your back bowl and lie shot to it.", 2, 2, 0, jackFor(30),
                 {{2, -50, jackFor(30) + 110}, {1, 0, jackFor(30) - 230}}, G::trail, {0.3, 0.6, 1.0},
                 std::nullopt, 21});
    // This head's jack and laid bowl sit at fixed tops rather than tops from the helpers.
    t.push_back({"ditch-jack", 2, "Ditch the jack, keep it alive",
                 "Push the jack into the ditch without sending it off the rink, and lie shot to it.", 2, 2, 0, 1060,
                 {{2, 60, 1160}}, G::ditchJack, {1.5, 1.0, 0.6}, std::nullopt, 22});
    t.push_back({"toucher", 2, "Rest a toucher",
                 "Touch the jack with a bowl that stays in play, and rest it close.", 2, 2, 0, jackFor(32),
                 {{2, 90, jackFor(32) - 120}}, G::toucher, {0.8, 0.6, 0.45}, std::nullopt, 23});
    // Taking out.
    t.push_back({"drive", 3, "Drive out the shot bowl",
                 "Drive the other side's shot bowl out of the head so that your bowls count.", 1, 2, 0, jackFor(30),
                 {{2, 0, jackFor(30) + 30}, {1, 140, jackFor(30) - 80}, {1, -130, jackFor(30) - 150},
                  {2, 300, jackFor(30) - 320}},
                 G::shots, {1, 2, 3}, std::nullopt, 31});
    t.push_back({"wick", 3, "Wick in off a bowl",
                 "Glance your bowl off the bowl lying wide so that it comes to rest by the jack.", 2, 2, 0,
                 jackFor(30), {{2, 0, jackFor(30) + 40}, {2, 230, jackFor(30) + 150}}, G::wick, {1.0, 0.7, 0.45},
                 std::nullopt, 32});
    t.push_back({"split", 3, "Split a head",
                 "Break through the two bowls guarding the jack and count shots behind them.", 1, 2, 0, jackFor(30),
                 {{2, -42, jackFor(30) + 90}, {2, 42, jackFor(30) + 90}, {1, 20, jackFor(30) - 140},
                  {1, -60, jackFor(30) - 190}},
                 G::shots, {1, 2, 3}, std::nullopt, 33});
    // Reading the head.
    t.push_back({"save", 4, "Save an end two down",
                 "The other side lies two shots: turn the count round with your last two bowls.", 2, 2, 0,
                 jackFor(31), {{2, 30, jackFor(31) + 60}, {2, -60, jackFor(31) - 70}, {1, 120, jackFor(31) + 160}},
                 G::shots, {-1, 1, 2}, std::nullopt, 41});
    // The only challenge with a reply: the other side's Shot{30, -225} is played after your bowl,
    // and the shots goal then judges the head.
    t.push_back({"block", 4, "Block the way in",
                 "Lay a bowl in the way, so the other side's next bowl cannot reach the jack.", 1, 2, 0, jackFor(30),
                 {{1, 30, jackFor(30) - 20}, {1, -70, jackFor(30) - 60}, {1, 80, jackFor(30) + 100},
                  {2, -150, jackFor(30) - 200}},
                 G::shots, {1, 2, 3}, Shot{30, -225}, 42});
    t.push_back({"three", 4, "Three with three",
                 "Score three shots with your three bowls.", 3, 2, 0, jackFor(30),
                 {{2, 200, jackFor(30) + 120}, {2, -220, jackFor(30) - 130}}, G::shots, {1, 2, 3}, std::nullopt, 43});
    // Each entry ends with its own seed, and no two share one, so no two challenges share draws.
    return t;
}

}  // namespace

const std::vector<Challenge>& challenges()
{
    // Built on the first call and kept for the program's life, so pointers held by callers such as
    // ChallengeAttempt stay valid.
    static const std::vector<Challenge> table = makeTable();
    return table;
}

const Challenge* findChallenge(std::string_view id)
{
    for (const Challenge& c : challenges())
        if (c.id == id)
            return &c;
    return nullptr;
}

const Challenge* nextChallenge(std::string_view id)
{
    const auto& t = challenges();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].id == id)
            return &t[(i + 1) % t.size()];
    return nullptr;
}

std::string groupName(int group)
{
    switch (group) {
    case 1: return "Drawing";
    case 2: return "Weight";
    case 3: return "Taking out";
    case 4: return "Reading the head";
    // Groups outside 1 to 4 get an empty name.
    default: return {};
    }
}

bool lowerIsBetter(Goal kind)
{
    // Trail and shots score higher-is-better; every other goal measures a distance, where lower is
    // better.
    return kind != Goal::trail && kind != Goal::shots;
}

int starsFor(const Challenge& c, double value)
{
    int n = 0;
    // Each threshold is checked on its own, with a small tolerance. A nearest goal with {1.0, 0.6,
    // 0.4} and 0.5 m gives 2 stars; a shots goal with {-1, 1, 2} and +1 also gives 2.
    for (const double t : c.stars)
        if (lowerIsBetter(c.kind) ? value <= t + 1e-9 : value >= t - 1e-9)
            ++n;
    return n;
}

bool better(const Challenge& c, double value, double than)
{
    return lowerIsBetter(c.kind) ? value < than : value > than;
}

std::string valueText(const Challenge& c, double value)
{
    char buf[48];
    if (c.kind == Goal::shots) {
        const long n = std::lround(value);
        // Shots always show a sign, as in +2 shots, -1 shot and +0 shots; distances read like 0.37
        // m.
        std::snprintf(buf, sizeof buf, "%+ld shot%s", n, std::labs(n) == 1 ? "" : "s");
    } else {
        std::snprintf(buf, sizeof buf, "%.2f m", value);
    }
    return buf;
}

bool groupOpen(int group, const Progress& earned)
{
    // Group 1, and any number below it, is always open.
    if (group <= 1)
        return true;
    if (group > kGroups || !groupOpen(group - 1, earned))
        return false;
    // Group g opens when g-1 is open and every challenge of g-1 has at least one star, so group 3
    // needs a star in each challenge of groups 1 and 2.
    return std::all_of(challenges().begin(), challenges().end(), [&](const Challenge& c) {
        if (c.group != group - 1)
            return true;
        const auto it = earned.find(c.id);
        return it != earned.end() && it->second >= 1;
    });
}

bool challengeOpen(const Challenge& c, const Progress& earned)
{
    return groupOpen(c.group, earned);
}

int starsEarned(const Progress& earned)
{
    int n = 0;
    for (const Challenge& c : challenges()) {
        const auto it = earned.find(c.id);
        if (it != earned.end())
            n += std::clamp(it->second, 0, 3);
    }
    return n;
}

}  // namespace kestamo::learn
