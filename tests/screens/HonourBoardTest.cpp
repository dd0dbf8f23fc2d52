/*
 * Tests the honour board's line-list functions, countSeasons, pageItems, newestPageStart and the
 * Paging cursor, with histories built by the helpers here. A history is season blocks, each a
 * year, heading and name pairs, an optional "Season Cancel" and "F", closed by "End"; the helpers
 * assemble them so each test spells out only the seasons it cares about. Expected Items fix the
 * exact x, y and text of everything printed: fifty seasons a page, rows 200 apart from y 600, 26
 * rows in the left half and the rest from x 4650. Paging is opened on a history before pageStart,
 * back or forward is asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screens/HonourBoard.h"

namespace kestamo::honour {
namespace {

using Lines = std::vector<std::string>;
using Items = std::vector<Item>;

// One season block: the year, its title records, "Season Cancel" when the
// season was cancelled, and "F".
Lines block(int year, const Lines& records, bool cancelled = false) {
    Lines lines{std::to_string(year)};
    lines.insert(lines.end(), records.begin(), records.end());
    if (cancelled) lines.push_back("Season Cancel");
    lines.push_back("F");
    return lines;
}

// The smallest full season, used as filler: a heading and name for each of the two Club finalists,
// which pageItems prints as three items with the year.
const Lines kClubFinal{"Runner-Up", "A3", "Champion", "AS"};

// Appends "End" so the history is closed; tests of damaged histories write their lines by hand
// instead.
Lines history(const std::vector<Lines>& blocks) {
    Lines lines;
    for (const auto& b : blocks) lines.insert(lines.end(), b.begin(), b.end());
    lines.push_back("End");
    return lines;
}

// Seasons numbered from 1, the year telling which one it is.
std::vector<Lines> seasons(int count) {
    std::vector<Lines> blocks;
    // Years run from 2001 to 2000 + count: seasons(51) gives 2001 to 2051.
    for (int i = 1; i <= count; ++i) blocks.push_back(block(2000 + i, kClubFinal));
    return blocks;
}

// Splits a page at x 4650, the right half's first column, and keeps one row; copy_if keeps
// pageItems' order.
Items itemsAt(const Items& items, int y, bool rightHalf) {
    Items row;
    std::copy_if(items.begin(), items.end(), std::back_inserter(row),
                 [&](const Item& i) { return i.y == y && (i.x >= 4650) == rightHalf; });
    return row;
}

// Renders items as {x,y,"text"} for failure messages.
std::string describe(const Items& items) {
    std::string s;
    for (const auto& i : items) {
        s += '{';
        s += std::to_string(i.x);
        s += ',';
        s += std::to_string(i.y);
        s += ",\"";
        s += i.text;
        s += "\"} ";
    }
    return s;
}

TEST(HonourBoard, EmptyHistoriesShowNothingAndDoNotPage) {
    // An empty list, a bare End and seasons written after End must all count as zero seasons, and
    // Paging must neither move nor leave 0.
    const struct {
        const char* name;
        Lines history;
    } cases[] = {
        {"no history file", {}},
        {"only End", {"End"}},
        {"lines after End are not seasons", {"End", "2001", "F", "End"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countSeasons(c.history), 0) << c.name;
        EXPECT_TRUE(pageItems(c.history, 0).empty()) << c.name;
        Paging paging;
        paging.open(c.history);
        EXPECT_EQ(paging.pageStart(), 0) << c.name;
        EXPECT_FALSE(paging.back()) << c.name;
        EXPECT_FALSE(paging.forward()) << c.name;
        EXPECT_EQ(paging.pageStart(), 0) << c.name;
    }
}

TEST(HonourBoard, OpensOnTheNewestPage) {
    const struct {
        int seasons;
        int start;
    } cases[] = {{0, 0}, {1, 0}, {50, 0}, {51, 50}, {100, 50}, {101, 100}, {150, 100}, {151, 150}};
    for (const auto& c : cases) {
        const Lines h = history(seasons(c.seasons));
        EXPECT_EQ(countSeasons(h), c.seasons);
        EXPECT_EQ(newestPageStart(c.seasons), c.start) << c.seasons;
        Paging paging;
        paging.open(h);
        EXPECT_EQ(paging.pageStart(), c.start) << c.seasons;
    }
}

TEST(HonourBoard, FiftySeasonsFillOnePageLeftHalfFirst) {
    const Lines h = history(seasons(50));
    const Items items = pageItems(h, 0);
    EXPECT_EQ(items.size(), 50u * 3);  // year and both Club finalists

    const struct {
        int season;
        int x;
        int y;
    } years[] = {{1, 50, 600}, {2, 50, 800}, {26, 50, 5600}, {27, 4650, 600}, {50, 4650, 5200}};
    for (const auto& c : years) {
        const Item year{c.x, c.y, std::to_string(2000 + c.season)};
        EXPECT_NE(std::find(items.begin(), items.end(), year), items.end()) << "season " << c.season;
    }

    Paging paging;
    paging.open(h);
    // With one page, neither direction can move.
    EXPECT_FALSE(paging.forward());
    EXPECT_FALSE(paging.back());
}

TEST(HonourBoard, FiftyOneSeasonsPageBackAndForward) {
    const Lines h = history(seasons(51));
    Paging paging;
    paging.open(h);

    // The 51st season is alone on the newest page, so it takes the left half's first row.
    const Items newest{{50, 600, "2051"}, {510, 600, "A3"}, {855, 600, "AS"}};
    EXPECT_EQ(pageItems(h, paging.pageStart()), newest) << describe(pageItems(h, paging.pageStart()));

    ASSERT_TRUE(paging.back());
    const Items first = pageItems(h, paging.pageStart());
    EXPECT_EQ(first.size(), 50u * 3);
    EXPECT_EQ(first.front(), (Item{50, 600, "2001"}));
    // Each season gives its year, runner-up and champion in that order, so the third item from the
    // end is the 50th season's year.
    EXPECT_EQ(first[first.size() - 3], (Item{4650, 5200, "2050"}));
    EXPECT_FALSE(paging.back());

    ASSERT_TRUE(paging.forward());
    EXPECT_EQ(pageItems(h, paging.pageStart()), newest);
    EXPECT_FALSE(paging.forward());
}

TEST(HonourBoard, SeasonLayoutsInBothHalves) {
    // Each season is drawn once in the top row of the left half and once in
    // the top row of the right half (after 26 seasons); the season after it
    // must start the next row.
    const struct {
        const char* name;
        Lines records;
        bool cancelled;
        Items left;   // at y 600
        Items right;  // at y 600 in the right half; when empty, the left moved 4600 right
    } cases[] = {
        {"cancelled before the Club final",
         {},
         true,
         {{50, 600, "1999"}, {510, 600, "Season"}, {1200, 600, "Cancel!"}},
         {}},
        {"Club runner-up, then cancelled in the District",
         {"Runner-Up", "Me", "Champion", "AS"},
         true,
         {{50, 600, "1999"}, {510, 600, "Me"}, {855, 600, "AS"}, {1200, 600, "Season"}, {1890, 600, "Cancel!"}},
         {}},
        {"lost the Group final",
         {"Runner-Up", "A2", "Champion", "Me", "Champion", "Me", "Runner-Up", "Me"},
         false,
         {{50, 600, "1999"}, {510, 600, "A2"}, {855, 600, "Me"}, {1545, 600, "Me"}, {1890, 600, "Me"}},
         {}},
        {"every title won",
         {"Runner-Up", "B2", "Champion", "Me", "Champion", "Me", "Champion", "Me", "Champion", "Me",
          "Champion", "Me", "Champion", "Me"},
         false,
         {{50, 600, "1999"},
          {510, 600, "B2"},
          {855, 600, "Me"},
          {1545, 600, "Me"},
          {2235, 600, "Me"},
          {2925, 600, "Me"},
          {3615, 600, "Me"},
          {4335, 600, "Me"}},
         {}},
        {"cancelled in the World slot",
         {"Runner-Up", "B2", "Champion", "Me", "Champion", "Me", "Champion", "Me", "Champion", "Me",
          "Champion", "Me"},
         true,
         {{50, 600, "1999"},
          {510, 600, "B2"},
          {855, 600, "Me"},
          {1545, 600, "Me"},
          {2235, 600, "Me"},
          {2925, 600, "Me"},
          {3615, 600, "Me"},
          {2580, 600, "Season"},
          {3270, 600, "Cancel!"}},
         // the right half moves the pair to the National column, not the State one
         {{4650, 600, "1999"},
          {5110, 600, "B2"},
          {5455, 600, "Me"},
          {6145, 600, "Me"},
          {6835, 600, "Me"},
          {7525, 600, "Me"},
          {8215, 600, "Me"},
          {7870, 600, "Season"},
          {8560, 600, "Cancel!"}}},
    };
    // Each case is drawn twice: alone, to check the left half, and after 26 filler seasons that
    // fill the left half, so it lands in the right half's top row at y 600.
    for (const auto& c : cases) {
        const Lines season = block(1999, c.records, c.cancelled);
        // 2100 follows each case to show that the next season starts a fresh row at y 800 whatever
        // the case printed.
        const Lines after = block(2100, kClubFinal);

        const Lines alone = history({season, after});
        const Items leftItems = pageItems(alone, 0);
        EXPECT_EQ(itemsAt(leftItems, 600, false), c.left) << c.name << ": " << describe(leftItems);
        EXPECT_EQ(itemsAt(leftItems, 800, false).front(), (Item{50, 800, "2100"})) << c.name;

        std::vector<Lines> blocks = seasons(26);
        blocks.push_back(season);
        blocks.push_back(after);
        const Items rightItems = pageItems(history(blocks), 0);
        Items right = c.right;
        // Cases without a right list expect the left layout moved 4600 to the right, the year
        // going from 50 to 4650; the World-slot case moves differently, so it lists its right
        // half.
        if (right.empty()) {
            right = c.left;
            for (auto& i : right) i.x += 4600;
        }
        EXPECT_EQ(itemsAt(rightItems, 600, true), right) << c.name << ": " << describe(rightItems);
        EXPECT_EQ(itemsAt(rightItems, 800, true).front(), (Item{4650, 800, "2100"})) << c.name;
    }
}

// Each damaged history must print what was read before the damage: without End, 2002 still shows;
// an unfinished pair is dropped; names beyond the last column at 4335 are dropped; lines after End
// are ignored.
TEST(HonourBoard, DamagedHistoriesAreDrawnAsFarAsTheyGo) {
    const struct {
        const char* name;
        Lines history;
        Items expected;
    } cases[] = {
        {"no End line",
         {"2001", "Runner-Up", "A3", "Champion", "AS", "F", "2002"},
         {{50, 600, "2001"}, {510, 600, "A3"}, {855, 600, "AS"}, {50, 800, "2002"}}},
        {"cut inside a record",
         {"2001", "Runner-Up", "A3", "Champion"},
         {{50, 600, "2001"}, {510, 600, "A3"}}},
        {"cut after a record's heading",
         {"2001", "Runner-Up"},
         {{50, 600, "2001"}}},
        {"more records than columns",
         {"2001", "Runner-Up", "A3", "Champion", "AS", "Champion", "AS", "Champion", "AS", "Champion", "AS",
          "Champion", "AS", "Champion", "AS", "Champion", "AS", "Champion", "AS", "F", "2002", "F", "End"},
         {{50, 600, "2001"},
          {510, 600, "A3"},
          {855, 600, "AS"},
          {1545, 600, "AS"},
          {2235, 600, "AS"},
          {2925, 600, "AS"},
          {3615, 600, "AS"},
          {4335, 600, "AS"},
          {50, 800, "2002"}}},
        {"lines after End",
         {"2001", "F", "End", "2002", "F"},
         {{50, 600, "2001"}}},
    };
    for (const auto& c : cases) {
        const Items items = pageItems(c.history, 0);
        EXPECT_EQ(items, c.expected) << c.name << ": " << describe(items);
    }
}

}  // namespace
}  // namespace kestamo::honour
