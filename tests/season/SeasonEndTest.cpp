/*
 * Tests the rules that end a season: title records, knock-out results, Quit and the closing
 * dialogs, whole seeded seasons and the checks on saved positions. Most tests are tables of cases,
 * each with a description that is streamed into every failure message. States come from the
 * fixture's distinctState and entryAMatch, so each entry and bracket slot holds a value that can
 * be told apart. seasonText turns a SeasonLog into a golden text. everyWaitingPosition plays
 * seeded one-person seasons and calls back at each match the draw waits on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "SeasonFixture.h"
#include "season/Season.h"
#include "season/SeasonRules.h"

namespace kestamo::season {
namespace {

using testing::entryAMatch;
using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Title records.

TEST(TitleRecord, LinesOfEachKindOfFinal)
{
    // The inputs passed to titleRecordLines, with the lines expected back; an empty list means the
    // final leaves no record.
    struct Case {
        const char* what;
        int game;
        int winner;
        int loser;
        bool stillIn;
        int players;
        Lines lines;
    };
    // The cases show the pattern: game 7 gives four lines naming both finalists, and a later final
    // gives two lines about the person alone. A game that is not a final, or no person playing,
    // gives nothing.
    const Case cases[] = {
        {"club final won by the person", 7, 8, 2, true, 1, {"Runner-Up", "A3", "Champion", "Me"}},
        {"club final lost by the person", 7, 1, 8, true, 1, {"Runner-Up", "Me", "Champion", "AS"}},
        {"club final between two others", 7, 4, 6, true, 1, {"Runner-Up", "B3", "Champion", "AL"}},
        {"later final won", 10, 8, 19, true, 1, {"Champion", "Me"}},
        {"later final won by the club champion", 27, 5, 41, true, 1, {"Champion", "BS"}},
        {"later final lost", 27, 41, 8, false, 1, {"Runner-Up", "Me"}},
        {"world final won", 34, 8, 48, true, 1, {"Champion", "Me"}},
        {"no person", 7, 8, 2, true, 0, {}},
        {"not a final", 5, 8, 2, true, 1, {}},
        // Never reached in a season: entry a is a club player from the District on.
        {"a name that cannot be given", 13, 31, 22, true, 1, {}},
    };
    // Streaming c.what names the failing case, since the loop itself gives no other clue.
    for (const Case& c : cases)
        EXPECT_EQ(titleRecordLines(c.game, c.winner, c.loser, c.stillIn, c.players), c.lines) << c.what;
}

// ---------------------------------------------------------------------------
// Knock-out test and celebration, through the result step.

TEST(Finals, KnockOutCelebrationAndCaptions)
{
    // The expected ResultOutcome fields of one applyResult call, plus the Q value that call leaves
    // behind. A null caption means no captions object is expected at all.
    struct Case {
        const char* what;
        TournamentState state;
        int total1;
        int total2;
        int players;
        bool stillIn;
        bool disable3;
        bool disableQuit;
        int seasonOverMs;
        int sound;
        bool showNext;
        Lines record;
        const char* caption;  // nullptr: captions left as they were
    };
    // Compare the first two cases: the same District semi-final lost 3-7. With nobody playing,
    // Quit stays enabled and no season-over timer starts. With one person, Quit is disabled and
    // Season Over follows after 1500 ms.
    const Case cases[] = {
        {"nobody: entry a beaten in the District semi-final",
         entryAMatch(8, 5, 5, 9, 19, aa, bb), 3, 7, 0, false, true, false, 0, 0, false, {}, "  District Singles"},
        {"person beaten in the District semi-final",
         entryAMatch(8, 8, 8, 9, 19, aa, bb), 3, 7, 1, false, true, true, 1500, 0, false, {}, "  District Singles"},
        {"person wins the District semi-final",
         entryAMatch(8, 8, 8, 9, 19, aa, bb), 7, 3, 1, true, false, false, 0, 0, false, {}, "  District Singles"},
        {"club final won by another: celebrated",
         entryAMatch(7, 3, 3, 6, 6, mm, nn), 1, 4, 1, true, false, false, 0, 101, true,
         {"Runner-Up", "A2", "Champion", "B3"}, nullptr},
        {"nobody: club final", entryAMatch(7, 8, 8, 2, 2, mm, nn), 4, 1, 0, true, false, false, 0, 101, true, {}, nullptr},
        {"person wins the Group final",
         entryAMatch(13, 8, 8, 11, 31, ee, ff), 21, 9, 1, true, false, false, 0, 101, true, {"Champion", "Me"}, nullptr},
        {"person loses the National final",
         entryAMatch(27, 8, 8, 12, 41, mm, nn), 17, 21, 1, false, true, true, 1500, 0, false, {"Runner-Up", "Me"}, nullptr},
        {"person wins the World final",
         entryAMatch(34, 8, 8, 12, 48, mm, nn), 21, 20, 1, true, false, false, 0, 102, false, {"Champion", "Me"},
         "  World Singles Champion"},
    };
    for (const Case& c : cases) {
        // A copy is needed because applyResult changes the state, and s.Q is read back afterwards.
        TournamentState s = c.state;
        // The fixture never sets Team0, so each case starts with Team0 equal to entry a's token.
        s.Team0 = s.tokens[a];
        const auto out = applyResult(s, c.total1, c.total2, c.players);
        EXPECT_EQ(out.entryAStillIn, c.stillIn) << c.what;
        EXPECT_EQ(out.disableSkipWatchPlay, c.disable3) << c.what;
        EXPECT_EQ(out.disableQuit, c.disableQuit) << c.what;
        EXPECT_EQ(out.seasonOverAfterMs, c.seasonOverMs) << c.what;
        EXPECT_EQ(out.celebrate, c.sound != 0) << c.what;
        EXPECT_EQ(out.sound, c.sound) << c.what;
        EXPECT_EQ(out.showNext, c.showNext) << c.what;
        // A celebration, which the table marks with a nonzero sound, leaves Q at 2; pressQuit
        // treats that as NEXT. Every other result leaves Q at 1.
        EXPECT_EQ(s.Q, c.sound != 0 ? 2 : 1) << c.what;
        EXPECT_EQ(out.titleRecord, c.record) << c.what;
        // Only a one-person result asks for the saved position to be spent.
        EXPECT_EQ(out.spendPosition, c.players == 1) << c.what;
        if (c.caption) {
            ASSERT_TRUE(out.captions) << c.what;
            EXPECT_EQ(out.captions->window, c.caption) << c.what;
        } else {
            EXPECT_FALSE(out.captions) << c.what;
        }
    }
}

TEST(Finals, ARestoredPositionDoesNotInheritAnEarlierDefeat)
{
    // An earlier season of the run ended with entry a beaten by a national
    // player; the position loaded afterwards must not end at its next result.
    TournamentState s = entryAMatch(9, 8, 8, 9, 19, aa, bb);
    s.Team0 = 41;
    // resumeSavedPosition runs before the result, so whatever it resets is in place when
    // applyResult judges match 9.
    resumeSavedPosition(s);
    const auto out = applyResult(s, 2, 5, 1);  // match 9: c against d
    EXPECT_TRUE(out.entryAStillIn);
    EXPECT_EQ(out.seasonOverAfterMs, 0);
    // Q at 1 confirms that no celebration or NEXT state was entered either.
    EXPECT_EQ(s.Q, 1);
}

// ---------------------------------------------------------------------------
// Quit, NEXT and the closing dialogs.

TEST(Quit, WhatAClickLeadsTo)
{
    // The columns are the QuitDecision flags expected from one click, given the match, Q and the
    // number of people.
    struct Case {
        const char* what;
        int game;
        int Q;
        int players;
        bool quitAndSave, resetAndHide, next, draw, seasonOver;
    };
    const Case cases[] = {
        {"one person at the draw", 5, 1, 1, true, false, false, false, false},
        {"nobody at the draw", 5, 1, 0, false, true, false, false, false},
        {"after a game between two people", 0, 1, 2, false, true, false, false, false},
        {"NEXT after a final", 8, 2, 1, false, false, true, true, false},
        {"NEXT after the World title, one person", 35, 2, 1, false, false, true, false, true},
        {"NEXT after the World title, nobody", 35, 2, 0, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Entries and slots are distinct, so Teama reading 100 can only come from the reset, never
        // from the fixture.
        TournamentState s = testing::distinctState(c.game);
        s.Q = static_cast<std::int16_t>(c.Q);
        const QuitDecision d = pressQuit(s, c.players);
        EXPECT_EQ(d.openQuitAndSave, c.quitAndSave) << c.what;
        EXPECT_EQ(d.resetAndHide, c.resetAndHide) << c.what;
        EXPECT_EQ(d.next, c.next) << c.what;
        EXPECT_EQ(d.makeNextDraw, c.draw) << c.what;
        EXPECT_EQ(d.seasonOverNow, c.seasonOver) << c.what;
        // Whatever the click decides, Q always returns to 1.
        EXPECT_EQ(s.Q, 1) << c.what;
        EXPECT_EQ(s.Teama() == 100, c.resetAndHide) << c.what;
    }
}

// With no season in memory there is nothing to save: Quit closes the window
// whoever plays now, so it can never stay open for good.
TEST(Quit, WithoutASeasonAlwaysCloses)
{
    for (const int players : {0, 1, 2}) {
        TournamentState s;
        startNewSeason(s);
        // startNewSeason alone leaves a match to resume; Game 0 removes it, so there is no season
        // to save.
        s.Game = 0;
        const QuitDecision d = pressQuit(s, players);
        EXPECT_FALSE(d.openQuitAndSave) << players;
        EXPECT_TRUE(d.resetAndHide) << players;
    }
}

TEST(Dialogs, CancelLeadsFromOneToTheOtherUntilOk)
{
    // Cancel alternates between each closing dialog and its Delete dialog, so the only way out of
    // the pair is OK.
    const DialogRow* row = dialogStep(Dialog::SeasonOver, Answer::Cancel);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->next, Dialog::DeleteFromSeasonOver);
    row = dialogStep(row->next, Answer::Cancel);
    EXPECT_EQ(row->next, Dialog::SeasonOver);
    row = dialogStep(Dialog::QuitAndSave, Answer::Cancel);
    EXPECT_EQ(row->next, Dialog::DeleteFromQuitAndSave);
    // Buttons stay disabled while the Quit & Save and Delete pair is still open.
    EXPECT_FALSE(row->enableButtons);
    row = dialogStep(row->next, Answer::Cancel);
    EXPECT_EQ(row->next, Dialog::QuitAndSave);

    const DialogRow* over = dialogStep(Dialog::SeasonOver, Answer::Ok);
    EXPECT_TRUE(over->archiveSeason && over->resetSeason && over->enableButtons);
    // Season Over OK archives the season and resets it; it never cancels it or saves a position.
    EXPECT_FALSE(over->cancelSeason || over->savePosition);
    const DialogRow* save = dialogStep(Dialog::QuitAndSave, Answer::Ok);
    EXPECT_TRUE(save->savePosition && save->resetSeason);
    EXPECT_FALSE(save->archiveSeason || save->cancelSeason);
    for (Dialog del : {Dialog::DeleteFromSeasonOver, Dialog::DeleteFromQuitAndSave}) {
        const DialogRow* ok = dialogStep(del, Answer::Ok);
        EXPECT_TRUE(ok->cancelSeason && ok->markNewSeason && ok->resetSeason);
        EXPECT_EQ(ok->next, Dialog::None);
    }
    // Dialog::None has no row, so dialogStep returns null.
    EXPECT_FALSE(dialogStep(Dialog::None, Answer::Ok));
}

// ---------------------------------------------------------------------------
// Whole seasons on the rules alone.

std::string seasonText(const SeasonLog& log)
{
    // Draw lines are interleaved before the first match of each level. draw counts how many of
    // log.draws have been printed.
    std::ostringstream out;
    std::size_t draw = 0;
    for (const PlayedMatch& m : log.matches) {
        // levelOf may find no level, so the pointer is tested first. Match 8 is the first of its
        // level, so the second draw line prints just before "8:". The size check keeps a level
        // reached without a logged draw from reading past the end.
        if (const LevelRow* level = levelOf(m.game); level && level->first == m.game && draw < log.draws.size()) {
            out << "draw";
            // Entry indexes print as letters (0 as a). A kept entry carries its place over from
            // the previous draw instead of a new label.
            for (const DrawnEntry& de : log.draws[draw++])
                out << ' ' << static_cast<char>('a' + de.entry) << '=' << (de.kept ? "kept" : std::string(de.value.label));
            out << '\n';
        }
        out << m.game << ": " << m.sides.side1.code << '/' << m.sides.side1.token << " v " << m.sides.side2.code << '/'
            << m.sides.side2.token << ' ' << m.total1 << '-' << m.total2 << '\n';
    }
    out << "club champion " << log.clubChampionCode;
    if (log.entryABeatenAt)
        out << ", entry a beaten at level " << static_cast<int>(*log.entryABeatenAt);
    if (log.worldChampion)
        out << ", world champion";
    out << '\n';
    return out.str();
}

// Checked by hand against the draws, the order of matches and the skip law.
// Lines: a draw, or "match: side 1 code/token v side 2 code/token totals".
const char* const kGoldenSeason = R"(draw a=BS b=AS c=A2 d=BL e=B3 f=B2 g=AL h=A3
1: 5/5 v 1/1 3-1
2: 3/3 v 8/8 4-1
3: 6/6 v 7/7 3-1
4: 4/4 v 2/2 4-6
5: 5/5 v 3/3 1-6
6: 6/6 v 2/2 2-6
7: 3/3 v 2/2 2-3
draw a=kept b=GP c=AS d=DS
8: 2/2 v 10/20 3-1
9: 1/9 v 9/19 4-8
10: 2/2 v 9/19 4-3
draw a=kept b=DS c=GP d=VIC
11: 2/2 v 9/21 4-2
12: 10/22 v 11/31 7-5
13: 2/2 v 10/22 7-2
draw a=kept b=GP c=AUS d=AUS e=GP f=VIC g=VIC h=VIC
14: 2/2 v 10/23 7-6
15: 12/41 v 12/41 8-1
16: 10/24 v 11/31 3-11
17: 11/31 v 11/31 5-3
18: 2/2 v 12/41 4-5
club champion 2, entry a beaten at level 3
)";

TEST(WholeSeason, SeededZeroPlayerSeasonAsText)
{
    // The fixed seed fixes every draw and result, so any change to the rules or to the order of
    // random calls changes this text.
    Random rng(2068);
    const SeasonLog log = playSeason(0, rng);
    EXPECT_EQ(seasonText(log), std::string(kGoldenSeason));
}

TEST(WholeSeason, EverySeasonEndsByTheRules)
{
    for (const int players : {0, 1}) {
        // Each player count has its own seed, and one generator runs through all 2000 seasons in a
        // row.
        Random rng(static_cast<std::uint64_t>(100 + players));
        for (int n = 0; n < 2000; ++n) {
            const SeasonLog log = playSeason(players, rng);
            ASSERT_FALSE(log.stuck);
            // Every season ends in exactly one of two ways: entry a beaten, or the World title
            // won.
            EXPECT_NE(log.entryABeatenAt.has_value(), log.worldChampion);
            EXPECT_GE(log.clubChampionCode, 1);
            EXPECT_LE(log.clubChampionCode, 8);
            if (log.worldChampion) {
                // A season that ends with the World title plays all 34 matches and six draws. The
                // golden season, beaten at level 3, stops after 18 matches and four draws.
                EXPECT_EQ(log.matches.size(), 34u);
                EXPECT_EQ(log.draws.size(), 6u);
            } else {
                EXPECT_NE(*log.entryABeatenAt, Level::Club);
                // The season stops at the match that beat entry a.
                EXPECT_TRUE(isEntryAMatch(log.matches.back().game));
            }
            if (players == 0) {
                EXPECT_TRUE(log.titleRecord.empty());
                continue;
            }
            // One person: the Club's two records, then one per later final reached.
            ASSERT_GE(log.titleRecord.size(), 4u);
            EXPECT_EQ(log.titleRecord[0], "Runner-Up");
            EXPECT_EQ(log.titleRecord[2], "Champion");
            int finals = 0;
            for (const PlayedMatch& m : log.matches)
                finals += isFinal(m.game) && m.game != 7 ? 1 : 0;
            // Game 7 is left out of the count because the Club's four lines are already counted.
            // For example, two later finals give 4 + 2 × 2 = 8 lines.
            EXPECT_EQ(log.titleRecord.size(), 4u + 2u * static_cast<std::size_t>(finals));
            // With one person, the first draw labels entry a "ME".
            EXPECT_EQ(log.draws.front().front().value.label, "ME");
        }
    }
}


// Plays one-person seasons the way the window does, calling `atEachMatch`
// whenever the draw waits for the next match, which is when Quit & Save can
// keep the position.
void everyWaitingPosition(std::uint64_t seed, const std::function<void(const TournamentState&)>& atEachMatch)
{
    // A single generator drives the draws and the coin-flip results, so the seed alone decides the
    // whole run.
    Random rng(seed);
    TournamentState s;
    startNewSeason(s);
    makeDraw(s, 1, rng);
    while (s.Game < kChampionGame) {
        // The callback sees the state before the result is applied, which is the position Quit &
        // Save would keep.
        atEachMatch(s);
        const bool side1Wins = rng.between(0, 1) == 1;
        // Results are always 3-1 or 1-3, so each match has a winner.
        const ResultOutcome out = applyResult(s, side1Wins ? 3 : 1, side1Wins ? 1 : 3, 1);
        // The run stops once Season Over is scheduled or entry a is out. No later position exists
        // to report.
        if (out.seasonOverAfterMs > 0 || !out.entryAStillIn)
            return;
        if (out.celebrate) {
            // Setting Q to 1 stands in for pressing NEXT; the draw for the next level is made only
            // while a title remains to play for.
            s.Q = 1;  // NEXT
            if (s.Game < kChampionGame)
                makeDraw(s, 1, rng);
        }
    }
}

TEST(SavedPosition, EveryPositionARealSeasonSavesIsOneItCanHold)
{
    int positions = 0, deepest = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        everyWaitingPosition(seed, [&](const TournamentState& s) {
            ++positions;
            deepest = std::max(deepest, int(s.Game));
            // positionDeparture returns 0 for a position a season can hold. The next test shows
            // that a nonzero value is the first line it rejects.
            EXPECT_EQ(positionDeparture(s), 0) << "seed " << seed << ", match " << s.Game;
        });
    }
    // The lower bounds show the 300 seeds really explore the space, rather than ending early.
    EXPECT_GT(positions, 1000);
    EXPECT_GE(deepest, 28) << "some season reaches the World draw";
}

TEST(SavedPosition, APositionNoSeasonHoldsNamesItsFirstBadLine)
{
    // Match 4 of a Club season and match 9 of a District one, then changed
    // line by line.
    TournamentState club, district;
    // Seeds are tried until some run stops at match 9. The club position is the last match 4 seen
    // along the way.
    for (std::uint64_t seed = 1; district.Game != 9; ++seed) {
        everyWaitingPosition(seed, [&](const TournamentState& s) {
            if (s.Game == 4)
                club = s;
            if (s.Game == 9)
                district = s;
        });
    }
    ASSERT_EQ(club.Game, 4);
    // Both baselines must pass unchanged, so that each case's failure comes from its own change
    // alone.
    ASSERT_EQ(positionDeparture(club), 0);
    ASSERT_EQ(positionDeparture(district), 0);
    struct Case {
        const char* what;
        std::function<void(TournamentState&)> change;
        int line;
    };
    // Each case alters one thing and expects the first bad line to be named.
    const Case cases[] = {
        // The State draw never gives a Club player (bracket slot bb).
        {"a State final over a Club draw", [](TournamentState& t) { t.Game = 20; }, 27},
        {"the World title won", [](TournamentState& t) { t.Game = kChampionGame; }, 1},
        {"no match", [](TournamentState& t) { t.Game = 0; }, 1},
        {"a label of another level", [](TournamentState& t) { t.labels[3] = "VIC"; }, 5},
        {"a label where a four-player draw has none",
         [&district](TournamentState& t) {
             // These two cases start from the District position, because a four-player draw is
             // needed.
             t = district;
             t.labels[1] = "AS";
         },
         3},
        {"a District draw shown with a Club label",
         [&district](TournamentState& t) {
             t = district;
             t.labels[2] = "B3";
         },
         4},
        {"the person not in entry a", [](TournamentState& t) { std::swap(t.bracket[0], t.bracket[1]); }, 26},
        {"a skill code that does not go with its token", [](TournamentState& t) { t.codes[7] = 12; }, 17},
        {"a winner who never played", [](TournamentState& t) { t.bracket[ii] = t.bracket[gg]; }, 34},
        {"a match to come already decided", [](TournamentState& t) { t.bracket[mm] = t.bracket[ii]; }, 38},
    };
    for (const auto& c : cases) {
        // Each case alters a fresh copy of the club position.
        TournamentState t = club;
        c.change(t);
        EXPECT_EQ(positionDeparture(t), c.line) << c.what;
    }
}

}  // namespace
}  // namespace kestamo::season
