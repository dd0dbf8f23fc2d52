#include "season/Season.h"

#include "opponent/GameSimulator.h"

namespace kestamo::season {

namespace {

constexpr int kOnePerson = 1;

// How one match was decided; no totals when nobody could decide it.
struct Decided {
    std::optional<std::pair<int, int>> totals;
    bool skipped = false;
    bool personsOwn = false;
};

using DecideMatch = std::function<Decided(TournamentState&, const MatchSides&)>;
// Called right after a result is applied, before the season looks at it.
using AfterResult = std::function<void(const PlayedMatch&, const ResultOutcome&)>;

enum class SeasonEnd { EntryABeaten, WorldTitle, Stuck, LadderRanOut };

// The one whole-season loop: every match decided by `decide`, the knock-out of
// entry a and the World title ending it. The caller has started the season.
SeasonEnd runSeason(SeasonLog& log, int players, Random& rng, const DecideMatch& decide, const AfterResult& after)
{
    TournamentState& s = log.state;
    if (auto drawn = makeDraw(s, players, rng))
        log.draws.push_back(std::move(*drawn));

    while (const auto sides = sidesOf(s)) {
        PlayedMatch played{s.Game, *sides, 0, 0, false};
        const Decided d = decide(s, *sides);
        played.skipped = d.skipped;
        played.personsOwn = d.personsOwn;
        if (!d.totals || d.totals->first == d.totals->second) {
            log.stuck = true;
            return SeasonEnd::Stuck;
        }
        played.total1 = d.totals->first;
        played.total2 = d.totals->second;
        log.matches.push_back(played);

        const int game = s.Game;
        const ResultOutcome result = applyResult(s, played.total1, played.total2, players);
        if (after)
            after(played, result);
        log.titleRecord.insert(log.titleRecord.end(), result.titleRecord.begin(), result.titleRecord.end());
        if (game == kFinals.front().game)
            log.clubChampionCode = s.codes[a];
        if (!result.entryAStillIn) {
            log.entryABeatenAt = levelOf(game)->level;
            return SeasonEnd::EntryABeaten;
        }
        if (result.celebrate) {
            const QuitDecision next = pressQuit(s, players);
            if (!next.makeNextDraw) {
                log.worldChampion = s.Game == kChampionGame;
                return SeasonEnd::WorldTitle;
            }
            if (auto drawn = makeDraw(s, players, rng))
                log.draws.push_back(std::move(*drawn));
        }
    }
    return SeasonEnd::LadderRanOut;
}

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

SeasonLog playSeason(int players, Random& rng, const EntryAMatch& entryA)
{
    SeasonLog log;
    startNewSeason(log.state);
    const auto decide = [&](TournamentState& s, const MatchSides& sides) {
        Decided d;
        if (isEntryAMatch(s.Game) && entryA) {
            d.totals = entryA(sides, rng);
        } else if (isEntryAMatch(s.Game) ||
                   pressButton(s, Button::Skip, players).action == ButtonAction::ApplySkip) {
            // Entry a's own matches fall to the skip law here too when no game
            // is supplied, whatever the buttons would allow.
            if (const auto skip = skipResult(sides.side1.code, sides.side2.code, rng)) {
                d.totals = std::pair{skip->total1, skip->total2};
                d.skipped = true;
            }
        }
        return d;
    };
    runSeason(log, players, rng, decide, {});
    return log;
}

PersonSeason playPersonSeason(Random& rng, const GreenMatch& green, CareerEvents& career)
{
    PersonSeason out;
    SeasonLog& log = out.log;
    TournamentState& s = log.state;
    startNewSeason(s);
    career.seasonStart();

    const auto decide = [&](TournamentState& st, const MatchSides& sides) {
        Decided d;
        if (pressButton(st, Button::Play, kOnePerson).action == ButtonAction::SetUpMatch) {
            d.personsOwn = true;
            d.totals = onTheGreen(st, true, rng, green, career, out.greenRetries);
            return d;
        }
        // A skip the law cannot decide is refused, and the player watches instead.
        std::optional<SkipResult> skip;
        if (pressButton(st, Button::Skip, kOnePerson).action == ButtonAction::ApplySkip)
            skip = skipResult(sides.side1.code, sides.side2.code, rng);
        if (skip) {
            d.totals = std::pair{skip->total1, skip->total2};
            d.skipped = true;
        } else if (pressButton(st, Button::Watch, kOnePerson).action == ButtonAction::SetUpMatch) {
            d.totals = onTheGreen(st, false, rng, green, career, out.greenRetries);
        }
        return d;
    };
    const auto after = [&](const PlayedMatch& played, const ResultOutcome& result) {
        if (result.spendPosition)
            career.positionSpend();
        if (!result.titleRecord.empty())
            career.titleRecord(result.titleRecord);
        if (played.personsOwn && isFinal(played.game))
            out.finals.push_back({levelOf(played.game)->level, result.winnerSide == 1});
    };

    switch (runSeason(log, kOnePerson, rng, decide, after)) {
    case SeasonEnd::Stuck:
        return out;
    case SeasonEnd::LadderRanOut:
        // Nothing a played season could reach: it always ends at Season Over.
        log.stuck = true;
        return out;
    case SeasonEnd::EntryABeaten:
    case SeasonEnd::WorldTitle:
        break;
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
