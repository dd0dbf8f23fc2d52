#pragma once
// The settings file (scene and the last Game Setup choices, 14 lines) and
// the hint list (hint screens still to show, closed by "End").
#include <string>
#include <vector>

#include "store/DataStore.h"

namespace kestamo::store {

inline constexpr int kSettingsLines = 14;

// Lines 1..6 "True" at the checked scene (1..6), then the Game Setup defaults.
std::vector<std::string> defaultSettingsLines(int checkedScene);

// The scene of the first "True" among lines 1..6; 1 when there is none or
// the file is missing.
int readScene(DataStore& store);

// Lines 1..6 from scene k, lines 7..14 kept (completed with the defaults
// when the file is short). Creates the default file when it is missing.
void saveScene(DataStore& store, int k);

// The raw Game Setup choices as the file holds them (lines 7..14). Box values
// are 0 or 1; the window applies its own exclusive-choice rules to them.
struct SetupChoices {
    std::string name1 = "Black";
    std::string name2 = "Brown";
    int play1 = 0;
    int play2 = 1;
    int play3 = 0;
    std::string shots = "1-25";
    int check1 = 1;
    int check2 = 0;
};

// Lines 7..14 with the defaults for what is missing or damaged; all
// defaults when the file is missing.
SetupChoices readSetup(DataStore& store);

// Writes all 14 lines anew.
void saveSetup(DataStore& store, int checkedScene, const SetupChoices& choices);

// First run of this version: when the Data folder and the settings file
// exist, keep lines 1..12 (completing missing ones with the defaults), then
// "1" and "0". Exactly 14 lines. Does nothing otherwise.
void upgradeSettings(DataStore& store);

// Creates the first-run marker when it is missing; true when it was missing.
bool markFirstRun(DataStore& store);

// Hint n is due when n comes before "End" (or before the end of a list that
// lost its "End"). A missing list gives false.
bool hintDue(DataStore& store, int n);

// "1", "2", "3", "4", "End" in a new file.
void writeDefaultHints(DataStore& store);

// All four hint screens on again, whatever the list held.
void turnOnHints(DataStore& store);

// After hint screen `view` (or the about box, 5) closes: the list rewritten,
// without `view` when the player ticked "Don't show this screen again!".
void closeHint(DataStore& store, int view, bool drop);

}  // namespace kestamo::store
