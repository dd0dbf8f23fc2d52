/*
 * Turns key presses into the aim line and a delivery. readKeyState gates every key: it requires a
 * rink 1..4 on show and a match still on (or a solo end), and it refreshes the line limits and
 * MayAim. moveLine shifts the line's far end and counts steps off straight in Ang4. pressDeliver
 * moves Pass from 2 to 1 to start the meter, then back to 2 when it delivers. deliveryValues is
 * shared with the computer, whose chain beginComputerTurn opens and computerDelivery closes.
 */
#include "green/Aim.h"

#include <cstdlib>

#include "green/Match.h"
#include "platform/Random.h"

namespace kestamo::green {

std::optional<Delivery> deliveryValues(int weight, int farX, int nearX)
{
    if (weight < 1)
        return std::nullopt;
    Delivery d;
    d.Weight = weight;
    // Travel is 140 twips per meter unit; for example, weight 5 gives 700.
    d.Travel = weight * 140;
    d.DriftDiv = cint(500.0 / weight);
    // A straight line meets both tests, so it ends with Hand 2 and Drift0 0. Worked example: near
    // 1000, far 1300, weight 5 gives DriftDiv 100, Hand 2 and Drift0 3.
    if (nearX >= farX) {
        d.Hand = 1;
        d.Drift0 = cint(static_cast<double>(nearX - farX) / d.DriftDiv);
    }
    if (farX >= nearX) {
        d.Hand = 2;
        d.Drift0 = cint(static_cast<double>(farX - nearX) / d.DriftDiv);
    }
    return d;
}

namespace {

// What every key press looks at first: the aim limits and whether a person is
// due. Without a match rink on show there is no line to act on, and a match
// that is won takes no more bowls although its line is shown again.
bool readKeyState(MatchState& s)
{
    if (s.Rink < 1 || s.Rink > 4 || !s.rinkShown)
        return false;
    if (!s.soloEnd && !gameOn(s))
        return false;
    // The far end may stray at most 330 twips either side of the near end.
    s.Line2Left = lineNearX(s.Rink) - 330;
    s.Line2Right = lineNearX(s.Rink) + 330;
    s.MayAim = personDue(s) ? 1 : 0;
    return true;
}

bool moveLine(MatchState& s, int by)
{
    if (!readKeyState(s) || s.Pass != 2 || s.MayAim != 1 || s.Busy != 0)
        return false;
    const int nearX = lineNearX(s.Rink);
    const int before = s.lineFarX;
    const bool canMove = by < 0 ? s.Line2Left < before : before < s.Line2Right;
    if (!canMove)
        return false;
    s.lineFarX = before + by;
    // Ang4 counts steps off straight: it rises as the line moves away from the near end, falls as
    // it comes back, and is reset to 0 when the line is straight.
    if (s.lineFarX == nearX)
        s.Ang4 = 0;
    else if (std::abs(s.lineFarX - nearX) > std::abs(before - nearX))
        s.Ang4 += 1;
    else
        s.Ang4 -= 1;
    showBowlDue(s, s.lineFarX);
    return true;
}

}  // namespace

bool aimLeft(MatchState& s)
{
    return moveLine(s, -kAimStep);
}

bool aimRight(MatchState& s)
{
    return moveLine(s, kAimStep);
}

void showBowlDue(MatchState& s, int farX, bool straightL1)
{
    const int nearX = lineNearX(s.Rink);
    const BowlBox box = boxOfSlot(s.Bowl, s.First);
    Piece& p = s.bowl(box);
    const int colour = colourOf(s, playerOfBox(box));
    if (farX == nearX) {
        p.left = waitingLeft(box, s.Jack, s.format);
        p.top = kWaitingTop;
        if (straightL1)
            p.sprite = bowlSprite(colour, 'L', 1);
    } else {
        p.left = s.MatLeft;
        p.top = s.MatTop;
        p.sprite = bowlSprite(colour, farX < nearX ? 'L' : 'R', 1);
    }
    p.visible = true;
}

Press pressDeliver(MatchState& s, int meterFrame)
{
    Press out;
    if (!readKeyState(s))
        return out;
    // Only the person due may deliver, and never while a bowl runs or settles.
    if (s.Lgth1 != 0 || s.MayAim != 1 || s.Busy != 0)
        return out;
    // A straight line neither starts the meter nor delivers. Straight is reported only at Pass 1
    // or 2, so the caller can say why nothing happened.
    if (s.lineFarX == lineNearX(s.Rink)) {
        if (s.Pass == 2 || s.Pass == 1)
            out.result = PressResult::Straight;
        return out;
    }
    if (s.Pass == 2) {
        s.Pass = 1;
        out.result = PressResult::MeterStarted;
        return out;
    }
    if (s.Pass == 1) {
        // Frame 0 gives no delivery, and Pass stays 1, so the meter keeps running for another
        // press.
        const auto d = deliveryValues(meterFrame, s.lineFarX, lineNearX(s.Rink));
        if (!d)
            return out;
        s.Pass = 2;
        out.result = PressResult::Delivered;
        out.delivery = *d;
    }
    return out;
}

void beginComputerTurn(MatchState& s)
{
    s.AI = 0;
    s.CpuTurn = 0;
    // Only the side owning the slot due gets its computer code; the other side's player is
    // cleared.
    if (ownerOfSlot(s.Bowl, s.First) == 1) {
        s.AI = s.Player1 = s.AI1;
        s.Player2 = 0;
    } else {
        s.AI = s.Player2 = s.AI2;
        s.Player1 = 0;
    }
    s.JackGap = kLineNearY - 10 - s.jack.top;
    // The gap is turned into meter units at the same 140 twips per unit as Travel. For example, a
    // gap of 2800 gives Lgth1 20.
    s.Lgth1 = cint(s.JackGap / 140.0);
}

std::optional<Delivery> computerDelivery(MatchState& s, int cpuX1, int cpuX2)
{
    const auto d = deliveryValues(s.Lgth1, cpuX1, cpuX2);
    // Lgth1 is cleared even when no delivery comes back, so pressDeliver is no longer refused on
    // its account.
    s.Lgth1 = 0;
    return d;
}

}  // namespace kestamo::green
