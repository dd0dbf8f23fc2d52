#pragma once
// Small builders for match situations on the green.
#include <vector>

#include "green/Match.h"
#include "platform/Random.h"

namespace kestamo::green::testing {

// Jack top in the ditch: it can never be struck, so a bowl runs undisturbed.
constexpr int kJackOutOfTheWay = 940;

// A laid-out match on `rink` with the jack at `jackTop`, no person playing.
inline MatchState freshMatch(int rink = 1, int jackTop = kJackOutOfTheWay, int first = 1)
{
    MatchState s;
    s.Play = 0;
    s.Inter = 1;
    s.Total3 = 7;
    prepareMatch(s, rink, jackHome(rink), first, jackTop, 1, 2);
    layOutMatch(s);
    return s;
}

// Delivery with the far end `offset` twips from the near end of the rink's line.
inline Delivery aimed(int rink, int weight, int offset)
{
    return *deliveryValues(weight, lineNearX(rink) + offset, lineNearX(rink));
}

struct StepAt {
    int left;
    int top;
    int drift;
};

// Where the bowl due is after every step of an undisturbed run.
inline std::vector<StepAt> pathOf(const Delivery& d, int rink = 1)
{
    MatchState s = freshMatch(rink);
    s.Inter = 2;
    Random rng(1);
    BowlRun run(s, d, rng);
    std::vector<StepAt> path;
    while (!run.finished()) {
        run.step();
        path.push_back({run.posLeft(), run.posTop(), run.drift()});
    }
    return path;
}

// The first step of `path` at which a jack standing 30 twips above the bowl
// would be sent over the ditch line; path.size() when there is none.
inline std::size_t stepSendingTheJackIntoTheDitch(const std::vector<StepAt>& path)
{
    std::size_t k = 0;
    while (k < path.size() && !(path[k].top - 30 - 45 <= kDitchTop))
        ++k;
    return k;
}

// Runs the bowl due to rest and counts the shots.
inline void deliver(MatchState& s, const Delivery& d, Random& rng)
{
    BowlRun run(s, d, rng);
    run.runToEnd();
    measureShots(s);
}

}  // namespace kestamo::green::testing
