// Generated damaged files: no reader may crash, hang or read past the end,
// and no writer may lose what the file held before its sentinel.
#include <gtest/gtest.h>

#include <algorithm>

#include "StoreFixture.h"
#include "platform/Random.h"
#include "season/CareerFiles.h"
#include "store/Career.h"
#include "store/Settings.h"

namespace kestamo::store::testing {
namespace {

// Tokens the readers compare against, plus empty and blank lines, a range-like string, a negative
// and a large number, for building lines that look almost valid.
const Lines kWords{"End", "F", "True", "False", "Yes", "No", "1", "2", "3", "4", "5", "0", "2024",
                   "Season Cancel", "Champion", "Runner-Up", "Me", "", " ", "1-25", "-7", "99999999999"};

// Puts CRLF after every line, the form the store writes.
std::string join(const Lines& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    return bytes;
}

Lines wellFormed(const std::string& rel) {
    if (rel == kFlag) return {"Yes"};
    if (rel == kSeason) return {"2024", "Runner-Up", "A3", "Champion", "Me", "F"};
    if (rel == kHistory) return {"2022", "F", "2023", "Season Cancel", "F", "End"};
    if (rel == kSettings) return defaultSettingsLines(2);
    if (rel == kHints) return {"1", "2", "3", "4", "End"};
    Lines position{"12"};
    for (int i = 0; i < 8; ++i) position.push_back(i % 2 ? "" : "AS");
    for (int i = 0; i < 31; ++i) position.push_back(std::to_string(i + 1));
    return position;
}

// Chooses one of six kinds of damage from the given generator, so a fixed seed repeats the same
// damaged files.
std::string damaged(Random& rnd, const std::string& rel) {
    Lines lines = wellFormed(rel);
    switch (rnd.between(0, 5)) {
        case 0: {  // cut at a random byte
            std::string bytes = join(lines);
            // The cut can fall anywhere from zero bytes to the whole file, including between a CR
            // and its LF.
            return bytes.substr(0, rnd.between(0, static_cast<int>(bytes.size())));
        }
        case 1: {  // random bytes, line breaks and NULs included
            std::string bytes(rnd.between(0, 400), '\0');
            for (auto& b : bytes) b = static_cast<char>(rnd.between(0, 255));
            return bytes;
        }
        case 2:  // sentinels gone
            std::erase_if(lines, [](const std::string& l) { return l == "End" || l == "F" || l == "True"; });
            return join(lines);
        case 3: {  // one very long line
            const int at = rnd.between(0, static_cast<int>(lines.size()) - 1);
            // A random line is replaced by 10000 to 300000 copies of one printable character.
            // Every well-formed content has at least one line, so the index range is never empty.
            lines[at] = std::string(rnd.between(10000, 300000), static_cast<char>(rnd.between(32, 126)));
            return join(lines);
        }
        case 4: {  // lines drawn from the words the readers look for, LF only
            // From zero to 60 lines, so an empty file is among the results.
            Lines words(rnd.between(0, 60));
            for (auto& w : words) w = kWords[rnd.between(0, static_cast<int>(kWords.size()) - 1)];
            std::string bytes;
            for (const auto& w : words) bytes += w + "\n";
            return bytes;
        }
        default:  // one line swapped for a word
            lines[rnd.between(0, static_cast<int>(lines.size()) - 1)] =
                kWords[rnd.between(0, static_cast<int>(kWords.size()) - 1)];
            return join(lines);
    }
}

// Lines up to but not including the first sentinel, or every line if the sentinel is absent.
Lines before(const Lines& lines, const std::string& sentinel) {
    return Lines(lines.begin(), std::find(lines.begin(), lines.end(), sentinel));
}

using StoreDamagedFilesTest = StoreTest;

TEST_F(StoreDamagedFilesTest, ReadersAndWritersSurviveGeneratedDamage) {
    // The fixed seed makes every round reproducible, and the trace names the seed and round of any
    // failure.
    constexpr std::uint64_t kSeed = 20240611;
    constexpr int kRounds = 150;
    Random rnd(kSeed);
    const char* files[] = {kFlag, kPosition, kSeason, kHistory, kSettings, kHints};

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round));
        // Every file is damaged afresh each round, so the readers and writers below meet a new
        // combination each time.
        for (const char* rel : files) putRaw(rel, damaged(rnd, rel));

        // Readers.
        const int scene = readScene(store());
        EXPECT_GE(scene, 1);
        EXPECT_LE(scene, 6);
        const SetupChoices setup = readSetup(store());
        for (int box : {setup.play1, setup.play2, setup.play3, setup.check1, setup.check2}) {
            EXPECT_TRUE(box == 0 || box == 1);
        }
        for (int n = 1; n <= 5; ++n) hintDue(store(), n);

        const std::string positionBytes = raw(kPosition);
        const season::PositionLoad loaded = season::positionLoad(store());
        // A load yields either a position or an error message, never both and never neither.
        EXPECT_NE(loaded.position.has_value(), !loaded.error.empty());
        EXPECT_EQ(raw(kPosition), positionBytes) << "a load never changes the saved position";

        const Lines history = readHistory(store());
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(std::count(history.begin(), history.end(), "End"), 1);
        EXPECT_EQ(history.back(), "End");
        const Lines record = readSeasonRecord(store());
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(record.back(), "F");
        // Runs the flag's start steps in their required order on a damaged flag; any throw fails
        // the round.
        markRunning(store(), readFlagAtStart(store()));

        // Writers: well-formed results that keep what came before the sentinel.
        const Lines hints = before(lines(kHints), "End");
        closeHint(store(), rnd.between(1, 5), false);
        EXPECT_EQ(before(lines(kHints), "End"), hints);
        EXPECT_EQ(lines(kHints).back(), "End");

        saveScene(store(), rnd.between(1, 6));
        // Both settings writers must leave exactly 14 lines, however damaged the file was before.
        EXPECT_EQ(lines(kSettings).size(), 14u);
        upgradeSettings(store());
        EXPECT_EQ(lines(kSettings).size(), 14u);

        const std::string historyBytes = raw(kHistory);
        const Lines oldHistory = before(lines(kHistory), "End");
        // A block cut short after the last "F" is not continued; whole blocks are kept.
        Lines oldWhole = oldHistory;
        while (!oldWhole.empty() && oldWhole.back() != "F") oldWhole.pop_back();
        // The set-aside file is cleared first, so its presence afterwards can only come from this
        // archive or cancel.
        store().remove(kHistorySetAside);
        if (rnd.between(0, 1)) {
            season::seasonArchive(store());
        } else {
            season::seasonCancel(store());
        }
        // A record holding only its final F has no season to add.
        if (record.size() < 2) {
            EXPECT_EQ(raw(kHistory), historyBytes) << "no season to add: the history is left alone";
        } else {
            const Lines newHistory = lines(kHistory);
            ASSERT_GE(newHistory.size(), oldWhole.size());
            EXPECT_TRUE(std::equal(oldWhole.begin(), oldWhole.end(), newHistory.begin()));
            // A season the history already holds leaves it as it was.
            if (raw(kHistory) != historyBytes) {
                EXPECT_EQ(newHistory.back(), "End");
            } else {
                ASSERT_FALSE(oldWhole.empty()) << "a history with no whole block is always added to";
                // Takes the last block of oldWhole by searching backwards, from the line before
                // its final F, for the previous F; the block starts just after it, or at the start
                // if there is none. For 2022 F 2023 Season Cancel F this gives 2023 Season Cancel
                // F.
                Lines last(std::find(oldWhole.rbegin() + 1, oldWhole.rend(), "F").base(), oldWhole.end());
                ASSERT_FALSE(last.empty());
                EXPECT_EQ(last.front(), record.front()) << "unchanged only when its last whole block is this year";
            }
            // When trailing lines were dropped from the old history and the history changed, the
            // old bytes must have been moved to the set-aside file.
            if (oldWhole.size() < oldHistory.size() && raw(kHistory) != historyBytes) {
                EXPECT_EQ(raw(kHistorySetAside), historyBytes) << "what was left out is kept aside";
            }
        }
        store().remove(kHistorySetAside);

        season::titleRecord(store(), {"Champion", "Me"});
        // The title step runs first; the start that follows must still leave a two-line record, a
        // number and then F.
        season::seasonStart(store(), 2024);
        const Lines season = lines(kSeason);
        ASSERT_EQ(season.size(), 2u);
        EXPECT_TRUE(asNumber(season[0]).has_value());
        EXPECT_EQ(season[1], "F");

        expectAtRest();
    }
}

}  // namespace
}  // namespace kestamo::store::testing
