#pragma once
// A match log played again on the rules alone: no window, no computer
// thinking. The draws each run took are handed back to it, so every bowl and
// the jack come to rest where they did, and each end's digest is checked.
#include <optional>
#include <string>
#include <vector>

#include "green/Aim.h"
#include "green/MatchState.h"
#include "green/Scoring.h"
#include "platform/Random.h"
#include "replay/MatchLog.h"

namespace kestamo::replay {

// Where a replay parted from its log: the end and bowl (slot) it was at.
struct ReplayFault {
    int end = 0;
    int bowl = 0;
    std::string reason;

    // The place and the precise reason, for the simulator and the logs.
    std::string text() const;
    // Where the match no longer plays out, in a bowler's words.
    std::string playerText() const;
};

// One delivery at a time, so that a window can pace each run itself: deliver()
// hands out the next bowl's values, the caller runs a BowlRun with random(),
// then settle() counts and checks.
class Replayer {
public:
    explicit Replayer(const MatchLog& log) : log_(log) {}
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Lays the match out on s as it began, with no person and no computer due.
    void start(green::MatchState& s);
    // Every delivery replayed, or stopped at a fault.
    bool done() const { return fault_.has_value() || next_ >= log_.deliveries.size(); }
    // The next delivery shown leaving the mat and its values, with its draws
    // ready in random(); nothing (and a fault) when it is not the bowl due.
    std::optional<green::Delivery> deliver(green::MatchState& s);
    // The source the run of the delivery just handed out must take.
    Random& random() { return rng_; }
    // After that run has ended: the count, the next slot, and at an end's
    // close its digest checked. Nothing (and a fault) where the log parts.
    std::optional<green::AfterBowl> settle(green::MatchState& s);

    const std::optional<ReplayFault>& fault() const { return fault_; }
    // The end (from 1) and slot of the delivery last handed out.
    int end() const { return end_; }
    int bowl() const { return bowl_; }

private:
    std::nullopt_t fail(std::string reason);

    const MatchLog& log_;
    Random rng_{0};
    DrawScript script_;
    std::size_t next_ = 0;
    int end_ = 1;
    int bowl_ = 0;
    std::optional<ReplayFault> fault_;
};

struct ReplayResult {
    std::vector<green::EndShots> ends;  // every end scored, in order
    int total1 = 0;
    int total2 = 0;
    bool completed = false;             // a side reached the shots to win
    std::optional<ReplayFault> fault;   // set at the first place the log parts
};

// The whole log at once; s holds the state where it stopped.
ReplayResult replayMatch(const MatchLog& log, green::MatchState& s);

}  // namespace kestamo::replay
