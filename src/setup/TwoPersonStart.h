#pragma once
// The draws of a match between two people on the green. The green lays the
// match out from them (green::prepareMatch).
#include "platform/Random.h"

namespace kestamo::setup {

// The two people are shown as entrants 1 and 2 of the field.
inline constexpr int kPersonCode1 = 1;
inline constexpr int kPersonCode2 = 2;

// Rink of a draw r from 1 to 100: a quarter of the range each.
int rinkOfDraw(int r);

// Who bowls first for a draw r from 1 to 100: player 1 up to 50.
int firstOfDraw(int r);

struct TwoPersonStart {
    int rink = 1;
    int jackLeft = 0;  // home left of that rink's jack
    int first = 1;
    int jackTop = 0;   // 1320..4099
};

// Rink, first bowler and jack distance, drawn in that order.
TwoPersonStart drawTwoPersonStart(Random& random);

}  // namespace kestamo::setup
