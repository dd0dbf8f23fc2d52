/*
 * Checks the settings and hints files through the store's free functions. Each test seeds a file
 * with put (CRLF lines, mode 0444) or removes it, calls one function, then compares what it reads
 * or the lines it leaves. The settings file is six scene flags followed by eight setup values. The
 * hints file is a list of hint numbers closed by "End". Tests that write end with expectAtRest, so
 * a rewrite must leave only locked data files and no temporaries.
 */
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "store/Settings.h"

namespace kestamo::store::testing {
namespace {

using SettingsFileTest = StoreTest;

const Lines kDefault{"True", "False", "False", "False", "False", "False",
                     "Black", "Brown", "0", "1", "0", "1-25", "1", "0"};

// Line k of the first six becomes "True" and the rest "False", so k = 0 leaves all six False;
// lines must hold at least six entries.
Lines withScene(Lines lines, int k) {
    for (int i = 0; i < 6; ++i) lines[i] = i + 1 == k ? "True" : "False";
    return lines;
}

TEST_F(SettingsFileTest, DefaultFileHoldsTheCheckedSceneAndTheSetupDefaults) {
    EXPECT_EQ(defaultSettingsLines(1), kDefault);
    EXPECT_EQ(defaultSettingsLines(4), withScene(kDefault, 4));
}

TEST_F(SettingsFileTest, SceneIsTheFirstTrueAmongLinesOneToSix) {
    struct Case {
        const char* name;
        Lines file;
        int scene;
    };
    const Case cases[] = {
        {"scene 4", withScene(kDefault, 4), 4},
        {"scene 6", withScene(kDefault, 6), 6},
        {"two True lines: the first wins", {"False", "True", "True"}, 2},
        {"no True at all", withScene(kDefault, 0), 1},
        {"True only in line 7", {"False", "False", "False", "False", "False", "False", "True"}, 1},
        {"case matters", {"true", "TRUE", "False", "False", "False", "False"}, 1},
        {"cut after line 3", {"False", "False", "True"}, 3},
        {"empty file", {}, 1},
    };
    for (const auto& c : cases) {
        put(kSettings, c.file);
        EXPECT_EQ(readScene(store()), c.scene) << c.name;
    }
    // A missing file reads like an empty one.
    store().remove(kSettings);
    EXPECT_EQ(readScene(store()), 1) << "missing file";
}

TEST_F(SettingsFileTest, SavingASceneKeepsTheSetupLines) {
    Lines mine = kDefault;
    mine[6] = "Red";
    mine[11] = "12";
    mine[12] = "0";
    mine[13] = "1";
    put(kSettings, mine);
    saveScene(store(), 3);
    EXPECT_EQ(lines(kSettings), withScene(mine, 3));
    EXPECT_EQ(readScene(store()), 3);
    expectAtRest();
}

TEST_F(SettingsFileTest, SavingASceneMendsTheFileLength) {
    struct Case {
        const char* name;
        Lines file;
        Lines expected;
    };
    Lines longer = kDefault;
    longer.push_back("extra");
    Lines shorter(kDefault.begin(), kDefault.begin() + 9);
    shorter[6] = "Aqua";
    Lines completed = kDefault;
    completed[6] = "Aqua";
    const Case cases[] = {
        {"lines after the 14th dropped", longer, withScene(kDefault, 2)},
        {"short file completed with the defaults", shorter, withScene(completed, 2)},
        {"empty file", {}, withScene(kDefault, 2)},
    };
    for (const auto& c : cases) {
        put(kSettings, c.file);
        saveScene(store(), 2);
        EXPECT_EQ(lines(kSettings), c.expected) << c.name;
    }
    store().remove(kSettings);
    saveScene(store(), 5);
    EXPECT_EQ(lines(kSettings), withScene(kDefault, 5)) << "missing file";
}

TEST_F(SettingsFileTest, SetupIsReadFromLinesSevenToFourteen) {
    struct Case {
        const char* name;
        Lines file;
        SetupChoices expected;
    };
    Lines full = kDefault;
    full[6] = "Green";
    full[7] = "Red";
    full[8] = "1";
    full[9] = "0";
    full[11] = "12";
    full[12] = "0";
    full[13] = "1";
    const SetupChoices fullChoices{"Green", "Red", 1, 0, 0, "12", 0, 1};

    Lines words = kDefault;
    words[8] = "yes";
    words[9] = "";
    words[12] = "2";
    words[13] = "End";

    Lines cut(full.begin(), full.begin() + 10);
    const SetupChoices cutChoices{"Green", "Red", 1, 0, 0, "1-25", 1, 0};

    const Case cases[] = {
        {"a file written by Game Setup", full, fullChoices},
        {"the default file", kDefault, SetupChoices{}},
        {"words where box values belong", words, SetupChoices{}},
        {"cut after line 10", cut, cutChoices},
        {"only the scene lines", Lines(kDefault.begin(), kDefault.begin() + 6), SetupChoices{}},
        {"empty file", {}, SetupChoices{}},
    };
    for (const auto& c : cases) {
        put(kSettings, c.file);
        const SetupChoices got = readSetup(store());
        SCOPED_TRACE(c.name);
        EXPECT_EQ(got.name1, c.expected.name1);
        EXPECT_EQ(got.name2, c.expected.name2);
        EXPECT_EQ(got.play1, c.expected.play1);
        EXPECT_EQ(got.play2, c.expected.play2);
        EXPECT_EQ(got.play3, c.expected.play3);
        EXPECT_EQ(got.shots, c.expected.shots);
        EXPECT_EQ(got.check1, c.expected.check1);
        EXPECT_EQ(got.check2, c.expected.check2);
    }
    store().remove(kSettings);
    // Only name2 is checked; its default "Brown" shows the design values apply.
    EXPECT_EQ(readSetup(store()).name2, "Brown") << "missing file gives the design values";
}

TEST_F(SettingsFileTest, SetupSaveWritesAllFourteenLinesAnew) {
    // The old file is never read back: scene 4 and the choices alone give all fourteen lines.
    put(kSettings, {"garbage"});
    saveSetup(store(), 4, SetupChoices{"Orange", "DBlue", 0, 0, 1, "12", 0, 1});
    EXPECT_EQ(lines(kSettings), (Lines{"False", "False", "False", "True", "False", "False", "Orange", "DBlue", "0",
                                       "0", "1", "12", "0", "1"}));
    expectAtRest();
}

TEST_F(SettingsFileTest, UpgradeKeepsTwelveLinesThenInteractionOn) {
    struct Case {
        const char* name;
        Lines file;
        Lines expected;
    };
    Lines old14 = withScene(kDefault, 3);
    old14[11] = "7";
    old14[12] = "0";
    old14[13] = "1";
    Lines upgraded = old14;
    upgraded[12] = "1";
    upgraded[13] = "0";
    Lines old16 = old14;
    old16.push_back("x");
    old16.push_back("y");
    Lines old12(old14.begin(), old14.begin() + 12);
    Lines old8(old14.begin(), old14.begin() + 8);
    Lines from8 = upgraded;
    from8[8] = "0";
    from8[9] = "1";
    from8[10] = "0";
    from8[11] = "1-25";

    const Case cases[] = {
        {"14 lines", old14, upgraded},
        {"more than 14 lines", old16, upgraded},
        {"12 lines, the old format", old12, upgraded},
        {"fewer than 12 lines", old8, from8},
        {"empty file", {}, kDefault},
    };
    for (const auto& c : cases) {
        put(kSettings, c.file);
        upgradeSettings(store());
        EXPECT_EQ(lines(kSettings), c.expected) << c.name;
        expectAtRest();
    }
}

TEST_F(SettingsFileTest, UpgradeWithoutASettingsFileOrDataFolderDoesNothing) {
    upgradeSettings(store());
    EXPECT_FALSE(store().exists(kSettings));

    // This store's folder was never created, and the upgrade must not create it.
    DataStore bare(root_ / "bare");
    upgradeSettings(bare);
    EXPECT_FALSE(std::filesystem::exists(root_ / "bare"));
}

TEST_F(SettingsFileTest, FirstRunMarkerIsMadeOnce) {
    // True only on the call that creates the empty marker; the second call finds it and returns
    // false.
    EXPECT_TRUE(markFirstRun(store()));
    EXPECT_TRUE(store().exists(kMarker));
    EXPECT_EQ(raw(kMarker), "");
    EXPECT_FALSE(markFirstRun(store()));
}

TEST_F(SettingsFileTest, HintIsDueWhenItsNumberComesBeforeEnd) {
    struct Case {
        const char* name;
        Lines list;
        std::array<bool, 5> due;  // hints 1..5
    };
    // A hint is due when its number is on a line before "End", or anywhere when there is no End; "
    // 3" still counts as hint 3, "x" and a blank match nothing, and hint 5 is in no list.
    const Case cases[] = {
        {"default", {"1", "2", "3", "4", "End"}, {true, true, true, true, false}},
        {"2 switched off", {"1", "3", "4", "End"}, {true, false, true, true, false}},
        {"all switched off", {"End"}, {false, false, false, false, false}},
        {"numbers after End do not count", {"1", "End", "3"}, {true, false, false, false, false}},
        {"no End: read to the end of the file", {"2", "4"}, {false, true, false, true, false}},
        {"words and blanks are unequal", {"x", "", " 3", "End"}, {false, false, true, false, false}},
        {"empty file", {}, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        put(kHints, c.list);
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(hintDue(store(), n), c.due[n - 1]) << c.name << ", hint " << n;
    }
    store().remove(kHints);
    EXPECT_FALSE(hintDue(store(), 1)) << "missing list";
}

TEST_F(SettingsFileTest, ClosingAHintScreenRewritesTheList) {
    struct Case {
        const char* name;
        Lines before;
        int view;
        bool drop;
        Lines after;
    };
    // Closing view v with drop removes v's line, and the list is rewritten up to its first End
    // even without a drop; view 5 has no line to remove. Without End every line is kept and End is
    // appended, so closing 1 on {"1","2"} gives {"2","End"}.
    const Case cases[] = {
        {"hint 2 switched off", {"1", "2", "3", "4", "End"}, 2, true, {"1", "3", "4", "End"}},
        {"hint 2 kept", {"1", "2", "3", "4", "End"}, 2, false, {"1", "2", "3", "4", "End"}},
        {"last hint switched off", {"4", "End"}, 4, true, {"End"}},
        {"about box: nothing to drop", {"1", "3", "End"}, 5, true, {"1", "3", "End"}},
        {"already off", {"1", "3", "End"}, 2, true, {"1", "3", "End"}},
        {"lines after End dropped", {"1", "End", "2", "junk"}, 3, false, {"1", "End"}},
        {"no End: every line kept, End added", {"1", "2"}, 1, true, {"2", "End"}},
        {"empty list", {}, 1, true, {"End"}},
    };
    for (const auto& c : cases) {
        put(kHints, c.before);
        closeHint(store(), c.view, c.drop);
        EXPECT_EQ(lines(kHints), c.after) << c.name;
        expectAtRest();
    }
    // With no list the drop applies to the defaults: closing hint 3 leaves 1, 2, 4, End.
    store().remove(kHints);
    closeHint(store(), 3, true);
    EXPECT_EQ(lines(kHints), (Lines{"1", "2", "4", "End"})) << "missing list";
}

TEST_F(SettingsFileTest, TurnOnBringsBackEveryHint) {
    const Lines defaults{"1", "2", "3", "4", "End"};
    // Any old list, even one without End or an empty one, is replaced by the full default list.
    for (const Lines& before : {Lines{"End"}, Lines{"3", "End"}, Lines{"junk"}, Lines{}}) {
        put(kHints, before);
        turnOnHints(store());
        EXPECT_EQ(lines(kHints), defaults);
        expectAtRest();
    }
    store().remove(kHints);
    turnOnHints(store());
    EXPECT_EQ(lines(kHints), defaults);
    store().remove(kHints);
    // writeDefaultHints writes that same list.
    writeDefaultHints(store());
    EXPECT_EQ(lines(kHints), defaults);
    expectAtRest();
}

}  // namespace
}  // namespace kestamo::store::testing
