// Computer games kept as logs and played again on the rules alone: every end
// scores the same and every digest agrees; a changed log is caught where it
// was changed.
#include <gtest/gtest.h>

#include <string>

#include "green/Format.h"
#include "green/Match.h"
#include "green/MatchState.h"
#include "opponent/GameSimulator.h"
#include "platform/Random.h"
#include "replay/ComputerLog.h"
#include "replay/MatchFile.h"
#include "replay/Replay.h"
#include "../support/CaseName.h"

namespace {

using namespace kestamo;
using replay::MatchLog;

// The computer's own account of a game, kept alongside the log taken while it played, so a replay
// can be compared against both.
struct Played {
    opponent::GameRecord rec;
    MatchLog log;
};

// With the defaults, the game interacts and plays to 21 shots.
Played playLogged(green::Format format, std::uint64_t seed, bool interact = true, int shots = 21)
{
    Random rng(seed);
    Played p;
    opponent::GameOptions o;
    o.format = format;
    o.interact = interact;
    o.shots = shots;
    p.rec = replay::playLoggedComputerGame(o, rng, p.log);
    return p;
}

TEST(ReplayLog, RecordingLeavesTheComputersGameUnchanged)
{
    for (const auto& f : green::kFormats) {
        // Two engines with the same seed: one plays without logging, the other with logging.
        Random plain(99), logged(99);
        opponent::GameOptions o;
        o.format = f.format;
        MatchLog log;
        const auto a = opponent::playComputerGame(o, plain);
        const auto b = replay::playLoggedComputerGame(o, logged, log);
        EXPECT_EQ(a.total1, b.total1) << f.word;
        EXPECT_EQ(a.total2, b.total2) << f.word;
        EXPECT_EQ(a.bowls, b.bowls) << f.word;
        // The engine stands where it would have: the next game is the same too.
        EXPECT_EQ(plain.draw(1000000, 0), logged.draw(1000000, 0)) << f.word;
    }
}

// 200 seeded games of each format, through the match file and back, replay to
// the same ends, totals and digests; in rows of 100 so that ctest can run
// them side by side.
struct SeededGames {
    const char* what;
    green::Format format;
    std::uint64_t firstSeed;
};
// Each format is split into two rows of 100 seeds each, eight rows in all.
const SeededGames kSeededGames[] = {
    {"singles seeds 1 to 100", green::Format::singles, 1},  {"singles seeds 101 to 200", green::Format::singles, 101},
    {"pairs seeds 1 to 100", green::Format::pairs, 1},      {"pairs seeds 101 to 200", green::Format::pairs, 101},
    {"triples seeds 1 to 100", green::Format::triples, 1},  {"triples seeds 101 to 200", green::Format::triples, 101},
    {"fours seeds 1 to 100", green::Format::fours, 1},      {"fours seeds 101 to 200", green::Format::fours, 101},
};

class SeededGamesReplay : public ::testing::TestWithParam<SeededGames> {};

TEST_P(SeededGamesReplay, ToTheirDigests)
{
    const SeededGames& row = GetParam();
    const green::FormatRules& f = green::rulesOf(row.format);
    // Covers seeds firstSeed to firstSeed + 99.
    for (std::uint64_t seed = row.firstSeed; seed < row.firstSeed + 100; ++seed) {
        // Every fifth seed (5, 10, ...) plays without interaction.
        const bool interact = seed % 5 != 0;
        // Fours always play to 21. The other formats range over 7 to 21, since seed % 15 runs from
        // 0 to 14; seed 8, for example, gives 15.
        const int shots = f.format == green::Format::fours ? 21 : 7 + static_cast<int>(seed % 15);
        const Played p = playLogged(f.format, seed, interact, shots);
        // The log is written to text and read back before replaying, so the file format is tested
        // along the way.
        const auto read = replay::readMatchText(replay::writeMatchText(p.log));
        ASSERT_TRUE(read.log) << f.word << " seed " << seed << ": " << read.error;
        ASSERT_EQ(*read.log, p.log) << f.word << " seed " << seed;

        green::MatchState s;
        const auto r = replay::replayMatch(*read.log, s);
        // Google Test evaluates the streamed message only when the check fails, so r.fault is
        // dereferenced only when it is set.
        ASSERT_FALSE(r.fault) << f.word << " seed " << seed << ": " << r.fault->text();
        EXPECT_EQ(r.completed, p.rec.completed) << f.word << " seed " << seed;
        EXPECT_EQ(static_cast<int>(r.ends.size()), p.rec.ends) << f.word << " seed " << seed;
        EXPECT_EQ(r.total1, p.rec.total1) << f.word << " seed " << seed;
        EXPECT_EQ(r.total2, p.rec.total2) << f.word << " seed " << seed;
        // Each end's digest is 64 hex characters, the length of a SHA-256 digest. The one
        // exception is the last end of an unfinished game.
        for (const auto& e : p.log.ends) {
            if (&e != &p.log.ends.back() || p.rec.completed) {
                EXPECT_EQ(e.digest.size(), 64u) << f.word << " seed " << seed;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SeededGamesReplay, ::testing::ValuesIn(kSeededGames), test::ByWhat{});

TEST(ReplayLog, DigestsCoverWhereEveryPieceRests)
{
    green::MatchState s;
    s.format = green::Format::pairs;
    const std::string before = replay::canonicalState(s);
    // Moving one bowl's left position by one changes the canonical state. It is put back before
    // the toucher change, so each change is tested on its own.
    s.bowl(green::boxOf(2, 7)).left += 1;
    EXPECT_NE(replay::canonicalState(s), before);
    s.bowl(green::boxOf(2, 7)).left -= 1;
    s.toucher(green::boxOf(1, 0)) = 1;
    EXPECT_NE(replay::canonicalState(s), before);
    // The widely known SHA-256 digest of "abc", checking sha256Hex against a fixed value.
    EXPECT_EQ(replay::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The first delivery of end 3 changed in each way a log can be changed: the
// replay stops in end 3, at that bowl or later in the same end.
TEST(ReplayLog, AChangedDeliveryIsCaughtAtItsEnd)
{
    struct Case {
        const char* what;
        void (*change)(replay::LoggedDelivery&);
    };
    // The weight changes while staying in range: 50 drops to 49 instead of rising to 51. `3 -
    // side` swaps side 1 and side 2.
    const Case cases[] = {
        {"weight up", [](replay::LoggedDelivery& d) { d.weight = d.weight < 50 ? d.weight + 1 : 49; }},
        {"aim aside", [](replay::LoggedDelivery& d) { d.aim += 15; }},
        {"a draw more", [](replay::LoggedDelivery& d) { d.draws.push_back(5); }},
        {"slot", [](replay::LoggedDelivery& d) { d.slot += 1; }},
        {"side", [](replay::LoggedDelivery& d) { d.side = 3 - d.side; }},
    };
    const Played p = playLogged(green::Format::fours, 3);
    ASSERT_GE(p.log.ends.size(), 4u);
    std::size_t at = 0;
    // Finds the first delivery of end 3. The four-end check above makes sure end 3 exists.
    while (p.log.deliveries[at].end != 3)
        ++at;
    // Six deliveries from the start of end 3, each changed in all five ways. Every change is made
    // on a fresh copy of the log.
    for (std::size_t k = at; k < at + 6; ++k) {
        for (const Case& c : cases) {
            MatchLog changed = p.log;
            c.change(changed.deliveries[k]);
            green::MatchState s;
            const auto r = replay::replayMatch(changed, s);
            ASSERT_TRUE(r.fault) << c.what << " of delivery " << k;
            EXPECT_EQ(r.fault->end, 3) << c.what << ": " << r.fault->text();
            // The fault can surface at the changed bowl or later in end 3, never before it.
            EXPECT_GE(r.fault->bowl, p.log.deliveries[k].slot) << c.what << ": " << r.fault->text();
            // Ends 1 and 2 replay in full before the fault.
            EXPECT_EQ(r.ends.size(), 2u) << c.what;
        }
    }
}

TEST(ReplayLog, AChangedJackOrDigestIsCaughtAtItsEnd)
{
    const Played p = playLogged(green::Format::singles, 8);
    ASSERT_GE(p.log.ends.size(), 4u);
    MatchLog jack = p.log;
    jack.ends[3].jackTop += 1;  // dealt at the close of end 3
    MatchLog digest = p.log;
    // Flips one hex character of the second end's digest, ends[1], so the fault is reported in end
    // 2.
    digest.ends[1].digest[10] = digest.ends[1].digest[10] == '0' ? '1' : '0';
    MatchLog shortLog = p.log;
    // Dropping the last delivery must be caught in the final end, whose number is ends.size().
    shortLog.deliveries.pop_back();
    for (const auto& [log, end] : {std::pair{&jack, 3}, std::pair{&digest, 2}}) {
        green::MatchState s;
        const auto r = replay::replayMatch(*log, s);
        ASSERT_TRUE(r.fault);
        EXPECT_EQ(r.fault->end, end) << r.fault->text();
        // Both changes are reported at bowl 8, and the message for a person names only the bowl
        // and the end.
        EXPECT_EQ(r.fault->bowl, 8) << r.fault->text();
        // A person is told where, never the rules' reason.
        EXPECT_EQ(r.fault->playerText(),
                  "bowl 8 of end " + std::to_string(end) + " does not play out as it was recorded");
        EXPECT_EQ(r.fault->text(), "end " + std::to_string(end) + ", bowl 8: " + r.fault->reason);
    }
    MatchLog empty = p.log;
    // With no ends recorded, the replay fails before the first end begins.
    empty.ends.clear();
    green::MatchState none;
    const auto nothing = replay::replayMatch(empty, none);
    ASSERT_TRUE(nothing.fault);
    EXPECT_EQ(nothing.fault->playerText(), "end 1 does not begin as it was recorded");
    green::MatchState s;
    const auto r = replay::replayMatch(shortLog, s);
    ASSERT_TRUE(r.fault);
    EXPECT_EQ(r.fault->end, static_cast<int>(p.log.ends.size())) << r.fault->text();
}

}  // namespace
