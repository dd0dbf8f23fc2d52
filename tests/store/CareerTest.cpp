/*
 * Checks the run flag's start and exit steps, which files a career erase removes, and how the
 * history reader trims to its first End. Each test sets files up through the StoreTest fixture's
 * put and inspects them with lines and expectAtRest. The flag tests call readFlagAtStart before
 * markRunning and pass markRunning the value that read returned.
 */
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "store/Career.h"

namespace kestamo::store::testing {
namespace {

using CareerFilesTest = StoreTest;

// The flag's steps at a start: read, then marked running.
FlagAtStart startUp(DataStore& s) {
    // Reading comes first because markRunning takes the read result and chooses from it what to
    // write, if anything.
    const FlagAtStart flag = readFlagAtStart(s);
    markRunning(s, flag);
    return flag;
}

TEST_F(CareerFilesTest, FlagAtStartTellsHowTheLastRunEnded) {
    // A before left empty means no flag file exists; after is the content expected once
    // markRunning has run.
    struct Case {
        const char* name;
        std::optional<Lines> before;
        FlagAtStart result;
        Lines after;
    };
    const Case cases[] = {
        {"first start", std::nullopt, FlagAtStart::Created, {"No"}},
        {"clean exit", Lines{"Yes"}, FlagAtStart::WasYes, {"No"}},
        {"run did not end through quit", Lines{"No"}, FlagAtStart::WasNo, {"No"}},
        {"anything else is left alone", Lines{"Maybe", "Yes"}, FlagAtStart::Other, {"Maybe", "Yes"}},
        {"empty file is left alone", Lines{}, FlagAtStart::Other, {}},
    };
    for (const auto& c : cases) {
        // Removing the flag first keeps each case free of whatever file the previous case left.
        store().remove(kFlag);
        if (c.before) put(kFlag, *c.before);
        EXPECT_EQ(startUp(store()), c.result) << c.name;
        EXPECT_EQ(lines(kFlag), c.after) << c.name;
        expectAtRest();

        // In two steps: reading writes nothing, the write leaves the same file.
        store().remove(kFlag);
        if (c.before) put(kFlag, *c.before);
        const FlagAtStart read = readFlagAtStart(store());
        EXPECT_EQ(read, c.result) << c.name;
        // A missing flag is still missing after the read, so the Created result comes without the
        // read creating the file.
        EXPECT_EQ(store().exists(kFlag), c.before.has_value()) << c.name;
        if (c.before) {
            EXPECT_EQ(lines(kFlag), *c.before) << c.name;
        }
        // Given the earlier read, markRunning alone must produce the same file that startUp
        // produced in the first half of the loop.
        markRunning(store(), read);
        EXPECT_EQ(lines(kFlag), c.after) << c.name;
        expectAtRest();
    }
}

// Once a run is marked, the exit step writes Yes; the next start then reports WasYes and, as the
// table above shows, rewrites the flag to No.
TEST_F(CareerFilesTest, FlagAtExitRecordsYes) {
    startUp(store());
    flagAtExit(store());
    EXPECT_EQ(lines(kFlag), Lines{"Yes"});
    EXPECT_EQ(startUp(store()), FlagAtStart::WasYes);
    expectAtRest();
}

TEST_F(CareerFilesTest, CareerEraseRemovesTheCareerFilesOnly) {
    // Every listed file gets content so the test can tell which ones the erase removes and which
    // it leaves.
    for (const char* rel : {kFlag, kPosition, kSeason, kHistory, kSettings, kHints}) put(rel, {"x"});
    careerErase(store());
    for (const char* rel : {kPosition, kSeason, kHistory}) EXPECT_FALSE(store().exists(rel)) << rel;
    for (const char* rel : {kFlag, kSettings, kHints}) EXPECT_TRUE(store().exists(rel)) << rel;
    // A second erase, with the career files already gone, must not throw.
    EXPECT_NO_THROW(careerErase(store()));
}

TEST_F(CareerFilesTest, HistoryReaderStopsAtTheFirstEnd) {
    struct Case {
        const char* name;
        std::optional<Lines> file;
        Lines read;
    };
    // Whatever the file holds, the result ends with exactly one End: lines after the first End are
    // dropped and a missing End is appended. So an empty file reads as just End, while a missing
    // file reads as no lines at all.
    const Case cases[] = {
        {"no history file", std::nullopt, {}},
        {"only End", Lines{"End"}, {"End"}},
        {"two seasons", Lines{"2024", "F", "2025", "Season Cancel", "F", "End"},
         {"2024", "F", "2025", "Season Cancel", "F", "End"}},
        {"lines after End", Lines{"2024", "F", "End", "2025", "F", "End"}, {"2024", "F", "End"}},
        {"no End", Lines{"2024", "F"}, {"2024", "F", "End"}},
        {"empty file", Lines{}, {"End"}},
    };
    for (const auto& c : cases) {
        store().remove(kHistory);
        if (c.file) put(kHistory, *c.file);
        EXPECT_EQ(readHistory(store()), c.read) << c.name;
    }
}

}  // namespace
}  // namespace kestamo::store::testing
