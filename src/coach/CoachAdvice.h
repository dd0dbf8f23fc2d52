#pragma once
// What the coach says of a bowl at rest: how far short or long of the jack
// and to which side, in metres, and what to change for the next one.
#include <string>

#include "green/MatchState.h"

namespace kestamo::coach {

// A delivered bowl and the jack where the run left them, as the green holds
// them (pictures' top-left in twips; bowls run up the green from the mat).
struct Rest {
    green::Piece bowl;  // not visible: taken out of play
    green::Piece jack;  // not visible: knocked out of play
    // Where a bowl taken out of play last stood on the green.
    int lastLeft = 0;
    int lastTop = 0;
    int rink = 1;
};

// Centre to centre, in metres: `along` beyond the jack (negative: short of
// it), `aside` to the right as the player looks up the rink (negative: left).
struct Miss {
    double along = 0;
    double aside = 0;
};
Miss missOf(const green::Piece& bowl, const green::Piece& jack);

// "2 m 10", "2 m", "40 cm": how a player says a distance.
std::string distanceWords(double metres);

// One sentence, e.g. "2 m 10 short and 40 cm left: a little more weight."
std::string adviceFor(const Rest& r);

// The presses of Left (or of Right) off straight that bring a bowl of this
// weight to rest nearest the jack, bowled alone from the mat of the solo end
// or match in `s`; found by running it on the rules.
int pressesForJack(const green::MatchState& s, int weight, bool left);

// How far up the meter a bowl of this weight stops: "about half way".
std::string meterWords(int weight);

}  // namespace kestamo::coach
