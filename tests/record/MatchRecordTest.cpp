// What a finished match's row holds, and the statistics drawn from rows.
#include <gtest/gtest.h>

#include "friendly/FriendlyRules.h"
#include "green/Match.h"
#include "green/Players.h"
#include "green/Scoring.h"
#include "record/MatchRecord.h"

using namespace kestamo;
using record::Mode;

namespace {

// Ends the end now on the green with these shots, as the eighth bowl's
// count would leave them.
green::AfterBowl finishEnd(green::MatchState& s, Random& rng, int shots1, int shots2)
{
    s.Bowl = green::lastSlot(s.format);
    s.Shot1 = shots1;
    s.Shot2 = shots2;
    return green::completeBowl(s, rng);
}

}  // namespace

TEST(MatchRecord, FriendlyMatchKeepsEachEndAsItCompletes)
{
    Random rng;
    rng.seed(3);
    green::MatchState s;
    friendly::prepare(s, {12, 5, false}, 2, 6, rng);
    ASSERT_TRUE(green::layOutMatch(s));
    EXPECT_FALSE(record::rowOf(s, record::friendlyTag(12), "t"));  // not finished: nothing kept
    EXPECT_TRUE(finishEnd(s, rng, 2, 0).endCompleted);
    finishEnd(s, rng, 0, 3);
    const green::AfterBowl last = finishEnd(s, rng, 3, 0);
    ASSERT_TRUE(last.gameCompleted);

    const auto row = record::rowOf(s, record::friendlyTag(12), "2026-01-02T03:04:05Z");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->mode, Mode::Friendly);
    EXPECT_EQ(row->level, std::nullopt);
    EXPECT_EQ(row->name1, "Me");
    EXPECT_EQ(row->name2, "NT");
    EXPECT_EQ(row->code1, 8);
    EXPECT_EQ(row->code2, 12);
    EXPECT_EQ(row->rink, s.Rink);
    EXPECT_EQ(row->shotsToWin, 5);
    EXPECT_FALSE(row->interact);
    EXPECT_EQ(row->shots1, 5);
    EXPECT_EQ(row->shots2, 3);
    EXPECT_EQ(row->ends, (std::vector<green::EndShots>{{2, 0}, {0, 3}, {3, 0}}));

    // A new match starts its ends afresh.
    friendly::prepare(s, {12, 5, false}, 2, 6, rng);
    EXPECT_TRUE(s.endShots.empty());
}

TEST(MatchRecord, TheRowKeepsTheFormatPlayed)
{
    for (const green::FormatRules& f : green::kFormats) {
        SCOPED_TRACE(f.word);
        Random rng;
        rng.seed(5);
        green::MatchState s;
        friendly::prepare(s, {12, 1, true, f.format}, 1, 6, rng);
        ASSERT_TRUE(green::layOutMatch(s));
        ASSERT_TRUE(finishEnd(s, rng, 1, 0).gameCompleted);
        const auto row = record::rowOf(s, record::friendlyTag(12), "t");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->format, f.format);
        EXPECT_EQ(record::formatName(row->format), f.word);
        EXPECT_EQ(record::formatFromName(f.word), f.format);
    }
    EXPECT_EQ(record::formatName(std::nullopt), "unknown");
    EXPECT_EQ(record::formatFromName("unknown"), std::nullopt);
}

TEST(MatchRecord, ModeAndNamesOfEachWayAMatchStarts)
{
    struct Case {
        record::Tag tag;
        Mode mode;
        std::optional<std::string> level;
        std::string name1, name2;
    };
    const Case cases[] = {
        {record::twoPersonTag(), Mode::TwoPerson, std::nullopt, "Player 1", "Player 2"},
        {record::friendlyTag(1), Mode::Friendly, std::nullopt, "Me", "AS"},
        {record::friendlyTag(11), Mode::Friendly, std::nullopt, "Me", "ST"},
        // The person's own match of a one-person season.
        {record::tournamentTag(1, 8, 3, 1), Mode::Career, "Club", "Me", "A2"},
        {record::tournamentTag(1, 8, 9, 9), Mode::Career, "District", "Me", "DS"},
        // Another match of a one-person season, and any of a zero-person one.
        {record::tournamentTag(1, 2, 3, 2), Mode::Watched, "Club", "A3", "A2"},
        {record::tournamentTag(0, 8, 12, 30), Mode::Watched, "World", "BL", "NT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tag.mode, c.mode) << c.tag.name1;
        EXPECT_EQ(c.tag.level, c.level) << c.tag.name1;
        EXPECT_EQ(c.tag.name1, c.name1);
        EXPECT_EQ(c.tag.name2, c.name2);
    }
}

TEST(MatchRecord, FriendlyOpponentsAreTheElevenComputerPlayers)
{
    std::vector<std::string> grades;
    std::vector<int> strengths;
    for (const friendly::Opponent& o : friendly::opponents()) {
        EXPECT_NE(o.code, 8);
        EXPECT_GT(o.strength, 0);
        EXPECT_FALSE(o.figure.empty());
        grades.emplace_back(o.grade);
        strengths.push_back(o.strength);
    }
    // Weakest first.
    EXPECT_EQ(grades, (std::vector<std::string>{"B2", "B3", "BS", "AL", "A2", "A3", "AS", "DS", "GP", "ST", "NT"}));
    EXPECT_EQ(strengths, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // A new player starts against the weakest, at 7 shots.
    EXPECT_EQ(friendly::Choices{}, (friendly::Choices{7, 7, true}));
    EXPECT_EQ(friendly::sanitised({8, 0, true}), (friendly::Choices{7, 1, true}));
    EXPECT_EQ(friendly::sanitised({3, 40, false}), (friendly::Choices{3, 25, false}));
}

TEST(MatchRecord, StatisticsCountOnlyThePersonsMatches)
{
    const auto row = [](Mode mode, std::string opp, int code1, int s1, int s2, std::vector<green::EndShots> ends) {
        record::MatchRow r;
        r.mode = mode;
        r.name1 = "Me";
        r.name2 = std::move(opp);
        r.code1 = code1;
        r.shots1 = s1;
        r.shots2 = s2;
        r.ends = std::move(ends);
        return r;
    };
    const std::vector<record::MatchRow> rows{
        row(Mode::Friendly, "NT", 8, 3, 1, {{2, 0}, {0, 1}, {1, 0}}),
        row(Mode::Career, "AS", 8, 2, 4, {{2, 0}, {0, 4}}),
        row(Mode::Watched, "AS", 2, 9, 0, {{9, 0}}),
        row(Mode::TwoPerson, "Player 2", 8, 5, 0, {{5, 0}}),
        row(Mode::Friendly, "NT", 8, 0, 2, {{0, 2}}),
    };
    EXPECT_EQ(record::tallyByOpponent(rows), (std::vector<record::Tally>{{"NT", 1, 1}, {"AS", 0, 1}}));
    EXPECT_EQ(record::recentMargins(rows), (std::vector<int>{2, -2, -2}));
    EXPECT_EQ(record::recentMargins(rows, 2), (std::vector<int>{-2, -2}));
    const record::PerEnd avg = record::averagePerEnd(rows);
    EXPECT_EQ(avg.ends, 6);
    EXPECT_DOUBLE_EQ(avg.shotsFor, 5.0 / 6);
    EXPECT_DOUBLE_EQ(avg.shotsAgainst, 7.0 / 6);

    // By format: the rows above have none; a fours and a pairs match each
    // average apart, and a format without a match is left out.
    std::vector<record::MatchRow> mixed = rows;
    mixed.push_back(row(Mode::Friendly, "NT", 8, 4, 0, {{4, 0}, {0, 0}}));
    mixed.back().format = green::Format::fours;
    mixed.push_back(row(Mode::Career, "AS", 8, 1, 2, {{1, 2}}));
    mixed.back().format = green::Format::pairs;
    mixed.push_back(row(Mode::Watched, "AS", 2, 9, 0, {{9, 0}}));  // not the person's
    mixed.back().format = green::Format::triples;
    const std::vector<record::FormatPerEnd> split = record::averagePerEndByFormat(mixed);
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].format, green::Format::pairs);
    EXPECT_EQ(split[0].perEnd.ends, 1);
    EXPECT_DOUBLE_EQ(split[0].perEnd.shotsFor, 1.0);
    EXPECT_DOUBLE_EQ(split[0].perEnd.shotsAgainst, 2.0);
    EXPECT_EQ(split[1].format, green::Format::fours);
    EXPECT_EQ(split[1].perEnd.ends, 2);
    EXPECT_DOUBLE_EQ(split[1].perEnd.shotsFor, 2.0);
    EXPECT_DOUBLE_EQ(split[1].perEnd.shotsAgainst, 0.0);
    EXPECT_EQ(split[2].format, std::nullopt);
    EXPECT_EQ(split[2].perEnd.ends, 6);
    EXPECT_DOUBLE_EQ(split[2].perEnd.shotsFor, 5.0 / 6);
    EXPECT_EQ(record::averagePerEndByFormat({}).size(), 0u);
}

TEST(MatchRecord, TitlesByLevelFromTheHonourBoard)
{
    const std::vector<std::string> history{
        // Club title and District title, then lost the Group final.
        "2001", "Runner-Up", "A3", "Champion", "Me", "Champion", "Me", "Runner-Up", "Me", "F",
        // Lost the Club final.
        "2002", "Runner-Up", "Me", "Champion", "AS", "F",
        // A zero-person season's Club final, then a cancelled one.
        "2003", "Runner-Up", "B2", "Champion", "AS", "F", "2004", "Season Cancel", "F",
        // Every title.
        "2005", "Runner-Up", "B2", "Champion", "Me", "Champion", "Me", "Champion", "Me", "Champion", "Me",
        "Champion", "Me", "Champion", "Me", "F", "End", "2006", "Runner-Up", "AS", "Champion", "Me", "F"};
    EXPECT_EQ(record::titlesByLevel(history), (std::vector<int>{2, 2, 1, 1, 1, 1}));
    EXPECT_EQ(record::titlesByLevel({}), (std::vector<int>(6, 0)));
    // Cut short after a "Champion": nothing read past the end.
    EXPECT_EQ(record::titlesByLevel({"2001", "Runner-Up", "A3", "Champion"}), (std::vector<int>(6, 0)));
}

TEST(MatchRecord, CsvFieldsAreQuotedWhenTheyMustBe)
{
    EXPECT_EQ(record::csvField("NT"), "NT");
    EXPECT_EQ(record::csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(record::csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(record::csvField("two\nlines"), "\"two\nlines\"");
}

// A network match is kept as it was played, the host on side 1; the person
// of this machine is whichever side carries the person's code, and the
// statistics count it against the other person's name.
TEST(MatchRecord, NetworkMatchesCountWithTheOtherPersonsName)
{
    EXPECT_EQ(record::modeName(Mode::Network), "network");
    EXPECT_EQ(record::modeFromName("network"), Mode::Network);

    Random rng;
    rng.seed(5);
    green::MatchState s;
    friendly::prepare(s, {12, 2, true}, 2, 6, rng);
    ASSERT_TRUE(green::layOutMatch(s));
    finishEnd(s, rng, 0, 2);
    ASSERT_FALSE(green::gameOn(s));
    const auto asJoiner = std::optional(record::networkRowOf(s, record::networkTag("Ann", "Bob", 2), "t", "agreed"));
    EXPECT_EQ(asJoiner->mode, Mode::Network);
    EXPECT_EQ(asJoiner->name1, "Ann");
    EXPECT_EQ(asJoiner->name2, "Bob");
    EXPECT_EQ(asJoiner->code1, 0);
    EXPECT_EQ(asJoiner->code2, green::kPersonCode);
    const auto asHost = std::optional(record::networkRowOf(s, record::networkTag("Ann", "Bob", 1), "t", "agreed"));
    EXPECT_EQ(asHost->code1, green::kPersonCode);
    EXPECT_EQ(asHost->code2, 0);

    // Won 2-0 as the joiner, lost 0-2 as the host of the same match.
    const std::vector<record::MatchRow> rows{*asJoiner, *asHost};
    EXPECT_TRUE(record::personsMatch(*asJoiner));
    EXPECT_EQ(record::tallyByOpponent(rows), (std::vector<record::Tally>{{"Ann", 1, 0}, {"Bob", 0, 1}}));
    EXPECT_EQ(record::recentMargins(rows), (std::vector<int>{2, -2}));
    const record::PerEnd avg = record::averagePerEnd({*asJoiner});
    EXPECT_EQ(avg.ends, 1);
    EXPECT_DOUBLE_EQ(avg.shotsFor, 2.0);
    EXPECT_DOUBLE_EQ(avg.shotsAgainst, 0.0);

    // A match abandoned part-way, or whose two ends differ, counts for nobody.
    for (const char* how : {"abandoned", "differ"}) {
        const record::MatchRow row = record::networkRowOf(s, record::networkTag("Ann", "Cy", 1), "t", how);
        EXPECT_FALSE(record::personsMatch(row)) << how;
        EXPECT_EQ(record::tallyByOpponent({*asJoiner, row}), (std::vector<record::Tally>{{"Ann", 1, 0}})) << how;
    }

    // An internet match counts beside them by the same rule.
    EXPECT_EQ(record::modeFromName("internet"), Mode::Internet);
    for (const char* how : {"agreed", "abandoned"}) {
        record::MatchRow row = record::networkRowOf(s, record::networkTag("Ann", "Dee", 1), "t", how);
        row.mode = Mode::Internet;
        EXPECT_EQ(record::personsMatch(row), std::string(how) == "agreed") << how;
    }
}
