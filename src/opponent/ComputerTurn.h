#pragma once
// One computer delivery as a chain of stages: the turn begins (who delivers and
// the jack's length), the shot type, the aim offset and extra length, the line,
// then the meter and the bowl leaving the mat. The window runs one stage per
// timer tick at the game's pace; the simulator runs them back to back. Both go
// through this one chain, so what players see is what the rule checks measure.
#include "green/Aim.h"
#include "green/MatchState.h"
#include "opponent/ComputerAim.h"
#include "platform/Random.h"

namespace kestamo::opponent {

enum class TurnStage { Begin, ShotType, Offset, Line, Meter };

struct TurnStep {
    TurnStage ran = TurnStage::Begin;
    bool delivered = false;  // the bowl left the mat with `delivery`
    bool stuck = false;      // the meter cannot show the length: the turn is given up
    int meterFrame = 0;      // what the meter shows after the Meter stage
    green::Delivery delivery;
};

class ComputerTurn {
public:
    // The stage the next step runs.
    TurnStage due() const { return due_; }

    // Runs the stage due and moves on; after Meter the next turn begins afresh.
    TurnStep step(green::MatchState& s, Random& rng);

    // Forgets a turn under way (a new match, an emptied green). Lin1 is kept.
    void drop() { due_ = TurnStage::Begin; }

    // The working values; Lin1 carries over from one delivery to the next.
    const ComputerAim& aim() const { return aim_; }
    // The shot type stage 1 chose, and the length the bowl left with.
    int shotType() const { return shotType_; }
    int length() const { return length_; }

private:
    ComputerAim aim_;
    TurnStage due_ = TurnStage::Begin;
    int shotType_ = 0;
    int length_ = 0;
};

}  // namespace kestamo::opponent
