/*
 * Plays computer-against-computer matches with no window and no timers. Each bowl steps a
 * ComputerTurn until it is delivered or stuck, runs the bowl to rest and measures the shots.
 * afterBowl then moves the match on to the next slot. playMatch repeats this while the computer is
 * to bowl and counts bowls and ends into a GameRecord. Optional hooks see each bowl as it leaves,
 * once it has rested, and after the match has moved on.
 */
#include "opponent/GameSimulator.h"

#include "green/BowlRun.h"
#include "green/Match.h"
#include "green/MatchDraws.h"
#include "green/Scoring.h"

namespace kestamo::opponent {

namespace {

// A game in which no end scores cannot go on for ever.
constexpr int kMaxEnds = 1000;

}  // namespace

std::optional<ComputerBowl> playComputerBowl(green::MatchState& s, ComputerTurn& turn, Random& rng,
                                             const MatchHooks* hooks)
{
    turn.drop();
    TurnStep step;
    // The Meter stage always sets delivered or stuck, so this loop ends within five steps.
    do {
        step = turn.step(s, rng);
    } while (!step.delivered && !step.stuck);
    if (step.stuck)
        return std::nullopt;

    ComputerBowl out;
    out.shotType = turn.shotType();
    out.length = turn.length();
    out.aim = turn.aim();
    out.delivery = step.delivery;

    if (hooks && hooks->leaving)
        hooks->leaving(s, out);
    green::BowlRun run(s, step.delivery, rng);
    run.runToEnd();
    green::measureShots(s);
    if (hooks && hooks->rested)
        hooks->rested(s);
    return out;
}

void setUpComputerMatch(green::MatchState& s, const GameOptions& o, Random& rng)
{
    setUpComputerMatch(s, o, green::drawMatchStart(rng));
}

void setUpComputerMatch(green::MatchState& s, const GameOptions& o, const green::MatchStart& start)
{
    s.Play = 0;
    // Inter is 1 when bowls knock each other and 2 when they do not.
    s.Inter = o.interact ? 1 : 2;
    s.Total3 = o.shots;
    s.format = o.format;
    green::prepareMatch(s, start.rink, start.jackLeft, start.first, start.jackTop, o.code1, o.code2);
    green::layOutMatch(s);
}

GameRecord playMatch(green::MatchState& s, Random& rng, const MatchHooks* hooks)
{
    GameRecord rec;
    ComputerTurn turn;
    // Stops when the computer is no longer due, after kMaxEnds ended ends, on a stuck bowl
    // (completed stays false) or on a completed game.
    while (s.CpuTurn == 1 && rec.ends < kMaxEnds) {
        if (!playComputerBowl(s, turn, rng, hooks))
            break;
        ++rec.bowls;
        const green::AfterBowl after = green::afterBowl(s, rng);
        if (hooks && hooks->bowled)
            hooks->bowled(s, after);
        if (after.endCompleted)
            ++rec.ends;
        if (after.gameCompleted) {
            rec.completed = true;
            break;
        }
    }
    // Totals are recorded even for a game cut short.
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

GameRecord playComputerGame(const GameOptions& o, const green::MatchStart& start, Random& rng)
{
    green::MatchState s;
    setUpComputerMatch(s, o, start);
    return playMatch(s, rng);
}

}  // namespace kestamo::opponent
