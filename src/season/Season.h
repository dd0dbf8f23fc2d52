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
    bool personsOwn = false;  // one person: their own match, played on the green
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

// ---------------------------------------------------------------------------
// One person's season, with the choices a player makes for them: Play where
// it is allowed, else Skip, else Watch; NEXT after every title; OK at Season Over.

// What the season writes to the career files, at the moments the tournament
// window writes them, so that the files come out as a played season leaves them.
class CareerEvents {
public:
    virtual ~CareerEvents() = default;
    virtual void seasonStart() = 0;    // the window shown with the new-season mark
    virtual void positionSpend() = 0;  // at each match set-up and after each result
    virtual void titleRecord(const std::vector<std::string>& lines) = 0;  // after a final
    virtual void seasonArchive() = 0;  // Season Over, OK
};

// Totals of side 1 and side 2 of a match set up on the green, or nothing when
// the game was cut short. `personsOwn`: the person plays it.
using GreenMatch = std::function<std::optional<std::pair<int, int>>(const MatchSetUp&, bool personsOwn, Random&)>;

// A game the green could not finish is set up again, as a person would start
// the match again; after this many tries the season stops as stuck.
inline constexpr int kGreenAttempts = 10;

struct PersonFinal {
    Level level;
    bool won;
};

struct PersonSeason {
    SeasonLog log;
    std::vector<PersonFinal> finals;  // the finals the person played, in order
    int greenRetries = 0;             // games cut short and set up again
    bool archived = false;            // Season Over reached and OK given
};

PersonSeason playPersonSeason(Random& rng, const GreenMatch& green, CareerEvents& career);

// Green matches as whole computer games to `shots`; the person's side is
// played by skill code `personCode`, while the draw and the records keep 8.
GreenMatch computerGreenMatch(int personCode, int shots, bool interact);

}  // namespace kestamo::season
