#include "season/Season.h"

namespace kestamo::season {

SeasonLog playSeason(int players, Random& rng, const EntryAMatch& entryA)
{
    SeasonLog log;
    TournamentState& s = log.state;
    startNewSeason(s);
    if (auto drawn = makeDraw(s, players, rng))
        log.draws.push_back(std::move(*drawn));

    while (const auto sides = sidesOf(s)) {
        PlayedMatch played{s.Game, *sides, 0, 0, false};
        std::optional<std::pair<int, int>> totals;
        if (isEntryAMatch(s.Game) && entryA) {
            totals = entryA(*sides, rng);
        } else if (isEntryAMatch(s.Game) ||
                   pressButton(s, Button::Skip, players).action == ButtonAction::ApplySkip) {
            // Entry a's own matches fall to the skip law here too when no game
            // is supplied, whatever the buttons would allow.
            if (const auto skip = skipResult(sides->side1.code, sides->side2.code, rng)) {
                totals = std::pair{skip->total1, skip->total2};
                played.skipped = true;
            }
        }
        if (!totals || totals->first == totals->second) {
            log.stuck = true;
            break;
        }
        played.total1 = totals->first;
        played.total2 = totals->second;
        log.matches.push_back(played);

        const int game = s.Game;
        const ResultOutcome out = applyResult(s, totals->first, totals->second, players);
        log.titleRecord.insert(log.titleRecord.end(), out.titleRecord.begin(), out.titleRecord.end());
        if (game == kFinals.front().game)
            log.clubChampionCode = s.codes[a];
        if (!out.entryAStillIn) {
            log.entryABeatenAt = levelOf(game)->level;
            break;
        }
        if (out.celebrate) {
            const QuitDecision next = pressQuit(s, players);
            if (next.makeNextDraw) {
                if (auto drawn = makeDraw(s, players, rng))
                    log.draws.push_back(std::move(*drawn));
            } else {
                log.worldChampion = s.Game == kChampionGame;
                break;
            }
        }
    }
    return log;
}

}  // namespace kestamo::season
