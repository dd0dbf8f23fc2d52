/*
 * Maps game numbers onto the ladder tables to find each game's level, captions, match row and
 * final. It also builds a level's draw into the caller's TournamentState: entry tokens, skill
 * codes, labels at their positions, and first-round bracket slots. sidesOf, setUpMatch and
 * bracketBitmap read what makeDraw wrote there, so makeDraw has to run before them. Lookups give
 * null or nothing for games outside the ladder. kChampionGame maps to the last level but has no
 * match row and no draw.
 */
#include "season/SeasonRules.h"

#include <algorithm>

#include "green/MatchDraws.h"
#include "season/SeasonShared.h"

namespace kestamo::season {

using detail::gradeLabel;
using detail::labelPositions;
using detail::onePerson;

namespace {

// True when the slot lies on entry a's bracket path; any level size other than 8 is checked
// against the 4-player path.
bool onPath(int slot, int levelPlayers)
{
    if (levelPlayers == 8)
        return std::find(kEntryAPath8.begin(), kEntryAPath8.end(), slot) != kEntryAPath8.end();
    return std::find(kEntryAPath4.begin(), kEntryAPath4.end(), slot) != kEntryAPath4.end();
}

}  // namespace

// ---------------------------------------------------------------------------

const LevelRow* levelOf(int game)
{
    // The champion game lies outside every first..last range, so it is mapped to the last ladder
    // row before the search. A game in no range gives null.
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
    // Only a level's last game gets the final suffix, added to both captions.
    if (game == row->last) {
        out.window += kFinalSuffix;
        out.main += kFinalSuffix;
    }
    return out;
}

bool captionsChangeOnAdvanceTo(int game)
{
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
    // k is the game's 1-based place within its level: with first at 8, game 10 gives k = 3. The
    // row must also match the level's player count.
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
    // levelOf maps the champion game to a level, but that game has no draw.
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
    // With one person in the Club draw, entry a is fixed to the person and random drawing starts
    // at b. Otherwise a keeps its carried-over token and code, pushed with true, unless the table
    // starts drawing at a itself.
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
        // Values are redrawn until unused, so the table must offer at least as many values as
        // entries drawn or the loop never ends.
        do {
            v = rng.draw(draw.n, 1);
        } while (std::find(values.begin(), values.end(), v) != values.end());
        values[static_cast<std::size_t>(entry)] = v;
        // Draw values start at 1, so value v reads the table at v - 1.
        const DrawValue& dv = draw.values[v - 1];
        s.tokens[static_cast<std::size_t>(entry)] = static_cast<std::int16_t>(dv.token);
        s.codes[static_cast<std::size_t>(entry)] = static_cast<std::int16_t>(dv.code);
        drawn.push_back({static_cast<Entry>(entry), false, dv});
    }

    const auto& positions = labelPositions(level->players);
    for (const DrawnEntry& de : drawn) {
        const int position = positions[static_cast<std::size_t>(de.entry)];
        const std::string_view label =
            de.entry == a ? gradeLabel(s.codes[a], players) : de.value.label;
        s.labels[static_cast<std::size_t>(position - 1)] = std::string(label);
    }

    // Slots from bb onward get place-holders counting down from kFirstBracketPlaceholder. The
    // first 8 or 4 slots then take the entries' tokens in entry order.
    for (int slot = bb; slot < kSlots; ++slot)
        s.bracket[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(kFirstBracketPlaceholder - (slot - bb));
    const int copied = level->players == 8 ? 8 : 4;
    for (int i = 0; i < copied; ++i)
        s.bracket[static_cast<std::size_t>(i)] = s.tokens[static_cast<std::size_t>(i)];
    return drawn;
}

// ---------------------------------------------------------------------------

std::optional<int> bracketBitmap(const TournamentState& s, int box, int players)
{
    if (box < 1 || box > kSlots)
        return std::nullopt;
    const LevelRow* level = levelOf(s.Game);
    if (!level)
        return std::nullopt;
    const auto& slots = level->players == 8 ? kBoxSlot8 : kBoxSlot4;
    const int slot = slots[static_cast<std::size_t>(box - 1)];
    // A negative slot marks a box this level size does not use.
    if (slot < 0)
        return std::nullopt;
    const int token = s.bracket[static_cast<std::size_t>(slot)];
    if (token < 1 || token > kHighestDrawnToken)
        return std::nullopt;
    // The person's token shows the person's face only on entry a's path and only with one person.
    if (token == kPersonToken && onePerson(players) && onPath(slot, level->players))
        return kPersonFace;
    return token;
}

// ---------------------------------------------------------------------------

std::optional<MatchSides> sidesOf(const TournamentState& s)
{
    const MatchRow* row = matchRowOf(s.Game);
    if (!row)
        return std::nullopt;
    return MatchSides{{row->side1, s.codes[row->side1], s.tokens[row->side1]},
                      {row->side2, s.codes[row->side2], s.tokens[row->side2]}};
}

// ---------------------------------------------------------------------------

std::optional<Dress> dressOf(int token, int side, int players)
{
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
    // Teamx and Teamy keep the tokens of side 1 and side 2 for the match being set up.
    s.Teamx = static_cast<std::int16_t>(sides->side1.token);
    s.Teamy = static_cast<std::int16_t>(sides->side2.token);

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
