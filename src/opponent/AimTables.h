#pragma once
// The computer's aiming tables, kept as data so each row can be read on its own.
// A row either holds for every JT below its bound (tried after the rows before it)
// or for JT within an inclusive range; it gives a value drawn uniformly from
// low..high (a single value when both are equal).
#include <array>
#include <span>

namespace kestamo::opponent {

enum class When { Below, Within };

struct BandRow {
    When when;
    int jtFrom;  // Within only
    int jtTo;    // Below: the exclusive bound; Within: the inclusive upper end
    int low;
    int high;

    constexpr bool holds(int jt) const
    {
        return when == When::Below ? jt < jtTo : (jt >= jtFrom && jt <= jtTo);
    }
};

using BandTable = std::span<const BandRow>;

constexpr BandRow below(int bound, int low, int high) { return {When::Below, 0, bound, low, high}; }
constexpr BandRow below(int bound, int value) { return below(bound, value, value); }
constexpr BandRow within(int from, int to, int low, int high) { return {When::Within, from, to, low, high}; }
constexpr BandRow within(int from, int to, int value) { return within(from, to, value, value); }
constexpr BandRow exactly(int jt, int low, int high) { return within(jt, jt, low, high); }

// First row that holds for jt, or nullptr (a jack at 4101 or beyond).
constexpr const BandRow* findBand(BandTable table, int jt)
{
    for (const BandRow& row : table)
        if (row.holds(jt))
            return &row;
    return nullptr;
}

// Aim offset in twips for a draw to the jack (shot types 1 to 20).
inline constexpr std::array kDrawBands{
    below(1101, 190),      below(1201, 205),      below(1301, 205),      below(1401, 205),
    below(1501, 200),      below(1601, 200),      below(1701, 200),      below(1801, 200),
    below(1901, 210, 215), below(2001, 205),      below(2101, 205),      below(2201, 205, 210),
    below(2301, 205, 210), below(2401, 215),      below(2501, 215, 220), below(2601, 210),
    below(2701, 210),      below(2801, 205, 215), below(2901, 200, 215), below(3001, 200, 215),
    below(3101, 215),      below(3201, 215, 220), below(3301, 210, 220), below(3401, 210, 215),
    below(3501, 220),      below(3601, 210, 225), below(3701, 210, 225), below(3801, 220, 225),
    below(3901, 215, 230), below(4001, 215, 230), below(4101, 225),
};

// One meter unit firmer (shot types 21 to 40).
inline constexpr std::array kFirmBands{
    below(1101, 180, 185), below(1201, 185, 190), below(1250, 185),      below(1301, 200, 205),
    below(1401, 200, 205), below(1501, 200, 205), below(1601, 195, 200), below(1701, 195),
    below(1801, 195),      below(1901, 195),      within(1951, 1999, 210),
    below(2001, 195),      below(2050, 205, 210), below(2101, 200),      below(2201, 190),
    below(2240, 185, 190), below(2301, 200, 205), below(2401, 195, 205), below(2501, 200, 205),
    below(2601, 205, 210), below(2701, 205),      below(2801, 200),      below(2901, 205),
    below(3001, 200, 205), below(3101, 200),      below(3201, 200),      below(3301, 215),
    below(3401, 210),      below(3501, 200, 210), below(3601, 200, 205), below(3701, 210),
    below(3801, 205, 210), below(3901, 195, 210), below(4001, 205, 210), below(4101, 215, 220),
};

// Two meter units firmer (shot types 41 to 50).
inline constexpr std::array kFirmerBands{
    below(970, 195, 200),  below(1001, 180),      below(1101, 175),      below(1201, 180),
    below(1301, 180),      below(1400, 175),      exactly(1400, 190, 200),
    below(1501, 190),      below(1601, 190),      below(1701, 185),      within(1751, 1799, 175, 180),
    below(1801, 185),      below(1901, 185),      within(1951, 1999, 185, 190),
    below(2001, 180),      within(2061, 2099, 180),
    below(2101, 185),      below(2201, 195),      below(2240, 190, 195), below(2301, 175, 180),
    within(2361, 2399, 190, 195),
    below(2401, 180),      below(2501, 185, 190), below(2601, 190),      below(2650, 190),
    below(2701, 200, 205), below(2801, 185),      below(2901, 180, 190), below(3001, 190),
    below(3101, 185, 195), below(3201, 185, 190), below(3301, 190, 195), below(3401, 185),
    below(3501, 195),      below(3601, 195, 205), below(3701, 185, 190), below(3801, 190),
    below(3901, 195),      below(4001, 190, 195), below(4050, 185, 190), below(4101, 200, 210),
};

// Correction factor Lin1: how far the line allows for a jack knocked off its home line.
inline constexpr std::array kCorrectionBands{
    below(1101, 12, 13), below(1201, 13, 14), below(1301, 13, 14), below(1401, 13, 15),
    below(1501, 14, 15), below(1601, 14, 15), below(1701, 14, 15), below(1801, 13, 15),
    below(1901, 15),     below(2001, 14, 15), below(2101, 14, 15), below(2201, 16, 17),
    below(2301, 16, 17), below(2401, 17),     below(2501, 17, 18), below(2601, 17, 18),
    below(2701, 19),     below(2801, 20),     below(2901, 20),     below(3001, 20),
    below(3101, 20, 21), below(3201, 20, 21), below(3301, 22),     below(3401, 23),
    below(3501, 22, 23), below(3601, 24),     below(3701, 25),     below(3801, 25),
    below(3901, 26),     below(4001, 27, 28), below(4101, 29),
};

// A random whole number Int(n x Rnd + a); n = 0 means the fixed value a.
struct ShotDraw {
    int n;
    int a;
};

// The personality has no such rule.
constexpr ShotDraw kNoDraw{-1, 0};

// Stage 1: each skill code's choice of shot type. The rules apply in this order and a
// later one replaces the value: the base draw (by slot), the draw when the side holds
// shots, 30 when it holds shots with no bowl of its own beyond the jack before its
// side's last bowl (before slot 7 in singles), and the draw of each side's first bowl
// of an end (slots 1 and 2 in every format).
struct Personality {
    ShotDraw fromThirdBowl;
    ShotDraw firstTwoBase;
    bool drawsWhenHolding;
    bool holdsWhenShort;
    ShotDraw firstTwo;
};

inline constexpr std::array<Personality, 13> kPersonalities{{
    {kNoDraw, kNoDraw, false, false, kNoDraw},                 // unused
    {{40, 10}, {40, 10}, true, false, {30, 20}},               // 1 AS
    {{40, 10}, {40, 10}, true, false, {30, 20}},               // 2 A3
    {{45, 1}, {40, 10}, false, false, kNoDraw},                // 3 A2
    {{45, 1}, {40, 10}, false, false, kNoDraw},                // 4 AL
    {{45, 1}, {45, 1}, false, false, kNoDraw},                 // 5 BS
    {{45, 1}, {45, 1}, false, false, kNoDraw},                 // 6 B3
    {{45, 1}, {40, 10}, true, false, kNoDraw},                 // 7 B2
    {{45, 1}, {40, 10}, false, false, kNoDraw},                // 8 BL
    {{40, 10}, {40, 10}, true, false, {30, 20}},               // 9 DS
    {{40, 10}, {40, 10}, true, true, {30, 20}},                // 10 GP
    {{40, 10}, {40, 10}, true, true, {20, 30}},                // 11 ST
    {{40, 10}, {40, 10}, true, true, {0, 45}},                 // 12 NT
}};

constexpr ShotDraw kHoldingDraw{20, 1};
constexpr int kHoldingShortShot = 30;

// Stage 3: scatter of the aim offset by skill code, for draws (shot type 20 or less)
// and for firmer shots.
struct Spread {
    int draw;
    int firm;
};

inline constexpr std::array<Spread, 13> kSpreads{{
    {0, 0},                                      // unused
    {30, 0},  {0, 30},  {30, 30}, {30, 50},      // 1 to 4
    {30, 30}, {30, 50}, {50, 50}, {50, 50},      // 5 to 8
    {0, 0},   {0, 0},   {0, 0},   {0, 0},        // 9 to 12
}};

}  // namespace kestamo::opponent
