#pragma once
// Counting the shots after every bowl, and what follows it: the next slot,
// the end of an end, a new jack, the end of the game.
#include <array>

#include "green/MatchState.h"
#include "platform/Random.h"
#include "platform/Timings.h"

namespace kestamo::green {

constexpr int kWaitingDistance = 20000;  // a slot whose bowl is waiting or out of play
constexpr int kSettleMs = timings::kSettleMs;  // pause after the last bowl of an end

// Distance of each slot's bowl to the jack, centre to centre, rounded half to
// even; kWaitingDistance for a bowl still waiting or out of play, and for
// every slot past the last of the match's format.
std::array<int, kMaxBowls> allSlotDistances(const MatchState& s);

// Measures the bowls, sets Shot1 and Shot2 and Pass = 2. Returns true when the
// eighth bowl has been counted and the pause must pass before afterBowl.
bool measureShots(MatchState& s);

// The "End Completed..." message is due before the rest of afterBowl.
bool endMessageDue(const MatchState& s);

struct AfterBowl {
    bool endCompleted = false;   // the eighth bowl's end was added to the totals
    bool newEnd = false;         // a new jack was drawn and the bowls went back
    bool gameCompleted = false;  // a total reached Total3: "Game Completed...", then hand back
};

// The next slot; after the eighth the end: totals, who bowls first, a new
// jack from rng (1320 to 3899) and the waiting row, or the end of the game.
AfterBowl completeBowl(MatchState& s, Random& rng);

// The rest, after the game-completed hand-back when there is one: the line
// straight and shown, Ang4 = 0, Pass = 2, the green free for the next
// delivery. Returns true (and sets CpuTurn) when the computer bowls next.
bool readyNextDelivery(MatchState& s, bool gameOn);

// completeBowl and readyNextDelivery together, for play without a window.
AfterBowl afterBowl(MatchState& s, Random& rng);

}  // namespace kestamo::green
