#pragma once
// The career files: the season flag, the saved season position, the season
// record and the history file of the honour board.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "season/TournamentState.h"
#include "store/DataStore.h"

namespace kestamo::store {

// What the season flag said at start. WasNo means the last run did not end
// through the quit procedure: with a season record present, the season is lost.
enum class FlagAtStart { Created, WasYes, WasNo, Other };

// Creates the flag with "No", or turns "Yes" into "No"; "No" and anything
// else are left alone.
FlagAtStart flagAtStart(DataStore& store);
// The same in two steps, so that the write can wait until the main window is
// up: what the flag says, and the write flagAtStart makes for that.
FlagAtStart readFlagAtStart(DataStore& store);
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

// The tournament's match number, draw and bracket as a position keeps them.
SeasonPosition positionOf(const season::TournamentState& s);
// Back: the labels, codes, tokens and bracket; the match number is the
// caller's (LOAD hands it over separately).
void restoreDraw(season::TournamentState& s, const SeasonPosition& p);

// Writes the position only when none is saved yet (a saved one is this very
// position, kept since the last LOAD). True when it was written.
bool positionSave(DataStore& store, const SeasonPosition& position);

// Either the position or, when the file is missing, short or damaged, a
// reason to show the player. A damaged file is left as it is.
struct PositionLoad {
    std::optional<SeasonPosition> position;
    std::string error;
};
PositionLoad positionLoad(DataStore& store);

// Deletes the saved position, if any.
void positionSpend(DataStore& store);

// Next year and "F" when a season record exists (its titles dropped, once
// the history holds them: a season it does not hold is cancelled first);
// otherwise the current year ("2000" without one) and "F". A record whose
// year is not a number starts at the current year.
void seasonStart(DataStore& store, std::optional<int> currentYear);

// Adds title record lines before the record's "F". Without a season record
// nothing is written.
void titleRecord(DataStore& store, const std::vector<std::string>& recordLines);

// Appends the season record, up to its "F", as a block of the history file,
// unless that block is already the history's last (archived or cancelled).
void seasonArchive(DataStore& store);

// Appends the season record with "Season Cancel" before its "F", then cuts
// the record back to its year and "F". Without a season record nothing happens;
// a season the history's last block already holds is not added again (a
// cancelled one only has its record cut back).
void seasonCancel(DataStore& store);

// Leaving a season in play: its position is spent and its record cancelled,
// so the honour board keeps its titles under "Season Cancel".
void cancelRunningSeason(DataStore& store);

// A position LOAD refused is moved aside to data001.bad (replacing an older
// one) so the career can go on; the player can still look at it there.
inline constexpr const char* kPositionSetAside = "Data/data001.bad";
void positionSetAside(DataStore& store);

// A history whose last block was cut short is copied here before a season
// is added after its last whole block (replacing an older copy).
inline constexpr const char* kHistorySetAside = "Data/data003.bad";

// The season of a run that ended without the quit procedure is lost: it is
// cancelled (its saved position, if any, kept). Nothing happens when it was
// already archived or cancelled, or when a saved position LOAD would accept
// holds it. True when it was cancelled and the player must be told.
bool seasonLostAtStart(DataStore& store, FlagAtStart flag);

// Deletes the saved position, the season record and the history file.
void careerErase(DataStore& store);

// The history file's lines up to and including its first "End" ("End"
// supplied when missing); empty when there is no history file.
std::vector<std::string> readHistory(DataStore& store);

// The season record's lines up to and including its first "F" ("F" supplied
// when missing); empty when there is none.
std::vector<std::string> readSeasonRecord(DataStore& store);

}  // namespace kestamo::store
