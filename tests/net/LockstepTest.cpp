/*
 * Checks that two Lockstep instances built from the same setup and seed stay in step: they agree
 * on whose turn it is, on refusals and on each bowl's digest, and their log replays to the same
 * totals. Other tests cover how a delivery is refused, the seed, commitment and join-code helpers,
 * a match that ends at the ends cap, and how digests from the other machine are settled.
 */
#include <gtest/gtest.h>

#include "green/MatchState.h"
#include "net/protocol/Lockstep.h"
#include "replay/Replay.h"

using namespace kestamo;
using namespace kestamo::net;

namespace {

// Only format and shots vary between tests; the two names are fixed.
MatchSetup setup(green::Format f, int shots)
{
    MatchSetup s;
    s.format = f;
    s.shots = shots;
    s.name1 = "Ann";
    s.name2 = "Bo";
    return s;
}

}  // namespace

TEST(NetLockstep, TwoMachinesPlayingTheSameBowlsAgreeAndTheLogReplays)
{
    for (const green::Format f : {green::Format::singles, green::Format::pairs, green::Format::triples,
                                  green::Format::fours}) {
        // Both sides share the setup and seed 99. Anything that differs between the two machines
        // must not change the match.
        Lockstep host(setup(f, 5), 99), join(setup(f, 5), 99);
        // Each side thinks with its own source: they differ, the match does not.
        ComputerSeat seat1(12, 1), seat2(4, 2);
        // The guard caps the loop at 5000 bowls so a match that never ends fails instead of
        // hanging.
        for (int guard = 0; guard < 5000 && !host.over(); ++guard) {
            const int side = host.sideDue();
            ASSERT_EQ(side, join.sideDue());
            // Side 2 chooses from join's state rather than host's. That works only if the two
            // states stay equal.
            const Delivery d = host.next(side == 1 ? seat1.choose(host.state(), 1) : seat2.choose(join.state(), 2));
            ASSERT_EQ(host.refusal(d, side), "");
            ASSERT_EQ(join.refusal(d, side), "");
            // play returns the bowl's digest, so each bowl is compared as it is played, not only
            // at the end.
            ASSERT_EQ(host.play(d), join.play(d));
        }
        ASSERT_TRUE(host.over());
        EXPECT_TRUE(join.over());
        EXPECT_EQ(host.logDigest(), join.logDigest());
        green::MatchState s;
        const replay::ReplayResult r = replay::replayMatch(host.log(), s);
        EXPECT_FALSE(r.fault) << r.fault->text();
        EXPECT_TRUE(r.completed);
        EXPECT_EQ(r.total1, host.state().Total1);
        EXPECT_EQ(r.total2, host.state().Total2);
    }
}

TEST(NetLockstep, DeliveriesTheStateDoesNotAllowAreRefused)
{
    Lockstep m(setup(green::Format::singles, 3), 7);
    const int due = m.sideDue();
    // Sides are 1 and 2, so 3 - due gives the other side: 3 - 1 = 2 and 3 - 2 = 1.
    const int other = 3 - due;
    // The first delivery carries sequence 1, end 1, bowl 1, meter 20 and aim 15. Each case below
    // changes one of those fields.
    const Delivery good = m.next({20, 15});
    struct Case {
        Delivery d;
        int side;
        std::string reason;
    };
    // The meter accepts 1 to 50. Aims of 1156 and -1156 are refused while 15 is accepted.
    const std::vector<Case> cases{
        {good, other, "a delivery out of turn: side " + std::to_string(due) + " is due"},
        {{2, 1, 1, 20, 15}, due, "a wrong sequence number: 2 where 1 is due"},
        {{1, 2, 1, 20, 15}, due, "end 2, bowl 1 where end 1, bowl 1 is due"},
        {{1, 1, 3, 20, 15}, due, "end 1, bowl 3 where end 1, bowl 1 is due"},
        {{1, 1, 1, 51, 15}, due, "a meter reading of 51, outside 1 to 50"},
        {{1, 1, 1, 0, 15}, due, "a meter reading of 0, outside 1 to 50"},
        {{1, 1, 1, 20, 1156}, due, "an aim of 1156 twips, which no player can set"},
        {{1, 1, 1, 20, -1156}, due, "an aim of -1156 twips, which no player can set"},
        {{1, 1, 1, 20, 2000}, due, "an aim of 2000 twips, which no player can set"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.refusal(c.d, c.side), c.reason);
    EXPECT_EQ(m.refusal(good, due), "");
    m.play(good);
    // After one bowl the turn passes, so replaying the same delivery is now out of turn.
    EXPECT_EQ(m.refusal(good, due), "a delivery out of turn: side " + std::to_string(other) + " is due");
    EXPECT_EQ(m.disagreement(1), "The two games disagree at end 1, bowl 1");
}

TEST(NetLockstep, TheSeedNeedsBothNoncesAndTheCommitmentBindsThem)
{
    const std::string a = randomHex(32), b = randomHex(32);
    EXPECT_NE(a, b);
    EXPECT_EQ(commitmentOf(a).size(), 64u);
    EXPECT_NE(commitmentOf(a), commitmentOf(b));
    EXPECT_EQ(seedOf(a, b), seedOf(a, b));
    // The order of the two nonces matters, so each side must pass them in the same order.
    EXPECT_NE(seedOf(a, b), seedOf(b, a));
    const std::string code = makeJoinCode();
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of(kJoinCodeAlphabet), std::string::npos);
    EXPECT_EQ(rulesDigest().size(), 64u);
}

// Every bowl thrown through into the ditch: no end scores, and the match ends
// on the last bowl of end 1000 as abandoned, on both machines alike.
TEST(NetLockstep, AMatchNoSideScoresInEndsAtTheCap)
{
    Lockstep m(setup(green::Format::singles, 1), 5);
    int played = 0;
    // The 20000 guard is well above the 8000 bowls the match should take.
    while (!m.over() && played < 20000) {
        const Delivery d = m.next({50, 0});
        ASSERT_EQ(m.refusal(d, m.sideDue()), "") << played;
        m.play(d);
        ++played;
    }
    EXPECT_TRUE(m.endsRunOut());
    EXPECT_EQ(m.state().Total1 + m.state().Total2, 0);
    // Singles with this setup throws 8 bowls per end, so the cap is reached after 8 × kMaxEnds
    // bowls.
    EXPECT_EQ(played, 8 * green::kMaxEnds);
    // Once the match is over no side is due, and sideDue returns 0.
    EXPECT_EQ(m.sideDue(), 0);
    EXPECT_EQ(m.refusal(m.next({50, 0}), 1), "a delivery after the last of 1000 ends");
}

// The other machine owes its digest of every bowl played here until it comes;
// one that differs or names a bowl not played settles nothing, and those a
// lost link took are owed no more.
TEST(NetLockstep, EachDigestOfTheOtherMachineIsOwedUntilItComes)
{
    Lockstep m(setup(green::Format::singles, 3), 7);
    EXPECT_EQ(m.digestOwed(), 0);
    std::vector<std::string> digests;
    for (int i = 0; i < 4; ++i) {
        const Delivery d = m.next({20, 15});
        ASSERT_EQ(m.refusal(d, m.sideDue()), "");
        digests.push_back(m.play(d));
    }
    // digestOwed gives the lowest sequence not yet confirmed, or 0 when none is owed.
    EXPECT_EQ(m.digestOwed(), 1);
    EXPECT_EQ(m.confirm(5, digests[0]), Lockstep::Confirm::unplayed);
    EXPECT_EQ(m.confirm(2, digests[0]), Lockstep::Confirm::differs);
    EXPECT_EQ(m.confirm(2, digests[1]), Lockstep::Confirm::same);
    EXPECT_EQ(m.digestOwed(), 1) << "the first is still owed";
    EXPECT_EQ(m.confirm(1, digests[0]), Lockstep::Confirm::same);
    // Confirming 1 also settles 2, which was confirmed earlier, so the next owed is 3.
    EXPECT_EQ(m.digestOwed(), 3);
    // Marks sequences before 4 as no longer owed, whether they were confirmed or not.
    m.digestsLostBefore(4);
    EXPECT_EQ(m.digestOwed(), 4);
    EXPECT_EQ(m.confirm(4, digests[3]), Lockstep::Confirm::same);
    EXPECT_EQ(m.digestOwed(), 0);
}
