#pragma once
// Whole games between two computer players on the rules alone: the green's
// match with the computer's full delivery chain, no window and no waiting.
#include <functional>
#include <optional>

#include "green/Aim.h"
#include "green/MatchDraws.h"
#include "green/MatchState.h"
#include "green/Scoring.h"
#include "opponent/ComputerAim.h"
#include "opponent/ComputerTurn.h"
#include "platform/Random.h"

namespace kestamo::opponent {

// One computer delivery, what each stage chose.
struct ComputerBowl {
    int shotType = 0;
    int length = 0;  // meter units the bowl left with
    ComputerAim aim;
    green::Delivery delivery;
};

// What a watcher of a computer match is told, for a log of it: each bowl as
// it leaves the mat (after the computer's thinking), once it has come to rest
// and been counted, and once the next slot is ready. Any may be empty.
struct MatchHooks {
    std::function<void(const green::MatchState&, const ComputerBowl&)> leaving;
    std::function<void(const green::MatchState&)> rested;
    std::function<void(const green::MatchState&, const green::AfterBowl&)> bowled;
};

// The computer's whole turn (the same chain the window runs from its timers),
// then the run and the count. `turn` carries Lin1 from one delivery to the next.
// Nothing when the meter cannot show the length (the bowl would never leave).
std::optional<ComputerBowl> playComputerBowl(green::MatchState& s, ComputerTurn& turn, Random& rng,
                                             const MatchHooks* hooks = nullptr);

struct GameOptions {
    int code1 = 12;       // skill code of side 1
    int code2 = 8;        // skill code of side 2
    int shots = 21;       // shots needed to win
    bool interact = true; // bowls knock each other
    green::Format format = green::Format::singles;
};

struct GameRecord {
    int total1 = 0;
    int total2 = 0;
    int ends = 0;
    int bowls = 0;
    bool completed = false;  // false when a game was cut short (a bowl that could not leave)
};

// The green set up as the tournament does for a watched match: a rink, who bowls
// first and the first jack drawn from rng.
void setUpComputerMatch(green::MatchState& s, const GameOptions& o, Random& rng);

// The same from a start already drawn, as the tournament's match set-up draws it.
void setUpComputerMatch(green::MatchState& s, const GameOptions& o, const green::MatchStart& start);

// Plays a prepared computer match to the end.
GameRecord playMatch(green::MatchState& s, Random& rng, const MatchHooks* hooks = nullptr);

// setUpComputerMatch and playMatch.
GameRecord playComputerGame(const GameOptions& o, Random& rng);
GameRecord playComputerGame(const GameOptions& o, const green::MatchStart& start, Random& rng);

}  // namespace kestamo::opponent
