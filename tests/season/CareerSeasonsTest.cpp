/*
 * Plays whole careers against a fresh data store in a temporary folder and checks what they leave
 * behind. Each season should append one well-formed block to the history and leave the season
 * record holding that block. Titles counted from the history should match the career's tally. The
 * honour board should print each year and each "Me" at the place computed by rowTop and slotX. A
 * scripted green checks the order of events that a person's season reports through CareerEvents. A
 * green that never finishes a match should leave the history unwritten.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "screens/HonourBoard.h"
#include "season/CareerFiles.h"
#include "season/CareerSeasons.h"
#include "season/Season.h"
#include "store/Career.h"
#include "store/DataStore.h"

namespace kestamo::season {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Year of the first season when the history holds no earlier career.
constexpr int kYear = 2024;
// Every name a season record may hold; expectWellFormed rejects any other name.
const std::set<std::string> kNames{"AS", "A3", "A2", "AL", "BS", "B3", "B2", "Me"};

// Gives each test its own DataStore, rooted in a new directory under the system temp folder and
// removed afterwards.
class CareerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer of a
        // named string; the rewritten pattern becomes root_.
        std::string pattern = (fs::temp_directory_path() / "kestamo-career-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        store_ = std::make_unique<store::DataStore>(root_);
        store_->createFolder();
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(root_, ec);
    }
    store::DataStore& ds() { return *store_; }

    fs::path root_;
    std::unique_ptr<store::DataStore> store_;
};

// The history's season blocks, each from its year line to its "F".
std::vector<Lines> blocksOf(const Lines& history)
{
    // Collects lines until each "F" closes a block and stops at "End", so {"2024", "Champion",
    // "Me", "F", "End"} gives one block of four lines.
    std::vector<Lines> blocks;
    Lines block;
    for (const std::string& line : history) {
        if (line == "End")
            break;
        block.push_back(line);
        if (line == "F") {
            blocks.push_back(block);
            block.clear();
        }
    }
    EXPECT_TRUE(block.empty()) << "lines after the last block";
    return blocks;
}

// A block as the season writes it: the year, then "Runner-Up"/"Champion"
// pairs with a club name, then "F"; the Club final's two records first.
void expectWellFormed(const Lines& block, int year)
{
    ASSERT_GE(block.size(), 2u);
    EXPECT_EQ(block.front(), std::to_string(year));
    EXPECT_EQ(block.back(), "F");
    // A block is the year line, pairs of lines, then "F", so a block of 8 lines holds (8 - 2) / 2
    // = 3 records; at most 7 means the two Club records plus one for each of the five later
    // levels.
    const std::size_t records = (block.size() - 2) / 2;
    EXPECT_EQ(block.size() % 2, 0u) << "a record cut in half";
    EXPECT_TRUE(records == 0 || records >= 2) << "the Club final gives two records";
    EXPECT_LE(records, 7u);
    for (std::size_t r = 0; r < records; ++r) {
        const std::string& kind = block[1 + 2 * r];
        EXPECT_TRUE(kind == "Runner-Up" || kind == "Champion") << kind;
        EXPECT_TRUE(kNames.count(block[2 + 2 * r])) << block[2 + 2 * r];
    }
    if (records >= 2) {
        EXPECT_EQ(block[1], "Runner-Up");
        EXPECT_EQ(block[3], "Champion");
    }
}

// What the person won and lost, by level, read from a block's records.
void countPersonsFinals(const Lines& block, CareerTally& from)
{
    // Lines 1..4 are the Club final; then one record per level.
    for (std::size_t at = 1; at + 1 < block.size(); at += 2) {
        // Positions 1 and 3 are both Club (level 0); after that each pair is the next level, so
        // position 5 is level 1 and position 13 is level 5 (World).
        const int level = at < 5 ? 0 : static_cast<int>((at - 5) / 2) + 1;
        if (block[at + 1] != "Me")
            continue;
        // Only records naming "Me" count, and each goes into titles or runnersUp at that level's
        // index.
        ++(block[at] == "Champion" ? from.titles : from.runnersUp)[static_cast<std::size_t>(level)];
    }
}

// Where the honour board prints season `n` (0-based within its page).
int rowTop(int n) { return 600 + 200 * (n < 26 ? n : n - 26); }
// Slot 1 is the year and slot 2 the Club final, and each later level takes the next slot. Seasons
// from 26 on go to a second column 4600 to the right, which puts their years at x 4650.
int slotX(int n, int slot)
{
    static const int left[] = {50, 510, 1200, 1890, 2580, 3270, 3990};
    return left[slot - 1] + (n < 26 ? 0 : 4600);
}

TEST_F(CareerTest, SeasonsReachHistorySeasonRecordAndHonourBoard)
{
    struct Case {
        const char* what;
        unsigned seed;
        int personCode;
        int shots;
        int seasons;
        bool earlierCareer;  // a season already in the history and the record
    };
    const Case cases[] = {
        {"strong person, short games", 1, 12, 3, 6, false},
        {"person played as the club's best grade", 5, 1, 3, 6, false},
        {"career going on from an earlier season", 3, 12, 1, 3, true},
        {"two pages of the honour board", 2, 12, 1, 53, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's store is shared by every case of this test, so each case starts by erasing
        // the career.
        store::careerErase(ds());
        int firstYear = kYear;
        Lines before{"End"};
        if (c.earlierCareer) {
            // Archives a 1999 season in which "Me" was the Club runner-up, and expects the career
            // to go on from 2000 rather than from kYear.
            ds().rewrite(store::kSeason, {"1999", "Runner-Up", "Me", "Champion", "AS", "F"});
            season::seasonArchive(ds());
            before = store::readHistory(ds());
            firstYear = 2000;
        }
        const std::size_t earlier = blocksOf(before).size();

        Random rng(c.seed);
        std::vector<PersonSeason> seasons;
        Lines last = before;
        const CareerTally tally = playCareer(
            ds(), c.seasons, kYear, rng, computerGreenMatch(c.personCode, c.shots, true),
            [&](const PersonSeason& s) {
                seasons.push_back(s);
                // One more block each season, and nothing before it touched.
                const Lines now = store::readHistory(ds());
                ASSERT_EQ(blocksOf(now).size(), blocksOf(last).size() + 1);
                // Leaves out the old trailing "End", which the new block replaces; every earlier
                // line must be unchanged.
                EXPECT_TRUE(std::equal(last.begin(), last.end() - 1, now.begin()));
                EXPECT_EQ(now.back(), "End");
                last = now;
            });
        ASSERT_FALSE(tally.stuck);
        ASSERT_EQ(tally.seasons, c.seasons);

        const Lines file = ds().read(store::kHistory);
        EXPECT_EQ(file.back(), "End");
        EXPECT_EQ(std::count(file.begin(), file.end(), "End"), 1);
        const std::vector<Lines> blocks = blocksOf(file);
        ASSERT_EQ(blocks.size(), earlier + static_cast<std::size_t>(c.seasons));

        CareerTally fromHistory;
        for (int n = 0; n < c.seasons; ++n) {
            const Lines& block = blocks[earlier + static_cast<std::size_t>(n)];
            expectWellFormed(block, firstYear + n);
            // The block without its year and "F" must be exactly the title record that the season
            // reported.
            Lines records(block.begin() + 1, block.end() - 1);
            EXPECT_EQ(records, seasons[static_cast<std::size_t>(n)].log.titleRecord) << "season " << n;
            countPersonsFinals(block, fromHistory);
        }
        EXPECT_EQ(tally.titles, fromHistory.titles);
        EXPECT_EQ(tally.runnersUp, fromHistory.runnersUp);

        // The record keeps the last season until the next season start cuts it back.
        EXPECT_EQ(store::readSeasonRecord(ds()), blocks.back());
        // After a finished career the position file must not remain.
        EXPECT_FALSE(ds().exists(store::kPosition));

        // Every season on its own row; "Me" exactly where the person's finals are.
        const int total = static_cast<int>(blocks.size());
        EXPECT_EQ(honour::countSeasons(file), total);
        for (int page = 0; page * honour::kSeasonsPerPage < total; ++page) {
            const auto items = honour::pageItems(file, page * honour::kSeasonsPerPage);
            std::set<std::tuple<int, int, std::string>> years, mine, expectedYears, expectedMine;
            for (const honour::Item& item : items) {
                // Year items are told apart by their x: slot 1 of the first column (50) or of the
                // second (4650).
                if (item.x == 50 || item.x == 4650)
                    years.insert({item.x, item.y, item.text});
                if (item.text == "Me")
                    mine.insert({item.x, item.y, item.text});
            }
            for (int k = 0; k < honour::kSeasonsPerPage; ++k) {
                const int n = page * honour::kSeasonsPerPage + k;
                if (n >= total)
                    break;
                expectedYears.insert({slotX(k, 1), rowTop(k), blocks[static_cast<std::size_t>(n)].front()});
                if (n < static_cast<int>(earlier)) {
                    // The archived 1999 block has "Me" only as the Club runner-up, printed at slot
                    // 2 with no offset.
                    expectedMine.insert({slotX(k, 2), rowTop(k), "Me"});  // the earlier season's Club runner-up
                    continue;
                }
                for (const PersonFinal& f : seasons[static_cast<std::size_t>(n) - earlier].finals) {
                    const int slot = static_cast<int>(f.level) + 2;
                    // Level plus 2 gives the slot (Club is 2), and a champion prints 345 to the
                    // right of the runner-up; for example, a District title in row k=3 gives (1200
                    // + 345, 1200).
                    expectedMine.insert({slotX(k, slot) + (f.won ? 345 : 0), rowTop(k), "Me"});
                }
            }
            EXPECT_EQ(years, expectedYears) << "page " << page;
            EXPECT_EQ(mine, expectedMine) << "page " << page;
        }
    }
}

// The career files' events as the window would write them.
struct Recorder : CareerEvents {
    Lines events;
    void seasonStart() override { events.push_back("start"); }
    void positionSpend() override { events.push_back("spend"); }
    void titleRecord(const Lines& lines) override
    {
        std::string joined = "record";
        for (const auto& l : lines)
            joined += " " + l;
        events.push_back(joined);
    }
    void seasonArchive() override { events.push_back("archive"); }
};

TEST(PersonSeason, ScriptedGreenGivesTheWindowsFileEvents)
{
    // Watched matches go to side 1; the person wins or loses as scripted.
    struct Case {
        const char* what;
        bool personWins;
        std::vector<Level> titles;
    };
    const Case cases[] = {
        {"person wins every match", true,
         {Level::Club, Level::District, Level::Group, Level::State, Level::National, Level::World}},
        {"person out in the first match", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Random rng(11);
        Recorder rec;
        int greens = 0;
        // Side 1 wins 3-1 in every match, except the person's own match when the case says the
        // person loses it 1-3.
        const GreenMatch green = [&](const MatchSetUp&, bool personsOwn, Random&) -> std::optional<std::pair<int, int>> {
            ++greens;
            return personsOwn && !c.personWins ? std::pair{1, 3} : std::pair{3, 1};
        };
        const PersonSeason s = playPersonSeason(rng, green, rec);
        ASSERT_FALSE(s.log.stuck);
        EXPECT_TRUE(s.archived);
        EXPECT_TRUE(s.log.worldChampion);  // side 1 is entry a, and always wins
        EXPECT_EQ(rec.events.front(), "start");
        EXPECT_EQ(rec.events.back(), "archive");
        // A spend at every set-up on the green and after every result.
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "spend"),
                  static_cast<long>(greens + s.log.matches.size()));

        std::vector<Level> won;
        for (const PersonFinal& f : s.finals) {
            EXPECT_TRUE(f.won);
            won.push_back(f.level);
        }
        EXPECT_EQ(won, c.titles);
        Lines records;
        for (const auto& e : rec.events)
            if (e.rfind("record", 0) == 0)
                records.push_back(e);
        // Side 1 wins every watched match, so entry a reaches all six finals and each one yields a
        // record.
        ASSERT_EQ(records.size(), 6u);  // every final reached by entry a
        if (c.personWins) {
            // The Club final writes the runner-up first and then "Champion Me" in the same record;
            // every later final writes only the champion.
            EXPECT_EQ(records[0].rfind("record Runner-Up ", 0), 0u);
            EXPECT_NE(records[0].find(" Champion Me"), std::string::npos);
            for (std::size_t i = 1; i < records.size(); ++i)
                EXPECT_EQ(records[i], "record Champion Me");
        } else {
            // When the person loses the first match, no record names "Me".
            for (const auto& r : records)
                EXPECT_EQ(r.find("Me"), std::string::npos) << r;
        }
    }
}

// A green that always returns no result makes playCareer give up after kGreenAttempts tries. No
// season is counted, the history file is never created, and the season record is left open with
// just the year and "F".
TEST_F(CareerTest, AMatchTheGreenCannotFinishLeavesTheHistoryAlone)
{
    Random rng(4);
    int tries = 0;
    const GreenMatch never = [&](const MatchSetUp&, bool, Random&) -> std::optional<std::pair<int, int>> {
        ++tries;
        return std::nullopt;
    };
    const CareerTally tally = playCareer(ds(), 3, kYear, rng, never);
    EXPECT_TRUE(tally.stuck);
    EXPECT_EQ(tally.seasons, 0);
    EXPECT_EQ(tries, kGreenAttempts);
    EXPECT_EQ(tally.greenRetries, kGreenAttempts);
    EXPECT_FALSE(ds().exists(store::kHistory));
    // The season stays open, as an interrupted run leaves it.
    EXPECT_EQ(store::readSeasonRecord(ds()), (Lines{std::to_string(kYear), "F"}));
}

}  // namespace
}  // namespace kestamo::season
