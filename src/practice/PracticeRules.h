#pragma once
// Practice on an empty rink: the choices and the jack's length. The green
// plays the bowls and measures them (green/Metres.h); nothing here touches a
// file or a window.
#include <array>

#include "green/MatchState.h"
#include "green/BowlRun.h"
#include "platform/Random.h"

namespace kestamo::practice {

// The jack's length in ten steps, from the shortest the game deals (1) to the
// longest (10); 0 deals it at random as a match's first end does.
inline constexpr int kLengthSteps = 10;
inline constexpr int kRandomLength = 0;

struct Choices {
    int rink = 1;         // 1..4
    int length = kRandomLength;
    bool interact = true;
    int colour = 1;       // the bowls' colour code, 1..8
};

// Choices out of range are brought back to the nearest sensible one.
Choices sanitized(Choices c);

// The jack's top for a length step (a far jack has a small top).
int jackTopFor(int length, Random& random);

// Slot order: the person delivers all eight, box by box.
green::BowlBox boxOfDelivery(int delivery);

// Sets a practice round up on the chosen rink as a solo end: the person
// bowls every slot in the one colour, the jack at `jackTop`, nobody's
// figure on the rink.
void startRound(green::MatchState& s, const Choices& c, int jackTop);

// A practice round lies on the green: the green holds a solo end, which
// only practice lays out.
bool inPractice(const green::MatchState& s);

// After a bowl has come to rest and been measured: true once all eight lie on
// the green, which then stays as it is (nothing more to bowl) until Again.
bool roundOver(const green::MatchState& s);
void holdRound(green::MatchState& s);

// The bowls delivered so far, in delivery order.
int deliveredCount(const green::MatchState& s);

}  // namespace kestamo::practice
