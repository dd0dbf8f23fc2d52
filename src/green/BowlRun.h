#pragma once
// The run of one delivered bowl, one forward step per call, so that the green
// can pace it on screen while a test or a benchmark runs it through at once.
// After every step the pair scan settles collisions with the other bowls and
// the jack and applies the ditch and out-of-play rules.
#include <array>
#include <string>
#include <vector>

#include "green/Aim.h"
#include "green/MatchState.h"
#include "platform/Random.h"

namespace kestamo::green {

constexpr int kRunSteps = 140;
constexpr int kStopTop = 920;         // a bowl can get no further
constexpr int kDitchTop = 980;        // at or above this top a bowl or the jack is in the ditch
constexpr int kToucherDitchTop = 930;
constexpr int kJackDitchTop = 940;
constexpr int kShortTop = 5500;
constexpr int kGreenLeftMin = 70;
constexpr int kGreenLeftMax = 9300;
// A full scan restarts after every hit; past this many restarts the bowls are
// left where they are rather than scanning for ever.
constexpr int kMaxFullScans = 1000;

// Whether a bowl left of `left` at the end of a run is off rink 1..4.
bool offRink(int rink, int left);

// Where a piece stood after one step of a run, in twips (its picture's left
// and top, as the piece holds them).
struct PathPoint {
    int left = 0;
    int top = 0;
    int step = 0;  // 0: where it stood before it moved

    bool operator==(const PathPoint&) const = default;
};
using Path = std::vector<PathPoint>;
// The paths of one run by BowlBox, the jack's last.
constexpr int kJackPath = kMaxBowls;
using RunPaths = std::array<Path, kMaxBowls + 1>;

class BowlRun {
public:
    // Starts the run of the bowl in slot Bowl from the mat: Pass = 10, the
    // aim line hidden, the green busy until the next delivery is ready.
    BowlRun(MatchState& s, const Delivery& d, Random& rng);

    // One forward step and its pair scan. Returns true while the run goes on;
    // the step in which it ends also applies the rink limits.
    bool step();
    // Steps until the run has ended.
    void runToEnd();

    bool finished() const { return finished_; }
    // Seconds to wait before the next step: 0.01 at first, growing by 0.001 a
    // step over the last three quarters; always 0 with no person playing.
    double delay() const { return delay_; }
    // Paced as with a person watching, whoever plays; before the first step.
    void paceAsWatched();

    int steps() const { return steps_; }
    BowlBox box() const { return box_; }
    int posLeft() const { return posLeft_; }
    int posTop() const { return posTop_; }
    int drift() const { return drift_; }
    int travel() const { return travel_; }
    // Largest sideways distance from the mat so far.
    int widest() const { return widest_; }
    // Full scans cut short by kMaxFullScans (expected to stay 0).
    int scansCutShort() const { return scansCutShort_; }

    // Every piece the run has moved, step by step: the delivered bowl from
    // the mat, a bowl or the jack from where it was struck. A piece taken out
    // of play ends where it last stood on the green.
    const RunPaths& paths() const { return paths_; }

private:
    void pairScan();
    void applyDitchRules();
    void applyRinkLimits();
    void takeOut(Piece& p);
    void recordPaths();

    MatchState& s_;
    Random& rng_;
    Delivery d_;
    BowlBox box_;
    int posLeft_;
    int posTop_;
    int drift_;
    int travel_;
    int stage_ = 0;  // picture stage 1..3 shown, 0 before the first step
    std::array<std::string, 3> sprites_;
    double delay_;
    double slowMark_;
    int bendMark_;
    bool person_;
    int steps_ = 0;
    int widest_ = 0;
    int scansCutShort_ = 0;
    bool finished_ = false;
    bool unsettled_ = true;  // something moved since the ditch rules last changed nothing
    RunPaths paths_;
    std::array<PathPoint, kMaxBowls + 1> lastSeen_{};
    // The boxes of the format: in the pair scan's order, and in the order
    // touchers in the ditch come back to rest.
    std::array<BowlBox, kMaxBowls> scanOrder_{};
    std::array<BowlBox, kMaxBowls> ditchOrder_{};
    int boxes_ = kBowls;
};

// When each step of a paced run is due: every step is timed from the start of
// the run (the sum of the delays so far), so the time spent handling and
// drawing a step does not add up over the run.
class RunSchedule {
public:
    // Milliseconds to wait, at `elapsedMs` since the run started, before the
    // step that follows a delay of `delayMs`; 0 when that step is already late.
    int waitMs(double delayMs, double elapsedMs)
    {
        dueMs_ += delayMs;
        const double wait = dueMs_ - elapsedMs;
        return wait > 0 ? static_cast<int>(wait + 0.5) : 0;
    }
    double dueMs() const { return dueMs_; }

private:
    double dueMs_ = 0;
};

}  // namespace kestamo::green
