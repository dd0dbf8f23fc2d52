/*
 * Maps the order of an end onto the bowls: slots count from 1, odd slots go to the side that bowls
 * first, and slots 2k+1 and 2k+2 use each side's bowl with letter k. From the shared MatchState it
 * decides whose turn it is and whether a person or the computer bowls it, and it builds the score
 * and aim texts. A match starts in two calls: prepareMatch sets Shotz to 2 and places every bowl
 * in play beside the jack, then layOutMatch accepts only that state, sets Shotz to 1 and zeroes
 * the scores. clearGreen and holdEnd set Pass to 10, which keeps sideDue at 0.
 */
#include "green/Match.h"

#include "green/Colours.h"

#include <algorithm>
#include <cstdlib>

namespace kestamo::green {

int ownerOfSlot(int slot, int first)
{
    const bool odd = slot % 2 == 1;
    // Odd slots belong to the side that opens: with first 2, slot 3 goes to side 2 and slot 4 to
    // side 1.
    return (first == 1) == odd ? 1 : 2;
}

BowlBox boxOfSlot(int slot, int first)
{
    return boxOf(ownerOfSlot(slot, first), (slot - 1) / 2);
}

int slotOfBox(BowlBox box, int first)
{
    const bool opensEnd = playerOfBox(box) == first;
    // Inverse of boxOfSlot: with first 2, side 2's bowl of letter 1 is slot 1 * 2 + 1 = 3.
    return letterOfBox(box) * 2 + (opensEnd ? 1 : 2);
}

int waitingLeft(BowlBox box, int jackHomeLeft)
{
    return waitingLeft(box, jackHomeLeft, Format::singles);
}

int waitingLeft(BowlBox box, int jackHomeLeft, Format format)
{
    const int letter = letterOfBox(box);
    // Nine bowls 150 apart would reach into the next rink.
    const int gap = bowlsPerSide(format) > 4 ? 100 : 150;
    // Side 1 waits left of the jack's home and side 2 right, each later letter one gap further
    // out: with a gap of 150, side 1's bowl of letter 2 sits at jackHomeLeft - 510.
    return playerOfBox(box) == 1 ? jackHomeLeft - 210 - gap * letter
                                 : jackHomeLeft + 180 + gap * letter;
}

std::string positionOfSlot(Format format, int slot)
{
    return positionName(format, positionOfLetter(format, (slot - 1) / 2));
}

std::string positionDue(const MatchState& s, int side)
{
    // The side's next slot: its own bowls are every other slot.
    const int opens = side == s.First ? 1 : 2;
    int slot = s.Bowl;
    // Moves to the side's own parity: at Bowl 4 the opening side is due slot 5.
    if ((slot % 2 == 1) != (opens == 1))
        ++slot;
    // Capped so that once the side has bowled its last bowl it still names a slot of this end, at
    // most endSlots - 1 for the opening side.
    slot = std::min(slot, endSlots(s) - (opens == 1 ? 1 : 0));
    return positionOfSlot(s.format, slot);
}

std::string colourPrefix(int code)
{
    const BowlColour* c = bowlColour(code);
    // A code with no colour falls back to the first colour's prefix.
    return std::string(c ? c->prefix : kBowlColours[0].prefix);
}

std::string bowlSprite(int colourCode, char side, int stage)
{
    return colourPrefix(colourCode) + side + std::to_string(stage);
}

int colourOf(const MatchState& s, int player)
{
    return player == 1 ? s.Lab1 : s.Lab2;
}

bool personTakesPart(const MatchState& s)
{
    return (s.Play == 1 && s.AI1 == 8) || s.Play == 2;
}

bool personDue(const MatchState& s)
{
    if (s.soloEnd)
        return true;
    // With Play 1 and AI1 equal to 8, a person bowls only side 1's slots; with Play 2, every slot.
    return (s.Play == 1 && s.AI1 == 8 && ownerOfSlot(s.Bowl, s.First) == 1) || s.Play == 2;
}

bool matchInProgress(const MatchState& s)
{
    return !s.soloEnd && s.rinkShown && (s.Shotz == 2 || gameOn(s));
}

int sideDue(const MatchState& s)
{
    const bool laidOut = s.rinkShown && s.Rink >= 1 && s.Rink <= 4 && s.Shotz != 2;
    const bool free = s.Busy == 0 && s.Pass != 10 && s.Lgth1 == 0 && s.CpuTurn == 0;
    // Also 0 while Busy or CpuTurn is set, Lgth1 is nonzero or Pass is 10, as clearGreen and
    // holdEnd leave it.
    if (!laidOut || !free || !gameOn(s))
        return 0;
    return ownerOfSlot(s.Bowl, s.First);
}

int sideToBowl(const MatchState& s)
{
    return personDue(s) ? sideDue(s) : 0;
}

bool mayHurry(const MatchState& s)
{
    return personTakesPart(s) && !personDue(s);
}

bool computerDue(const MatchState& s)
{
    if (s.soloEnd)
        return false;
    return (s.Play == 1 && ownerOfSlot(s.Bowl, s.First) == 2) || (s.Play == 1 && s.AI1 != 8) ||
           s.Play == 0;
}

namespace {
std::string twoDigits(int n)
{
    std::string out = std::to_string(n);
    if (n <= 9)
        out.insert(out.begin(), '0');
    return out;
}
}  // namespace

std::string scoreText(int shots, int total)
{
    // scoreText(3, 7) gives five spaces, then "3|07".
    return "     " + std::to_string(shots) + "|" + twoDigits(total);
}

std::string aimText(int ang4)
{
    return twoDigits(ang4);
}

void prepareMatch(MatchState& s, int rink, int jackHomeLeft, int first, int jackTop, int ai1, int ai2)
{
    s.soloEnd = false;
    s.AI1 = ai1;
    s.AI2 = ai2;
    s.Ang4 = 0;
    s.Bowl = 1;
    s.clearTouchers();
    s.clearShotMarks();
    s.Pass = 2;
    // Shotz 2 marks a match prepared but not yet laid out; layOutMatch refuses any other value.
    s.Shotz = 2;
    s.Shot1 = s.Shot2 = 0;
    s.Lgth1 = 0;
    s.Total1 = s.Total2 = 0;
    // Shown until it is laid out: no shots yet, not the last match's.
    s.scoreTexts = {scoreText(0, 0), scoreText(0, 0)};
    s.endShots.clear();
    s.CpuTurn = 0;
    s.Busy = 0;
    s.First = first;
    s.Rink = rink;
    s.Jack = jackHomeLeft;
    s.Jackz = jackTop;
    s.jack = Piece{jackHomeLeft, jackTop, true, "JACK"};
    s.lineFarX = lineNearX(rink);
    s.lineShown = true;
    s.rinkShown = true;
    s.Line2Left = lineNearX(rink) - 330;
    s.Line2Right = lineNearX(rink) + 330;
    s.MatLeft = lineNearX(rink) - 30;
    s.MatTop = kLineNearY - 10;
    for (int b = 0; b < kMaxBowls; ++b) {
        const auto box = static_cast<BowlBox>(b);
        const int player = playerOfBox(box);
        // s.format, Lab1 and Lab2 must already be set, since they choose which boxes get a bowl
        // and its sprite; boxes out of play are emptied.
        if (boxInPlay(s.format, box))
            s.bowl(box) = Piece{waitingLeft(box, jackHomeLeft, s.format), kWaitingTop, true,
                                bowlSprite(colourOf(s, player), player == 1 ? 'L' : 'R', 2)};
        else
            s.bowl(box) = Piece{};
    }
}

bool layOutMatch(MatchState& s)
{
    if (s.Shotz != 2)
        return false;
    s.Ang4 = 0;
    s.Shot1 = s.Shot2 = 0;
    s.Total1 = s.Total2 = 0;
    s.endShots.clear();
    s.MatLeft = lineNearX(s.Rink) - 30;
    s.MatTop = kLineNearY - 10;
    s.scoreTexts = {scoreText(0, 0), scoreText(0, 0)};
    s.Shotz = 1;
    // Set after Shotz becomes 1, so CpuTurn is 1 when a computer owns slot 1.
    s.CpuTurn = computerDue(s) ? 1 : 0;
    return true;
}

void clearGreen(MatchState& s)
{
    s.soloEnd = false;
    s.Ang4 = 0;
    s.Bowl = 1;
    s.clearTouchers();
    s.clearShotMarks();
    s.Shotz = 1;
    s.Shot1 = s.Shot2 = 0;
    s.Pass = 10;
    s.Total1 = s.Total2 = 0;
    s.endShots.clear();
    s.Lgth1 = 10;
    s.CpuTurn = 0;
    s.Busy = 0;
    // The far line is reset only for a rink from 1 to 4; Rink itself is left unchanged.
    if (s.Rink >= 1 && s.Rink <= 4)
        s.lineFarX = lineNearX(s.Rink);
    s.rinkShown = false;
    s.jack.visible = false;
    for (auto& b : s.bowls)
        b.visible = false;
    for (auto& b : s.teamBowls)
        b.visible = false;
}

bool soloEndDone(const MatchState& s)
{
    return s.soloEnd && s.Bowl >= endSlots(s);
}

void holdEnd(MatchState& s)
{
    s.Pass = 10;
    s.Busy = 0;
    s.lineShown = false;
}

}  // namespace kestamo::green
