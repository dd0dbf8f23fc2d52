#pragma once
// Setting the line with the arrow keys, taking the weight from the meter, and
// the delivery values both the person and the computer end with.
#include <optional>

#include "green/MatchState.h"

namespace kestamo::green {

struct Delivery {
    int Weight = 0;    // twips per forward step, the meter reading
    int Travel = 0;    // twips still to go
    int DriftDiv = 0;
    int Hand = 2;      // 1 aimed left of the centre line, 2 right or straight
    int Drift0 = 0;    // starting sideways twips per step

    bool operator==(const Delivery&) const = default;
};

// Delivery values from a meter reading and the two ends of a line. A weight
// below 1 has no divisor for the drift and gives nothing.
std::optional<Delivery> deliveryValues(int weight, int farX, int nearX);

// The arrow keys. Each returns true when the line moved. They act only while
// the person due may aim (Pass 2, MayAim 1) and no bowl is running or settling.
bool aimLeft(MatchState& s);
bool aimRight(MatchState& s);

// Straight: refused only because the line is straight, where the person due
// could otherwise have started the meter or delivered.
enum class PressResult { Ignored, MeterStarted, Delivered, Straight };
struct Press {
    PressResult result = PressResult::Ignored;
    Delivery delivery;  // set when Delivered
};

// Return, or a press on the match rink's meter, with the frame the meter shows.
// Pass 2 starts the meter; Pass 1 delivers with that frame as the weight. Refused
// while Lgth1 is set, with a straight line, when no person is due, while a bowl
// runs or settles, and on frame 0 (the meter then keeps running).
Press pressDeliver(MatchState& s, int meterFrame);

// The bowl due shown for a line: aimed left on the mat with its "L1" picture,
// aimed right with "R1"; straight, back in the waiting row with its last
// picture, or with "L1" when straightL1 is set (the computer's straight line).
void showBowlDue(MatchState& s, int farX, bool straightL1 = false);

// The first step of the computer's chain: who delivers (AI, Player1,
// Player2), JackGap and the length Lgth1 in meter units. CpuTurn is cleared.
void beginComputerTurn(MatchState& s);

// The last step of the computer's chain: the delivery at weight Lgth1 along
// the line (cpuX1 far end, cpuX2 near end); Lgth1 becomes 0.
std::optional<Delivery> computerDelivery(MatchState& s, int cpuX1, int cpuX2);

}  // namespace kestamo::green
