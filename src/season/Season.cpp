#include "season/Season.h"

#include "opponent/GameSimulator.h"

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

namespace {

constexpr int kOnePerson = 1;

// The match on the green as the window runs it: set up (which spends a saved
// position), played, and set up afresh when the game was cut short.
std::optional<std::pair<int, int>> onTheGreen(TournamentState& s, bool personsOwn, Random& rng, const GreenMatch& green,
                                              CareerEvents& career, int& retries)
{
    for (int attempt = 0; attempt < kGreenAttempts; ++attempt) {
        const auto setUp = setUpMatch(s, rng);
        if (!setUp)
            return std::nullopt;
        career.positionSpend();
        if (const auto totals = green(*setUp, personsOwn, rng); totals && totals->first != totals->second)
            return totals;
        ++retries;
    }
    return std::nullopt;
}

}  // namespace

PersonSeason playPersonSeason(Random& rng, const GreenMatch& green, CareerEvents& career)
{
    PersonSeason out;
    SeasonLog& log = out.log;
    TournamentState& s = log.state;
    startNewSeason(s);
    career.seasonStart();
    if (auto drawn = makeDraw(s, kOnePerson, rng))
        log.draws.push_back(std::move(*drawn));

    bool over = false;
    while (const auto sides = sidesOf(s)) {
        PlayedMatch played{s.Game, *sides, 0, 0, false};
        std::optional<std::pair<int, int>> totals;
        if (pressButton(s, Button::Play, kOnePerson).action == ButtonAction::SetUpMatch) {
            played.personsOwn = true;
            totals = onTheGreen(s, true, rng, green, career, out.greenRetries);
        } else {
            // A skip the law cannot decide is refused, and the player watches instead.
            std::optional<SkipResult> skip;
            if (pressButton(s, Button::Skip, kOnePerson).action == ButtonAction::ApplySkip)
                skip = skipResult(sides->side1.code, sides->side2.code, rng);
            if (skip) {
                totals = std::pair{skip->total1, skip->total2};
                played.skipped = true;
            } else if (pressButton(s, Button::Watch, kOnePerson).action == ButtonAction::SetUpMatch) {
                totals = onTheGreen(s, false, rng, green, career, out.greenRetries);
            }
        }
        if (!totals || totals->first == totals->second) {
            log.stuck = true;
            return out;
        }
        played.total1 = totals->first;
        played.total2 = totals->second;
        log.matches.push_back(played);

        const int game = s.Game;
        const ResultOutcome result = applyResult(s, totals->first, totals->second, kOnePerson);
        if (result.spendPosition)
            career.positionSpend();
        if (!result.titleRecord.empty()) {
            career.titleRecord(result.titleRecord);
            log.titleRecord.insert(log.titleRecord.end(), result.titleRecord.begin(), result.titleRecord.end());
        }
        if (played.personsOwn && isFinal(game))
            out.finals.push_back({levelOf(game)->level, result.winnerSide == 1});
        if (game == kFinals.front().game)
            log.clubChampionCode = s.codes[a];
        if (result.seasonOverAfterMs > 0) {
            log.entryABeatenAt = levelOf(game)->level;
            over = true;
            break;
        }
        if (result.celebrate) {
            const QuitDecision next = pressQuit(s, kOnePerson);
            if (next.makeNextDraw) {
                if (auto drawn = makeDraw(s, kOnePerson, rng))
                    log.draws.push_back(std::move(*drawn));
            } else if (next.seasonOverNow) {
                log.worldChampion = true;
                over = true;
                break;
            }
        }
    }
    if (!over) {
        // The ladder ran out without a Season Over: nothing a played season could reach.
        log.stuck = true;
        return out;
    }

    const DialogRow* ok = dialogStep(Dialog::SeasonOver, Answer::Ok);
    if (ok && ok->archiveSeason) {
        career.seasonArchive();
        out.archived = true;
    }
    if (ok && ok->resetSeason)
        newSeasonPlaceholders(s);
    return out;
}

GreenMatch computerGreenMatch(int personCode, int shots, bool interact)
{
    return [=](const MatchSetUp& m, bool personsOwn, Random& rng) -> std::optional<std::pair<int, int>> {
        opponent::GameOptions o;
        o.code1 = personsOwn ? personCode : m.sides.side1.code;
        o.code2 = m.sides.side2.code;
        o.shots = shots;
        o.interact = interact;
        const green::MatchStart start{m.rink, m.jackLeft, m.first, m.jackTop};
        const opponent::GameRecord rec = opponent::playComputerGame(o, start, rng);
        if (!rec.completed)
            return std::nullopt;
        return std::pair{rec.total1, rec.total2};
    };
}

}  // namespace kestamo::season
