// Real crashes: a child process plays careers into a data folder and is
// killed at its n-th disk call, for n = 1, 2, ... until one runs to its end.
// After every kill the start-up steps must find whole files, and a history
// that lists every season once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "season/CareerFiles.h"
#include "season/CareerSeasons.h"
#include "store/Career.h"
#include "store/DataStore.h"
#include "store/Settings.h"

namespace kestamo::store::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;  // present files only, by relative name

const char* const kFiles[] = {kFlag, kPosition, kSeason, kHistory, kSettings, kHints, kMarker};

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Files snapshot(const fs::path& root) {
    Files files;
    for (const char* rel : kFiles)
        if (fs::is_regular_file(root / rel)) files[rel] = bytesOf(root / rel);
    return files;
}

std::optional<std::string> fileIn(const Files& files, const std::string& rel) {
    const auto it = files.find(rel);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Player's side wins or loses at random, so seasons end at different levels.
const season::GreenMatch kGreen = [](const auto&, bool, Random& rng) -> std::optional<std::pair<int, int>> {
    return rng.between(0, 1) ? std::pair{3, 1} : std::pair{1, 3};
};

SeasonPosition savedPosition() {
    SeasonPosition p;
    p.game = 1;  // the Club draw before its first match
    p.labels = {"ME", "AS", "A3", "A2", "AL", "BS", "B3", "B2"};
    p.teams = {8, 1, 2, 3, 4, 5, 6, 7};
    p.tokens = {8, 1, 2, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < 15; ++i)
        p.bracket[i] = i < 8 ? p.tokens[i] : static_cast<int>(99 - (i - 1));
    return p;
}

// A run's start, in the game's order: the flag read, the season-lost step,
// then marked running.
void startRun(DataStore& ds) {
    const FlagAtStart flag = readFlagAtStart(ds);
    season::seasonLostAtStart(ds, flag);
    markRunning(ds, flag);
}

// What a player does to the data folder over a few runs of the game.
void playRuns(DataStore& ds) {
    ds.createFolder();
    startRun(ds);
    if (markFirstRun(ds)) upgradeSettings(ds);
    ds.rewrite(kSettings, defaultSettingsLines(1));
    writeDefaultHints(ds);
    Random rng(5);
    season::playCareer(ds, 3, 2024, rng, kGreen);

    // A season saved half-way with Quit & Save, and a clean exit.
    season::seasonStart(ds, 2024);
    season::titleRecord(ds, {"Runner-Up", "A3", "Champion", "Me"});
    positionSave(ds, savedPosition());
    flagAtExit(ds);

    // The next run loads it, plays on, and the player deletes the season.
    startRun(ds);
    season::positionLoad(ds);
    positionSpend(ds);
    saveScene(ds, 4);
    saveSetup(ds, 4, SetupChoices{});
    closeHint(ds, 1, true);
    season::titleRecord(ds, {"Champion", "Me"});
    positionSpend(ds);
    season::seasonCancel(ds);
    turnOnHints(ds);
    season::playCareer(ds, 1, 2024, rng, kGreen);

    // NEW: a second career, whose second season is still in play at the end.
    careerErase(ds);
    season::playCareer(ds, 1, 2030, rng, kGreen);
    season::seasonStart(ds, 2030);
    season::titleRecord(ds, {"Runner-Up", "Me", "Champion", "AS"});
}

Lines linesOf(const std::string& bytes) {
    Lines lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool isYear(const std::string& line) { return asNumber(line).has_value(); }

// Year, title records, optionally "Season Cancel", then "F".
bool isSeasonBlock(const Lines& block) {
    if (block.size() < 2 || !isYear(block.front()) || block.back() != "F") return false;
    std::size_t end = block.size() - 1;
    if (end >= 2 && block[end - 1] == "Season Cancel") --end;
    if ((end - 1) % 2 != 0) return false;
    for (std::size_t i = 1; i < end; i += 2)
        if (block[i] != "Runner-Up" && block[i] != "Champion") return false;
    return true;
}

bool isCancelled(const Lines& block) { return block.size() >= 3 && block[block.size() - 2] == "Season Cancel"; }

// The history's blocks; nullopt when the file does not parse.
std::optional<std::vector<Lines>> blocksOf(const std::optional<std::string>& history) {
    std::vector<Lines> blocks;
    if (!history) return blocks;
    Lines lines = linesOf(*history);
    if (lines.empty() || lines.back() != "End") return std::nullopt;
    lines.pop_back();
    Lines block;
    for (const auto& line : lines) {
        block.push_back(line);
        if (line == "F") {
            if (!isSeasonBlock(block)) return std::nullopt;
            blocks.push_back(block);
            block.clear();
        }
    }
    if (!block.empty()) return std::nullopt;
    return blocks;
}

const char* nameOf(DiskCall::Kind kind) {
    switch (kind) {
    case DiskCall::Kind::Create: return "create";
    case DiskCall::Kind::Write: return "write";
    case DiskCall::Kind::Fsync: return "fsync";
    case DiskCall::Kind::Chmod: return "chmod";
    case DiskCall::Kind::Rename: return "rename";
    case DiskCall::Kind::Unlink: return "unlink";
    }
    return "?";
}

struct Reference {
    std::vector<DiskCall> calls;
    std::map<std::uint64_t, Files> beforeOperation;  // as each operation makes its first call
    Files end;

    const Files& before(std::uint64_t op) const { return beforeOperation.at(op); }
    const Files& after(std::uint64_t op) const {
        const auto next = beforeOperation.upper_bound(op);
        return next == beforeOperation.end() ? end : next->second;
    }
};

class StoreKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Hundreds of runs each sync every write: tmpfs makes a sync free.
        const fs::path base = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string pattern = (base / "kestamo-kill-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    Reference reference() {
        const fs::path root = base_ / "reference";
        DataStore ds(root);
        Reference ref;
        ds.setBeforeDiskCall([&](const DiskCall& call) {
            if (!ref.beforeOperation.count(call.operation)) ref.beforeOperation[call.operation] = snapshot(root);
            ref.calls.push_back(call);
        });
        playRuns(ds);
        ref.end = snapshot(root);
        return ref;
    }

    // Plays in a child killed at its n-th disk call. False when it ran to the end.
    bool killedAt(std::size_t n, const fs::path& root) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            DataStore ds(root);
            std::size_t calls = 0;
            ds.setBeforeDiskCall([&](const DiskCall&) {
                if (++calls == n) ::raise(SIGKILL);
            });
            try {
                playRuns(ds);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
            return true;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed without a kill";
        return false;
    }

    fs::path base_;
};

TEST_F(StoreKillTest, EveryKillLeavesWholeFilesAndEachSeasonOnce) {
    const Reference ref = reference();
    ASSERT_GT(ref.calls.size(), 100u);
    {
        // The second career ends with one season archived and one in play.
        const auto blocks = blocksOf(fileIn(ref.end, kHistory));
        ASSERT_TRUE(blocks);
        ASSERT_EQ(blocks->size(), 1u);
    }

    std::size_t n = 1;
    int pointsSinceFailure = 0;
    for (;; ++n) {
        const fs::path root = base_ / ("run" + std::to_string(n));
        if (!killedAt(n, root)) break;
        ASSERT_LE(n, ref.calls.size()) << "the child made more disk calls than the reference";
        const DiskCall& call = ref.calls[n - 1];
        SCOPED_TRACE("killed before call " + std::to_string(n) + ": " + nameOf(call.kind) + " " + call.file);

        // No file half-written: each is as it was before the operation or after it.
        const Files killed = snapshot(root);
        const Files& before = ref.before(call.operation);
        const Files& after = ref.after(call.operation);
        for (const char* rel : kFiles) {
            const auto now = fileIn(killed, rel);
            EXPECT_TRUE(now == fileIn(before, rel) || now == fileIn(after, rel))
                << rel << " is neither its old nor its new content: \"" << now.value_or("<missing>") << "\"";
            if (now) {
                EXPECT_EQ(modeOf(root / rel), 0444u) << rel << " left writable";
            }
        }

        // The start-up steps, as the game runs them.
        DataStore ds(root);
        ds.removeTemporaries();
        const bool flagWasNo = fileIn(killed, kFlag) == std::string("No\r\n");
        const FlagAtStart flag = readFlagAtStart(ds);
        const bool lost = season::seasonLostAtStart(ds, flag);
        markRunning(ds, flag);
        const Files started = snapshot(root);

        for (const char* rel : kFiles) EXPECT_FALSE(fs::exists(root / (std::string(rel) + "0"))) << rel << "0 left";

        // Every file parses.
        EXPECT_EQ(fileIn(started, kFlag), std::string("No\r\n"));
        const bool saved = fileIn(started, kPosition).has_value();
        if (saved) {
            EXPECT_TRUE(season::positionLoad(ds).position.has_value()) << season::positionLoad(ds).error;
        }
        const auto record = fileIn(started, kSeason);
        if (record) {
            EXPECT_TRUE(isSeasonBlock(linesOf(*record))) << *record;
        }
        if (const auto settings = fileIn(started, kSettings)) {
            EXPECT_EQ(linesOf(*settings).size(), 14u);
        }
        if (const auto hints = fileIn(started, kHints)) {
            const Lines l = linesOf(*hints);
            EXPECT_TRUE(!l.empty() && l.back() == "End") << *hints;
        }
        if (const auto marker = fileIn(started, kMarker)) {
            EXPECT_EQ(*marker, "");
        }

        const auto wasHistory = blocksOf(fileIn(killed, kHistory));
        const auto history = blocksOf(fileIn(started, kHistory));
        ASSERT_TRUE(wasHistory && history) << "history does not parse";

        // Never a season twice.
        std::set<std::string> years;
        for (const auto& block : *history) EXPECT_TRUE(years.insert(block.front()).second) << block.front() << " twice";

        // Earlier seasons stay as they were; at most the lost one is added.
        ASSERT_GE(history->size(), wasHistory->size());
        EXPECT_TRUE(std::equal(wasHistory->begin(), wasHistory->end(), history->begin()));
        EXPECT_EQ(history->size() - wasHistory->size(), lost ? 1u : 0u);

        // A season in play at the kill is lost; a finished or saved one is not.
        const Lines wasRecord = fileIn(killed, kSeason) ? linesOf(*fileIn(killed, kSeason)) : Lines{};
        bool inHistory = false;
        for (const auto& block : *wasHistory) inHistory = inHistory || (!wasRecord.empty() && block.front() == wasRecord.front());
        EXPECT_EQ(lost, flagWasNo && !wasRecord.empty() && !inHistory && !saved);
        if (lost) {
            EXPECT_TRUE(isCancelled(history->back()));
            EXPECT_EQ(history->back().front(), wasRecord.front());
        }
        // A cancellation stopped half-way is completed.
        if (!wasHistory->empty() && isCancelled(wasHistory->back()) && !wasRecord.empty() &&
            wasHistory->back().front() == wasRecord.front()) {
            EXPECT_EQ(record ? linesOf(*record) : Lines{}, (Lines{wasRecord.front(), "F"}));
        }

        std::error_code ec;
        fs::remove_all(root, ec);
        // Enough to show what fails without a flood.
        if (HasFailure() && ++pointsSinceFailure >= 10) break;
    }
    EXPECT_EQ(n, ref.calls.size() + 1) << "every call was a kill point";
    std::printf("kill points tried: %zu (the run makes %zu disk calls)\n", n - 1, ref.calls.size());
    RecordProperty("kill_points", static_cast<int>(n - 1));
}

}  // namespace
}  // namespace kestamo::store::testing
