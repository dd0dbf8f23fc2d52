// A replace stopped between writing its temporary and the rename, as a crash
// or power cut would stop it, must leave the old file whole.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "StoreFixture.h"
#include "season/CareerFiles.h"
#include "store/Career.h"
#include "store/Settings.h"

namespace kestamo::store::testing {
namespace {

// Thrown from the after-temporary hook to end the operation at that point, as a crash would.
struct Crash {};

using StoreCrashSafetyTest = StoreTest;

TEST_F(StoreCrashSafetyTest, ReplaceStoppedBeforeTheRenameKeepsTheOldFile) {
    // Starting content for every career file, put back before each case so every operation begins
    // from the same files.
    const std::map<std::string, Lines> career{
        {kFlag, {"Yes"}},
        {kSeason, {"2024", "Runner-Up", "A2", "Champion", "Me", "F"}},
        {kHistory, {"2023", "Season Cancel", "F", "End"}},
        {kSettings, {"False", "True", "False", "False", "False", "False", "Red", "Aqua", "0", "1", "0", "9", "1", "0"}},
        {kHints, {"1", "2", "4", "End"}},
    };
    struct Case {
        const char* name;
        std::string target;  // the file whose replace is stopped
        std::function<void(DataStore&)> op;
    };
    // Cancellation appears twice because it replaces both the history and the season record; each
    // entry stops a different one of the two.
    const Case cases[] = {
        {"flag at start", kFlag, [](DataStore& s) { markRunning(s, readFlagAtStart(s)); }},
        {"flag at exit", kFlag, [](DataStore& s) { flagAtExit(s); }},
        {"season start", kSeason, [](DataStore& s) { season::seasonStart(s, 2030); }},
        {"title record", kSeason, [](DataStore& s) { season::titleRecord(s, {"Champion", "Me"}); }},
        {"season archive", kHistory, [](DataStore& s) { season::seasonArchive(s); }},
        {"season cancellation, history", kHistory, [](DataStore& s) { season::seasonCancel(s); }},
        {"season cancellation, record", kSeason, [](DataStore& s) { season::seasonCancel(s); }},
        {"settings upgrade", kSettings, [](DataStore& s) { upgradeSettings(s); }},
        {"scene", kSettings, [](DataStore& s) { saveScene(s, 5); }},
        {"setup save", kSettings, [](DataStore& s) { saveSetup(s, 1, SetupChoices{}); }},
        {"hint screen closed", kHints, [](DataStore& s) { closeHint(s, 2, true); }},
        {"turn on", kHints, [](DataStore& s) { turnOnHints(s); }},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [rel, content] : career) put(rel, content);
        const std::string before = raw(c.target);

        // What an uninterrupted run gives, in a folder of its own.
        DataStore control(root_ / "control");
        control.createFolder();
        for (const auto& [rel, content] : career) control.rewrite(rel, content);
        c.op(control);

        // The hook receives the file's relative name once its temporary is on disk; throwing only
        // for the target stops that one replace before its rename.
        store().setAfterTemporaryWritten([&c](const std::string& rel) {
            if (rel == c.target) throw Crash{};
        });
        EXPECT_THROW(c.op(store()), Crash);
        // A temporary's name is the file's relative name with 0 appended.
        EXPECT_TRUE(store().exists(c.target + "0")) << "the crash came after the temporary was written";
        EXPECT_EQ(raw(c.target), before) << "the old file is whole";
        EXPECT_EQ(lines(c.target), career.at(c.target)) << "and readable";

        // With the hook cleared, the same operation must get past the leftover temporary and
        // finish as the control run did.
        store().setAfterTemporaryWritten(nullptr);
        c.op(store());
        expectAtRest();
        EXPECT_EQ(lines(c.target), control.read(c.target)) << "the next replace succeeds";

        // The control folder is removed so the next case builds it again from the starting
        // content.
        std::filesystem::remove_all(root_ / "control");
    }
}

}  // namespace
}  // namespace kestamo::store::testing
