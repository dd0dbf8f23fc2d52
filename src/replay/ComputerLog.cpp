/*
 * Plays a computer-only game through opponent::playMatch while a LogRecorder follows it by way of
 * match hooks. The match is set up first, the recorder starts from the laid-out state with each
 * side named by its code, and the hooks pass each bowl's leaving, resting and completion to the
 * recorder, which taps the same Random the game draws from.
 */
#include "replay/ComputerLog.h"

namespace kestamo::replay {

opponent::MatchHooks recorderHooks(LogRecorder& recorder)
{
    opponent::MatchHooks hooks;
    // Each hook captures the recorder by reference, so the hooks must not be called after the
    // recorder is gone; the aim logged is CpuX1 minus CpuX2 of the bowl's aim.
    hooks.leaving = [&recorder](const green::MatchState& s, const opponent::ComputerBowl& b) {
        recorder.leaving(s, b.delivery.Weight, b.aim.CpuX1 - b.aim.CpuX2);
    };
    hooks.rested = [&recorder](const green::MatchState& s) { recorder.rested(s); };
    hooks.bowled = [&recorder](const green::MatchState& s, const green::AfterBowl& a) { recorder.bowled(s, a); };
    return hooks;
}

opponent::GameRecord playLoggedComputerGame(const opponent::GameOptions& o, Random& rng, MatchLog& log)
{
    green::MatchState s;
    opponent::setUpComputerMatch(s, o, rng);
    // Created after setUpComputerMatch, because start reads the laid-out state (jack, sides, first
    // to bowl).
    LogRecorder recorder(log, rng);
    recorder.start(s, computerName(o.code1), computerName(o.code2));
    const opponent::MatchHooks hooks = recorderHooks(recorder);
    return opponent::playMatch(s, rng, &hooks);
}

std::string computerName(int code)
{
    return "Computer " + std::to_string(code);
}

}  // namespace kestamo::replay
