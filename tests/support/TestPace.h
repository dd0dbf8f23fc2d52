#pragma once
// Window tests that watch whole matches wait out the meter, the computer's
// stages and the pauses a person sees, all shortened by this factor. The
// order of what happens is the same; only the real waits are shorter.

#include "platform/Timings.h"

namespace kestamo::test {

inline constexpr double kWindowTestPace = 0.1;

inline void useWindowTestPace() { timings::setTestPace(kWindowTestPace); }

// The real pace, for a test about the pace itself, put back when it ends.
struct RealPace {
    RealPace() { timings::setTestPace(1.0); }
    ~RealPace() { timings::setTestPace(kWindowTestPace); }
    RealPace(const RealPace&) = delete;
    RealPace& operator=(const RealPace&) = delete;
};

}  // namespace kestamo::test
