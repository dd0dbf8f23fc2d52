/*
 * Tests the DataStore file layer: reading and writing lines, locking through the write bits,
 * temporaries named by appending 0, folder creation and the StoreError it throws. Reads split
 * lines on LF and drop one CR just before it. Every write ends each line with CRLF and leaves the
 * file at mode 0444 with no temporary behind. Errors carry the path and a reason after ": ", and
 * reading() tells a failed read from a failed write. Permission refusals are tested in an
 * unprivileged run, which is skipped when it cannot start, and a fault hook makes the folder sync
 * fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>

#include "StoreFixture.h"
#include "Unprivileged.h"

namespace kestamo::store::testing {
namespace {

using DataStoreTest = StoreTest;

TEST_F(DataStoreTest, ReadAcceptsCrLfAndLfAndAnUnterminatedLastLine) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines expected;
    };
    // A lone CR stays inside its line, since only a CR directly before LF is dropped. An empty
    // file gives no lines, a single CRLF gives one empty line, and bytes above 127 pass through
    // unchanged.
    const Case cases[] = {
        {"crlf", "1\r\n2\r\nEnd\r\n", {"1", "2", "End"}},
        {"lf", "1\n2\nEnd\n", {"1", "2", "End"}},
        {"mixed", "1\r\n2\nEnd\r\n", {"1", "2", "End"}},
        {"no final terminator", "1\r\nEnd", {"1", "End"}},
        {"empty file", "", {}},
        {"one empty line", "\r\n", {""}},
        {"empty lines kept", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
        {"lone CR stays inside the line", "a\rb\r\n", {"a\rb"}},
        {"single-byte text", "Caf\xe9\r\n", {"Caf\xe9"}},
    };
    for (const auto& c : cases) {
        // Unlocking before the read means the 0444 check shows that reading through lines() puts
        // the lock back.
        putRaw(kHints, c.bytes);
        store().unlock(kHints);
        EXPECT_EQ(lines(kHints), c.expected) << c.name;
        EXPECT_EQ(mode(kHints), 0444u) << c.name << ": a read leaves the file locked";
    }
}

TEST_F(DataStoreTest, WritesEndEveryLineWithCrLf) {
    store().rewrite(kFlag, {"Yes"});
    EXPECT_EQ(raw(kFlag), "Yes\r\n");
    // An empty line still gets its own CRLF.
    store().rewrite(kSettings, {"True", "", "1"});
    EXPECT_EQ(raw(kSettings), "True\r\n\r\n1\r\n");
    // A copy-through keeps the old lines and writes the appended one with the same terminator.
    store().replaceCopyThrough(kSettings, [](const Lines& old) {
        Lines out = old;
        out.push_back("End");
        return out;
    });
    EXPECT_EQ(raw(kSettings), "True\r\n\r\n1\r\nEnd\r\n");
}

TEST_F(DataStoreTest, EveryWriteLeavesTheFileLockedAndNoTemporary) {
    struct Case {
        const char* name;
        bool fileBefore;
        std::function<void(DataStore&)> write;
    };
    const auto copy = [](const Lines& old) { return old; };
    // Each case must end with the file present, locked and with no temporary, whether or not a
    // locked file was there before.
    const Case cases[] = {
        {"direct rewrite of a new file", false, [](DataStore& s) { s.rewrite(kHints, {"1", "End"}); }},
        {"direct rewrite of a locked file", true, [](DataStore& s) { s.rewrite(kHints, {"1", "End"}); }},
        {"fresh replace of a new file", false, [](DataStore& s) { s.rewrite(kHints, {"End"}); }},
        {"fresh replace of a locked file", true, [](DataStore& s) { s.rewrite(kHints, {"End"}); }},
        {"copy-through replace", true, [&](DataStore& s) { s.replaceCopyThrough(kHints, copy); }},
    };
    for (const auto& c : cases) {
        store().remove(kHints);
        // rewrite leaves the file locked, which gives the locked-file cases their starting state.
        if (c.fileBefore) store().rewrite(kHints, {"2", "End"});
        c.write(store());
        SCOPED_TRACE(c.name);
        expectAtRest();
        EXPECT_TRUE(store().exists(kHints));
    }
}

TEST_F(DataStoreTest, ReplaceOverwritesATemporaryLeftByAnInterruptedRun) {
    // A stale temporary, longer than the new content and itself locked.
    put(kSettings, {"old"});
    // This is the settings file's temporary name. Made longer than the new content and locked, it
    // would leave stale lines if written over in place, or block a replace that cannot get past
    // the lock.
    put("Data/data0040", Lines(100, "stale stale stale"));
    ::chmod(path("Data/data0040").c_str(), 0444);

    store().rewrite(kSettings, {"new"});
    EXPECT_EQ(lines(kSettings), Lines{"new"});
    EXPECT_FALSE(store().exists("Data/data0040"));
    expectAtRest();
}

// A crash can leave any temporary behind, locked or not, with or without
// the file it was to replace; the file is what counts.
TEST_F(DataStoreTest, RemoveTemporariesKeepsEveryFile) {
    const char* files[] = {kFlag, kPosition, kSeason, kHistory, kSettings, kHints, kMarker};
    for (const char* rel : files) {
        put(rel, {"whole", rel});
        put(std::string(rel) + "0", {"half"});
    }
    // Removing the season file leaves its temporary on its own, and removeTemporaries must delete
    // it rather than turn it into the file.
    store().remove(kSeason);  // only its temporary was left
    ::chmod(path("Data/data0030").c_str(), 0644);

    store().removeTemporaries();
    for (const char* rel : files) {
        EXPECT_FALSE(store().exists(std::string(rel) + "0")) << rel;
        // Each file holds its own two lines, whole and its name, so any temporary content taking
        // its place would show.
        if (std::string(rel) != kSeason) { EXPECT_EQ(lines(rel), (Lines{"whole", rel})) << rel; }
    }
    EXPECT_FALSE(store().exists(kSeason)) << "a temporary never becomes the file";
    expectAtRest();
    EXPECT_NO_THROW(store().removeTemporaries()) << "nothing left to remove";
}

TEST_F(DataStoreTest, ExistsCountsFilesAndFolders) {
    EXPECT_TRUE(store().exists(kDataFolder));
    EXPECT_FALSE(store().exists(kMarker));
    // A folder created at the marker's path must count as existing.
    std::filesystem::create_directory(path(kMarker));
    EXPECT_TRUE(store().exists(kMarker)) << "a folder of that name counts";
    store().rewrite(kFlag, {"No"});
    EXPECT_TRUE(store().exists(kFlag)) << "a locked file counts";
    store().remove(kFlag);
    EXPECT_FALSE(store().exists(kFlag));
}

TEST_F(DataStoreTest, LockAndUnlockSetTheWriteBits) {
    store().rewrite(kFlag, {"No"});
    store().unlock(kFlag);
    EXPECT_EQ(mode(kFlag), 0644u);
    store().lock(kFlag);
    EXPECT_EQ(mode(kFlag), 0444u);
    // Locking a missing file does nothing and does not create it.
    store().lock(kPosition);  // missing: nothing to do
    EXPECT_FALSE(store().exists(kPosition));
}

TEST_F(DataStoreTest, RemoveOfAMissingFileIsNoError) {
    EXPECT_NO_THROW(store().remove(kPosition));
}

TEST_F(DataStoreTest, CreateFolderKeepsAnExistingFolderAndItsFiles) {
    store().rewrite(kFlag, {"Yes"});
    store().createFolder();
    EXPECT_EQ(lines(kFlag), Lines{"Yes"});
}

TEST_F(DataStoreTest, CreateFolderMakesTheRootToo) {
    // The root is two levels below root_ and does not exist yet; createFolder must make all of it
    // along with the data folder.
    DataStore fresh(root_ / "not" / "yet");
    fresh.createFolder();
    EXPECT_TRUE(fresh.exists(kDataFolder));
}

TEST_F(DataStoreTest, FailuresNameTheFileAndTheReason) {
    struct Case {
        const char* name;
        std::function<void(DataStore&)> op;
        std::string inMessage;
        bool reading;  // a failed read loses nothing; a failed write loses the change
    };
    // "Data" made a plain file: nothing can be created inside it, even as root.
    DataStore blocked(root_ / "blocked");
    std::filesystem::create_directory(root_ / "blocked");
    std::ofstream(root_ / "blocked" / "Data") << "x";
    // Each case must throw a StoreError whose message holds the given fragment and a reason after
    // ": ", with reading() true only for the read.
    const Case cases[] = {
        {"read of a missing file", [](DataStore& s) { s.read(kSeason); }, "data002", true},
        {"copy-through of a missing file",
         [](DataStore& s) { s.replaceCopyThrough(kSeason, [](const Lines& l) { return l; }); }, "data002", false},
        {"rewrite", [&](DataStore&) { blocked.rewrite(kFlag, {"No"}); }, "blocked/Data/data000", false},
        {"replace", [&](DataStore&) { blocked.rewrite(kFlag, {"No"}); }, "blocked/Data/data0000", false},
        {"create folder", [&](DataStore&) { blocked.createFolder(); }, "blocked/Data", false},
        {"store without a folder", [](DataStore&) { DataStore(std::filesystem::path()).rewrite(kFlag, {"No"}); },
         "no data folder", false},
    };
    for (const auto& c : cases) {
        try {
            c.op(store());
            // Reaching this line means the operation returned normally, which counts as a failure.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const StoreError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.inMessage), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find(": "), std::string::npos) << c.name << ": no reason in " << message;
            EXPECT_EQ(e.reading(), c.reading) << c.name;
        }
    }
}

TEST_F(DataStoreTest, ReadOnlyFolderFailuresGiveTheRealReason) {
    struct Case {
        const char* name;
        std::function<void(DataStore&)> op;
        std::string file;
        bool reading;
    };
    const Case cases[] = {
        {"replace", [](DataStore& s) { s.rewrite(kSettings, {"x"}); }, "Data/data0040", false},
        {"rewrite of a new file", [](DataStore& s) { s.rewrite(kFlag, {"No"}); }, "Data/data0000", false},
        {"read of an unreadable file", [](DataStore& s) { s.read(kHistory); }, "Data/data003", true},
    };
    put(kSettings, {"True"});
    put(kHistory, {"End"});
    // The lambda runs as an unprivileged user, for whom mode bits are enforced. The history is
    // made unreadable and the data folder read-only, so creating a temporary and opening the
    // history both meet EACCES. It writes one line per case, R or W from reading() followed by the
    // message, and restores the folder's write bit before returning.
    const auto result = kestamo::testing::runUnprivileged(root_, [&] {
        ::chmod(path(kHistory).c_str(), 0);
        ::chmod(path(kDataFolder).c_str(), 0555);
        std::string out;
        for (const auto& c : cases) {
            try {
                c.op(store());
                out += "no error\n";
            } catch (const StoreError& e) {
                out += std::string(e.reading() ? "R " : "W ") + e.what() + "\n";
            }
        }
        ::chmod(path(kDataFolder).c_str(), 0755);
        return out;
    });
    // Without an unprivileged user the checks cannot be made, so the test is skipped rather than
    // failed.
    if (!result.ran) GTEST_SKIP() << "cannot run as an unprivileged user: " << result.why;

    std::istringstream messages(result.result);
    for (const auto& c : cases) {
        std::string line;
        std::getline(messages, line);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line.substr(0, 2), c.reading ? "R " : "W ") << line;
        // The full path followed by a quote must appear, naming the exact file that failed: the
        // temporary for the writes, the file itself for the read.
        EXPECT_NE(line.find((root_ / c.file).string() + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(std::strerror(EACCES)), std::string::npos) << line;
    }
    // The refused replace left the settings as they were, with no temporary behind.
    EXPECT_EQ(lines(kSettings), Lines{"True"});
    EXPECT_FALSE(store().exists("Data/data0040"));
}

TEST_F(DataStoreTest, ReplaceOfAFolderFailsAndLeavesNoTemporary) {
    // A folder at the hints path makes the replace fail; no temporary may remain, and the folder
    // must be untouched.
    std::filesystem::create_directory(path(kHints));
    EXPECT_THROW(store().rewrite(kHints, {"End"}), StoreError);
    EXPECT_FALSE(store().exists("Data/data0050"));
    EXPECT_TRUE(std::filesystem::is_directory(path(kHints)));
}

// The rename is not durable until its folder is synced: a save whose folder
// cannot be synced is a failed save, named as the others are.
TEST_F(DataStoreTest, AFolderThatCannotBeSyncedFailsTheSave) {
    store().rewrite(kSeason, {"2031", "F"});
    store().rewrite(kHistory, {"End"});
    struct Case {
        const char* name;
        std::function<void(DataStore&)> op;
    };
    const Case cases[] = {
        {"rewrite", [](DataStore& s) { s.rewrite(kFlag, {"No"}); }},
        {"copy-through", [](DataStore& s) { s.replaceCopyThrough(kHistory, [](const Lines& l) { return l; }); }},
        {"remove", [](DataStore& s) { s.remove(kSeason); }},
        {"rename", [](DataStore& s) { s.renameOver(kHistory, "Data/data003.bad"); }},
    };
    for (const auto& c : cases) {
        int synced = 0;
        // The hook sees each disk call: returning 0 lets the call proceed, and a nonzero errno
        // fails it. Only the fsync of the data folder fails here, with EIO, and the counter shows
        // each operation syncs the folder exactly once.
        store().setFailingDiskCall([&](const DiskCall& call) {
            if (call.kind != DiskCall::Kind::Fsync || call.file != kDataFolder) return 0;
            ++synced;
            return EIO;
        });
        try {
            c.op(store());
            ADD_FAILURE() << c.name << ": reported as saved";
        } catch (const StoreError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find((root_ / "Data").string()), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find(std::strerror(EIO)), std::string::npos) << c.name << ": " << message;
            // A failed folder sync counts as a failed write, whichever operation hit it.
            EXPECT_FALSE(e.reading()) << c.name;
        }
        EXPECT_EQ(synced, 1) << c.name;
        // An empty hook restores normal disk calls for the next case.
        store().setFailingDiskCall({});
    }
}

// asNumber accepts digits with an optional sign and surrounding spaces. It rejects everything
// else, including a lone sign, decimals, ranges and values beyond long long.
TEST(StoreAsNumber, ReadsWholeNumbersOnly) {
    struct Case {
        const char* line;
        std::optional<long long> expected;
    };
    const Case cases[] = {
        {"1", 1},      {"25", 25},         {" 3 ", 3},        {"-5", -5},         {"+4", 4},
        {"2000", 2000}, {"End", std::nullopt}, {"F", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt},
        {"3a", std::nullopt}, {"1.5", std::nullopt}, {"-", std::nullopt}, {"1-25", std::nullopt},
        {"True", std::nullopt}, {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(asNumber(c.line), c.expected) << '"' << c.line << '"';
}

}  // namespace
}  // namespace kestamo::store::testing
