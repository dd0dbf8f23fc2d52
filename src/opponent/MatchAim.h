#pragma once
// What the computer's stages read of a match on the green, and the power
// meter as its last stage sees it.
#include "green/MatchState.h"
#include "opponent/ComputerAim.h"

namespace kestamo::opponent {

// Shots held by the side now delivering: Shot1 while player 1 delivers.
int ownShots(const green::MatchState& s);

// Stage 1's view: the code delivering, the slot, its shots and whether any of
// its side's bowls lies beyond the jack.
ShotSituation shotSituation(const green::MatchState& s);

// Stage 3's view: the jack where it lies, its home line and the match rink's line.
LineSituation lineSituation(const green::MatchState& s);

// The power meter has frames 0 to 50; a frame set outside is held at the nearest end.
constexpr int kMeterFrames = 51;
constexpr int meterFrameShown(int set)
{
    return set < 0 ? 0 : (set >= kMeterFrames ? kMeterFrames - 1 : set);
}

// The last stage's check before the bowl leaves: the meter set to length - 1,
// then to the frame it shows + 1. The bowl leaves only when it then shows the length.
constexpr int meterAfterComputerSet(int length)
{
    return meterFrameShown(meterFrameShown(length - 1) + 1);
}

}  // namespace kestamo::opponent
