/*
 * Measures each delivered bowl against the jack by slot, ranks the slots nearest first, and counts
 * as shots the unbroken run of one side's bowls from the nearest. completeBowl then moves on a
 * slot and, after the last slot, adds the end to the totals, chooses who leads, and either lays
 * out a new end or marks the game complete. readyNextDelivery straightens the aim and decides
 * whether the computer bowls next, and afterBowl chains the two.
 */
#include "green/Scoring.h"

#include <algorithm>
#include <cmath>

#include "green/Match.h"
#include "green/MatchDraws.h"

namespace kestamo::green {

std::array<int, kMaxBowls> allSlotDistances(const MatchState& s)
{
    std::array<int, kMaxBowls> dist;
    dist.fill(kWaitingDistance);
    // 22.5, 37.5 and 45.0 are half of kJackSize, kBowlWidth and kBowlHeight, so dx and dy run from
    // centre to centre.
    const double jx = s.jack.left + 22.5;
    const double jy = s.jack.top + 22.5;
    for (int slot = 1; slot <= endSlots(s); ++slot) {
        const Piece& p = s.bowl(boxOfSlot(slot, s.First));
        // The loop stops at the first bowl still in the waiting row, and every later slot keeps
        // kWaitingDistance.
        if (p.top >= kWaitingTop)
            break;
        // A bowl out of play lies hidden at (0, 0); it is no bowl of the head.
        if (!p.visible)
            continue;
        const double dx = p.left + 37.5 - jx;
        const double dy = p.top + 45.0 - jy;
        dist[slot - 1] = cint(std::sqrt(dx * dx + dy * dy));
    }
    return dist;
}

bool measureShots(MatchState& s)
{
    const auto dist = allSlotDistances(s);
    const int slots = endSlots(s);

    // Rank 0 is the nearest; equal distances keep slot order, and waiting or
    // out-of-play slots follow the measured ones in slot order.
    std::array<int, kMaxBowls> slotOfRank{};
    std::array<int, kMaxBowls> value = dist;
    // A ranked slot is overwritten with kRanked + r, which is above every distance, so each slot
    // ranks once. Waiting slots (20000) still rank, after the measured ones. Ties go to the lower
    // slot: distances 300, 120, 120 rank slots 2, 3, 1.
    constexpr int kRanked = kWaitingDistance + 1;
    for (int r = 0; r < slots; ++r) {
        for (int i = 0; i < slots; ++i) {
            if (value[i] >= kRanked)
                continue;
            bool least = true;
            for (int j = 0; j < slots; ++j)
                if (value[i] > value[j])
                    least = false;
            if (least) {
                value[i] = kRanked + r;
                slotOfRank[r] = i + 1;
                break;
            }
        }
    }

    s.Shot1 = s.Shot2 = 0;
    s.clearShotMarks();
    for (int r = 0; r < slots; ++r) {
        const int slot = slotOfRank[r];
        if (slot == 0 || dist[slot - 1] == kWaitingDistance)
            break;
        // The count stops at the first bowl of the other side. For example, ranked owners 1, 1, 2,
        // 1 give Shot1 = 2 and Shot2 = 0.
        if (ownerOfSlot(slot, s.First) == 1) {
            if (s.Shot2 != 0)
                break;
            ++s.Shot1;
        } else {
            if (s.Shot1 != 0)
                break;
            ++s.Shot2;
        }
        s.holds(boxOfSlot(slot, s.First)) = true;
    }

    s.scoreTexts = {scoreText(s.Shot1, s.Total1), scoreText(s.Shot2, s.Total2)};
    s.Pass = 2;
    return s.Bowl == endSlots(s);
}

bool endMessageDue(const MatchState& s)
{
    return s.Bowl == endSlots(s) && personTakesPart(s) && !s.soloEnd;
}

AfterBowl completeBowl(MatchState& s, Random& rng)
{
    AfterBowl out;
    ++s.Bowl;
    if (s.Bowl != endSlots(s) + 1)
        return out;

    out.endCompleted = true;
    s.Bowl = 1;
    s.clearTouchers();
    s.clearShotMarks();
    // The side that scored leads the next end; with no shots, First stays as it was.
    if (s.Shot1 > 0)
        s.First = 1;
    if (s.Shot2 > 0)
        s.First = 2;
    s.Total1 += s.Shot1;
    s.Total2 += s.Shot2;
    s.endShots.push_back({s.Shot1, s.Shot2});

    if (gameOn(s)) {
        out.newEnd = true;
        s.Jackz = drawEndJack(rng);
        s.jack.left = s.Jack;
        s.jack.top = s.Jackz;
        s.jack.visible = s.rinkShown;
        for (int b = 0; b < kMaxBowls; ++b) {
            const auto box = static_cast<BowlBox>(b);
            if (boxInPlay(s.format, box))
                s.bowl(box) = Piece{waitingLeft(box, s.Jack, s.format), kWaitingTop, s.rinkShown,
                                    bowlSprite(colourOf(s, playerOfBox(box)), 'L', 2)};
        }
    }
    s.scoreTexts = {scoreText(0, s.Total1), scoreText(0, s.Total2)};
    // No new end means gameOn failed, so a total has reached Total3.
    out.gameCompleted = !out.newEnd;
    return out;
}

bool readyNextDelivery(MatchState& s, bool gameOn)
{
    if (s.Rink >= 1 && s.Rink <= 4)
        s.lineFarX = lineNearX(s.Rink);
    s.lineShown = true;
    // CpuTurn is set only while the game goes on and the due slot belongs to the computer; the
    // return value mirrors it.
    s.CpuTurn = gameOn && computerDue(s) ? 1 : 0;
    s.Ang4 = 0;
    s.Pass = 2;
    s.Busy = 0;
    return s.CpuTurn == 1;
}

AfterBowl afterBowl(MatchState& s, Random& rng)
{
    const AfterBowl out = completeBowl(s, rng);
    // A completed game passes gameOn as false, so CpuTurn stays 0.
    readyNextDelivery(s, !out.gameCompleted);
    return out;
}

}  // namespace kestamo::green
