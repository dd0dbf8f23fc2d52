#pragma once
// Whole seasons on the rules alone, as the tournament window would run them
// with every match handled away from the green or by a supplied game.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Random.h"
#include "season/SeasonRules.h"

namespace kestamo::season {

struct PlayedMatch {
    int game = 0;
    MatchSides sides{};
    int total1 = 0;
    int total2 = 0;
    bool skipped = false;  // the skip rule decided it
};

struct SeasonLog {
    std::vector<std::vector<DrawnEntry>> draws;  // one a level reached
    std::vector<PlayedMatch> matches;
    std::vector<std::string> titleRecord;        // one person only
    int clubChampionCode = 0;
    std::optional<Level> entryABeatenAt;         // the level whose match ended the season
    bool worldChampion = false;
    bool stuck = false;                          // a match nobody could decide
    TournamentState state;                       // as the season left it
};

// Totals of one of entry a's matches, or nothing if it could not be decided.
using EntryAMatch = std::function<std::optional<std::pair<int, int>>(const MatchSides&, Random&)>;

// Plays one season from its Club draw to its end. Entry a's matches go to
// `entryA` when given, else to the skip rule; every other match is skipped.
SeasonLog playSeason(int players, Random& rng, const EntryAMatch& entryA = {});

}  // namespace kestamo::season
