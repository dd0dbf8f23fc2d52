#include "opponent/GameSimulator.h"

#include "green/BowlRun.h"
#include "green/Match.h"
#include "green/Scoring.h"
#include "opponent/MatchAim.h"

namespace kestamo::opponent {

namespace {

// A game in which no end scores cannot go on for ever.
constexpr int kMaxEnds = 1000;

}  // namespace

std::optional<ComputerBowl> playComputerBowl(green::MatchState& s, ComputerAim& aim, Random& rng)
{
    ComputerBowl out;
    green::beginComputerTurn(s);

    chooseShotType(aim, s.jack.top, shotSituation(s), rng);
    out.shotType = aim.Side;
    s.Lgth1 += chooseOffset(aim, rng);

    chooseLine(aim, lineSituation(s), rng);

    out.length = s.Lgth1;
    if (meterAfterComputerSet(s.Lgth1) != s.Lgth1) {
        s.Lgth1 = 0;
        return std::nullopt;
    }
    const auto d = green::computerDelivery(s, aim.CpuX1, aim.CpuX2);
    if (!d)
        return std::nullopt;
    out.delivery = *d;
    out.aim = aim;

    green::BowlRun run(s, *d, rng);
    run.runToEnd();
    green::measureShots(s);
    return out;
}

void setUpComputerMatch(green::MatchState& s, const GameOptions& o, Random& rng)
{
    s.Play = 0;
    s.Inter = o.interact ? 1 : 2;
    s.Total3 = o.shots;
    const int rink = (rng.draw(100, 1) - 1) / 25 + 1;
    const int first = rng.draw(100, 1) <= 50 ? 1 : 2;
    const int jackTop = rng.draw(2780, 1320);
    green::prepareMatch(s, rink, green::jackHome(rink), first, jackTop, o.code1, o.code2);
    green::layOutMatch(s);
}

GameRecord playMatch(green::MatchState& s, Random& rng)
{
    GameRecord rec;
    ComputerAim aim;
    while (s.CpuTurn == 1 && rec.ends < kMaxEnds) {
        if (!playComputerBowl(s, aim, rng))
            break;
        ++rec.bowls;
        const green::AfterBowl after = green::afterBowl(s, rng);
        if (after.endCompleted)
            ++rec.ends;
        if (after.gameCompleted) {
            rec.completed = true;
            break;
        }
    }
    rec.total1 = s.Total1;
    rec.total2 = s.Total2;
    return rec;
}

GameRecord playComputerGame(const GameOptions& o, Random& rng)
{
    green::MatchState s;
    setUpComputerMatch(s, o, rng);
    return playMatch(s, rng);
}

}  // namespace kestamo::opponent
