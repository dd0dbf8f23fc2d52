// The season's rules on their own: a whole season, one draw, one result.
#include <benchmark/benchmark.h>

#include <optional>
#include <utility>

#include "opponent/GameSimulator.h"
#include "platform/Random.h"
#include "season/Season.h"
#include "season/SeasonRules.h"

namespace {

using kestamo::Random;
using namespace kestamo::season;

// A zero-player season: entry a's matches as computer games to 21 shots with
// the bowls knocking each other, every other match skipped.
void BM_SeasonZeroPlayersEntryAPlayed(benchmark::State& state)
{
    Random rng(2024);
    const EntryAMatch play = [](const MatchSides& sides, Random& r) -> std::optional<std::pair<int, int>> {
        // A game cut short has no winner and is played again.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const auto rec = kestamo::opponent::playComputerGame({sides.side1.code, sides.side2.code, 21, true}, r);
            if (rec.completed && rec.total1 != rec.total2)
                return std::pair{rec.total1, rec.total2};
        }
        return std::nullopt;
    };
    long matches = 0;
    for (auto _ : state) {
        const SeasonLog log = playSeason(0, rng, play);
        matches += static_cast<long>(log.matches.size());
        benchmark::DoNotOptimize(log);
    }
    state.counters["matches"] = benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SeasonZeroPlayersEntryAPlayed)->Unit(benchmark::kMillisecond);

// The same season with every match decided by the skip law.
void BM_SeasonZeroPlayersAllSkipped(benchmark::State& state)
{
    Random rng(2024);
    for (auto _ : state)
        benchmark::DoNotOptimize(playSeason(0, rng));
}
BENCHMARK(BM_SeasonZeroPlayersAllSkipped)->Unit(benchmark::kMicrosecond);

// One draw of a level; arg: the level's first match number.
void BM_SeasonDrawLevel(benchmark::State& state)
{
    Random rng(7);
    TournamentState s;
    startNewSeason(s);
    for (auto _ : state) {
        s.Game = static_cast<std::int16_t>(state.range(0));
        s.tokens[a] = 8;
        s.codes[a] = 8;
        benchmark::DoNotOptimize(makeDraw(s, 1, rng));
    }
}
BENCHMARK(BM_SeasonDrawLevel)->Arg(1)->Arg(8)->Arg(28);

// Applying one result of a State quarter-final.
void BM_SeasonApplyResult(benchmark::State& state)
{
    Random rng(3);
    TournamentState drawn;
    startNewSeason(drawn);
    drawn.Game = 14;
    drawn.tokens[a] = 8;
    drawn.codes[a] = 8;
    makeDraw(drawn, 1, rng);
    drawn.Game = 15;
    int side = 1;
    for (auto _ : state) {
        TournamentState s = drawn;
        benchmark::DoNotOptimize(applyResult(s, side == 1 ? 5 : 2, side == 1 ? 2 : 5, 1));
        side = 3 - side;
    }
}
BENCHMARK(BM_SeasonApplyResult);

}  // namespace
