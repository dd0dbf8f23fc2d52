#pragma once
// Every timing of the game in one place: how a bowl is paced, how fast the
// meters and figures turn, the pauses, and how long each computer stage and
// tournament step waits. Plain numbers, so rules and windows share them.

#include <cmath>

namespace kestamo::timings {

// The run of a bowl with a person watching: the first steps wait this long...
inline constexpr double kRunStepSeconds = 0.01;
// ...and once a quarter of the way has been run each step waits this much longer.
inline constexpr double kRunStepGrowthSeconds = 0.001;
// Without a person, unpaced steps run back to back for up to this long before
// the green is drawn again (about one display frame).
inline constexpr int kUnpacedFrameMs = 12;

// The pause after the eighth bowl of an end before the end is completed.
inline constexpr int kSettleMs = 1500;

// The computer's turn and its meter: Timer1 and Timer4 of the green.
inline constexpr int kComputerPaceWithPersonMs = 100;
// With no person the stages follow each other as soon as the event loop is free.
inline constexpr int kComputerPaceWatchedMs = 1;
// The stages in between (Form3's two timers, the green's Timer3) and every other
// "right after this handler" step.
inline constexpr int kNextStepMs = 0;

// The head up close is drawn at most this often: in a watched match the
// bowls change faster than anyone can follow.
inline constexpr int kHeadFrameMs = 40;

// Frame times of the drawn animations (resources/animations/index.txt holds
// the same numbers for each strip).
inline constexpr int kMeterFrameMs = 100;
inline constexpr int kFigureFrameMs = 180;

// The tournament window: Season Over after a knock-out, and the confetti frames.
inline constexpr int kSeasonOverDelayMs = 1500;
inline constexpr int kCelebrationFrameMs = 250;

// The windows wait every pause above through paced(): a test that only needs
// the order of things runs them all shorter by one factor. Only tests set it;
// the game always plays at 1.
inline double& testPaceFactor()
{
    static double factor = 1.0;
    return factor;
}
inline void setTestPace(double factor) { testPaceFactor() = factor; }
inline double pace() { return testPaceFactor(); }
// A wait of `ms` at the test pace: "right after this handler" stays 0, and a
// real wait never becomes one.
inline int paced(int ms)
{
    if (ms <= 0)
        return ms;
    const long scaled = std::lround(ms * pace());
    return scaled < 1 ? 1 : static_cast<int>(scaled);
}

}  // namespace kestamo::timings
