#pragma once
// What the match record keeps of a finished match, and the figures the
// statistics window draws from the kept rows. Plain data: the database
// itself is MatchDatabase.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "green/Format.h"
#include "green/MatchState.h"
#include "green/Players.h"

namespace kestamo::record {

enum class Mode { TwoPerson, Friendly, Career, Watched, Network, Internet };

// The text the database stores for a mode.
std::string_view modeName(Mode mode);
std::optional<Mode> modeFromName(std::string_view name);

// A match handed back to the tournament window: the person's own match of a
// one-person season is a career match; any other (a zero-person season, or a
// match of a one-person season the person does not play) is watched.
Mode tournamentMode(int seasonPlayers, int code1);

// The level a match number of the season belongs to ("Club" .. "World").
std::optional<std::string> levelOfGame(int game);

// The person's name in the record, and a computer player's by skill code.
inline constexpr std::string_view kPersonName = green::kPersonName;
std::string gradeName(int code);

// Who played, as the one who set the match up knows it.
struct Tag {
    Mode mode = Mode::TwoPerson;
    std::optional<std::string> level;
    std::string name1;
    std::string name2;
    // A network match: the side this machine's person bowled (the host is side 1).
    int personSide = 0;
};

struct MatchRow {
    std::string finishedAt;  // ISO 8601, UTC
    Mode mode = Mode::TwoPerson;
    std::optional<std::string> level;
    std::string name1;
    std::string name2;
    int code1 = 0;
    int code2 = 0;
    int rink = 0;
    int shotsToWin = 0;
    bool interact = true;
    int shots1 = 0;
    int shots2 = 0;
    std::vector<green::EndShots> ends;
    std::optional<green::Format> format;  // none for a match kept before formats were
    // The match file's text (replay::writeMatchText); empty when the match
    // has no replay. Written with the row; reads leave it empty and say
    // whether there is one in hasLog.
    std::string log;
    // A network match: "agreed" when both machines ended on the same log,
    // "abandoned" when it stopped part-way, "differ" when their results did
    // not agree; empty for every other mode.
    std::string agreement;
    // An internet match: the other side's XMPP address (name@server).
    std::string peerAddress;
    long long id = 0;  // the record's key, set by reads
    bool hasLog = false;

    int endCount() const { return static_cast<int>(ends.size()); }
    bool operator==(const MatchRow&) const = default;
};

// The row of the match the green has just finished; nothing while neither
// side has reached the shots to win (a match left unfinished is not kept).
std::optional<MatchRow> rowOf(const green::MatchState& s, const Tag& tag, std::string finishedAt);
// A network match's row as far as it went, with how the two machines ended.
MatchRow networkRowOf(const green::MatchState& s, const Tag& tag, std::string finishedAt, std::string agreement);

// The tags of the three ways a match starts outside the season.
Tag twoPersonTag();
Tag friendlyTag(int opponentCode);
// A season match: codes are the sides' skill codes, game the match number.
Tag tournamentTag(int seasonPlayers, int code1, int code2, int game);
// A network match between two people on two machines, by the sides' names.
// Its row gives this machine's person the person's code and the other
// person code 0, which no computer player has.
Tag networkTag(std::string name1, std::string name2, int personSide);

// ---------------------------------------------------------------------------
// Statistics. The person's matches are those one person played against the
// computer (friendly and career, the person on side 1) and the network
// matches, where the person may have bowled either side.

bool personsMatch(const MatchRow& row);
// The side the person bowled in one of the person's matches, else 0.
int personSideOf(const MatchRow& row);

struct Tally {
    std::string opponent;
    int wins = 0;
    int losses = 0;
    bool operator==(const Tally&) const = default;
};
// Wins and losses by opponent, in order of first meeting.
std::vector<Tally> tallyByOpponent(const std::vector<MatchRow>& rows);

// The person's shots less the opponent's, for the last `count` of the
// person's matches (rows in the order played), oldest first.
std::vector<int> recentMargins(const std::vector<MatchRow>& rows, int count = 50);

struct PerEnd {
    double shotsFor = 0;
    double shotsAgainst = 0;
    int ends = 0;
};
PerEnd averagePerEnd(const std::vector<MatchRow>& rows);

// The same for each format the person played, singles to fours, then the
// matches of no known format; formats without an end are left out.
struct FormatPerEnd {
    std::optional<green::Format> format;
    PerEnd perEnd;
};
std::vector<FormatPerEnd> averagePerEndByFormat(const std::vector<MatchRow>& rows);

// "singles" .. "fours" as the record stores them, or "unknown".
std::string formatName(const std::optional<green::Format>& format);
std::optional<green::Format> formatFromName(std::string_view name);

// Career titles by level, Club first, from the history file's lines: a
// season's block is its year, then per level a "Champion" or "Runner-Up"
// line and a name (two such pairs at the Club level), then "F".
std::vector<int> titlesByLevel(const std::vector<std::string>& history);

// ---------------------------------------------------------------------------
// Challenges: what each has earned so far, a row a challenge.

struct ChallengeRow {
    std::string id;
    int stars = 0;                // the most earned in any try
    std::optional<double> best;   // the best measure of any try
    int tries = 0;
    std::string date;             // of the last try, ISO 8601, UTC
    bool operator==(const ChallengeRow&) const = default;
};

// One finished try, and which way its measure is better.
struct ChallengeTry {
    std::string id;
    int stars = 0;
    std::optional<double> value;
    bool lowerIsBetter = true;
    std::string date;
};

// The row after a try: the most stars, the better measure, one more try.
ChallengeRow withTry(std::optional<ChallengeRow> before, const ChallengeTry& t);

// Stars earned over every challenge kept.
int challengeStars(const std::vector<ChallengeRow>& rows);

// One CSV field, quoted when it needs to be (RFC 4180).
std::string csvField(std::string_view text);

}  // namespace kestamo::record
