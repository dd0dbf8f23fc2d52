#pragma once
// The match on the green without a window: who owns which bowl, how a match
// is prepared and laid out, the texts of the boxes, the aim and delivery
// (Aim.h), the run of a bowl (BowlRun.h) and the count of shots (Scoring.h).
#include <string>

#include "green/Aim.h"
#include "green/BowlRun.h"
#include "green/MatchState.h"
#include "green/Scoring.h"

namespace kestamo::green {

// Player (1 or 2) who delivers a slot when `first` delivers the odd slots.
int ownerOfSlot(int slot, int first);
// The picture box that delivers a slot: the side's bowl (slot - 1) / 2.
BowlBox boxOfSlot(int slot, int first);
// The slot a box delivers.
int slotOfBox(BowlBox box, int first);
// Player 1 or 2 whose bowl the box is.
constexpr int playerOfBox(BowlBox box)
{
    return box < bowl2a || (box >= kBowls && box < kBowls + kTeamBowls / 2) ? 1 : 2;
}
// The side's bowl a box is, 0 for a side's first bowl of the end.
constexpr int letterOfBox(BowlBox box)
{
    return box < kBowls ? box % 4 : 4 + (box - kBowls) % (kTeamBowls / 2);
}
// The box of side 1 or 2's bowl `letter` (0 to 8).
constexpr BowlBox boxOf(int side, int letter)
{
    return static_cast<BowlBox>(letter < 4 ? (side - 1) * 4 + letter
                                           : kBowls + (side - 1) * (kTeamBowls / 2) + letter - 4);
}
// The boxes of the match's format: a side's bowls are its letters below bowlsPerSide.
constexpr bool boxInPlay(Format f, BowlBox box) { return letterOfBox(box) < bowlsPerSide(f); }
// The last slot of an end of this match.
inline int endSlots(const MatchState& s) { return lastSlot(s.format); }
// Left of a box's place in the waiting row, from the jack's home left; the
// team games close the row up so that nine bowls stay on their rink.
int waitingLeft(BowlBox box, int jackHomeLeft);
int waitingLeft(BowlBox box, int jackHomeLeft, Format format);
// "Lead", "2nd", "3rd" or "Skip" of the side whose bowl the slot is; empty in singles.
std::string positionOfSlot(Format format, int slot);
// The position each side delivers its next bowl from in this end (its skip
// once it has no bowl left); empty in singles.
std::string positionDue(const MatchState& s, int side);

// "BLACK", "BLUE", ... for colour codes 1..8; an unknown code gives "BLACK".
std::string colourPrefix(int code);
// Bowl picture name: prefix, 'L' or 'R', stage 1..3 ("REDL1").
std::string bowlSprite(int colourCode, char side, int stage);
// Colour code of a player's bowls.
int colourOf(const MatchState& s, int player);

// A person plays in this match (one-player mode with the player's own match,
// or two people).
bool personTakesPart(const MatchState& s);
// The slot now due is bowled by a person (MayAim) or by the computer.
bool personDue(const MatchState& s);
bool computerDue(const MatchState& s);
// Neither side has the shots to win yet (always, in a game without a target).
// Written here so that the match record's module, which links no rules
// library, asks the same test.
inline bool gameOn(const MatchState& s)
{
    return s.Total3 <= 0 || (s.Total1 < s.Total3 && s.Total2 < s.Total3);
}
// The most ends a match is played for. A match between two machines that
// reaches it with no side at its shots ends there abandoned: it has no winner,
// and a drawn match is none the game knows.
inline constexpr int kMaxEnds = 1000;
inline bool endsRunOut(const MatchState& s)
{
    return static_cast<int>(s.endShots.size()) >= kMaxEnds;
}
// A match lies on the green and is not yet won (prepared or under way);
// a solo end is none, nor is a match that has finished.
bool matchInProgress(const MatchState& s);
// The side (1 or 2) whose person may bowl now, or 0 while a bowl runs or
// settles, the computer chooses, or no match is on.
int sideToBowl(const MatchState& s);
// The side (1 or 2) whose bowl is next, whoever plays it, or 0 while a bowl
// runs or settles, the computer chooses, or no match is on.
int sideDue(const MatchState& s);
// The bowl now due may be run without its step delays at the player's asking:
// only the computer's, and only where a person watches it at the real pace.
bool mayHurry(const MatchState& s);

// Score text: five blanks, the shots, "|", the total with at least two digits.
std::string scoreText(int shots, int total);
// Aim text: Ang4 with at least two digits.
std::string aimText(int ang4);

// Hands the green a new match as the two-player start and the tournament's
// match set-up do: resets the members, shows the rink with its jack at
// (jackHomeLeft, jackTop), places the eight bowls in the waiting row in the
// players' colours and sets Shotz = 2. Jackz takes jackTop.
void prepareMatch(MatchState& s, int rink, int jackHomeLeft, int first, int jackTop, int ai1, int ai2);

// Activation: lays out a prepared match (Shotz = 2) and returns true, or
// changes nothing and returns false. Sets CpuTurn when the computer opens.
bool layOutMatch(MatchState& s);

// Empties the green before a new season or a loaded career: the members
// that block play, and every item hidden.
void clearGreen(MatchState& s);

// A solo end whose last slot has been bowled: it stays as it lies.
bool soloEndDone(const MatchState& s);
// Nothing more may be bowled; the pieces stay where they rest.
void holdEnd(MatchState& s);

}  // namespace kestamo::green
