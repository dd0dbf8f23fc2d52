/*
 * Runs the three aiming stages on one ComputerAim in order, each reading fields the previous stage
 * wrote. chooseShotType sets JT, the shot type in Side and Pass3 = 1. chooseOffset moves the shot
 * type to Side1, puts a band offset in Side and returns the extra length. chooseLine scatters the
 * offset, draws the hand and sets CpuX1, keeping the old Lin1 when no correction row holds.
 */
#include "opponent/ComputerAim.h"

#include "opponent/AimTables.h"

namespace kestamo::opponent {

namespace {

bool knownCode(int code) { return code >= kFirstCode && code <= kLastCode; }

// n = 0, and kNoDraw's -1, give the fixed value a; a draw such as {40, 10} goes to rng.draw.
int take(ShotDraw d, Random& rng) { return d.n > 0 ? rng.draw(d.n, d.a) : d.a; }

int takeBand(const BandRow& row, Random& rng)
{
    return row.low == row.high ? row.low : rng.between(row.low, row.high);
}

BandTable bandsFor(int shotType)
{
    switch (extraLength(shotType)) {
    case 0: return kDrawBands;
    case 1: return kFirmBands;
    default: return kFirmerBands;
    }
}

}  // namespace

bool sideAllShort(const std::array<int, 4>& bowlTops, int JT)
{
    return sideAllShort(bowlTops.data(), static_cast<int>(bowlTops.size()), JT);
}

bool sideAllShort(const int* bowlTops, int count, int JT)
{
    // Any bowl that fails makes the side not all short, and a count of 0 gives true. Example with
    // JT 2000: top 1950 gives 2040 > 2000 and passes, top 1900 gives 1990 and fails.
    for (int i = 0; i < count; ++i)
        if (!(bowlTops[i] + 90 > JT))
            return false;
    return true;
}

int drawShotType(const ShotSituation& s, Random& rng)
{
    if (!knownCode(s.AI))
        return 0;
    const Personality& p = kPersonalities[static_cast<std::size_t>(s.AI)];
    // Each later rule replaces the type. Code 10 holding shots at Bowl 5 of 8 with all bowls short
    // gets 30, since 5 < 7; at Bowl 7 it keeps the holding draw.
    int type = take(s.Bowl > 2 ? p.fromThirdBowl : p.firstTwoBase, rng);
    if (p.drawsWhenHolding && s.ownShots > 0) {
        type = take(kHoldingDraw, rng);
        if (p.holdsWhenShort && s.allShort && s.Bowl < s.lastSlot - 1)
            type = kHoldingShortShot;
    }
    // The n >= 0 check skips kNoDraw but keeps code 12's {0, 45}, a fixed 45.
    if (p.firstTwo.n >= 0 && s.Bowl < 3)
        type = take(p.firstTwo, rng);
    return type;
}

void chooseShotType(ComputerAim& aim, int jackTop, const ShotSituation& s, Random& rng)
{
    aim.Side = 0;
    aim.JT = jackTop;
    aim.Pass3 = 1;
    aim.Side = drawShotType(s, rng);
}

int extraLength(int shotType)
{
    if (shotType <= 20)
        return 0;
    return shotType <= 40 ? 1 : 2;
}

int chooseOffset(ComputerAim& aim, Random& rng)
{
    aim.Side1 = aim.Side;
    // Pass3 makes the band apply once. For JT 4101 or more no row holds, so Side stays the shot
    // type and Pass3 stays 1. Example: shot 25, JT 1240 takes kFirmBands row below(1250, 185), so
    // Side is 185 and the return is 1.
    if (aim.Pass3 == 1) {
        if (const BandRow* row = findBand(bandsFor(aim.Side1), aim.JT)) {
            aim.Side = takeBand(*row, rng);
            aim.Pass3 = 0;
        }
    }
    return extraLength(aim.Side1);
}

void chooseLine(ComputerAim& aim, const LineSituation& s, Random& rng)
{
    aim.JT = s.jackTop;
    aim.CpuX1 = s.lineNearX;
    aim.CpuX2 = s.lineNearX;

    if (const BandRow* row = findBand(kCorrectionBands, aim.JT))
        aim.Lin1 = takeBand(*row, rng);

    if (knownCode(s.AI)) {
        const Spread& spread = kSpreads[static_cast<std::size_t>(s.AI)];
        // Side1 is still the shot type here. Example: offset 200 with w 30 gives Int(185 + 30 ×
        // rnd).
        const int w = aim.Side1 <= 20 ? spread.draw : spread.firm;
        if (w > 0)
            aim.Side = intPart(aim.Side - w / 2.0 + w * rng.rnd());
    }

    if (s.Bowl < 3 && (s.AI == 11 || s.AI == 12))
        aim.Side += 20;

    aim.Lin = 100;
    // Side1 is reused for the hand draw; 1 to 50 is left-handed, and the offset is subtracted.
    aim.Side1 = intPart(1 + aim.Lin * rng.rnd());
    const bool leftHand = aim.Side1 <= 50;
    const int aimed = leftHand ? aim.CpuX1 - aim.Side : aim.CpuX1 + aim.Side;

    // Allow for a jack knocked off its home line: move the line the same way.
    const int g = s.jackLeft;
    const int h = s.jackHome;
    if (g == h) {
        aim.CpuX1 = aimed;
        return;
    }
    // Example: a jack 280 left of home gives Lin2 = 2.0; with Lin1 = 14, Lin3 = 28 and CpuX1 =
    // aimed - 28.
    aim.Lin2 = (g < h ? h - g : g - h) / 140.0;
    aim.Lin3 = cint(aim.Lin1 * aim.Lin2);
    aim.CpuX1 = cint(g < h ? aimed - aim.Lin3 : aimed + aim.Lin3);
}

}  // namespace kestamo::opponent
