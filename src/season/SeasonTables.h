#pragma once
// The season's rules as data: each table reads row by row like the rule it
// holds, and SeasonTablesTest checks the rows one at a time.
#include <array>
#include <string_view>

#include "green/Players.h"
#include "platform/Timings.h"

namespace kestamo::season {

// Entries a to h of a draw, in bracket order.
enum Entry : int { a = 0, b, c, d, e, f, g, h };
inline constexpr int kEntries = 8;

// Bracket tokens Teamaa to Teamoo, shown in Picture1 to Picture15.
enum Slot : int { aa = 0, bb, cc, dd, ee, ff, gg, hh, ii, jj, kk, ll, mm, nn, oo };
inline constexpr int kSlots = 15;

// ---------------------------------------------------------------------------
// The season ladder.

enum class Level : int { Club = 0, District, Group, State, National, World };
inline constexpr int kLevels = 6;

struct LevelRow {
    Level level;
    int first;  // first match number
    int last;   // the final's match number
    int players;
    std::string_view windowCaption;
    std::string_view mainCaption;
};

inline constexpr std::array<LevelRow, kLevels> kLadder{{
    {Level::Club,     1,  7,  8, "  Club Singles",     " Kestamo - Club Singles"},
    {Level::District, 8,  10, 4, "  District Singles", " Kestamo - District Singles"},
    {Level::Group,    11, 13, 4, "  Group Singles",    " Kestamo - Group Singles"},
    {Level::State,    14, 20, 8, "  State Singles",    " Kestamo - State Singles"},
    {Level::National, 21, 27, 8, "  National Singles", " Kestamo - National Singles"},
    {Level::World,    28, 34, 8, "  World Singles",    " Kestamo - World Singles"},
}};

inline constexpr std::string_view kFinalSuffix = " Final";
inline constexpr int kChampionGame = 35;
inline constexpr std::string_view kChampionWindowCaption = "  World Singles Champion";
inline constexpr std::string_view kChampionMainCaption = " Kestamo - World Singles Champion";

// Advancing to a level's first match keeps the finished final in the captions
// until the next draw is made.
inline constexpr std::array kCaptionsKeptOnAdvanceTo{8, 11, 14, 21, 28};

// ---------------------------------------------------------------------------
// The draws.

// The grades' labels and the person's code are the green's.
using green::kGradeLabel;
using green::kPersonLabel;
using green::kPersonCode;
inline constexpr int kPersonToken = 8;
inline constexpr int kPersonFace = 10;  // bitmap drawn for token 8 on entry a's path

struct DrawValue {
    std::string_view label;
    int code;
    int token;
};

// Value v of a draw is row v - 1.
inline constexpr std::array<DrawValue, 8> kClubValues{{
    {"AS", 1, 1}, {"A3", 2, 2}, {"A2", 3, 3}, {"AL", 4, 4},
    {"BS", 5, 5}, {"B3", 6, 6}, {"B2", 7, 7}, {"BL", 8, 8},
}};
inline constexpr std::array<DrawValue, 3> kDistrictValues{{
    {"AS", 1, 9}, {"DS", 9, 19}, {"GP", 10, 20},
}};
inline constexpr std::array<DrawValue, 3> kGroupValues{{
    {"DS", 9, 21}, {"GP", 10, 22}, {"VIC", 11, 31},
}};
inline constexpr std::array<DrawValue, 7> kStateValues{{
    {"GP", 10, 23}, {"VIC", 11, 31}, {"AUS", 12, 41}, {"GP", 10, 24},
    {"VIC", 11, 31}, {"AUS", 12, 41}, {"VIC", 11, 31},
}};
inline constexpr std::array<DrawValue, 7> kNationalValues{{
    {"VIC", 11, 31}, {"AUS", 12, 41}, {"VIC", 11, 31}, {"AUS", 12, 41},
    {"VIC", 11, 31}, {"AUS", 12, 41}, {"VIC", 11, 31},
}};
inline constexpr std::array<DrawValue, 7> kWorldValues{{
    {"CHN", 12, 42}, {"ENG", 12, 43}, {"IRE", 12, 44}, {"JPN", 12, 45},
    {"SCD", 12, 46}, {"USA", 12, 47}, {"WLS", 12, 48},
}};

struct DrawRow {
    Level level;
    int firstDrawn;  // entries firstDrawn..lastDrawn are drawn
    int lastDrawn;
    const DrawValue* values;
    int n;  // values drawn from 1 to n
};

inline constexpr std::array<DrawRow, kLevels> kDraws{{
    {Level::Club,     a, h, kClubValues.data(),     8},
    {Level::District, b, d, kDistrictValues.data(), 3},
    {Level::Group,    b, d, kGroupValues.data(),    3},
    {Level::State,    b, h, kStateValues.data(),    7},
    {Level::National, b, h, kNationalValues.data(), 7},
    {Level::World,    b, h, kWorldValues.data(),    7},
}};

// Label positions 1..8 of entries a..h; a four-player draw spreads out.
inline constexpr std::array<int, kEntries> kLabelPosition8{1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr std::array<int, kEntries> kLabelPosition4{1, 3, 5, 7, 0, 0, 0, 0};

// Place-holders: Teama..Teamh at a new season, Teamaa..Teamoo after a draw
// (Teamaa is overwritten by Teama straight away).
inline constexpr std::array<int, kEntries> kNewSeasonTokens{100, 99, 98, 97, 96, 95, 94, 93};
inline constexpr int kFirstBracketPlaceholder = 99;  // Teambb; then one less each
inline constexpr int kLowestPlaceholder = 86;
inline constexpr int kNewSeasonMark = 100;           // Teama
inline constexpr int kHighestDrawnToken = 49;        // tokens 1..49 are bitmaps

// ---------------------------------------------------------------------------
// The order of matches within a level.

struct MatchRow {
    int players;  // level size
    int k;        // k-th match of the level
    Entry side1;
    Entry side2;
    Entry winnerInto;
    Slot set;     // bracket token set from from1 (side 1 won) or from2
    Slot from1;
    Slot from2;
    int picture;  // 1..15
};

inline constexpr std::array<MatchRow, 10> kMatchOrder{{
    {8, 1, a, b, a, ii, aa, bb, 9},
    {8, 2, c, d, b, jj, cc, dd, 10},
    {8, 3, e, f, c, kk, ee, ff, 11},
    {8, 4, g, h, d, ll, gg, hh, 12},
    {8, 5, a, b, a, mm, ii, jj, 13},
    {8, 6, c, d, b, nn, kk, ll, 14},
    {8, 7, a, b, a, oo, mm, nn, 15},
    {4, 1, a, b, a, ee, aa, bb, 13},
    {4, 2, c, d, b, ff, cc, dd, 14},
    {4, 3, a, b, a, gg, ee, ff, 15},
}};

inline constexpr std::array kEntryAMatches{1, 5, 7, 8, 10, 11, 13, 14, 18, 20, 21, 25, 27, 28, 32, 34};

// ---------------------------------------------------------------------------
// The bracket as shown: the slot drawn in Picture1..15, -1 for none.

inline constexpr std::array<int, kSlots> kBoxSlot8{aa, bb, cc, dd, ee, ff, gg, hh, ii, jj, kk, ll, mm, nn, oo};
inline constexpr std::array<int, kSlots> kBoxSlot4{-1, -1, -1, -1, -1, -1, -1, -1, aa, bb, cc, dd, ee, ff, gg};
inline constexpr std::array kEntryAPath8{aa, ii, mm, oo};
inline constexpr std::array kEntryAPath4{aa, ee, gg};

// ---------------------------------------------------------------------------
// Finals, titles and celebrations.

struct FinalRow {
    int game;
    std::string_view title;
    int sound;
    bool quitShowsNext;  // the World final keeps "QUIT"
};

inline constexpr std::array<FinalRow, kLevels> kFinals{{
    {7,  "Club Singles",     101, true},
    {10, "District Singles", 101, true},
    {13, "Group Singles",    101, true},
    {20, "State Singles",    101, true},
    {27, "National Singles", 101, true},
    {34, "World Singles",    102, false},
}};

inline constexpr int kSeasonOverDelayMs = timings::kSeasonOverDelayMs;

// Names in the season record by token. Token 9 is the A-grade skipper met in
// the District draw, so it keeps that grade; no other token is a club player.
inline constexpr std::array<std::string_view, 10> kRecordName{
    "", "AS", "A3", "A2", "AL", "BS", "B3", "B2", "Me", "AS"};
inline constexpr std::string_view kChampion = "Champion";
inline constexpr std::string_view kRunnerUp = "Runner-Up";

// ---------------------------------------------------------------------------
// Skip, Watch and Play.

enum class Button { Skip, Watch, Play };

// What a button's match is, as its rules see it.
enum class MatchKind {
    PersonsOwn,         // one person, entry a's match, the person still in entry a
    EntryAClub,         // entry a's match at the Club level, nobody's own
    EntryAAboveClub,    // entry a's match from the District on, nobody's own
    Other,              // any match not of entry a
};

struct RefusalRow {
    int players;
    MatchKind kind;
    bool skip;
    bool watch;
    bool play;
};

inline constexpr std::array<RefusalRow, 7> kButtonRules{{
    //  people  match                        Skip   Watch  Play
    {1, MatchKind::PersonsOwn,      false, false, true},
    {1, MatchKind::EntryAClub,      true,  true,  false},  // after the person lost
    {1, MatchKind::EntryAAboveClub, false, true,  false},
    {1, MatchKind::Other,           true,  true,  false},
    {0, MatchKind::EntryAClub,      true,  true,  false},
    {0, MatchKind::EntryAAboveClub, false, true,  false},
    {0, MatchKind::Other,           true,  true,  false},
}};

struct Message {
    std::string_view text;
    std::string_view title;
};

inline constexpr Message kCantSkip{"Can't Skip this game!", "Skip"};
inline constexpr Message kCantWatch{"Can't Watch this game!", "Watch"};
inline constexpr Message kCantPlay{"Can't Play this game!", "Play"};
inline constexpr Message kMustClickNext{"Must click 'Next' to continue!", "Next"};

// ---------------------------------------------------------------------------
// Figures and badges on the green by token: the green's.

using green::FigureRow;
using green::kFigures;
using green::kPersonFigure;

// ---------------------------------------------------------------------------
// The dialogs that close a season: which follows which.

enum class Dialog { None, SeasonOver, QuitAndSave, DeleteFromSeasonOver, DeleteFromQuitAndSave };
enum class Answer { Ok, Cancel };

struct DialogRow {
    Dialog dialog;
    Answer answer;
    bool archiveSeason;   // season record into the history file
    bool savePosition;    // data001, when it does not exist
    bool cancelSeason;    // position spent, history block with "Season Cancel"
    bool markNewSeason;   // Teama = 100
    bool enableButtons;   // all four; false: all four disabled
    bool resetSeason;     // Timer8
    Dialog next;
};

inline constexpr std::array<DialogRow, 8> kDialogFlow{{
    //  dialog                         answer          arch   save   cancel mark   enable reset  next
    {Dialog::SeasonOver,            Answer::Ok,     true,  false, false, false, true,  true,  Dialog::None},
    {Dialog::SeasonOver,            Answer::Cancel, false, false, false, false, false, false, Dialog::DeleteFromSeasonOver},
    {Dialog::QuitAndSave,           Answer::Ok,     false, true,  false, false, true,  true,  Dialog::None},
    {Dialog::QuitAndSave,           Answer::Cancel, false, false, false, false, false, false, Dialog::DeleteFromQuitAndSave},
    {Dialog::DeleteFromSeasonOver,  Answer::Ok,     false, false, true,  true,  true,  true,  Dialog::None},
    {Dialog::DeleteFromSeasonOver,  Answer::Cancel, false, false, false, false, false, false, Dialog::SeasonOver},
    {Dialog::DeleteFromQuitAndSave, Answer::Ok,     false, false, true,  true,  true,  true,  Dialog::None},
    {Dialog::DeleteFromQuitAndSave, Answer::Cancel, false, false, false, false, false, false, Dialog::QuitAndSave},
}};

}  // namespace kestamo::season
