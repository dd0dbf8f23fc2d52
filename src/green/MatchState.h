#pragma once
// The match on the green as plain data: the members other windows read and
// write, the positions of the eight bowls and the jack, and the settings the
// match is played under. All positions are in twips.
#include <array>
#include <string>
#include <vector>

#include "green/Format.h"

namespace kestamo::green {

// The eight bowl picture boxes of singles, player 1's first. The team games
// add boxes 8 to 17: bowl1e..bowl1i, then bowl2e..bowl2i, which the fixed
// underlying type makes valid values.
enum BowlBox : int { bowl1a, bowl1b, bowl1c, bowl1d, bowl2a, bowl2b, bowl2c, bowl2d };
constexpr int kBowls = 8;
constexpr int kMaxBowls = 18;  // a triples end: nine a side
constexpr int kTeamBowls = kMaxBowls - kBowls;

// A picture on the green: where it is, whether it shows, and its picture name.
struct Piece {
    int left = 0;
    int top = 0;
    bool visible = false;
    std::string sprite;

    bool operator==(const Piece&) const = default;
};

// The shots each side scored in one completed end.
struct EndShots {
    int shots1 = 0;
    int shots2 = 0;

    bool operator==(const EndShots&) const = default;
};

// Fixed places of the green.
constexpr int kBowlWidth = 75;
constexpr int kBowlHeight = 90;
constexpr int kJackSize = 45;
constexpr int kWaitingTop = 6660;   // the row where undelivered bowls wait
constexpr int kLineFarY = 6195;     // aim line, far end
constexpr int kLineNearY = 6650;    // aim line, near end
constexpr int kAimSteps = 22;       // the far end moves at most 22 x 15 twips aside
constexpr int kAimStep = 15;

// Near-end X of the aim line of rink 1..4; every other rink item keeps a fixed
// offset from it.
constexpr int lineNearX(int rink) { return 1265 + 2310 * (rink - 1); }
// The jack's home line of rink 1..4: 1245, 3555, 5865, 8175.
constexpr int jackHome(int rink) { return lineNearX(rink) - 20; }

struct MatchState {
    // Settings of the game (Game Setup and the tournament window own them).
    int Play = 1;     // human players: 0, 1 or 2
    int Inter = 1;    // 1 = bowls interact, 2 = they pass over each other
    int Total3 = 0;   // shots needed to win; 0 until the first setup is saved
    int Lab1 = 1;     // colour codes of player 1 and player 2
    int Lab2 = 5;
    int Rink = 0;     // match rink 1..4, 0 before any match
    int Jack = 0;     // the jack's home left on the match rink
    Format format = Format::singles;

    // The match.
    int AI1 = 0;
    int AI2 = 0;
    int AI = 0;
    int Player1 = 0;
    int Player2 = 0;
    int First = 1;    // who delivers the odd slots of this end
    int Bowl = 1;     // slot now due, 1..8 (to lastSlot(format) in the team games)
    int Pass = 2;     // 10 blocked or running, 2 ready to aim, 1 meter running
    int Ang4 = 0;     // 15-twip steps the aim line is off straight
    int Line2Left = 0;
    int Line2Right = 0;
    int Lgth1 = 0;    // pending computer length; nonzero refuses Return and clicks
    int Shot1 = 0;
    int Shot2 = 0;
    int Total1 = 0;
    int Total2 = 0;
    int Jackz = 0;    // jack top drawn for the next end
    int Shotz = 1;    // 2 = a prepared match waits to be laid out
    int MatLeft = 0;  // where a delivered bowl starts
    int MatTop = 6640;
    int MayAim = 0;
    int CpuTurn = 0;
    int JackGap = 0;
    // Toucher marks Jack1a..Jack1d, Jack2a..Jack2d, indexed by BowlBox.
    std::array<int, kBowls> Toucher{};
    // 1 from the start of a run until the next delivery may be made: covers
    // the run itself, the count and the pause after the eighth bowl.
    int Busy = 0;

    // The match rink's items.
    std::array<Piece, kBowls> bowls{};  // indexed by BowlBox
    Piece jack;                         // the match rink's jack
    int lineFarX = 0;                   // far end of the match rink's aim line
    bool lineShown = true;              // hidden while a bowl runs
    bool rinkShown = false;             // the match rink's items are on show
    // Texts of the match rink's score boxes, player 1's first. They are not
    // always Shot1 and Shot2: a new end shows 0 shots while Shot1 and Shot2
    // keep the end just played for the computer's first bowl.
    std::array<std::string, 2> scoreTexts{"0-00", "0-00"};
    // The bowls that held shot at the last count, by BowlBox. Cleared when the
    // next bowl is delivered and when the bowls go back for a new end.
    std::array<bool, kBowls> holdsShot{};
    // An end that belongs to no match: one person bowls every slot, nothing
    // is counted or won, and the end stays as it lies after its last bowl.
    // Any match or clearing ends it.
    bool soloEnd = false;
    // Every completed end of this match in order, kept for the match record.
    std::vector<EndShots> endShots;

    // The boxes the team games add, by BowlBox - kBowls; unused in singles.
    std::array<Piece, kTeamBowls> teamBowls{};
    std::array<int, kTeamBowls> teamToucher{};
    std::array<bool, kTeamBowls> teamHoldsShot{};

    // Any box of the eighteen.
    Piece& bowl(BowlBox b) { return b < kBowls ? bowls[b] : teamBowls[b - kBowls]; }
    const Piece& bowl(BowlBox b) const { return b < kBowls ? bowls[b] : teamBowls[b - kBowls]; }
    int& toucher(BowlBox b) { return b < kBowls ? Toucher[b] : teamToucher[b - kBowls]; }
    int toucher(BowlBox b) const { return b < kBowls ? Toucher[b] : teamToucher[b - kBowls]; }
    bool& holds(BowlBox b) { return b < kBowls ? holdsShot[b] : teamHoldsShot[b - kBowls]; }
    bool holds(BowlBox b) const { return b < kBowls ? holdsShot[b] : teamHoldsShot[b - kBowls]; }
    void clearTouchers()
    {
        Toucher.fill(0);
        teamToucher.fill(0);
    }
    void clearShotMarks()
    {
        holdsShot.fill(false);
        teamHoldsShot.fill(false);
    }
};

// What a mode of its own on the rink (practice, a lesson, a challenge)
// changes of the match's set-up, kept to give back when it ends.
struct SetupKept {
    int play = 0, inter = 0, total3 = 0, lab1 = 0, lab2 = 0;
    Format format = Format::singles;

    static SetupKept of(const MatchState& s) { return {s.Play, s.Inter, s.Total3, s.Lab1, s.Lab2, s.format}; }
    void restore(MatchState& s) const
    {
        s.Play = play;
        s.Inter = inter;
        s.Total3 = total3;
        s.Lab1 = lab1;
        s.Lab2 = lab2;
        s.format = format;
    }
};

}  // namespace kestamo::green
