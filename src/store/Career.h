#pragma once
// The career files: the season flag, the saved season position, the season
// record and the history file of the honour board, as lines. What a season
// may write into them is the season's (season/CareerFiles.h).
#include <array>
#include <string>
#include <vector>

#include "store/DataStore.h"

namespace kestamo::store {

// What the season flag said at start. WasNo means the last run did not end
// through the quit procedure: with a season record present, the season is lost.
enum class FlagAtStart { Created, WasYes, WasNo, Other };

// What the flag says; nothing is written, so the season-lost step and the
// main window can come first.
FlagAtStart readFlagAtStart(DataStore& store);
// Then marked running: the flag created with "No", or "Yes" turned into "No";
// "No" and anything else are left alone.
void markRunning(DataStore& store, FlagAtStart flag);

// "Yes": the run ends through the quit procedure.
void flagAtExit(DataStore& store);

// The tournament window's members, in file order (40 lines).
struct SeasonPosition {
    int game = 1;
    std::array<std::string, 8> labels{};  // A01..A08; unused ones are empty
    std::array<int, 8> teams{};           // Team1..Team8, skill codes
    std::array<int, 8> tokens{};          // Teama..Teamh
    std::array<int, 15> bracket{};        // Teamaa..Teamoo
};

inline constexpr int kPositionLines = 40;

// Writes the position only when none is saved yet (a saved one is this very
// position, kept since the last LOAD). True when it was written.
bool positionSave(DataStore& store, const SeasonPosition& position);

// Deletes the saved position, if any.
void positionSpend(DataStore& store);

// A position LOAD refused is moved aside to data001.bad (replacing an older
// one) so the career can go on; the player can still look at it there.
inline constexpr const char* kPositionSetAside = "Data/data001.bad";
void positionSetAside(DataStore& store);

// A history whose last block was cut short is copied here before a season
// is added after its last whole block (replacing an older copy).
inline constexpr const char* kHistorySetAside = "Data/data003.bad";

// Deletes the saved position, the season record and the history file.
void careerErase(DataStore& store);

// The lines before the first `sentinel` (all of them without one).
std::vector<std::string> linesBefore(const std::vector<std::string>& lines, const std::string& sentinel);

// The history file's lines up to and including its first "End" ("End"
// supplied when missing); empty when there is no history file.
std::vector<std::string> readHistory(DataStore& store);

// The season record's lines up to and including its first "F" ("F" supplied
// when missing); empty when there is none.
std::vector<std::string> readSeasonRecord(DataStore& store);

}  // namespace kestamo::store
