// Whole computer games on the rules alone, as a match watched without a person runs.
#include <benchmark/benchmark.h>

#include <string>

#include "green/Format.h"
#include "green/Scoring.h"
#include "opponent/ComputerAim.h"
#include "opponent/GameSimulator.h"
#include "platform/Random.h"

namespace {

using kestamo::Random;
using namespace kestamo::opponent;

// Whole games until the benchmark has its figure, with the ends a game took.
void playGames(benchmark::State& state, const GameOptions& opts)
{
    Random rng(1234);
    long ends = 0;
    for (auto _ : state) {
        const GameRecord rec = playComputerGame(opts, rng);
        ends += rec.ends;
        benchmark::DoNotOptimize(rec);
    }
    state.counters["ends"] = benchmark::Counter(static_cast<double>(ends), benchmark::Counter::kAvgIterations);
}

// A game to 21 shots with the bowls knocking each other; args are the two codes.
void BM_ComputerGameTo21(benchmark::State& state)
{
    playGames(state, {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 21, true});
}
BENCHMARK(BM_ComputerGameTo21)->Args({12, 8})->Args({8, 12})->Args({5, 6})->Unit(benchmark::kMicrosecond);

// One computer end (12 against 8, bowls knocking each other): singles and fours.
void BM_ComputerEnd(benchmark::State& state)
{
    Random rng(77);
    GameOptions opts;
    opts.format = kestamo::green::formatOfIndex(static_cast<int>(state.range(0)));
    const int slots = kestamo::green::lastSlot(opts.format);
    for (auto _ : state) {
        kestamo::green::MatchState s;
        setUpComputerMatch(s, opts, rng);
        ComputerTurn turn;
        for (int slot = 1; slot <= slots; ++slot) {
            if (!playComputerBowl(s, turn, rng))
                break;
            kestamo::green::afterBowl(s, rng);
        }
        benchmark::DoNotOptimize(s.Total1);
    }
    state.SetLabel(std::string(kestamo::green::rulesOf(opts.format).word));
}
BENCHMARK(BM_ComputerEnd)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

// A whole game to 21 (12 against 8) in singles and in fours.
void BM_ComputerGameFormat(benchmark::State& state)
{
    GameOptions opts;
    opts.format = kestamo::green::formatOfIndex(static_cast<int>(state.range(0)));
    playGames(state, opts);
    state.SetLabel(std::string(kestamo::green::rulesOf(opts.format).word));
}
BENCHMARK(BM_ComputerGameFormat)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

// The three stages of one delivery without the run.
void BM_ComputerAimStages(benchmark::State& state)
{
    Random rng(99);
    ComputerAim aim;
    int bowl = 1;
    for (auto _ : state) {
        chooseShotType(aim, 2300, {10, bowl, bowl % 3, true}, rng);
        chooseOffset(aim, rng);
        chooseLine(aim, {10, bowl, 2300, 3600, 3555, 3575}, rng);
        benchmark::DoNotOptimize(aim);
        bowl = bowl % 8 + 1;
    }
}
BENCHMARK(BM_ComputerAimStages);

}  // namespace
