#pragma once
// The season ladder's rules: draws, the order of matches, results, skips, the
// buttons' refusals, titles and the close of a season. The tournament window
// runs these from its timers and shows what they return; none of them touches
// a file or a window. Every draw comes from the Random& passed in, which the
// caller seeds once. SeasonDraws.cpp holds the ladder, the draws, the bracket
// and a match's set-up; SeasonResults.cpp skips, the buttons, results and the
// close; SeasonPositions.cpp what a saved position may hold.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Random.h"
#include "season/SeasonTables.h"
#include "season/TournamentState.h"

namespace kestamo::season {

// ---------------------------------------------------------------------------
// The ladder.

// The level of match number 1..35 (35, the title won, counts as the World);
// nothing for any other number.
const LevelRow* levelOf(int game);

struct Captions {
    std::string window;  // the tournament window's
    std::string main;    // the main window's
};

// Captions for match number 1..35; nothing outside that range.
std::optional<Captions> captionsFor(int game);

// Whether advancing Game to this number sets the captions (not at 8, 11, 14,
// 21 and 28, where the finished final stays shown until the next draw).
bool captionsChangeOnAdvanceTo(int game);

// The row of the order of matches for match number 1..34.
const MatchRow* matchRowOf(int game);

bool isEntryAMatch(int game);
bool isFinal(int game);
const FinalRow* finalOf(int game);

// ---------------------------------------------------------------------------
// The draw.

// Game = 1 and the new-season place-holders.
void startNewSeason(TournamentState& s);

struct DrawnEntry {
    Entry entry;
    bool kept;  // entry a carried over from the previous final
    DrawValue value;
};

// Makes the draw of the level of s.Game: fills the entries, their labels and
// the first-round bracket. Nothing happens (and nothing is returned) when
// s.Game is not a match number.
std::optional<std::vector<DrawnEntry>> makeDraw(TournamentState& s, int players, Random& rng);

// ---------------------------------------------------------------------------
// The bracket as shown.

// The bitmap to draw in Picture box 1..15 at the current Game, or nothing when
// the box is not drawn (a place-holder, an empty layout box, or a value that
// is not a match number, a box number or a token).
std::optional<int> bracketBitmap(const TournamentState& s, int box, int players);

// ---------------------------------------------------------------------------
// Match sides.

struct Side {
    Entry entry;
    int code;
    int token;
};

struct MatchSides {
    Side side1;
    Side side2;
};

// The two sides of match s.Game, or nothing when there is no such match.
std::optional<MatchSides> sidesOf(const TournamentState& s);

// ---------------------------------------------------------------------------
// Skip.

// Strength of a skill code for a skip: the grade's own (green/Players.h).
using green::strengthOf;

struct SkipResult {
    int total1 = 0;
    int total2 = 0;
    int drawPairs = 0;  // pairs drawn until they differed
};

// s1 from 1..m, s2 from 1..n until they differ. Two sides of strength 1 could
// never differ, and an unknown code has no strength: both are refused.
std::optional<SkipResult> skipResult(int code1, int code2, Random& rng);

// ---------------------------------------------------------------------------
// Skip, Watch and Play.

// Whether the rules let this button handle the match (the buttons' table).
bool buttonAllows(Button button, int players, MatchKind kind);

// How the button's rules see match s.Game; nothing when no match is there
// (after the World final, or no season in memory).
std::optional<MatchKind> matchKindOf(const TournamentState& s, int players);

enum class ButtonAction { None, ApplySkip, SetUpMatch };

struct ButtonAnswer {
    std::vector<Message> messages;  // shown in this order, each with OK
    ButtonAction action = ButtonAction::None;
};

// What a click on Skip, Watch or Play leads to. It changes nothing itself.
ButtonAnswer pressButton(const TournamentState& s, Button button, int players);

// ---------------------------------------------------------------------------
// Applying a result.

struct ResultOutcome {
    bool spendPosition = false;  // one person: the saved position is spent
    int winnerSide = 0;          // 1 or 2; 0 for equal totals (nobody moves)
    int picture = 0;             // box of the bracket token set, 0 for none
    bool entryAStillIn = true;
    bool disableSkipWatchPlay = false;
    bool disableQuit = false;
    int seasonOverAfterMs = 0;   // 0: no Season Over dialog
    std::vector<std::string> titleRecord;  // lines for the season record
    bool celebrate = false;      // Q is now 2 and the frames run
    int sound = 0;               // 101 or 102 with a celebration
    bool showNext = false;       // Quit shows "NEXT"
    std::optional<Captions> captions;  // nothing: leave the captions as they are
};

// The result of match s.Game from the two totals: moves the winner, the
// knock-out test, the title record, the celebration, then advances Game.
ResultOutcome applyResult(TournamentState& s, int total1, int total2, int players);

// Entry a is out once a player from outside the club has beaten it.
bool entryAStillIn(const TournamentState& s);

// Record name of a token; nothing for a token that is no club player.
std::optional<std::string_view> recordName(int token);

// Title-record lines after final `game`, given its winner and loser tokens.
// Nothing at other matches or without exactly one person; a record whose
// name cannot be given is left out rather than written with a wrong name.
std::vector<std::string> titleRecordLines(int game, int winnerToken, int loserToken, bool stillIn, int players);

// A saved position does not hold Team0; the latest winner of entry a's
// matches is whoever stands in entry a.
void resumeSavedPosition(TournamentState& s);

// ---------------------------------------------------------------------------
// Quit / NEXT and the closing dialogs.

struct QuitDecision {
    bool openQuitAndSave = false;
    bool resetAndHide = false;       // season reset now, Skip/Watch/Play enabled
    bool next = false;               // Q back to 1, frames stopped, "QUIT" shown
    bool makeNextDraw = false;       // Timer1
    bool seasonOverNow = false;      // Timer4 at 1 ms
};

// A click on Quit (or NEXT while a title is celebrated). Sets Q.
QuitDecision pressQuit(TournamentState& s, int players);

// What an answer in a closing dialog does and which dialog follows.
const DialogRow* dialogStep(Dialog dialog, Answer answer);

// Teama..Teamh back to the new-season mark.
void newSeasonPlaceholders(TournamentState& s);

// ---------------------------------------------------------------------------
// A saved position.

// Lines of a saved position, in file order: the match, the eight labels, the
// eight skill codes, the eight tokens, the fifteen bracket tokens.
inline constexpr int kLineOfLabels = 2;
inline constexpr int kLineOfCodes = 10;
inline constexpr int kLineOfTokens = 18;
inline constexpr int kLineOfBracket = 26;

// A one-person season saved at s.Game holds the draw of that match's level
// and the results of the level's matches before it. This is 0 when some
// such season holds exactly s's labels, codes, tokens and bracket; otherwise
// the first line of the file at which every such season departs from it.
int positionDeparture(const TournamentState& s);

// ---------------------------------------------------------------------------
// The person's season while a match is on the green.

// One of the person's matches is on the green: leaving now (Quit Game, or
// LOAD) cancels the season. `players` is the count the season began with.
bool personsMatchOn(int players, bool seasonMatchOnGreen);

// A new season with the person opens the career's season record; without
// one no career file is touched.
bool seasonStartOpensRecord(int players);

// A match set up with the person spends the saved position, so that a kill
// during the match cannot bring the match back.
bool setUpSpendsPosition(int players);

// ---------------------------------------------------------------------------
// Match set-up on the green.

struct Dress {
    std::string_view figure;
    std::string_view badge;
};

// Figure and badge of a token on side 1 or 2; nothing for a token with none.
std::optional<Dress> dressOf(int token, int side, int players);

struct MatchSetUp {
    MatchSides sides;
    int rink = 0;      // 1..4
    int jackLeft = 0;  // the rink's jack home left
    int first = 1;     // side that bowls first
    int jackTop = 0;   // 1320..4099
};

// The draws of a watched or played match s.Game: rink, first bowler and jack,
// from rng; Teamx and Teamy are set. The window hands the result to
// green::prepareMatch. Nothing when there is no match.
std::optional<MatchSetUp> setUpMatch(TournamentState& s, Random& rng);

}  // namespace kestamo::season
