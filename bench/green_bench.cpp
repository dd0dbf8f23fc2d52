// Rules time of the green: one run of a bowl, and a whole end of eight bowls
// with the bowls interacting.
#include <benchmark/benchmark.h>

#include "green/Match.h"
#include "platform/Random.h"

namespace {

using namespace kestamo;
using namespace kestamo::green;

MatchState openEnd(int jackTop)
{
    MatchState s;
    s.Play = 0;
    s.Inter = 1;
    s.Total3 = 25;
    prepareMatch(s, 2, jackHome(2), 1, jackTop, 1, 2);
    layOutMatch(s);
    return s;
}

void BM_BowlRun(benchmark::State& state)
{
    Random rng(1);
    const int nearX = lineNearX(2);
    const Delivery d = *deliveryValues(29, nearX - 205, nearX);
    for (auto _ : state) {
        MatchState s = openEnd(2580);
        BowlRun run(s, d, rng);
        run.runToEnd();
        benchmark::DoNotOptimize(s.bowls);
    }
}
BENCHMARK(BM_BowlRun);

// Eight bowls drawn to the jack on both hands, so that they crowd the head
// and knock each other and the jack.
void BM_EndOfEightBowls(benchmark::State& state)
{
    Random rng(2);
    const int nearX = lineNearX(2);
    int collisions = 0;
    for (auto _ : state) {
        MatchState s = openEnd(2580);
        for (int slot = 1; slot <= 8; ++slot) {
            const int offset = (slot % 2 ? -205 : 205) + rng.between(-15, 15);
            const int weight = 29 + rng.between(-1, 1);
            BowlRun run(s, *deliveryValues(weight, nearX + offset, nearX), rng);
            run.runToEnd();
            collisions += run.steps() < kRunSteps;
            measureShots(s);
            afterBowl(s, rng);
        }
        benchmark::DoNotOptimize(s.Total1);
    }
    state.counters["short runs/end"] =
        benchmark::Counter(collisions, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EndOfEightBowls);

}  // namespace
