// A whole match's log played again on the rules, as watching it again does.
#include <benchmark/benchmark.h>

#include "green/MatchState.h"
#include "opponent/GameSimulator.h"
#include "platform/Random.h"
#include "replay/ComputerLog.h"
#include "replay/Replay.h"

namespace {

using namespace kestamo;

// A 21-shot fours match between codes 12 and 8, replayed with every digest checked.
void BM_ReplayFoursMatchTo21(benchmark::State& state)
{
    Random rng(2026);
    replay::MatchLog log;
    opponent::GameOptions o;
    o.format = green::Format::fours;
    o.shots = 21;
    replay::playLoggedComputerGame(o, rng, log);
    for (auto _ : state) {
        green::MatchState s;
        const auto r = replay::replayMatch(log, s);
        if (r.fault || !r.completed)
            state.SkipWithError("the log did not replay");
        benchmark::DoNotOptimize(r);
    }
    state.counters["ends"] = static_cast<double>(log.ends.size());
    state.counters["bowls"] = static_cast<double>(log.deliveries.size());
}
BENCHMARK(BM_ReplayFoursMatchTo21)->Unit(benchmark::kMillisecond);

}  // namespace
