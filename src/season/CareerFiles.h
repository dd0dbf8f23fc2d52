#pragma once
// The season's rules over the career files: what a saved position may hold,
// opening a season's record, its titles, archive and cancel, and the season
// lost to a run that did not end through the quit procedure. The store only
// reads and writes the lines.
#include <optional>
#include <string>
#include <vector>

#include "season/TournamentState.h"
#include "store/Career.h"
#include "store/DataStore.h"

namespace kestamo::season {

// The tournament's match number, draw and bracket as a position keeps them.
store::SeasonPosition positionOf(const TournamentState& s);
// Back: the labels, codes, tokens and bracket; the match number is the
// caller's (LOAD hands it over separately).
void restoreDraw(TournamentState& s, const store::SeasonPosition& p);

// Either the position or, when the file is missing, short or damaged, a
// reason to show the player. A damaged file is left as it is.
struct PositionLoad {
    std::optional<store::SeasonPosition> position;
    std::string error;
};
PositionLoad positionLoad(store::DataStore& store);

// Next year and "F" when a season record exists (its titles dropped, once
// the history holds them: a season it does not hold is cancelled first);
// otherwise the current year ("2000" without one) and "F". A record whose
// year is not a number starts at the current year.
void seasonStart(store::DataStore& store, std::optional<int> currentYear);

// Adds title record lines before the record's "F". Without a season record
// nothing is written.
void titleRecord(store::DataStore& store, const std::vector<std::string>& recordLines);

// Appends the season record, up to its "F", as a block of the history file,
// unless that block is already the history's last (archived or cancelled).
void seasonArchive(store::DataStore& store);

// Appends the season record with "Season Cancel" before its "F", then cuts
// the record back to its year and "F". Without a season record nothing happens;
// a season the history's last block already holds is not added again (a
// cancelled one only has its record cut back).
void seasonCancel(store::DataStore& store);

// Leaving a season in play: its position is spent and its record cancelled,
// so the honour board keeps its titles under "Season Cancel".
void cancelRunningSeason(store::DataStore& store);

// The season of a run that ended without the quit procedure is lost: it is
// cancelled (its saved position, if any, kept). Nothing happens when it was
// already archived or cancelled, or when a saved position LOAD would accept
// holds it. True when it was cancelled and the player must be told.
bool seasonLostAtStart(store::DataStore& store, store::FlagAtStart flag);

}  // namespace kestamo::season
