/*
 * Checks the computer opponent's aiming against written expectations, in three layers. First, the
 * draw, firm, firmer and correction band tables are compared row by row with a textual copy.
 * parseRows turns that copy into inclusive JT ranges, and referenceBand takes the first row that
 * matches, so a special row must be written before the general row that would also cover it. Next,
 * drawShotType and sideAllShort are sampled for each personality code. Last, chooseShotType,
 * chooseOffset and chooseLine run in that order on one ComputerAim, each reading what the one
 * before wrote (JT and Pass3, then Side), while Lin1 carries over from an earlier line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "opponent/AimTables.h"
#include "opponent/ComputerAim.h"
#include "platform/Random.h"

namespace kestamo::opponent {
namespace {

// ---- Band tables against a second, textual copy of the rows ----------------------

// The rows in the wording of the design notes. They are parsed here on their own, so a
// slip when typing either copy shows up as a mismatch.
const char* const kDrawText =
    "below 1101: 190; 1201: 205; 1301: 205; 1401: 205; 1501: 200; 1601: 200; 1701: 200; "
    "1801: 200; 1901: 210..215; 2001: 205; 2101: 205; 2201: 205..210; 2301: 205..210; "
    "2401: 215; 2501: 215..220; 2601: 210; 2701: 210; 2801: 205..215; 2901: 200..215; "
    "3001: 200..215; 3101: 215; 3201: 215..220; 3301: 210..220; 3401: 210..215; 3501: 220; "
    "3601: 210..225; 3701: 210..225; 3801: 220..225; 3901: 215..230; 4001: 215..230; "
    "4101: 225";

// Besides "below N" rows, this table has "JT from A to B" rows that override the next "below" row
// inside their range. Its "1250" row splits the hundred: 1201 to 1249 reads 185, and 1250 falls
// through to the 1301 row.
const char* const kFirmText =
    "below 1101: 180..185; 1201: 185..190; 1250: 185; 1301: 200..205; 1401: 200..205; "
    "1501: 200..205; 1601: 195..200; 1701: 195; 1801: 195; 1901: 195; JT from 1951 to 1999: "
    "210; below 2001: 195; 2050: 205..210; 2101: 200; 2201: 190; 2240: 185..190; "
    "2301: 200..205; 2401: 195..205; 2501: 200..205; 2601: 205..210; 2701: 205; 2801: 200; "
    "2901: 205; 3001: 200..205; 3101: 200; 3201: 200; 3301: 215; 3401: 210; 3501: 200..210; "
    "3601: 200..205; 3701: 210; 3801: 205..210; 3901: 195..210; 4001: 205..210; "
    "4101: 215..220";

// Holds the most special rows. "JT exactly 1400" sits before "below 1501", so JT 1400 reads
// 190..200 while 1401 reads 190.
const char* const kFirmerText =
    "below 970: 195..200; 1001: 180; 1101: 175; 1201: 180; 1301: 180; 1400: 175; "
    "JT exactly 1400: 190..200; below 1501: 190; 1601: 190; 1701: 185; JT from 1751 to 1799: "
    "175..180; below 1801: 185; 1901: 185; JT from 1951 to 1999: 185..190; below 2001: 180; "
    "JT from 2061 to 2099: 180; below 2101: 185; 2201: 195; 2240: 190..195; 2301: 175..180; "
    "JT from 2361 to 2399: 190..195; below 2401: 180; 2501: 185..190; 2601: 190; 2650: 190; "
    "2701: 200..205; 2801: 185; 2901: 180..190; 3001: 190; 3101: 185..195; 3201: 185..190; "
    "3301: 190..195; 3401: 185; 3501: 195; 3601: 195..205; 3701: 185..190; 3801: 190; "
    "3901: 195; 4001: 190..195; 4050: 185..190; 4101: 200..210";

// Has no "below" wording at all; a bare bound is read the same way, so the first row covers every
// JT up to 1100.
const char* const kCorrectionText =
    "1101: 12..13; 1201: 13..14; 1301: 13..14; 1401: 13..15; 1501: 14..15; 1601: 14..15; "
    "1701: 14..15; 1801: 13..15; 1901: 15; 2001: 14..15; 2101: 14..15; 2201: 16..17; "
    "2301: 16..17; 2401: 17; 2501: 17..18; 2601: 17..18; 2701: 19; 2801: 20; 2901: 20; "
    "3001: 20; 3101: 20..21; 3201: 20..21; 3301: 22; 3401: 23; 3501: 22..23; 3601: 24; "
    "3701: 25; 3801: 25; 3901: 26; 4001: 27..28; 4101: 29";

// One parsed row: the JT span from..to and the band low..high, which are equal when a single value
// was written.
struct TextRow {
    int from;  // inclusive
    int to;    // inclusive
    int low;
    int high;
};

// Splits the text at ';' and each item at its first ':', giving a condition on the left and a
// value on the right. For example " 1901: 210..215" gives low 210 and high 215. Rows come back in
// written order, which referenceBand relies on.
std::vector<TextRow> parseRows(const std::string& text)
{
    std::vector<TextRow> rows;
    std::stringstream all(text);
    std::string item;
    while (std::getline(all, item, ';')) {
        const auto colon = item.find(':');
        std::string cond = item.substr(0, colon);
        const std::string value = item.substr(colon + 1);
        TextRow row{};
        // A value containing ".." is a band; std::stoi skips the space left after the colon.
        if (const auto dots = value.find(".."); dots != std::string::npos) {
            row.low = std::stoi(value.substr(0, dots));
            row.high = std::stoi(value.substr(dots + 2));
        } else {
            row.low = row.high = std::stoi(value);
        }
        // Reads the five whitespace-separated tokens "JT", "from", A, "to", B and keeps only the
        // two numbers, e.g. from 1951 to 1999.
        if (cond.find("from") != std::string::npos) {
            std::istringstream in(cond);
            std::string jt, from, to;
            in >> jt >> from >> row.from >> to >> row.to;
        } else if (cond.find("exactly") != std::string::npos) {
            // Skips the seven letters of "exactly" and reads a single JT, so from and to are
            // equal.
            row.from = row.to = std::stoi(cond.substr(cond.find("exactly") + 7));
        } else {
            // A plain bound and one with "below" are read alike: the row covers everything
            // strictly below the number with no lower limit, so "1201" gives to = 1200. Earlier
            // rows have already claimed the lower JTs.
            if (const auto b = cond.find("below"); b != std::string::npos)
                cond = cond.substr(b + 5);
            row.from = INT_MIN;
            row.to = std::stoi(cond) - 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// Returns the first row, in written order, that contains jt, so an unbounded row only gets what
// earlier rows left. For example, draw JT 1150 misses "below 1101" (up to 1100) and lands on
// "1201" with 205. Past the last row the result is nullopt.
std::optional<TextRow> referenceBand(const std::vector<TextRow>& rows, int jt)
{
    for (const TextRow& r : rows)
        if (jt >= r.from && jt <= r.to)
            return r;
    return std::nullopt;
}

// Pairs a compiled table with its text copy and the row count both must have.
struct NamedTable {
    const char* name;
    BandTable table;
    const char* text;
    int rows;
};

TEST(AimTables, EveryJackTopFindsTheSameRowAsTheWrittenRows)
{
    // Draw and correction have one row per hundred from 1101 to 4101, which is 31 rows. The extra
    // bounds and ranges of firm and firmer account for their higher counts.
    const NamedTable tables[] = {
        {"draw", kDrawBands, kDrawText, 31},
        {"firm", kFirmBands, kFirmText, 35},
        {"firmer", kFirmerBands, kFirmerText, 41},
        {"correction", kCorrectionBands, kCorrectionText, 31},
    };
    for (const NamedTable& t : tables) {
        const std::vector<TextRow> ref = parseRows(t.text);
        EXPECT_EQ(static_cast<int>(ref.size()), t.rows) << t.name;
        EXPECT_EQ(static_cast<int>(t.table.size()), t.rows) << t.name;
        // Every JT from 0 to 6700 is tried, so each bound, each special range and the stretch past
        // 4100, where both must find nothing, get checked.
        for (int jt = 0; jt <= 6700; ++jt) {
            const BandRow* got = findBand(t.table, jt);
            const auto want = referenceBand(ref, jt);
            // Presence must agree first; the band values are compared only when a row exists.
            ASSERT_EQ(got != nullptr, want.has_value()) << t.name << " JT " << jt;
            if (got) {
                ASSERT_EQ(got->low, want->low) << t.name << " JT " << jt;
                ASSERT_EQ(got->high, want->high) << t.name << " JT " << jt;
            }
        }
    }
}

// The bounds themselves: "below" is strict, and the rows that name a range or one JT.
TEST(AimTables, BoundariesOfTheRows)
{
    struct Case {
        const char* what;
        BandTable table;
        int jt;
        int low;
        int high;
    };
    // Each case sits on one side of a bound. Firm 1950 and 2000 bracket the 1951..1999 range and
    // fall back to the "below 2001" value 195. Firmer 2060 lies one short of its 2061..2099 range.
    const Case cases[] = {
        {"draw just below the first bound", kDrawBands, 1100, 190, 190},
        {"draw at the first bound", kDrawBands, 1101, 205, 205},
        {"draw at 2000", kDrawBands, 2000, 205, 205},
        {"draw last row", kDrawBands, 4100, 225, 225},
        {"firm 1950 before its range", kFirmBands, 1950, 195, 195},
        {"firm range low end", kFirmBands, 1951, 210, 210},
        {"firm range high end", kFirmBands, 1999, 210, 210},
        {"firm after its range", kFirmBands, 2000, 195, 195},
        {"firm 1249", kFirmBands, 1249, 185, 185},
        {"firm 1250", kFirmBands, 1250, 200, 205},
        {"firmer below 970", kFirmerBands, 969, 195, 200},
        {"firmer at 970", kFirmerBands, 970, 180, 180},
        {"firmer 1399", kFirmerBands, 1399, 175, 175},
        {"firmer exactly 1400", kFirmerBands, 1400, 190, 200},
        {"firmer 1401", kFirmerBands, 1401, 190, 190},
        {"firmer 1750", kFirmerBands, 1750, 185, 185},
        {"firmer 1751", kFirmerBands, 1751, 175, 180},
        {"firmer 1800", kFirmerBands, 1800, 185, 185},
        {"firmer 2060", kFirmerBands, 2060, 185, 185},
        {"firmer 2099", kFirmerBands, 2099, 180, 180},
        {"firmer 2100", kFirmerBands, 2100, 185, 185},
        {"firmer 2360", kFirmerBands, 2360, 180, 180},
        {"firmer 2399", kFirmerBands, 2399, 190, 195},
        {"firmer 4049", kFirmerBands, 4049, 185, 190},
        {"firmer 4050", kFirmerBands, 4050, 200, 210},
        {"correction first row", kCorrectionBands, 1100, 12, 13},
        {"correction last row", kCorrectionBands, 4100, 29, 29},
    };
    for (const Case& c : cases) {
        const BandRow* row = findBand(c.table, c.jt);
        ASSERT_NE(row, nullptr) << c.what;
        EXPECT_EQ(row->low, c.low) << c.what;
        EXPECT_EQ(row->high, c.high) << c.what;
    }
    // 4101 is the first JT past every table, since each table's last row is written as 4101 and so
    // ends at 4100.
    for (BandTable t : {BandTable(kDrawBands), BandTable(kFirmBands), BandTable(kFirmerBands),
                        BandTable(kCorrectionBands)})
        EXPECT_EQ(findBand(t, 4101), nullptr);
}

// ---- Stage 1: personalities ------------------------------------------------------

struct ShotRange {
    // Personality code; the cases use 1 to 12.
    int AI;
    int Bowl;
    // Shots the delivering side already holds.
    int ownShots;
    // Whether all of that side's bowls lie short of the jack.
    bool allShort;
    // Expected smallest and largest shot type, both inclusive.
    int low;
    int high;
};

// Every value of the range must come up, and nothing outside it.
void expectShotRange(const ShotRange& c, Random& rng)
{
    int lo = INT_MAX;
    int hi = INT_MIN;
    // Counts shot types 0 to 59; a draw outside that range is caught only by the min and max
    // checks.
    std::vector<int> seen(60, 0);
    // 4000 draws against at most 49 values is about 80 per value if uniform, so a value never seen
    // points to a range that leaves it out.
    for (int i = 0; i < 4000; ++i) {
        const int t = drawShotType({c.AI, c.Bowl, c.ownShots, c.allShort}, rng);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        if (t >= 0 && t < 60)
            ++seen[static_cast<std::size_t>(t)];
    }
    const std::string what = "code " + std::to_string(c.AI) + " bowl " + std::to_string(c.Bowl) +
                             " own " + std::to_string(c.ownShots) +
                             (c.allShort ? " short" : " beyond");
    EXPECT_EQ(lo, c.low) << what;
    EXPECT_EQ(hi, c.high) << what;
    // Clamped to the counted 0..59, so a range reaching outside cannot index past the vector.
    for (int v = std::max(c.low, 0); v <= std::min(c.high, 59); ++v)
        EXPECT_GT(seen[static_cast<std::size_t>(v)], 0) << what << " never drew " << v;
}

TEST(Personality, ShotTypeRangesOfEveryCode)
{
    const ShotRange cases[] = {
        // 1, 2 and 9: draw to the jack when holding, firmer on the first two bowls.
        {1, 5, 0, true, 10, 49}, {1, 5, 2, true, 1, 20}, {1, 1, 2, true, 20, 49},
        {1, 2, 0, false, 20, 49}, {2, 4, 0, true, 10, 49}, {2, 3, 1, false, 1, 20},
        {2, 1, 0, true, 20, 49}, {9, 8, 0, true, 10, 49}, {9, 6, 4, true, 1, 20},
        {9, 2, 3, true, 20, 49},
        // 3, 4 and 8: anything up to 45 from the third bowl, 10 to 49 before.
        {3, 3, 0, true, 1, 45}, {3, 1, 0, true, 10, 49}, {3, 5, 2, true, 1, 45},
        {4, 8, 1, true, 1, 45}, {4, 2, 0, true, 10, 49}, {8, 3, 0, true, 1, 45},
        {8, 1, 2, true, 10, 49},
        // 5 and 6: anything up to 45 at every bowl.
        {5, 1, 0, true, 1, 45}, {5, 7, 3, true, 1, 45}, {6, 2, 0, true, 1, 45},
        {6, 8, 2, false, 1, 45},
        // 7: as 3, but draws when holding even on the first bowl of an end.
        {7, 3, 0, true, 1, 45}, {7, 1, 0, true, 10, 49}, {7, 1, 1, true, 1, 20},
        {7, 2, 2, false, 1, 20}, {7, 5, 3, true, 1, 20},
        // 10 to 12: hold with 30 while short before slot 7; own first-two rules.
        {10, 4, 0, true, 10, 49}, {10, 4, 1, true, 30, 30}, {10, 4, 1, false, 1, 20},
        {10, 6, 2, true, 30, 30}, {10, 7, 1, true, 1, 20}, {10, 1, 1, true, 20, 49},
        {10, 2, 0, false, 20, 49}, {11, 5, 0, true, 10, 49}, {11, 3, 1, true, 30, 30},
        {11, 8, 2, true, 1, 20}, {11, 2, 0, true, 30, 49}, {11, 1, 1, true, 30, 49},
        {12, 5, 0, false, 10, 49}, {12, 5, 1, true, 30, 30}, {12, 5, 1, false, 1, 20},
        {12, 1, 0, true, 45, 45}, {12, 2, 3, true, 45, 45},
    };
    // All cases share one generator, so each result depends on case order but is the same on every
    // run.
    Random rng(20240611);
    for (const ShotRange& c : cases)
        expectShotRange(c, rng);
}

TEST(Personality, UnknownCodeChoosesNothing)
{
    Random rng(1);
    // 0 and 13 lie on either side of the codes 1 to 12 used above, and -1 is a negative code; each
    // must yield shot type 0.
    for (int code : {0, 13, -1})
        EXPECT_EQ(drawShotType({code, 3, 0, true}, rng), 0);
}

TEST(Personality, SideAllShortOfTheJack)
{
    struct Case {
        const char* what;
        std::array<int, 4> tops;
        int JT;
        bool all;
    };
    // A bowl counts as short when its top plus 90 exceeds JT: 1911 gives 2001 > 2000 and is short,
    // while 1910 gives exactly 2000 and is level. One bowl level, beyond or out of play (top 0)
    // makes the whole side false.
    const Case cases[] = {
        {"all waiting", {6660, 6660, 6660, 6660}, 2000, true},
        {"one short, three waiting", {2500, 6660, 6660, 6660}, 2000, true},
        {"just short: top + 90 one past the jack", {1911, 6660, 6660, 6660}, 2000, true},
        {"level: top + 90 at the jack", {1910, 6660, 6660, 6660}, 2000, false},
        {"one beyond", {2500, 1500, 6660, 6660}, 2000, false},
        {"one out of play", {2500, 0, 6660, 6660}, 2000, false},
        {"toucher in the ditch with the jack in the ditch", {930, 6660, 6660, 6660}, 940, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sideAllShort(c.tops, c.JT), c.all) << c.what;
}

// ---- Stages 1 to 3 together --------------------------------------------------------

constexpr int kNearX = 3575;  // rink 2
// Jack home used by these cases; a jack placed here lies 0 from home.
constexpr int kHome = 3555;

// Puts the jack on its home line, so only the band offset and the hand shape the line, with no
// correction.
LineSituation straightJack(int AI, int Bowl, int JT)
{
    return {AI, Bowl, JT, kHome, kHome, kNearX};
}

// Offset the line ended up with, whichever hand was drawn.
int lineOffset(const ComputerAim& aim) { return std::abs(aim.CpuX1 - aim.CpuX2); }

TEST(Offset, TheWrittenEdgeCases)
{
    struct Case {
        const char* what;
        int shotType;
        int JT;
        int low;
        int high;
        // extra is what chooseOffset returns: 0 for draw types, 1 for firm and 2 for firmer. pass3
        // is Pass3 afterwards.
        int extra;
        int pass3;
    };
    // Types up to 20 read the draw table, 21 to 40 firm, and 41 to 50 firmer, as the 20/21 and
    // 40/41 pairs show. Past 4100 no row exists, so Side keeps the shot type as its offset and
    // Pass3 stays 1; inside the bands Pass3 drops to 0.
    const Case cases[] = {
        {"draw at 2000", 12, 2000, 205, 205, 0, 0},
        {"draw type 1 at 1100", 1, 1100, 190, 190, 0, 0},
        {"draw type 20 at 1101", 20, 1101, 205, 205, 0, 0},
        {"firm at 1975", 21, 1975, 210, 210, 1, 0},
        {"firm type 40 at 1975", 40, 1975, 210, 210, 1, 0},
        {"firmer exactly 1400", 41, 1400, 190, 200, 2, 0},
        {"firmer type 50 at 1400", 50, 1400, 190, 200, 2, 0},
        {"draw beyond the bands", 7, 4101, 7, 7, 0, 1},
        {"firm beyond the bands", 33, 4500, 33, 33, 1, 1},
        {"firmer beyond the bands", 45, 5000, 45, 45, 2, 1},
    };
    Random rng(7);
    for (const Case& c : cases) {
        int lo = INT_MAX;
        int hi = INT_MIN;
        for (int i = 0; i < 300; ++i) {
            ComputerAim aim;
            aim.JT = c.JT;
            aim.Side = c.shotType;
            // Pass3 = 1 lets chooseOffset replace Side; the next test shows it does nothing when
            // Pass3 is 0.
            aim.Pass3 = 1;
            EXPECT_EQ(chooseOffset(aim, rng), c.extra) << c.what;
            // Side1 keeps the shot type after Side has been replaced by the band offset.
            EXPECT_EQ(aim.Side1, c.shotType) << c.what;
            EXPECT_EQ(aim.Pass3, c.pass3) << c.what;
            lo = std::min(lo, aim.Side);
            hi = std::max(hi, aim.Side);
        }
        EXPECT_EQ(lo, c.low) << c.what;
        EXPECT_EQ(hi, c.high) << c.what;
    }
}

TEST(Offset, TakenOnlyWhileNothingHasBeenChosen)
{
    Random rng(3);
    ComputerAim aim;
    aim.JT = 2000;
    aim.Side = 12;
    // With Pass3 already 0, Side stays 12 instead of becoming the draw band's 205 at JT 2000.
    aim.Pass3 = 0;
    chooseOffset(aim, rng);
    EXPECT_EQ(aim.Side, 12);
}

TEST(Line, ScatterByCode)
{
    // At JT 2000 every table gives one value: draw 205, firm 195, firmer 180.
    struct Case {
        int AI;
        int drawWidth;
        int firmWidth;
    };
    // Types 10, 30 and 45 stand for draw, firm and firmer, and firmer takes the firm width. A
    // width of 0 leaves exactly the band value.
    const Case cases[] = {
        {1, 30, 0}, {2, 0, 30}, {3, 30, 30}, {4, 30, 50}, {5, 30, 30}, {6, 30, 50},
        {7, 50, 50}, {8, 50, 50}, {9, 0, 0}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0},
    };
    Random rng(99);
    for (const Case& c : cases) {
        for (const auto& [shotType, base, width] :
             {std::tuple{10, 205, c.drawWidth}, std::tuple{30, 195, c.firmWidth},
              std::tuple{45, 180, c.firmWidth}}) {
            int lo = INT_MAX;
            int hi = INT_MIN;
            for (int i = 0; i < 2000; ++i) {
                ComputerAim aim;
                aim.JT = 2000;
                aim.Side = shotType;
                aim.Pass3 = 1;
                chooseOffset(aim, rng);
                // chooseOffset must run first, because chooseLine builds the line from the offset
                // left in Side.
                chooseLine(aim, straightJack(c.AI, 3, 2000), rng);
                lo = std::min(lo, lineOffset(aim));
                hi = std::max(hi, lineOffset(aim));
            }
            const std::string what = "code " + std::to_string(c.AI) + " type " + std::to_string(shotType);
            EXPECT_EQ(lo, base - width / 2) << what;
            // The window is half-open: code 7's draw width 50 around 205 gives 180 to 229, one
            // short of 205 + 25.
            EXPECT_EQ(hi, width ? base + width / 2 - 1 : base) << what;
        }
    }
}

TEST(Line, CodesElevenAndTwelveAimWiderOnTheFirstTwoBowls)
{
    struct Case {
        int AI;
        int Bowl;
        int offset;
    };
    // Codes 11 and 12 add 20 to the draw band's 205 on bowls 1 and 2 only; codes 9 and 10, and
    // later bowls, keep 205. Codes 9 to 12 have no scatter, so the offset is exact.
    const Case cases[] = {
        {11, 1, 225}, {11, 2, 225}, {11, 3, 205}, {12, 1, 225}, {12, 2, 225},
        {12, 8, 205}, {10, 1, 205}, {9, 2, 205},
    };
    Random rng(5);
    for (const Case& c : cases) {
        ComputerAim aim;
        aim.JT = 2000;
        aim.Side = 12;
        aim.Pass3 = 1;
        chooseOffset(aim, rng);
        chooseLine(aim, straightJack(c.AI, c.Bowl, 2000), rng);
        EXPECT_EQ(lineOffset(aim), c.offset) << "code " << c.AI << " bowl " << c.Bowl;
        // The near end stays on the rink's line; only CpuX1 moves.
        EXPECT_EQ(aim.CpuX2, kNearX);
    }
}

TEST(Line, HandIsDrawnFromOneToAHundredAndDecidesTheSide)
{
    Random rng(11);
    int left = 0;
    int right = 0;
    for (int i = 0; i < 4000; ++i) {
        ComputerAim aim;
        aim.JT = 2000;
        aim.Side = 12;
        aim.Pass3 = 1;
        chooseOffset(aim, rng);
        chooseLine(aim, straightJack(12, 5, 2000), rng);
        // chooseLine overwrites the shot type that chooseOffset left in Side1 with the hand draw.
        ASSERT_GE(aim.Side1, 1);
        ASSERT_LE(aim.Side1, 100);
        EXPECT_EQ(aim.Lin, 100);
        // 1 to 50 puts the far end 205 left of the near line, and 51 to 100 puts it 205 right.
        if (aim.Side1 <= 50) {
            EXPECT_EQ(aim.CpuX1, kNearX - 205);
            ++left;
        } else {
            EXPECT_EQ(aim.CpuX1, kNearX + 205);
            ++right;
        }
    }
    // Each side needs more than 1800 of the 4000 draws, so the split must be close to even.
    EXPECT_GT(left, 1800);
    EXPECT_GT(right, 1800);
}

// A jack knocked off its home line moves the line after it by Lin1 x distance / 140.
TEST(Line, CorrectionForAMovedJack)
{
    struct Case {
        const char* what;
        int JT;
        int jackLeft;
        // Distance of the jack from home in units of 140, with the sign dropped.
        double lin2;
        // Lin1 times Lin2, rounded.
        int lin3;
    };
    // JT 1850 gives Lin1 15, JT 3550 gives 24, JT 3750 gives 25.
    const Case cases[] = {
        {"two rows left", 1850, kHome - 280, 2.0, 30},
        {"two rows right", 1850, kHome + 280, 2.0, 30},
        {"7.5 rounds to 8", 1850, kHome - 70, 0.5, 8},
        {"12.5 rounds to 12", 3750, kHome + 70, 0.5, 12},
        {"24 x 3/14", 3550, kHome - 30, 30 / 140.0, 5},
    };
    Random rng(17);
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i) {
            ComputerAim aim;
            aim.JT = c.JT;
            aim.Side = 12;
            aim.Pass3 = 1;
            chooseOffset(aim, rng);
            // The band offset, read back from Side before chooseLine runs.
            const int offset = aim.Side;
            chooseLine(aim, {12, 5, c.JT, c.jackLeft, kHome, kNearX}, rng);
            EXPECT_DOUBLE_EQ(aim.Lin2, c.lin2) << c.what;
            EXPECT_EQ(aim.Lin3, c.lin3) << c.what;
            const int hand = aim.Side1 <= 50 ? -offset : offset;
            // The correction follows the jack: left of home moves the far end left. For example,
            // JT 1850 with the jack 280 left, a left hand and a 210 offset gives 3575 - 210 - 30 =
            // 3335.
            const int shift = c.jackLeft < kHome ? -c.lin3 : c.lin3;
            EXPECT_EQ(aim.CpuX1, kNearX + hand + shift) << c.what;
        }
    }
}

TEST(Line, FarJackKeepsThePreviousCorrectionAndAimsAtTheShotType)
{
    Random rng(23);
    ComputerAim aim;
    // A delivery at JT 3750 leaves Lin1 = 25.
    chooseShotType(aim, 3750, {12, 5, 0, true}, rng);
    chooseOffset(aim, rng);
    chooseLine(aim, {12, 5, 3750, kHome, kHome, kNearX}, rng);
    ASSERT_EQ(aim.Lin1, 25);

    // Both JTs lie past every band, so the same ComputerAim keeps Lin1 = 25 from the delivery at
    // 3750. A jack one row (140) right of home then gives Lin3 = 25 x 1.
    for (int jt : {4101, 4300}) {
        chooseShotType(aim, jt, {12, 5, 0, true}, rng);
        const int shotType = aim.Side;
        EXPECT_EQ(aim.Pass3, 1);
        chooseOffset(aim, rng);
        EXPECT_EQ(aim.Side, shotType);
        EXPECT_EQ(aim.Pass3, 1);
        chooseLine(aim, {12, 5, jt, kHome + 140, kHome, kNearX}, rng);
        EXPECT_EQ(aim.Lin1, 25);
        EXPECT_EQ(aim.Lin3, 25);
        // The offset is the shot type itself, signed by the hand, plus the 25 correction to the
        // right; shot type 30 on the left hand gives |-30 + 25| = 5.
        EXPECT_EQ(lineOffset(aim), std::abs((aim.Side1 <= 50 ? -shotType : shotType) + 25));
    }
}

TEST(Line, FirstDeliveryWithAFarJackHasNoCorrection)
{
    Random rng(29);
    ComputerAim aim;
    chooseShotType(aim, 4200, {10, 5, 0, true}, rng);
    chooseOffset(aim, rng);
    chooseLine(aim, {10, 5, 4200, kHome - 140, kHome, kNearX}, rng);
    // A fresh ComputerAim has no earlier correction, so even a jack 140 left of home gets Lin1 and
    // Lin3 of 0 past the bands.
    EXPECT_EQ(aim.Lin1, 0);
    EXPECT_EQ(aim.Lin3, 0);
}

TEST(Stages, OwnShotsAtTheFirstBowlOfAnEnd)
{
    // Holding shots from the end just completed: only code 7 keeps its draw to the jack.
    struct Case {
        int AI;
        int low;
        int high;
    };
    // Compared with the bowl-1 personality rows, holding shots narrows code 7 to draws 1..20.
    // Codes 1, 2, 9 and 10 move to 20..49, 11 to 30..49, and 12 to 45 alone.
    const Case cases[] = {
        {7, 1, 20}, {1, 20, 49}, {2, 20, 49}, {9, 20, 49}, {10, 20, 49}, {11, 30, 49}, {12, 45, 45},
    };
    Random rng(31);
    for (const Case& c : cases) {
        int lo = INT_MAX;
        int hi = INT_MIN;
        for (int i = 0; i < 2000; ++i) {
            ComputerAim aim;
            // Bowl 1 with 3 shots held and every bowl short. chooseShotType also stores the JT and
            // sets Pass3 to 1, ready for chooseOffset.
            chooseShotType(aim, 2500, {c.AI, 1, 3, true}, rng);
            EXPECT_EQ(aim.JT, 2500);
            EXPECT_EQ(aim.Pass3, 1);
            lo = std::min(lo, aim.Side);
            hi = std::max(hi, aim.Side);
        }
        EXPECT_EQ(lo, c.low) << "code " << c.AI;
        EXPECT_EQ(hi, c.high) << "code " << c.AI;
    }
}

}  // namespace
}  // namespace kestamo::opponent
