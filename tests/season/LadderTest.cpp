/*
 * Checks the season ladder's 34 matches: their captions and which matches belong to entry a. It
 * also checks how makeDraw fills the eight entries for each level, and how applyResult moves a
 * winner into its entry and its bracket slot. bracketBitmap must pick the right box and show the
 * person's face. Each draw starts from startNewSeason, sets Game to the level's first match from
 * kLadder and seeds entry a as if it came from the previous final. Values outside the ladder,
 * tokens outside 1..49 and unusable box numbers must all give empty results and never index past a
 * table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "SeasonFixture.h"
#include "season/SeasonRules.h"

namespace kestamo::season {
namespace {

using testing::distinctState;

// ---------------------------------------------------------------------------
// Captions.

std::string levelNameOf(int game)
{
    // Eight-entry levels take seven matches (Club 1..7, State 14..20, National 21..27, World
    // 28..34) and four-entry levels take three (District 8..10, Group 11..13); the last match of
    // each level is its final.
    if (game <= 7) return "Club";
    if (game <= 10) return "District";
    if (game <= 13) return "Group";
    if (game <= 20) return "State";
    if (game <= 27) return "National";
    return "World";
}

// Window captions start with two spaces and main captions with " Kestamo - "; game 35, after the
// World final, shows the champion caption.
TEST(Captions, EveryMatchNumberOfTheLadder)
{
    const std::set<int> finals{7, 10, 13, 20, 27, 34};
    for (int game = 1; game <= 34; ++game) {
        const std::string title = levelNameOf(game) + " Singles" + (finals.count(game) ? " Final" : "");
        const auto c = captionsFor(game);
        ASSERT_TRUE(c) << game;
        EXPECT_EQ(c->window, "  " + title) << game;
        EXPECT_EQ(c->main, " Kestamo - " + title) << game;
    }
    const auto champion = captionsFor(35);
    ASSERT_TRUE(champion);
    EXPECT_EQ(champion->window, "  World Singles Champion");
    EXPECT_EQ(champion->main, " Kestamo - World Singles Champion");
    // Spot checks written out in full.
    EXPECT_EQ(captionsFor(1)->window, "  Club Singles");
    EXPECT_EQ(captionsFor(1)->main, " Kestamo - Club Singles");
    EXPECT_EQ(captionsFor(13)->window, "  Group Singles Final");
}

// Only the first match of District, Group, State, National and World (8, 11, 14, 21, 28) keeps the
// caption of the final just played; every other match, including 35, changes it.
TEST(Captions, StayOnTheFinishedFinalWhenAdvancingToANewLevel)
{
    for (int game = 1; game <= 35; ++game) {
        const bool kept = game == 8 || game == 11 || game == 14 || game == 21 || game == 28;
        EXPECT_EQ(captionsChangeOnAdvanceTo(game), !kept) << game;
    }
}

TEST(Ladder, EntryAMatchesAndFinals)
{
    // On an eight-entry level entry a plays the level's matches 1, 5 and 7, and on a four-entry
    // level its matches 1 and 3; for example, State starts at 14, so 14, 18 and 20.
    const std::set<int> entryA{1, 5, 7, 8, 10, 11, 13, 14, 18, 20, 21, 25, 27, 28, 32, 34};
    for (int game = 1; game <= 34; ++game) {
        EXPECT_EQ(isEntryAMatch(game), entryA.count(game) == 1) << game;
        const MatchRow* row = matchRowOf(game);
        ASSERT_NE(row, nullptr) << game;
        // Entry a's matches are exactly those with entry a on side 1.
        EXPECT_EQ(row->side1 == a, entryA.count(game) == 1) << game;
    }
    EXPECT_EQ(matchRowOf(35), nullptr);
}

// ---------------------------------------------------------------------------
// The draws.

struct Expected {
    // A value a draw may put into an entry: the label shown, its code and its bracket token.
    std::string label;
    int code;
    int token;
};

const std::vector<std::vector<Expected>>& expectedValues()
{
    // One row per Level in enum order, Club to World. A value listed more than once, like "VIC" at
    // State, can fill that many entries in one draw.
    static const std::vector<std::vector<Expected>> values{
        {{"AS", 1, 1}, {"A3", 2, 2}, {"A2", 3, 3}, {"AL", 4, 4}, {"BS", 5, 5}, {"B3", 6, 6}, {"B2", 7, 7}, {"BL", 8, 8}},
        {{"AS", 1, 9}, {"DS", 9, 19}, {"GP", 10, 20}},
        {{"DS", 9, 21}, {"GP", 10, 22}, {"VIC", 11, 31}},
        {{"GP", 10, 23}, {"VIC", 11, 31}, {"AUS", 12, 41}, {"GP", 10, 24}, {"VIC", 11, 31}, {"AUS", 12, 41}, {"VIC", 11, 31}},
        {{"VIC", 11, 31}, {"AUS", 12, 41}, {"VIC", 11, 31}, {"AUS", 12, 41}, {"VIC", 11, 31}, {"AUS", 12, 41}, {"VIC", 11, 31}},
        {{"CHN", 12, 42}, {"ENG", 12, 43}, {"IRE", 12, 44}, {"JPN", 12, 45}, {"SCD", 12, 46}, {"USA", 12, 47}, {"WLS", 12, 48}},
    };
    return values;
}

// Draws level `level` with entry a holding (codeA, tokenA) from the previous final.
TournamentState drawn(Level level, int players, int codeA, int tokenA, Random& rng,
                      std::vector<DrawnEntry>* out = nullptr)
{
    // Builds a fresh season and moves it to the level's first match. Entry a then carries the
    // given code and token, as if it came from the previous final, before makeDraw fills the rest.
    TournamentState s;
    startNewSeason(s);
    s.Game = static_cast<std::int16_t>(kLadder[static_cast<std::size_t>(level)].first);
    s.codes[a] = static_cast<std::int16_t>(codeA);
    s.tokens[a] = static_cast<std::int16_t>(tokenA);
    auto entries = makeDraw(s, players, rng);
    // A failed draw is reported without stopping, and the state is returned as it stands.
    EXPECT_TRUE(entries);
    if (out && entries)
        *out = *entries;
    return s;
}

TEST(Draw, EveryDrawnValueCarriesItsLabelCodeAndToken)
{
    struct Case {
        Level level;
        int players;
        // Eight for eight-entry levels and four for District and Group, counting entry a even when
        // it is kept.
        int entries;  // entries in use
    };
    const Case cases[] = {
        {Level::Club, 0, 8},     {Level::District, 0, 4}, {Level::Group, 1, 4},
        {Level::State, 1, 8},    {Level::National, 0, 8}, {Level::World, 1, 8},
    };
    Random rng(7);
    for (const Case& c : cases) {
        const auto& values = expectedValues()[static_cast<std::size_t>(c.level)];
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<DrawnEntry> entries;
            const TournamentState s = drawn(c.level, c.players, 3, 3, rng, &entries);
            std::multiset<int> positionsUsed;
            for (const DrawnEntry& de : entries) {
                if (de.kept)
                    continue;
                const auto it = std::find_if(values.begin(), values.end(), [&](const Expected& v) {
                    return v.label == de.value.label && v.code == de.value.code && v.token == de.value.token;
                });
                EXPECT_NE(it, values.end()) << de.value.label << " at level " << static_cast<int>(c.level);
                EXPECT_EQ(s.codes[de.entry], de.value.code);
                EXPECT_EQ(s.tokens[de.entry], de.value.token);
                // Eight-entry levels label entry i at position i+1; four-entry levels at 2i+1, so
                // entry 2 of a District draw is labelled at position 5 (labels[4]).
                const int position = c.entries == 8 ? de.entry + 1 : 2 * de.entry + 1;
                EXPECT_EQ(s.labels[static_cast<std::size_t>(position - 1)], de.value.label);
            }
            EXPECT_EQ(static_cast<int>(entries.size()), c.entries);
        }
    }
}

TEST(Draw, EachValueOfALevelIsDrawnExactlyOnce)
{
    // Counting by value: the World draw's tokens 42..48 and the Club's 1..8
    // identify the value; other levels are checked through their code counts.
    Random rng(11);
    for (int trial = 0; trial < 300; ++trial) {
        const TournamentState world = drawn(Level::World, 0, 1, 1, rng);
        // Skips entry a, which keeps the value it was given; the other seven must be the World
        // tokens 42..48, each once.
        std::vector<int> tokens(world.tokens.begin() + 1, world.tokens.end());
        std::sort(tokens.begin(), tokens.end());
        EXPECT_EQ(tokens, (std::vector<int>{42, 43, 44, 45, 46, 47, 48}));

        // With no person and entry a given code and token 0, all eight Club entries are drawn, so
        // the tokens are 1..8 in some order.
        const TournamentState club = drawn(Level::Club, 0, 0, 0, rng);
        std::vector<int> grades(club.tokens.begin(), club.tokens.end());
        std::sort(grades.begin(), grades.end());
        EXPECT_EQ(grades, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

        const TournamentState state = drawn(Level::State, 1, 8, 8, rng);
        // Seven State values: two of code 10, three of 11, two of 12; the two code-10 values are
        // the ones with tokens 23 and 24.
        EXPECT_EQ(std::count(state.codes.begin() + 1, state.codes.end(), 10), 2);
        EXPECT_EQ(std::count(state.codes.begin() + 1, state.codes.end(), 11), 3);
        EXPECT_EQ(std::count(state.codes.begin() + 1, state.codes.end(), 12), 2);
        EXPECT_EQ(std::count(state.tokens.begin() + 1, state.tokens.end(), 23), 1);
        EXPECT_EQ(std::count(state.tokens.begin() + 1, state.tokens.end(), 24), 1);

        const TournamentState national = drawn(Level::National, 1, 8, 8, rng);
        // The National row gives four code-11 values and three code-12 values to entries b..h.
        EXPECT_EQ(std::count(national.codes.begin() + 1, national.codes.end(), 11), 4);
        EXPECT_EQ(std::count(national.codes.begin() + 1, national.codes.end(), 12), 3);
    }
}

TEST(Draw, ClubWithOnePersonPutsThePersonInEntryAAndTheSevenGradesInBToH)
{
    Random rng(3);
    std::set<std::vector<int>> orders;
    for (int trial = 0; trial < 500; ++trial) {
        const TournamentState s = drawn(Level::Club, 1, 0, 0, rng);
        // With one person at Club, entry a always gets token and code 8 and the label "ME",
        // whatever it held before.
        EXPECT_EQ(s.tokens[a], 8);
        EXPECT_EQ(s.codes[a], 8);
        EXPECT_EQ(s.labels[0], "ME");
        std::vector<int> rest(s.codes.begin() + 1, s.codes.end());
        orders.insert(rest);
        std::sort(rest.begin(), rest.end());
        EXPECT_EQ(rest, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
        for (int i = 1; i < kEntries; ++i)
            EXPECT_EQ(s.tokens[static_cast<std::size_t>(i)], s.codes[static_cast<std::size_t>(i)]);
        // Box 1 shows the person's face (bitmap 10) instead of token 8's picture.
        EXPECT_EQ(bracketBitmap(s, 1, 1), 10);  // the person's face
    }
    // Over 500 draws, more than 100 different orders of b..h must appear.
    EXPECT_GT(orders.size(), 100u);  // really shuffled
}

TEST(Draw, FourPlayerLevelsUsePositionsOneThreeFiveSevenOnly)
{
    Random rng(5);
    for (Level level : {Level::District, Level::Group}) {
        for (int trial = 0; trial < 100; ++trial) {
            const TournamentState s = drawn(level, 1, 8, 8, rng);
            EXPECT_EQ(s.labels[0], "ME");
            for (int position : {1, 3, 5, 7})
                EXPECT_FALSE(s.labels[static_cast<std::size_t>(position - 1)].empty()) << position;
            for (int position : {2, 4, 6, 8})
                EXPECT_TRUE(s.labels[static_cast<std::size_t>(position - 1)].empty()) << position;
            // Four-entry levels draw in boxes 9..12 with the person's face in box 9; the first
            // round (1..8) and the boxes after 12 stay blank.
            for (int box = 1; box <= 8; ++box)
                EXPECT_FALSE(bracketBitmap(s, box, 1)) << box;
            EXPECT_EQ(bracketBitmap(s, 9, 1), 10);
            for (int box = 10; box <= 12; ++box)
                EXPECT_TRUE(bracketBitmap(s, box, 1)) << box;
            for (int box = 13; box <= 15; ++box)
                EXPECT_FALSE(bracketBitmap(s, box, 1)) << box;
        }
    }
}

TEST(Draw, KeptEntryAWithAGradeAmongTheDrawnValuesDoesNotBlockTheDraw)
{
    // Entry a's own token (1, 2 or 3) must not take part in the clash test of
    // a three-value draw, or b, c and d could never all be filled.
    for (int grade = 1; grade <= 8; ++grade) {
        Random rng(static_cast<std::uint64_t>(grade));
        std::vector<DrawnEntry> entries;
        const TournamentState s = drawn(Level::District, 0, grade, grade, rng, &entries);
        EXPECT_EQ(s.tokens[a], grade);
        EXPECT_EQ(s.codes[a], grade);
        ASSERT_FALSE(entries.empty());
        EXPECT_TRUE(entries.front().kept);
        // A kept grade 1..8 shows its own label from kGradeLabel at position 1, including grades
        // whose tokens are also among the District values.
        EXPECT_EQ(s.labels[0], std::string(kGradeLabel[static_cast<std::size_t>(grade)]));
    }
}

TEST(Draw, PlaceHoldersFillTheRestOfTheBracket)
{
    Random rng(9);
    const TournamentState eight = drawn(Level::State, 1, 8, 8, rng);
    for (int slot = aa; slot <= hh; ++slot)
        EXPECT_EQ(eight.bracket[static_cast<std::size_t>(slot)], eight.tokens[static_cast<std::size_t>(slot)]);
    for (int slot = ii; slot <= oo; ++slot)
        EXPECT_EQ(eight.bracket[static_cast<std::size_t>(slot)], 99 - (slot - bb)) << slot;

    const TournamentState four = drawn(Level::Group, 1, 8, 8, rng);
    for (int slot = aa; slot <= dd; ++slot)
        EXPECT_EQ(four.bracket[static_cast<std::size_t>(slot)], four.tokens[static_cast<std::size_t>(slot)]);
    for (int slot = ee; slot <= oo; ++slot)
        EXPECT_EQ(four.bracket[static_cast<std::size_t>(slot)], 99 - (slot - bb)) << slot;
    // oo is 13 slots past bb, so its place-holder is 99 - 13 = 86.
    EXPECT_EQ(four.bracket[oo], 86);

    TournamentState fresh;
    startNewSeason(fresh);
    EXPECT_EQ(fresh.Game, 1);
    // A fresh season's entry a holds 100 and entry h holds 93 before any draw.
    EXPECT_EQ(fresh.Teama(), 100);
    EXPECT_EQ(fresh.Teamh(), 93);
}

// ---------------------------------------------------------------------------
// Order of matches: every k of both level sizes, won by either side.

using Member = std::function<std::int16_t&(TournamentState&)>;

// Each case is one match of an eight-entry level (1..7) or a four-entry level (8..10). It names
// the two entries that play, the entry the winner moves into, the slot set from the winner's slot,
// and the picture shown.
TEST(OrderOfMatches, WinnerMovesIntoItsEntryAndItsBracketToken)
{
    struct Case {
        int game;
        Entry side1, side2, into;
        Member set, from1, from2;
        int picture;
    };
    const Case cases[] = {
        {1, a, b, a, &TournamentState::Teamii, &TournamentState::Teamaa, &TournamentState::Teambb, 9},
        {2, c, d, b, &TournamentState::Teamjj, &TournamentState::Teamcc, &TournamentState::Teamdd, 10},
        {3, e, f, c, &TournamentState::Teamkk, &TournamentState::Teamee, &TournamentState::Teamff, 11},
        {4, g, h, d, &TournamentState::Teamll, &TournamentState::Teamgg, &TournamentState::Teamhh, 12},
        {5, a, b, a, &TournamentState::Teammm, &TournamentState::Teamii, &TournamentState::Teamjj, 13},
        {6, c, d, b, &TournamentState::Teamnn, &TournamentState::Teamkk, &TournamentState::Teamll, 14},
        {7, a, b, a, &TournamentState::Teamoo, &TournamentState::Teammm, &TournamentState::Teamnn, 15},
        {8, a, b, a, &TournamentState::Teamee, &TournamentState::Teamaa, &TournamentState::Teambb, 13},
        {9, c, d, b, &TournamentState::Teamff, &TournamentState::Teamcc, &TournamentState::Teamdd, 14},
        {10, a, b, a, &TournamentState::Teamgg, &TournamentState::Teamee, &TournamentState::Teamff, 15},
    };
    for (const Case& c : cases) {
        for (const int side : {1, 2}) {
            // The same k of a later level of the same size behaves alike.
            for (const int offset : c.game <= 7 ? std::vector<int>{0, 13, 20, 27} : std::vector<int>{0, 3}) {
                const int game = c.game + offset;
                TournamentState s = distinctState(game);
                // Team0 starts at 0 so the test can see that only entry a's matches write the
                // winner's token into it.
                s.Team0 = 0;
                const TournamentState before = s;
                const Entry winner = side == 1 ? c.side1 : c.side2;
                const auto out = applyResult(s, side == 1 ? 5 : 2, side == 1 ? 2 : 5, 0);
                const std::string where = "game " + std::to_string(game) + " side " + std::to_string(side);
                EXPECT_EQ(out.winnerSide, side) << where;
                EXPECT_EQ(out.picture, c.picture) << where;
                EXPECT_EQ(s.tokens[c.into], before.tokens[winner]) << where;
                EXPECT_EQ(s.codes[c.into], before.codes[winner]) << where;
                TournamentState copy = before;
                // The accessors return a non-const reference, so the expected value is read from a
                // copy of the state as it was before.
                const std::int16_t expected = side == 1 ? c.from1(copy) : c.from2(copy);
                EXPECT_EQ(c.set(s), expected) << where;
                EXPECT_EQ(s.Team0, isEntryAMatch(game) ? expected : 0) << where;
                // Nothing else of the entries moves.
                for (int i = 0; i < kEntries; ++i) {
                    if (i != c.into) {
                        EXPECT_EQ(s.tokens[static_cast<std::size_t>(i)], before.tokens[static_cast<std::size_t>(i)]) << where;
                    }
                }
                // Game advances by one after every result.
                EXPECT_EQ(s.Game, game + 1) << where;
            }
        }
    }
}

TEST(OrderOfMatches, EqualTotalsMoveNobody)
{
    TournamentState s = distinctState(3);
    const TournamentState before = s;
    // Equal totals give no winner and no picture and leave tokens and bracket unchanged; Game
    // still advances, here from 3 to 4.
    const auto out = applyResult(s, 4, 4, 0);
    EXPECT_EQ(out.winnerSide, 0);
    EXPECT_EQ(out.picture, 0);
    EXPECT_EQ(s.tokens, before.tokens);
    EXPECT_EQ(s.bracket, before.bracket);
    EXPECT_EQ(s.Game, 4);
}

// ---------------------------------------------------------------------------
// The bracket as shown, and values that lie outside every table.

TEST(Bracket, TokenEightOnEntryAPathIsTheFaceOnlyWithOnePerson)
{
    TournamentState s = distinctState(20);
    // aa and oo are on entry a's path; cc is not, so token 8 there shows as plain 8.
    s.Teamaa() = 8;
    s.Teamcc() = 8;
    s.Teamoo() = 8;
    EXPECT_EQ(bracketBitmap(s, 1, 1), 10);
    EXPECT_EQ(bracketBitmap(s, 15, 1), 10);
    EXPECT_EQ(bracketBitmap(s, 3, 1), 8);   // not on the path
    // Passing 0 for the last argument turns the face off, so token 8 in box 1 shows as 8.
    EXPECT_EQ(bracketBitmap(s, 1, 0), 8);   // nobody's face without a person
    EXPECT_EQ(bracketBitmap(s, 9, 1), 30 + ii);

    // At match 9 the four-entry layout shows aa, cc, ee and gg in boxes 9, 11, 13 and 15, and box
    // 1 is blank.
    s.Game = 9;  // four players: the same members show in other boxes
    EXPECT_EQ(bracketBitmap(s, 9, 1), 10);
    EXPECT_EQ(bracketBitmap(s, 11, 1), 8);
    EXPECT_EQ(bracketBitmap(s, 13, 1), 30 + ee);
    EXPECT_EQ(bracketBitmap(s, 15, 1), 30 + gg);
    EXPECT_FALSE(bracketBitmap(s, 1, 1));
}

TEST(OutOfRange, NeverIndexesPastATable)
{
    // Each value is used as a box number, as Game and as a token or game argument for every
    // lookup; all of these must come back empty.
    const int wild[] = {INT16_MIN, -32000, -1, 0, 36, 50, 99, 100, 101, 32767, INT_MAX, INT_MIN};
    for (const int v : wild) {
        TournamentState s = distinctState(1);
        EXPECT_FALSE(bracketBitmap(s, v, 1)) << v;  // box number
        s.Game = static_cast<std::int16_t>(v);
        for (int box = 1; box <= kSlots; ++box)
            EXPECT_FALSE(bracketBitmap(s, box, 1)) << v;
        EXPECT_FALSE(captionsFor(v)) << v;
        EXPECT_FALSE(sidesOf(s)) << v;
        EXPECT_FALSE(matchKindOf(s, 1)) << v;
        EXPECT_FALSE(dressOf(v, 1, 1)) << v;
        EXPECT_FALSE(recordName(v)) << v;
        EXPECT_FALSE(strengthOf(v)) << v;
        Random rng(1);
        // makeDraw also refuses when Game is not a match of the ladder.
        EXPECT_FALSE(makeDraw(s, 0, rng)) << v;
        EXPECT_FALSE(finalOf(v));
    }
    // Tokens outside 1..49 in every slot: nothing is drawn.
    for (const int token : {INT16_MIN, -1, 0, 50, 86, 100, 32767}) {
        TournamentState s = distinctState(5);
        s.bracket.fill(static_cast<std::int16_t>(token));
        for (int box = 1; box <= kSlots; ++box)
            EXPECT_FALSE(bracketBitmap(s, box, 1)) << token;
        EXPECT_FALSE(dressOf(token, 2, 0)) << token;
    }
}

TEST(OutOfRange, AResultOutsideTheLadderMovesNothing)
{
    struct Case {
        int game;
        int after;
        bool clubCaption;
    };
    // 0 is the fresh run's result after a game between two people.
    const Case cases[] = {{0, 1, true}, {35, 35, false}, {-3, -3, false}, {32767, 32767, false}};
    for (const Case& c : cases) {
        TournamentState s = distinctState(c.game);
        const TournamentState before = s;
        const auto out = applyResult(s, 9, 3, 2);
        EXPECT_EQ(out.winnerSide, 0) << c.game;
        EXPECT_EQ(s.tokens, before.tokens) << c.game;
        EXPECT_EQ(s.bracket, before.bracket) << c.game;
        EXPECT_EQ(s.Game, c.after) << c.game;
        EXPECT_EQ(out.captions.has_value(), c.clubCaption) << c.game;
        if (c.clubCaption) {
            EXPECT_EQ(out.captions->window, "  Club Singles");
        }
    }
}

}  // namespace
}  // namespace kestamo::season
