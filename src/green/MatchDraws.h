#pragma once
// The draws that start a match on the green and each new end: the rink, who
// bowls first and the jack's distance. Every match starts from these, whether
// two people play, the tournament sets a match up or the simulator plays one.
#include "platform/Random.h"

namespace kestamo::green {

// Jack tops of the first end of a match and of every later end.
inline constexpr int kStartJackLow = 1320;
inline constexpr int kStartJackSpan = 2780;  // 1320..4099
inline constexpr int kEndJackSpan = 2580;    // 1320..3899

// Rink of a draw r from 1 to 100: a quarter of the range each.
int rinkOfDraw(int r);

// Who bowls first for a draw r from 1 to 100: player 1 up to 50.
int firstOfDraw(int r);

struct MatchStart {
    int rink = 1;
    int jackLeft = 0;  // home left of that rink's jack
    int first = 1;
    int jackTop = 0;   // 1320..4099
};

// Rink, first bowler and jack distance, drawn in that order.
MatchStart drawMatchStart(Random& random);

// The jack's top for a new end.
int drawEndJack(Random& random);

}  // namespace kestamo::green
