/*
 * Gathers the season's rules, all working on a TournamentState the caller holds. Game numbers are
 * looked up in the ladder tables for level, captions, match row and final. makeDraw fills entry
 * tokens, skill codes, labels and first-round bracket slots, which sidesOf, setUpMatch and
 * bracketBitmap then read. pressButton, applyResult and pressQuit move a season on through Game,
 * Team0 and Q. positionDeparture checks a saved position by rebuilding its level's draw and
 * replaying applyResult over every way that level's matches so far could have gone.
 */
#include "season/SeasonRules.h"

#include <algorithm>

#include "green/MatchState.h"
#include "green/MatchDraws.h"
#include "opponent/GameSimulator.h"

namespace kestamo::season {

namespace {

// Two people at the keyboard have no season of their own; a draw left in
// memory then runs as it would without a person.
bool onePerson(int players) { return players == 1; }

// One person's code gives the person label. Otherwise codes 1 to 12 index kGradeLabel, and any
// other code gives an empty view.
std::string_view gradeLabel(int code, int players)
{
    if (code == kPersonCode && onePerson(players))
        return kPersonLabel;
    if (code < 1 || code > 12)
        return {};
    return kGradeLabel[static_cast<std::size_t>(code)];
}

// Positions are 1-based places in labels, so every caller subtracts 1 before indexing.
const std::array<int, kEntries>& labelPositions(int levelPlayers)
{
    return levelPlayers == 8 ? kLabelPosition8 : kLabelPosition4;
}

// Only 8-player levels use the 8 path; every other size is checked against the 4 path.
bool onPath(int slot, int levelPlayers)
{
    if (levelPlayers == 8)
        return std::find(kEntryAPath8.begin(), kEntryAPath8.end(), slot) != kEntryAPath8.end();
    return std::find(kEntryAPath4.begin(), kEntryAPath4.end(), slot) != kEntryAPath4.end();
}

bool validCode(int code) { return code >= 1 && code <= 12; }

}  // namespace

// ---------------------------------------------------------------------------

const LevelRow* levelOf(int game)
{
    // The champion game falls outside every level's range, so it is sent to the last ladder row
    // first. Games in no range give null.
    if (game == kChampionGame)
        return &kLadder.back();
    for (const LevelRow& row : kLadder)
        if (game >= row.first && game <= row.last)
            return &row;
    return nullptr;
}

std::optional<Captions> captionsFor(int game)
{
    if (game == kChampionGame)
        return Captions{std::string(kChampionWindowCaption), std::string(kChampionMainCaption)};
    const LevelRow* row = levelOf(game);
    if (!row)
        return std::nullopt;
    Captions out{std::string(row->windowCaption), std::string(row->mainCaption)};
    // A level's last game adds the final suffix to both the window and main captions.
    if (game == row->last) {
        out.window += kFinalSuffix;
        out.main += kFinalSuffix;
    }
    return out;
}

bool captionsChangeOnAdvanceTo(int game)
{
    // A game listed in kCaptionsKeptOnAdvanceTo keeps the captions already shown; reaching any
    // other game yields new ones.
    return std::find(kCaptionsKeptOnAdvanceTo.begin(), kCaptionsKeptOnAdvanceTo.end(), game) ==
           kCaptionsKeptOnAdvanceTo.end();
}

const MatchRow* matchRowOf(int game)
{
    if (game == kChampionGame)
        return nullptr;
    const LevelRow* level = levelOf(game);
    if (!level)
        return nullptr;
    // k counts from 1 within the level: first 8 and game 10 give k = 3. Rows are matched by the
    // level's player count as well as k.
    const int k = game - level->first + 1;
    for (const MatchRow& row : kMatchOrder)
        if (row.players == level->players && row.k == k)
            return &row;
    return nullptr;
}

bool isEntryAMatch(int game)
{
    return std::find(kEntryAMatches.begin(), kEntryAMatches.end(), game) != kEntryAMatches.end();
}

const FinalRow* finalOf(int game)
{
    for (const FinalRow& row : kFinals)
        if (row.game == game)
            return &row;
    return nullptr;
}

bool isFinal(int game) { return finalOf(game) != nullptr; }

// ---------------------------------------------------------------------------

void startNewSeason(TournamentState& s)
{
    s.Game = 1;
    s.Team0 = 0;
    newSeasonPlaceholders(s);
}

void newSeasonPlaceholders(TournamentState& s)
{
    for (int i = 0; i < kEntries; ++i)
        s.tokens[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(kNewSeasonTokens[static_cast<std::size_t>(i)]);
}

std::optional<std::vector<DrawnEntry>> makeDraw(TournamentState& s, int players, Random& rng)
{
    const LevelRow* level = levelOf(s.Game);
    // The champion game has a level through levelOf but no draw, so it returns nothing.
    if (!level || s.Game == kChampionGame)
        return std::nullopt;
    const DrawRow& draw = kDraws[static_cast<std::size_t>(level->level)];
    const bool personInA = level->level == Level::Club && onePerson(players);

    for (std::string& label : s.labels)
        label.clear();

    // Values of the entries drawn so far; 0 is never drawn, so it never clashes.
    // Entry a takes part only when the person stands there in the Club draw.
    std::array<int, kEntries> values{};
    std::vector<DrawnEntry> drawn;
    int firstDrawn = draw.firstDrawn;
    // Only the Club draw with one person pins entry a to the person, with drawing starting at b.
    // Otherwise a keeps the code and token it brought from the last level, flagged true, unless
    // the table draws from a itself.
    if (personInA) {
        values[a] = kPersonCode;
        s.tokens[a] = kPersonToken;
        s.codes[a] = kPersonCode;
        firstDrawn = b;
        drawn.push_back({a, false, {kPersonLabel, kPersonCode, kPersonToken}});
    } else if (firstDrawn != a) {
        drawn.push_back({a, true, {gradeLabel(s.codes[a], players), s.codes[a], s.tokens[a]}});
    }

    for (int entry = firstDrawn; entry <= draw.lastDrawn; ++entry) {
        int v = 0;
        // Redrawing until unused needs a table with at least as many values as entries drawn;
        // otherwise this never ends.
        do {
            v = rng.draw(draw.n, 1);
        } while (std::find(values.begin(), values.end(), v) != values.end());
        values[static_cast<std::size_t>(entry)] = v;
        // Values run from 1, so v indexes the table at v - 1.
        const DrawValue& dv = draw.values[v - 1];
        s.tokens[static_cast<std::size_t>(entry)] = static_cast<std::int16_t>(dv.token);
        s.codes[static_cast<std::size_t>(entry)] = static_cast<std::int16_t>(dv.code);
        drawn.push_back({static_cast<Entry>(entry), false, dv});
    }

    const auto& positions = labelPositions(level->players);
    for (const DrawnEntry& de : drawn) {
        const int position = positions[static_cast<std::size_t>(de.entry)];
        // Entry a's label is derived from its code, so the person label appears only with one
        // person.
        const std::string_view label =
            de.entry == a ? gradeLabel(s.codes[a], players) : de.value.label;
        s.labels[static_cast<std::size_t>(position - 1)] = std::string(label);
    }

    // Place-holders fill slots bb onward, counting down from kFirstBracketPlaceholder: bb gets
    // that value and bb + 1 gets one less.
    for (int slot = bb; slot < kSlots; ++slot)
        s.bracket[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(kFirstBracketPlaceholder - (slot - bb));
    // A 4-player level copies only entries 0 to 3 into the first slots.
    const int copied = level->players == 8 ? 8 : 4;
    for (int i = 0; i < copied; ++i)
        s.bracket[static_cast<std::size_t>(i)] = s.tokens[static_cast<std::size_t>(i)];
    return drawn;
}

// ---------------------------------------------------------------------------

std::optional<int> bracketBitmap(const TournamentState& s, int box, int players)
{
    // Boxes count from 1 up to kSlots; anything else shows nothing.
    if (box < 1 || box > kSlots)
        return std::nullopt;
    const LevelRow* level = levelOf(s.Game);
    if (!level)
        return std::nullopt;
    const auto& slots = level->players == 8 ? kBoxSlot8 : kBoxSlot4;
    const int slot = slots[static_cast<std::size_t>(box - 1)];
    // A negative slot in the box table marks a box this level size leaves empty.
    if (slot < 0)
        return std::nullopt;
    const int token = s.bracket[static_cast<std::size_t>(slot)];
    // Only drawn tokens have a picture; values outside 1..kHighestDrawnToken show nothing.
    if (token < 1 || token > kHighestDrawnToken)
        return std::nullopt;
    // The person's face replaces the token only along entry a's path and only with one person.
    if (token == kPersonToken && onePerson(players) && onPath(slot, level->players))
        return kPersonFace;
    return token;
}

// ---------------------------------------------------------------------------

std::optional<MatchSides> sidesOf(const TournamentState& s)
{
    // Nothing is returned off the ladder or at the champion game, where matchRowOf finds no row.
    const MatchRow* row = matchRowOf(s.Game);
    if (!row)
        return std::nullopt;
    return MatchSides{{row->side1, s.codes[row->side1], s.tokens[row->side1]},
                      {row->side2, s.codes[row->side2], s.tokens[row->side2]}};
}

// ---------------------------------------------------------------------------

std::optional<SkipResult> skipResult(int code1, int code2, Random& rng)
{
    const auto m = strengthOf(code1);
    const auto n = strengthOf(code2);
    // Each side draws up to its strength until the two totals differ. Two strengths of 1 are
    // refused, since those draws could never differ. With 2,2 then 5,1, drawPairs is 2 and the
    // totals are 5 and 1.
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
    const int people = onePerson(players) ? 1 : 0;
    // People is 1 for one person and 0 for any other count. The first row matching people and kind
    // decides, and no row means refused.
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
    // Only games in kEntryAMatches can be the person's own or entry a's; the rest are Other.
    if (!isEntryAMatch(s.Game))
        return MatchKind::Other;
    if (onePerson(players) && s.tokens[a] == kPersonToken)
        return MatchKind::PersonsOwn;
    // Entry a's matches before the second level's first game count as Club.
    return s.Game < kLadder[1].first ? MatchKind::EntryAClub : MatchKind::EntryAAboveClub;
}

ButtonAnswer pressButton(const TournamentState& s, Button button, int players)
{
    const Message& refusal = button == Button::Skip ? kCantSkip : button == Button::Watch ? kCantWatch : kCantPlay;
    const auto kind = matchKindOf(s, players);
    const bool allowed = kind && buttonAllows(button, players, *kind);
    ButtonAnswer out;
    // Q of 2 follows a final entry a survived. Only NEXT moves on, so no action is returned.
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
    // Skip applies the skip rule; Watch and Play both lead to a set-up. An allowed press with Q
    // other than 1 does nothing.
    if (s.Q == 1)
        out.action = button == Button::Skip ? ButtonAction::ApplySkip : ButtonAction::SetUpMatch;
    return out;
}

// ---------------------------------------------------------------------------

bool entryAStillIn(const TournamentState& s) { return s.Team0 <= 8; }

std::optional<std::string_view> recordName(int token)
{
    // Index 0 of kRecordName is never used, and tokens past its end have no name.
    if (token < 1 || token >= static_cast<int>(kRecordName.size()))
        return std::nullopt;
    return kRecordName[static_cast<std::size_t>(token)];
}

std::vector<std::string> titleRecordLines(int game, int winnerToken, int loserToken, bool stillIn, int players)
{
    // Only one person gets title lines, and only after a final. A missing name gives no lines.
    if (!onePerson(players) || !isFinal(game))
        return {};
    const auto winner = recordName(winnerToken);
    const auto loser = recordName(loserToken);
    // The first final records both runner-up and champion. Later finals record only the runner-up
    // when a is out, else the champion.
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
    // A tie or a game with no row advances nobody and leaves winnerSide at 0; Game still moves on
    // below.
    if (row && total1 != total2) {
        const bool side1Won = total1 > total2;
        const Entry winner = side1Won ? row->side1 : row->side2;
        // The winner's token and code go into entry winnerInto, which a later match row reads as a
        // side.
        s.tokens[row->winnerInto] = s.tokens[winner];
        s.codes[row->winnerInto] = s.codes[winner];
        const Slot from = side1Won ? row->from1 : row->from2;
        const Slot other = side1Won ? row->from2 : row->from1;
        // Slot set takes the token from the winner's slot, so the bracket shows the winner moving
        // up.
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
    // Once a is out, Skip, Watch and Play close. One person also loses Quit until Season Over
    // appears after kSeasonOverDelayMs.
    if (!out.entryAStillIn) {
        out.disableSkipWatchPlay = true;
        if (onePerson(players)) {
            out.disableQuit = true;
            out.seasonOverAfterMs = kSeasonOverDelayMs;
        }
    }

    if (out.winnerSide != 0)
        out.titleRecord = titleRecordLines(game, winnerToken, loserToken, out.entryAStillIn, players);

    // A final that a survives celebrates and sets Q to 2, which pressButton and pressQuit read as
    // waiting for NEXT.
    if (const FinalRow* fin = finalOf(game); fin && out.entryAStillIn) {
        out.celebrate = true;
        out.sound = fin->sound;
        out.showNext = fin->quitShowsNext;
        s.Q = 2;
    }

    // A value outside the ladder is left alone rather than run past it.
    if (game >= 0 && game < kChampionGame) {
        // Game advances even after a tie, and at most up to kChampionGame.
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
    // Tested before Q is cleared, so a waiting NEXT resets only at the champion game.
    if ((!onePerson(players) || noSeason) && (s.Q == 1 || s.Game == kChampionGame)) {
        out.resetAndHide = true;
        newSeasonPlaceholders(s);
    }
    if (s.Q == 2) {
        out.next = true;
        s.Q = 1;
        // Below the champion game the next level needs its draw. At the champion game one person
        // reaches Season Over, and otherwise Q is just cleared.
        if (s.Game < kChampionGame)
            out.makeNextDraw = true;
        else if (onePerson(players))
            out.seasonOverNow = true;
    }
    return out;
}

const DialogRow* dialogStep(Dialog dialog, Answer answer)
{
    // The first row matching both dialog and answer is the step; no row gives null.
    for (const DialogRow& row : kDialogFlow)
        if (row.dialog == dialog && row.answer == answer)
            return &row;
    return nullptr;
}

// ---------------------------------------------------------------------------

namespace {

// The draw value a level gives a token, if it draws that token at all.
const DrawValue* drawnValue(const DrawRow& draw, int token)
{
    // Only the row's first n values are searched.
    for (int v = 0; v < draw.n; ++v)
        if (draw.values[v].token == token)
            return &draw.values[v];
    return nullptr;
}

// The skill code a token plays with, 0 for a token no draw gives.
int codeOfToken(int token)
{
    // The person's token is tested first. After that, the first draw in ladder order that gives
    // the token sets its code.
    if (token == kPersonToken)
        return kPersonCode;
    for (const DrawRow& draw : kDraws)
        if (const DrawValue* v = drawnValue(draw, token))
            return v->code;
    return 0;
}

int gradeCode(std::string_view label)
{
    // The person label maps back to the person's code. Otherwise the label is looked up in
    // kGradeLabel from index 1, and 0 means no grade.
    if (label == kPersonLabel)
        return kPersonCode;
    for (std::size_t code = 1; code < kGradeLabel.size(); ++code)
        if (kGradeLabel[code] == label)
            return static_cast<int>(code);
    return 0;
}

// The level's draw as the first-round slots still show it, or the line that
// no draw of the level could have written.
int rebuildDraw(const TournamentState& saved, const LevelRow& level, TournamentState& drawn)
{
    constexpr int kOnePerson = 1;
    const DrawRow& draw = kDraws[static_cast<std::size_t>(level.level)];
    const auto& positions = labelPositions(level.players);
    const int entries = level.players == 8 ? 8 : 4;

    // Starting from a copy keeps labels and other unchecked fields. Game returns to the level's
    // first game and Team0 to 0, as at a fresh draw.
    drawn = saved;
    drawn.Game = static_cast<std::int16_t>(level.first);
    drawn.Team0 = 0;
    for (int slot = bb; slot < kSlots; ++slot)
        drawn.bracket[static_cast<std::size_t>(slot)] =
            static_cast<std::int16_t>(kFirstBracketPlaceholder - (slot - bb));

    std::array<bool, kEntries> labelled{};
    for (int i = 0; i < entries; ++i) {
        const auto e = static_cast<std::size_t>(i);
        // First-round slot i holds entry i's token, and entry i's label sits at that entry's
        // position.
        const int token = saved.bracket[e];
        const int position = positions[e];
        labelled[static_cast<std::size_t>(position - 1)] = true;
        const std::string& label = saved.labels[static_cast<std::size_t>(position - 1)];
        int code = 0;
        std::string_view expected;
        if (i == a) {
            // The person in the Club draw, or whoever won the last level.
            if (level.level == Level::Club ? token != kPersonToken : codeOfToken(token) != gradeCode(label))
                return level.level == Level::Club ? kLineOfBracket : kLineOfLabels;
            // In the Club draw, a must be the person. Above Club, its code is read back from its
            // label, which must agree with the code its token plays with.
            code = level.level == Level::Club ? kPersonCode : gradeCode(label);
            expected = gradeLabel(code, kOnePerson);
        } else if (const DrawValue* v = drawnValue(draw, token)) {
            code = v->code;
            expected = v->label;
        } else {
            // A token this level never draws could not have come from its draw.
            return kLineOfBracket + i;
        }
        // A code of 0 means the label named no grade.
        if (code == 0 || label != expected)
            return kLineOfLabels + position - 1;
        drawn.tokens[e] = static_cast<std::int16_t>(token);
        drawn.codes[e] = static_cast<std::int16_t>(code);
        drawn.bracket[e] = static_cast<std::int16_t>(token);
    }
    // Label positions no entry of the level uses, as in a 4-player level, must be empty.
    for (std::size_t p = 0; p < kEntries; ++p)
        if (!labelled[p] && !saved.labels[p].empty())
            return kLineOfLabels + static_cast<int>(p);
    return 0;
}

// The first line at which `played` and `saved` differ, 0 when they agree.
int firstDifference(const TournamentState& played, const TournamentState& saved)
{
    // Lines follow the saved order: Game, then codes, tokens and bracket slots at their kLineOf
    // offsets. Labels are not compared, since rebuildDraw already checked them.
    if (played.Game != saved.Game)
        return 1;
    for (int i = 0; i < kEntries; ++i)
        if (played.codes[static_cast<std::size_t>(i)] != saved.codes[static_cast<std::size_t>(i)])
            return kLineOfCodes + i;
    for (int i = 0; i < kEntries; ++i)
        if (played.tokens[static_cast<std::size_t>(i)] != saved.tokens[static_cast<std::size_t>(i)])
            return kLineOfTokens + i;
    for (int i = 0; i < kSlots; ++i)
        if (played.bracket[static_cast<std::size_t>(i)] != saved.bracket[static_cast<std::size_t>(i)])
            return kLineOfBracket + i;
    return 0;
}

}  // namespace

int positionDeparture(const TournamentState& s)
{
    constexpr int kOnePerson = 1;
    const LevelRow* level = levelOf(s.Game);
    if (!level || s.Game >= kChampionGame)
        return 1;
    TournamentState drawn;
    if (const int line = rebuildDraw(s, *level, drawn))
        return line;

    // Every way the level's matches before s.Game could have gone: at most
    // six matches, so at most 64 seasons to play through.
    const int played = s.Game - level->first;
    // With no exact replay, the latest first difference is reported, which is the furthest any
    // replay got before leaving the saved position.
    int departure = 0;
    // Bit m of outcomes picks side 1 or side 2 for the level's m-th match. With played = 2,
    // outcomes 0 to 3 cover all four results.
    for (unsigned outcomes = 0; outcomes < (1u << played); ++outcomes) {
        TournamentState t = drawn;
        for (int m = 0; m < played; ++m) {
            const bool side1Wins = (outcomes >> m) & 1u;
            // applyResult only compares the totals, so 1 to 0 or 0 to 1 is enough; one person is
            // assumed.
            applyResult(t, side1Wins ? 1 : 0, side1Wins ? 0 : 1, kOnePerson);
        }
        const int line = firstDifference(t, s);
        if (line == 0)
            return 0;
        departure = std::max(departure, line);
    }
    return departure;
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

// ---------------------------------------------------------------------------

std::optional<Dress> dressOf(int token, int side, int players)
{
    // The person's figure is used only for side 1 and only with one person; other tokens use the
    // figure table.
    if (token == kPersonFigure.token && side == 1 && onePerson(players))
        return Dress{kPersonFigure.figure, kPersonFigure.badge};
    for (const FigureRow& row : kFigures)
        if (row.token == token)
            return Dress{row.figure, row.badge};
    return std::nullopt;
}

std::optional<MatchSetUp> setUpMatch(TournamentState& s, Random& rng)
{
    const auto sides = sidesOf(s);
    if (!sides)
        return std::nullopt;
    // Teamx and Teamy keep the two sides' tokens for the match being set up.
    s.Teamx = static_cast<std::int16_t>(sides->side1.token);
    s.Teamy = static_cast<std::int16_t>(sides->side2.token);

    // Each set-up draws its own rink, jack position and which side is first.
    const green::MatchStart start = green::drawMatchStart(rng);
    MatchSetUp out;
    out.sides = *sides;
    out.rink = start.rink;
    out.jackLeft = start.jackLeft;
    out.first = start.first;
    out.jackTop = start.jackTop;
    return out;
}

}  // namespace kestamo::season
