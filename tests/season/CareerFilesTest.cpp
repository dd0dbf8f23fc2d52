/*
 * Tests CareerFiles against a store from the store fixture: the 40-line saved position
 * (kPosition), the season record (kSeason) and the history (kHistory). A position load keeps the
 * file and blocks later saves until positionSpend removes it, and a damaged file is refused whole
 * without being touched. The season record holds a year, title lines and a closing "F"; the
 * history holds blocks of that shape followed by "End". The season tests check seasonStart,
 * titleRecord, seasonArchive, seasonCancel and seasonLostAtStart: each writes a season into the
 * history at most once, mends damaged files, and sets aside a history that was cut short.
 */
#include <gtest/gtest.h>

#include "../store/StoreFixture.h"
#include "season/CareerFiles.h"
#include "store/Career.h"

namespace kestamo::season::testing {
namespace {

using namespace store;
using store::testing::Lines;
using CareerFilesTest = store::testing::StoreTest;

// A Group draw as Quit & Save leaves it: entries e..h still hold the Club
// draw's tokens, the bracket past the four entries its place-holders.
SeasonPosition fourPlayerLevel() {
    // Holds a game, eight labels, eight teams (skill codes), eight tokens and fifteen bracket
    // slots, which the file writes as 1 + 8 + 8 + 8 + 15 = 40 lines.
    SeasonPosition p;
    p.game = 12;
    p.labels = {"ME", "", "GP", "", "DS", "", "VIC", ""};
    p.teams = {8, 10, 9, 11, 5, 6, 7, 1};
    p.tokens = {8, 22, 21, 31, 5, 6, 7, 1};
    // The first four slots copy the four entries' tokens; the rest get 99 - (i - 1), so slot 14
    // holds 86, the last line of the file.
    for (int i = 0; i < 15; ++i) p.bracket[i] = i < 4 ? p.tokens[i] : 99 - (i - 1);
    p.bracket[4] = 8;  // the person won the Group's first match
    return p;
}

TEST_F(CareerFilesTest, PositionRoundTripsWithEmptyLabelLines) {
    const SeasonPosition saved = fourPlayerLevel();
    ASSERT_TRUE(positionSave(store(), saved));
    const Lines file = lines(kPosition);
    ASSERT_EQ(file.size(), 40u);
    EXPECT_EQ(file[0], "12");
    for (int line : {3, 5, 7, 9}) EXPECT_EQ(file[line - 1], "") << "line " << line;
    EXPECT_EQ(file[1], "ME");
    EXPECT_EQ(file[9], "8");
    EXPECT_EQ(file[39], "86");
    expectAtRest();

    const PositionLoad loaded = positionLoad(store());
    ASSERT_TRUE(loaded.position) << loaded.error;
    EXPECT_EQ(loaded.position->game, saved.game);
    EXPECT_EQ(loaded.position->labels, saved.labels);
    EXPECT_EQ(loaded.position->teams, saved.teams);
    EXPECT_EQ(loaded.position->tokens, saved.tokens);
    EXPECT_EQ(loaded.position->bracket, saved.bracket);
    EXPECT_TRUE(store().exists(kPosition)) << "a load leaves the file";
    expectAtRest();
}

// A save after a load is refused and leaves the loaded bytes as they were, until positionSpend
// removes the file. A second spend on the missing file must not throw, and a save then succeeds.
TEST_F(CareerFilesTest, QuitAndSaveRightAfterALoadKeepsTheLoadedPosition) {
    ASSERT_TRUE(positionSave(store(), fourPlayerLevel()));
    const std::string before = raw(kPosition);
    ASSERT_TRUE(positionLoad(store()).position);
    SeasonPosition other = fourPlayerLevel();
    other.game = 3;
    EXPECT_FALSE(positionSave(store(), other));
    EXPECT_EQ(raw(kPosition), before);

    positionSpend(store());
    EXPECT_FALSE(store().exists(kPosition));
    EXPECT_NO_THROW(positionSpend(store()));
    EXPECT_TRUE(positionSave(store(), other));
}

// Every damaged copy is refused with an error that quotes the line or the line count and names
// data001, and the file's bytes are left on disk as they were.
TEST_F(CareerFilesTest, DamagedPositionIsRefusedWholeAndLeftOnDisk) {
    ASSERT_TRUE(positionSave(store(), fourPlayerLevel()));
    const Lines good = lines(kPosition);
    struct Case {
        const char* name;
        Lines file;
        std::string inError;
    };
    // Returns a copy of the good file with one line replaced, counting lines from 1.
    const auto with = [&good](int line, const std::string& text) {
        Lines l = good;
        l[line - 1] = text;
        return l;
    };
    const Case cases[] = {
        {"39 lines", Lines(good.begin(), good.end() - 1), "39 of its 40"},
        {"empty file", {}, "0 of its 40"},
        {"a word as the game", with(1, "End"), "line 1"},
        {"a word as a skill code", with(12, "GP"), "line 12"},
        {"an empty token line", with(20, ""), "line 20"},
        {"a word as the last bracket token", with(40, "F"), "line 40"},
        {"beyond a 16-bit number", with(30, "40000"), "line 30"},
        {"a game past the World title", with(1, "36"), "line 1 (\"36\") is not a match number"},
        {"game 0", with(1, "0"), "line 1"},
        {"a skill code past 12", with(13, "13"), "line 13 (\"13\") is not a skill code"},
        {"a token of 0", with(18, "0"), "line 18 (\"0\") is not a token"},
        {"a bracket token past 100", with(33, "101"), "line 33"},
        // Values no saved season holds. The new-season mark would make LOAD
        // start a season over this one and drop its titles unarchived.
        {"the new-season mark in entry a", with(18, "100"), "line 18 (\"100\")"},
        {"a place-holder in entry h", with(25, "93"), "line 25"},
        {"the new-season mark in the bracket", with(40, "100"), "line 40"},
        {"a bracket token between tokens and place-holders", with(33, "50"), "line 33"},
        {"the World title won", with(1, "35"), "line 1 (\"35\") is not a match number"},
        {"a label no draw gives", with(4, "XYZ"), "line 4"},
        {"a number as a label", with(2, "12"), "line 2"},
        {"a label of a megabyte", with(6, std::string(1 << 20, 'A')), "line 6 (\"AAAAAAAAAAAAAAAAAAAA...\")"},
        {"a person's name in the wrong case", with(2, "me"), "line 2"},
    };
    for (const auto& c : cases) {
        put(kPosition, c.file);
        // Raw bytes are taken after put so the check compares against exactly what the case wrote.
        const std::string before = raw(kPosition);
        const PositionLoad loaded = positionLoad(store());
        EXPECT_FALSE(loaded.position) << c.name;
        EXPECT_NE(loaded.error.find(c.inError), std::string::npos) << c.name << ": " << loaded.error;
        EXPECT_NE(loaded.error.find("data001"), std::string::npos) << c.name << ": " << loaded.error;
        EXPECT_EQ(raw(kPosition), before) << c.name;
    }
    // A missing file also gives an error and no position.
    store().remove(kPosition);
    EXPECT_FALSE(positionLoad(store()).error.empty()) << "missing file";

    // Lines past the fortieth are ignored, so the same good content with a 41st line still loads.
    Lines longer = with(2, "ME");
    longer.push_back("line 41 is ignored");
    put(kPosition, longer);
    const PositionLoad loaded = positionLoad(store());
    ASSERT_TRUE(loaded.position) << loaded.error;
    EXPECT_EQ(loaded.position->labels[0], "ME");
}

// The year a new career starts in; fixed so the expectations are exact.
constexpr int kYear = 2024;

// With no record, seasonStart writes the clock's year and "F". titleRecord inserts its lines
// before "F", each call after the titles already there.
TEST_F(CareerFilesTest, FirstSeasonAndItsClubFinal) {
    seasonStart(store(), kYear);
    EXPECT_EQ(lines(kSeason), (Lines{"2024", "F"}));
    titleRecord(store(), {"Runner-Up", "A3", "Champion", "Me"});
    EXPECT_EQ(lines(kSeason), (Lines{"2024", "Runner-Up", "A3", "Champion", "Me", "F"}));
    titleRecord(store(), {"Champion", "Me"});
    EXPECT_EQ(lines(kSeason), (Lines{"2024", "Runner-Up", "A3", "Champion", "Me", "Champion", "Me", "F"}));
    expectAtRest();
}

// Without an "F", titleRecord keeps every line and closes with one; with an "F", anything after it
// is dropped.
TEST_F(CareerFilesTest, TitleRecordGoesBeforeTheRecordsF) {
    struct Case {
        const char* name;
        Lines record;
        Lines after;
    };
    const Case cases[] = {
        {"record without F keeps every line", {"2024", "Champion", "Me"}, {"2024", "Champion", "Me", "Runner-Up", "Me", "F"}},
        {"lines after F are dropped", {"2024", "F", "junk"}, {"2024", "Runner-Up", "Me", "F"}},
    };
    for (const auto& c : cases) {
        put(kSeason, c.record);
        titleRecord(store(), {"Runner-Up", "Me"});
        EXPECT_EQ(lines(kSeason), c.after) << c.name;
    }
}

// An archive copies the record plus "End" into the history and leaves the record as it was. The
// next start takes the record's year plus one (2025) and ignores the clock's 2031.
TEST_F(CareerFilesTest, SecondSeasonAfterSeasonOver) {
    const Lines first{"2024", "Runner-Up", "A3", "Champion", "Me", "Runner-Up", "Me", "F"};
    put(kSeason, first);
    seasonArchive(store());
    EXPECT_EQ(lines(kSeason), first) << "the archive leaves the season record";
    Lines history = first;
    history.push_back("End");
    EXPECT_EQ(lines(kHistory), history);

    seasonStart(store(), 2031);
    EXPECT_EQ(lines(kSeason), (Lines{"2025", "F"})) << "the next year, not the clock's";
    titleRecord(store(), {"Runner-Up", "AS", "Champion", "BS"});
    seasonArchive(store());
    // The trailing "End" is removed, so the second block follows the first and a single "End"
    // closes the file.
    history.pop_back();
    for (const char* l : {"2025", "Runner-Up", "AS", "Champion", "BS", "F", "End"}) history.push_back(l);
    EXPECT_EQ(lines(kHistory), history);
    expectAtRest();
}

// A new season drops the record's titles only once the history holds them: a
// season that never reached it (left behind by a season of nobody's, say)
// goes there as cancelled first, and one already there is not added again.
TEST_F(CareerFilesTest, SeasonStartNeverDropsTitlesTheHistoryLacks) {
    // The record has a title for 2030; cutBack is the same year after a cancellation has cut it
    // down.
    const Lines record{"2030", "Champion", "Me", "F"};
    const Lines cutBack{"2030", "F"};
    struct Case {
        const char* name;
        Lines recordBefore;
        Lines history;
        Lines historyAfter;
    };
    // When the history has no block for 2030, the record goes in with "Season Cancel" before its
    // "F". When a 2030 block is already there, archived or cancelled, the history is left as it
    // was. The record always becomes 2031 and "F".
    const Case cases[] = {
        {"never archived", record, {"2029", "F", "End"},
         {"2029", "F", "2030", "Champion", "Me", "Season Cancel", "F", "End"}},
        {"no history yet", record, {}, {"2030", "Champion", "Me", "Season Cancel", "F", "End"}},
        {"archived at Season Over", record, {"2030", "Champion", "Me", "F", "End"},
         {"2030", "Champion", "Me", "F", "End"}},
        {"cancelled, record cut back", cutBack, {"2030", "Champion", "Me", "Season Cancel", "F", "End"},
         {"2030", "Champion", "Me", "Season Cancel", "F", "End"}},
    };
    for (const auto& c : cases) {
        store().remove(kHistory);
        // An empty history in a case means no history file at all.
        if (!c.history.empty()) put(kHistory, c.history);
        put(kSeason, c.recordBefore);
        seasonStart(store(), kYear);
        EXPECT_EQ(lines(kSeason), (Lines{"2031", "F"})) << c.name;
        EXPECT_EQ(lines(kHistory), c.historyAfter) << c.name;
    }
}

// A numeric first line gives that year plus one, even without an "F". A missing, empty or
// non-numeric record falls back to the clock's year, or 2000 when there is no clock.
TEST_F(CareerFilesTest, SeasonStartYear) {
    struct Case {
        const char* name;
        std::optional<Lines> record;
        std::optional<int> clock;
        Lines after;
    };
    const Case cases[] = {
        {"new career", std::nullopt, kYear, {"2024", "F"}},
        {"new career, no clock", std::nullopt, std::nullopt, {"2000", "F"}},
        {"titles of an unarchived season dropped", Lines{"2030", "Champion", "Me", "F"}, kYear, {"2031", "F"}},
        {"year not a number: current year", Lines{"Champion", "Me", "F"}, kYear, {"2024", "F"}},
        {"year not a number, no clock", Lines{"twenty", "F"}, std::nullopt, {"2000", "F"}},
        {"empty record", Lines{}, kYear, {"2024", "F"}},
        {"record without F", Lines{"2030", "Champion"}, kYear, {"2031", "F"}},
    };
    for (const auto& c : cases) {
        store().remove(kSeason);
        if (c.record) put(kSeason, *c.record);
        seasonStart(store(), c.clock);
        EXPECT_EQ(lines(kSeason), c.after) << c.name;
        expectAtRest();
    }
}

// A cancellation writes the record's lines up to its "F", then "Season Cancel", "F" and "End",
// after the history's last whole block. It drops whatever follows the first "End" or an unclosed
// block, creates the history if it is missing, and cuts the record back to its year and "F".
TEST_F(CareerFilesTest, SeasonCancellation) {
    struct Case {
        const char* name;
        Lines record;
        std::optional<Lines> history;
        Lines historyAfter;
        Lines recordAfter;
    };
    const Case cases[] = {
        {"before the Club final", {"2024", "F"}, Lines{"End"}, {"2024", "Season Cancel", "F", "End"}, {"2024", "F"}},
        {"without a history file",
         {"2024", "Runner-Up", "B2", "Champion", "Me", "F"},
         std::nullopt,
         {"2024", "Runner-Up", "B2", "Champion", "Me", "Season Cancel", "F", "End"},
         {"2024", "F"}},
        {"after earlier seasons",
         {"2025", "F"},
         Lines{"2024", "Season Cancel", "F", "End"},
         {"2024", "Season Cancel", "F", "2025", "Season Cancel", "F", "End"},
         {"2025", "F"}},
        {"history lines after End are lost",
         {"2025", "F"},
         Lines{"2024", "F", "End", "stray", "End"},
         {"2024", "F", "2025", "Season Cancel", "F", "End"},
         {"2025", "F"}},
        {"history without End keeps every whole block",
         {"2025", "F"},
         Lines{"2023", "F", "2024", "Champion", "Me"},
         {"2023", "F", "2025", "Season Cancel", "F", "End"},
         {"2025", "F"}},
        {"record without F keeps every line",
         {"2025", "Runner-Up", "AS"},
         Lines{"End"},
         {"2025", "Runner-Up", "AS", "Season Cancel", "F", "End"},
         {"2025", "F"}},
        {"lines after the record's F are not copied",
         {"2025", "F", "Champion", "Me"},
         Lines{"End"},
         {"2025", "Season Cancel", "F", "End"},
         {"2025", "F"}},
    };
    for (const auto& c : cases) {
        store().remove(kHistory);
        if (c.history) put(kHistory, *c.history);
        put(kSeason, c.record);
        seasonCancel(store());
        EXPECT_EQ(lines(kHistory), c.historyAfter) << c.name;
        EXPECT_EQ(lines(kSeason), c.recordAfter) << c.name;
        expectAtRest();
    }
}

// An archive mends the history the same way a cancellation does, adding no "Season Cancel", and
// never changes the record.
TEST_F(CareerFilesTest, SeasonArchiveMendsDamagedFiles) {
    struct Case {
        const char* name;
        Lines record;
        std::optional<Lines> history;
        Lines historyAfter;
    };
    const Case cases[] = {
        {"history lines after End are lost", {"2025", "F"}, Lines{"2024", "F", "End", "x"}, {"2024", "F", "2025", "F", "End"}},
        {"history without End keeps every whole block", {"2025", "F"}, Lines{"2023", "F", "2024", "Champion"},
         {"2023", "F", "2025", "F", "End"}},
        {"record without F keeps every line", {"2025", "Champion", "Me"}, std::nullopt, {"2025", "Champion", "Me", "F", "End"}},
        {"lines after the record's F are not copied", {"2025", "F", "junk"}, Lines{"End"}, {"2025", "F", "End"}},
    };
    for (const auto& c : cases) {
        store().remove(kHistory);
        if (c.history) put(kHistory, *c.history);
        put(kSeason, c.record);
        seasonArchive(store());
        EXPECT_EQ(lines(kHistory), c.historyAfter) << c.name;
        EXPECT_EQ(lines(kSeason), c.record) << c.name << ": the archive leaves the record";
        expectAtRest();
    }
}

// With no season record, neither archive nor cancel writes the history, and titleRecord does not
// create the record.
TEST_F(CareerFilesTest, WithoutASeasonRecordNothingIsWritten) {
    put(kHistory, {"2024", "F", "End"});
    for (auto op : {seasonArchive, seasonCancel}) op(store());
    titleRecord(store(), {"Champion", "Me"});
    EXPECT_EQ(lines(kHistory), (Lines{"2024", "F", "End"}));
    EXPECT_FALSE(store().exists(kSeason));
}

// A cancellation or archive cut short by a crash is done again later; the
// history must still hold the season once.
TEST_F(CareerFilesTest, CancellationAndArchiveAddASeasonOnlyOnce) {
    const Lines record{"2025", "Runner-Up", "B2", "Champion", "Me", "F"};
    const Lines earlier{"2024", "Runner-Up", "AS", "Champion", "A3", "F"};
    const Lines cancelledBlock{"2025", "Runner-Up", "B2", "Champion", "Me", "Season Cancel", "F"};
    const Lines clubless{"2025", "Season Cancel", "F"};
    // Joins the given blocks in order and closes them with "End".
    const auto history = [&](std::initializer_list<const Lines*> blocks) {
        Lines out;
        for (const Lines* b : blocks) out.insert(out.end(), b->begin(), b->end());
        out.push_back("End");
        return out;
    };
    struct Case {
        const char* name;
        void (*op)(DataStore&);
        Lines record;
        Lines history;
        Lines historyAfter;
        Lines recordAfter;
    };
    // A season counts as already in the history when a block of its year is there, whether
    // archived or cancelled; then the history is not touched, and a cancel still cuts the record
    // back only if it holds titles. The last case shows that a cancelled block of another year
    // does not count.
    const Case cases[] = {
        {"cancel stopped between the history and the record", seasonCancel, record,
         history({&earlier, &cancelledBlock}), history({&earlier, &cancelledBlock}), {"2025", "F"}},
        {"cancel done twice", seasonCancel, {"2025", "F"}, history({&earlier, &cancelledBlock}),
         history({&earlier, &cancelledBlock}), {"2025", "F"}},
        {"cancel before the Club final done twice", seasonCancel, {"2025", "F"}, history({&earlier, &clubless}),
         history({&earlier, &clubless}), {"2025", "F"}},
        {"archive done twice", seasonArchive, record, history({&earlier, &record}), history({&earlier, &record}),
         record},
        {"cancel after Season Over", seasonCancel, record, history({&earlier, &record}), history({&earlier, &record}),
         record},
        {"archive after a cancellation", seasonArchive, record, history({&earlier, &cancelledBlock}),
         history({&earlier, &cancelledBlock}), record},
        {"a cancelled block of another year is not this season", seasonCancel, {"2025", "F"},
         Lines{"2024", "Season Cancel", "F", "End"}, Lines{"2024", "Season Cancel", "F", "2025", "Season Cancel", "F", "End"},
         {"2025", "F"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(kHistory, c.history);
        put(kSeason, c.record);
        c.op(store());
        EXPECT_EQ(lines(kHistory), c.historyAfter);
        EXPECT_EQ(lines(kSeason), c.recordAfter);
        expectAtRest();
    }
}

// A history cut short (by a full disk or another program) holds part of a
// block after its last whole one. A season added to it starts a clean block
// after that whole one, so no title lands under a broken year, and the step
// done again later finds the season there by its year. The file as it was
// is kept aside, never lost.
TEST_F(CareerFilesTest, ASeasonAddedToAHistoryCutShortStartsACleanBlock) {
    const Lines earlier{"2029", "Runner-Up", "AS", "Champion", "A3", "F"};
    const Lines inPlay{"2030", "Runner-Up", "B2", "Champion", "Me", "F"};
    const Lines cancelledBlock{"2030", "Runner-Up", "B2", "Champion", "Me", "Season Cancel", "F"};
    struct Case {
        const char* name;
        Lines history;
        Lines historyAfter;
        bool setAside;
    };
    // Returns a with b appended, leaving b as it was.
    const auto plus = [](Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A part block after the last whole block is dropped, and the old file is kept in
    // kHistorySetAside. Whole blocks without "End", or an empty file, are completed in place with
    // nothing set aside. A lone year line counts as a part block, so nothing of it survives.
    const Case cases[] = {
        {"cut inside the next year", plus(earlier, {"20"}), plus(plus(earlier, cancelledBlock), {"End"}), true},
        {"cut after a title", plus(earlier, {"2030", "Runner-Up"}), plus(plus(earlier, cancelledBlock), {"End"}),
         true},
        {"only a year", Lines{"2029"}, plus(cancelledBlock, {"End"}), true},
        {"a part block before End", plus(earlier, {"20", "End"}), plus(plus(earlier, cancelledBlock), {"End"}), true},
        {"whole blocks without End", earlier, plus(plus(earlier, cancelledBlock), {"End"}), false},
        {"empty file", Lines{}, plus(cancelledBlock, {"End"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store().remove(kHistorySetAside);
        put(kHistory, c.history);
        put(kSeason, inPlay);
        // WasNo with a season in play reports the season lost, which cancels it into the history
        // and cuts the record back.
        EXPECT_TRUE(seasonLostAtStart(store(), FlagAtStart::WasNo));
        EXPECT_EQ(lines(kHistory), c.historyAfter);
        EXPECT_EQ(lines(kSeason), (Lines{"2030", "F"}));
        EXPECT_EQ(store().exists(kHistorySetAside), c.setAside);
        if (c.setAside) {
            EXPECT_EQ(lines(kHistorySetAside), c.history);
        }

        // Once there, the season is neither lost again nor cancelled again
        // by the next season's start.
        EXPECT_FALSE(seasonLostAtStart(store(), FlagAtStart::WasNo));
        seasonStart(store(), 2040);
        EXPECT_EQ(lines(kHistory), c.historyAfter);
        EXPECT_EQ(lines(kSeason), (Lines{"2031", "F"}));
        if (c.setAside) {
            // The set-aside copy is made read-only, mode 0444.
            EXPECT_EQ(mode(kHistorySetAside), 0444u);
        }
        // Removed so the next case starts with no set-aside file, which the exists check relies
        // on.
        store().remove(kHistorySetAside);
        expectAtRest();
    }
}

// The step at start after a run that did not end through the quit procedure.
TEST_F(CareerFilesTest, SeasonLostAtStartCancelsOnlyASeasonStillInPlay) {
    const Lines earlier{"2024", "Runner-Up", "AS", "Champion", "A3", "F"};
    const Lines inPlay{"2025", "Runner-Up", "B2", "Champion", "Me", "F"};
    const Lines cancelledBlock{"2025", "Runner-Up", "B2", "Champion", "Me", "Season Cancel", "F"};
    const auto history = [](std::initializer_list<const Lines*> blocks) {
        Lines out;
        for (const Lines* b : blocks) out.insert(out.end(), b->begin(), b->end());
        out.push_back("End");
        return out;
    };
    // The Club draw as Quit & Save keeps it before its first match.
    Lines position{"1", "ME", "AS", "A3", "A2", "AL", "BS", "B3", "B2"};
    for (int round = 0; round < 3; ++round)
        for (const char* v : {"8", "1", "2", "3", "4", "5", "6", "7"}) position.push_back(v);
    for (int placeholder = 92; placeholder >= 86; --placeholder) position.push_back(std::to_string(placeholder));
    Lines damagedPosition = position;
    // A word as the game makes this copy fail to load, so it does not count as a saved position.
    damagedPosition[0] = "junk";

    struct Case {
        const char* name;
        FlagAtStart flag;
        std::optional<Lines> record;
        std::optional<Lines> history;
        std::optional<Lines> saved;  // data001
        bool lost;
        std::optional<Lines> historyAfter;
        std::optional<Lines> recordAfter;
    };
    // A season is reported lost only with flag WasNo, a record in play, no block of its year in
    // the history and no loadable saved position. A damaged or 39-line position protects nothing.
    const Case cases[] = {
        {"season in play is cancelled", FlagAtStart::WasNo, inPlay, history({&earlier}), std::nullopt, true,
         history({&earlier, &cancelledBlock}), Lines{"2025", "F"}},
        {"first season, no history yet", FlagAtStart::WasNo, Lines{"2024", "F"}, std::nullopt, std::nullopt, true,
         Lines{"2024", "Season Cancel", "F", "End"}, Lines{"2024", "F"}},
        {"clean exit", FlagAtStart::WasYes, inPlay, history({&earlier}), std::nullopt, false, history({&earlier}),
         inPlay},
        {"first start", FlagAtStart::Created, inPlay, std::nullopt, std::nullopt, false, std::nullopt, inPlay},
        {"damaged flag", FlagAtStart::Other, inPlay, std::nullopt, std::nullopt, false, std::nullopt, inPlay},
        {"no season record", FlagAtStart::WasNo, std::nullopt, history({&earlier}), std::nullopt, false,
         history({&earlier}), std::nullopt},
        {"crash after Season Over", FlagAtStart::WasNo, inPlay, history({&earlier, &inPlay}), std::nullopt, false,
         history({&earlier, &inPlay}), inPlay},
        {"crash after a cancellation", FlagAtStart::WasNo, Lines{"2025", "F"}, history({&earlier, &cancelledBlock}),
         std::nullopt, false, history({&earlier, &cancelledBlock}), Lines{"2025", "F"}},
        {"crash inside a cancellation", FlagAtStart::WasNo, inPlay, history({&earlier, &cancelledBlock}),
         std::nullopt, false, history({&earlier, &cancelledBlock}), Lines{"2025", "F"}},
        {"crash after Quit & Save", FlagAtStart::WasNo, inPlay, history({&earlier}), position, false,
         history({&earlier}), inPlay},
        {"damaged saved position saves nothing", FlagAtStart::WasNo, inPlay, history({&earlier}), damagedPosition,
         true, history({&earlier, &cancelledBlock}), Lines{"2025", "F"}},
        {"short saved position saves nothing", FlagAtStart::WasNo, inPlay, history({&earlier}),
         Lines(position.begin(), position.begin() + 39), true, history({&earlier, &cancelledBlock}),
         Lines{"2025", "F"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* rel : {kPosition, kSeason, kHistory}) store().remove(rel);
        if (c.record) put(kSeason, *c.record);
        if (c.history) put(kHistory, *c.history);
        if (c.saved) put(kPosition, *c.saved);
        // The position's bytes are taken before the step to check that it never spends or rewrites
        // data001.
        const std::string savedBytes = c.saved ? raw(kPosition) : std::string();

        EXPECT_EQ(seasonLostAtStart(store(), c.flag), c.lost);
        // A crash right after the step, and the next start runs it again.
        EXPECT_FALSE(seasonLostAtStart(store(), c.flag)) << "the season is lost only once";

        // ASSERT stops the case before reading a file whose presence is already wrong.
        ASSERT_EQ(store().exists(kHistory), c.historyAfter.has_value());
        if (c.historyAfter) { EXPECT_EQ(lines(kHistory), *c.historyAfter); }
        ASSERT_EQ(store().exists(kSeason), c.recordAfter.has_value());
        if (c.recordAfter) { EXPECT_EQ(lines(kSeason), *c.recordAfter); }
        if (c.saved) { EXPECT_EQ(raw(kPosition), savedBytes) << "the saved position is never spent here"; }
        expectAtRest();
    }
}

}  // namespace
}  // namespace kestamo::season::testing
