#pragma once
// How a computer player chooses the line and length of its bowl, in three stages:
// the shot type (its personality), the aim offset and extra length (the band
// tables), and the line itself (scatter, hand and the correction for a moved jack).
#include <array>

#include "platform/Random.h"

namespace kestamo::opponent {

constexpr int kFirstCode = 1;
constexpr int kLastCode = 12;

// Working values of one computer delivery. Lin1 must outlive a delivery: a jack at
// 4101 or beyond keeps the previous factor.
struct ComputerAim {
    int JT = 0;     // jack top the stages aimed at
    int Side = 0;   // shot type after stage 1, aim offset after stage 2, scattered in stage 3
    int Side1 = 0;  // shot type after stage 2, the hand draw (1 to 100) after stage 3
    int Pass3 = 0;  // 1 while no band row has been taken
    double Lin = 0;
    double Lin1 = 0;
    double Lin2 = 0;
    double Lin3 = 0;
    int CpuX1 = 0;  // far end X of the line to bowl
    int CpuX2 = 0;  // near end X
};

// What stage 1 reads of the match. The personalities read the slot in three
// ways that hold for any format, because the sides alternate bowl by bowl:
// Bowl < 3 is each side's first bowl of the end, Bowl > 2 any later one, and
// Bowl < lastSlot - 1 any bowl before the side's last (Bowl < 7 in singles).
struct ShotSituation {
    int AI = 0;            // skill code of the player delivering
    int Bowl = 1;          // slot due, 1 to lastSlot
    int ownShots = 0;      // shots its side held at the last count
    bool allShort = true;  // no bowl of its side lies beyond the jack (see sideAllShort)
    int lastSlot = 8;      // the end's last slot: 8 in singles, 16 or 18 in the team games
};

// True when every one of a side's bowls has top + 90 > JT. Waiting bowls count as
// short; a bowl out of play (top 0) does not.
bool sideAllShort(const std::array<int, 4>& bowlTops, int JT);
bool sideAllShort(const int* bowlTops, int count, int JT);

// The personality of a skill code: a shot type from 1 to 50 (0 for an unknown code).
int drawShotType(const ShotSituation& s, Random& rng);

// Stage 1: JT and the shot type in Side; Pass3 = 1.
void chooseShotType(ComputerAim& aim, int jackTop, const ShotSituation& s, Random& rng);

// 0 for a draw (shot types up to 20), 1 for 21 to 40, 2 for 41 and more.
int extraLength(int shotType);

// Stage 2: Side1 = the shot type, Side = the aim offset from the band table of the shot
// type (the shot type itself when no row holds). Returns the meter units to add to the
// jack's length.
int chooseOffset(ComputerAim& aim, Random& rng);

// What stage 3 reads of the green.
struct LineSituation {
    int AI = 0;
    int Bowl = 1;
    int jackTop = 0;
    int jackLeft = 0;   // where the jack lies now
    int jackHome = 0;   // the jack's home line on the match rink
    int lineNearX = 0;  // near-end X of the match rink's aim line
};

// Stage 3: the correction factor, the scatter of the offset, the hand and CpuX1, CpuX2.
void chooseLine(ComputerAim& aim, const LineSituation& s, Random& rng);

}  // namespace kestamo::opponent
