/*
 * Decides what follows from a match: skip-rule totals, which buttons a match allows and the
 * refusals shown, and how a result moves the winner on and advances Game. It also gives the title
 * record lines after a final and what Quit does. These functions pass the season along through the
 * TournamentState fields Q, Game and Team0. applyResult sets Q to 2 after a final that entry a
 * survives. pressButton then only asks for NEXT, and pressQuit returns Q to 1 and asks for the
 * next draw or Season Over.
 */
#include "season/SeasonRules.h"

#include "season/SeasonShared.h"

namespace kestamo::season {

using detail::onePerson;

namespace {

// Skill codes count as valid only from 1 to 12.
bool validCode(int code) { return code >= 1 && code <= 12; }

}  // namespace

// ---------------------------------------------------------------------------

std::optional<SkipResult> skipResult(int code1, int code2, Random& rng)
{
    // Each side draws a total up to its code's strength, and pairs are redrawn until they differ.
    // Two strengths of 1 are refused, since those draws could never differ. With 3,3 then 4,2,
    // drawPairs ends at 2 and the totals are 4 and 2.
    const auto m = strengthOf(code1);
    const auto n = strengthOf(code2);
    if (!m || !n || (*m == 1 && *n == 1))
        return std::nullopt;
    SkipResult out;
    do {
        ++out.drawPairs;
        out.total1 = rng.draw(*m, 1);
        out.total2 = rng.draw(*n, 1);
    } while (out.total1 == out.total2);
    return out;
}

// ---------------------------------------------------------------------------

bool buttonAllows(Button button, int players, MatchKind kind)
{
    // Rule rows count people as 1 for one person and 0 for any other number. The first row
    // matching both people and kind decides, and no matching row refuses.
    const int people = onePerson(players) ? 1 : 0;
    for (const RefusalRow& row : kButtonRules) {
        if (row.players != people || row.kind != kind)
            continue;
        switch (button) {
        case Button::Skip: return row.skip;
        case Button::Watch: return row.watch;
        case Button::Play: return row.play;
        }
    }
    return false;
}

std::optional<MatchKind> matchKindOf(const TournamentState& s, int players)
{
    const auto sides = sidesOf(s);
    // After a game between two people no season may be in memory: the sides
    // then hold place-holders and no skill code.
    if (!sides || !validCode(sides->side1.code) || !validCode(sides->side2.code))
        return std::nullopt;
    if (!isEntryAMatch(s.Game))
        return MatchKind::Other;
    // A match of entry a is the person's own only while one person plays and a still holds the
    // person token. Otherwise a game before the second level's first game is Club.
    if (onePerson(players) && s.tokens[a] == kPersonToken)
        return MatchKind::PersonsOwn;
    return s.Game < kLadder[1].first ? MatchKind::EntryAClub : MatchKind::EntryAAboveClub;
}

ButtonAnswer pressButton(const TournamentState& s, Button button, int players)
{
    const Message& refusal = button == Button::Skip ? kCantSkip : button == Button::Watch ? kCantWatch : kCantPlay;
    const auto kind = matchKindOf(s, players);
    const bool allowed = kind && buttonAllows(button, players, *kind);
    ButtonAnswer out;
    // Q is 2 after a final that entry a survived, and no action is returned until NEXT.
    if (s.Q == 2) {
        // Skip and Watch still judge the next level's first match by their own
        // rules; after the World final there is no match left to judge.
        if (button != Button::Play && kind && !allowed)
            out.messages.push_back(refusal);
        out.messages.push_back(kMustClickNext);
        return out;
    }
    if (!allowed) {
        out.messages.push_back(refusal);
        return out;
    }
    // An allowed press with Q other than 1 returns no action. Watch and Play both lead to set-up.
    if (s.Q == 1)
        out.action = button == Button::Skip ? ButtonAction::ApplySkip : ButtonAction::SetUpMatch;
    return out;
}

// ---------------------------------------------------------------------------

bool entryAStillIn(const TournamentState& s) { return s.Team0 <= 8; }

std::optional<std::string_view> recordName(int token)
{
    if (token < 1 || token >= static_cast<int>(kRecordName.size()))
        return std::nullopt;
    return kRecordName[static_cast<std::size_t>(token)];
}

std::vector<std::string> titleRecordLines(int game, int winnerToken, int loserToken, bool stillIn, int players)
{
    // Lines come only for one person after a final, and a missing name gives none. The first final
    // names both sides. Later finals name the runner-up when a is out, else the champion.
    if (!onePerson(players) || !isFinal(game))
        return {};
    const auto winner = recordName(winnerToken);
    const auto loser = recordName(loserToken);
    if (game == kFinals.front().game) {
        if (!winner || !loser)
            return {};
        return {std::string(kRunnerUp), std::string(*loser), std::string(kChampion), std::string(*winner)};
    }
    if (!stillIn)
        return loser ? std::vector<std::string>{std::string(kRunnerUp), std::string(*loser)}
                     : std::vector<std::string>{};
    return winner ? std::vector<std::string>{std::string(kChampion), std::string(*winner)}
                  : std::vector<std::string>{};
}

ResultOutcome applyResult(TournamentState& s, int total1, int total2, int players)
{
    ResultOutcome out;
    out.spendPosition = onePerson(players);
    const int game = s.Game;

    int winnerToken = 0;
    int loserToken = 0;
    const MatchRow* row = matchRowOf(game);
    // A tie, or a game with no row, moves nobody. winnerSide then stays 0 and no lines follow, yet
    // Game still advances below.
    if (row && total1 != total2) {
        const bool side1Won = total1 > total2;
        const Entry winner = side1Won ? row->side1 : row->side2;
        s.tokens[row->winnerInto] = s.tokens[winner];
        s.codes[row->winnerInto] = s.codes[winner];
        const Slot from = side1Won ? row->from1 : row->from2;
        const Slot other = side1Won ? row->from2 : row->from1;
        s.bracket[row->set] = s.bracket[from];
        if (isEntryAMatch(game))
            s.Team0 = s.bracket[row->set];
        winnerToken = s.bracket[from];
        loserToken = s.bracket[other];
        out.winnerSide = side1Won ? 1 : 2;
        out.picture = row->picture;
    }

    // Knock-out test.
    out.entryAStillIn = entryAStillIn(s);
    if (!out.entryAStillIn) {
        out.disableSkipWatchPlay = true;
        if (onePerson(players)) {
            out.disableQuit = true;
            out.seasonOverAfterMs = kSeasonOverDelayMs;
        }
    }

    if (out.winnerSide != 0)
        out.titleRecord = titleRecordLines(game, winnerToken, loserToken, out.entryAStillIn, players);

    if (const FinalRow* fin = finalOf(game); fin && out.entryAStillIn) {
        out.celebrate = true;
        out.sound = fin->sound;
        out.showNext = fin->quitShowsNext;
        // Q of 2 makes pressButton ask for NEXT and pressQuit start the next level.
        s.Q = 2;
    }

    // A value outside the ladder is left alone rather than run past it.
    if (game >= 0 && game < kChampionGame) {
        s.Game = static_cast<std::int16_t>(game + 1);
        if (captionsChangeOnAdvanceTo(s.Game))
            out.captions = captionsFor(s.Game);
    }
    return out;
}

void resumeSavedPosition(TournamentState& s)
{
    s.Q = 1;
    // Team0 is rebuilt from entry a's token so the knock-out test holds for the resumed position.
    s.Team0 = s.tokens[a];
}

// ---------------------------------------------------------------------------

QuitDecision pressQuit(TournamentState& s, int players)
{
    QuitDecision out;
    // With no season in memory there is nothing to save, whoever plays now:
    // Quit always closes, so the window can never be left open for good.
    const bool noSeason = s.tokens[a] > kHighestDrawnToken || s.tokens[a] < 1;
    // Saving is offered only between matches, with one person and a season in memory.
    if (s.Q == 1 && onePerson(players) && !noSeason)
        out.openQuitAndSave = true;
    // This runs before Q is cleared below, so a waiting NEXT leads to a reset only at the champion
    // game.
    if ((!onePerson(players) || noSeason) && (s.Q == 1 || s.Game == kChampionGame)) {
        out.resetAndHide = true;
        newSeasonPlaceholders(s);
    }
    if (s.Q == 2) {
        out.next = true;
        s.Q = 1;
        // There is no draw past the champion game: one person reaches Season Over, and otherwise Q
        // is just cleared.
        if (s.Game < kChampionGame)
            out.makeNextDraw = true;
        else if (onePerson(players))
            out.seasonOverNow = true;
    }
    return out;
}

const DialogRow* dialogStep(Dialog dialog, Answer answer)
{
    for (const DialogRow& row : kDialogFlow)
        if (row.dialog == dialog && row.answer == answer)
            return &row;
    return nullptr;
}

bool personsMatchOn(int players, bool seasonMatchOnGreen)
{
    return onePerson(players) && seasonMatchOnGreen;
}

bool seasonStartOpensRecord(int players)
{
    return onePerson(players);
}

bool setUpSpendsPosition(int players)
{
    return onePerson(players);
}

}  // namespace kestamo::season
