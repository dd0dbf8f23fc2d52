// The handshake on its own, with no link: each row a sequence of messages
// in, then the reply to the last and the stage it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/protocol/Handshake.h"

#ifndef KESTAMO_VERSION
#define KESTAMO_VERSION "0"
#endif

namespace {

using namespace kestamo;
using net::Handshake;
using Do = Handshake::Step::Do;
using Stage = Handshake::Stage;

// Fresh hex that a test can foresee: the n-th draw is the digit n repeated.
std::function<std::string(int)> countingRandom()
{
    // Each returned function owns its own counter, starting at zero, so every Handshake gets the
    // same sequence. A draw of n bytes gives 2n characters, as hex would. For example, a first
    // draw of 16 bytes gives 32 '1's, and a second draw of 32 bytes gives 64 '2's.
    return [n = 0](int bytes) mutable { return std::string(static_cast<std::size_t>(bytes) * 2, char('1' + n++)); };
}

// What the host's first draws are: its token, then its nonce.
const std::string kHostToken(32, '1');
// These two constants hold only if the host's token is its first draw of 16 bytes and its nonce is
// its second draw of 32 bytes from countingRandom.
const std::string kHostNonce(64, '2');
// The joiner's in a row, and another nonce it never committed to.
const std::string kTheirNonce(64, 'a');
// kTheirNonce is the nonce whose commitment the rows send, and kOtherNonce is a different one,
// used to reveal something that was never committed to.
const std::string kOtherNonce(64, 'b');

// This hello matches this build's protocol, version and rules digest, so a host admits it unless
// something else refuses. The with() rows spoil one of these fields at a time.
net::Hello goodHello()
{
    return {net::kProtocolVersion, KESTAMO_VERSION, net::rulesDigest(), "Guest", "ABC234"};
}

// The welcome carries kHostToken, so a joiner that receives it learns the same token a host built
// with countingRandom would have drawn.
net::Welcome goodWelcome()
{
    net::MatchSetup setup;
    setup.name1 = "Host";
    return net::welcomeOf(setup, KESTAMO_VERSION, kHostToken);
}

// One thing that happens to a side.
struct In {
    enum class Kind { hello, resume, message, lost } kind = Kind::message;
    net::Message message;
    // Only the kinds named in each field's comment read that field. The rest keep their defaults.
    bool busy = false;          // hello: the host has a match or a player already
    std::string codeWhy;        // hello: the join code's verdict
    bool hasMatch = false;      // resume and message: the side holds a match
    int matchHeld = 0;          // resume: bowls the host's match has played
};

// Aggregate order is kind, message, busy, codeWhy. hasMatch and matchHeld stay false and 0.
In hello(net::Hello h = goodHello(), bool busy = false, std::string codeWhy = {})
{
    return {In::Kind::hello, std::move(h), busy, std::move(codeWhy)};
}
// Only hasMatch differs between rows. It is the fifth member, so busy and codeWhy are filled with
// their defaults.
In got(net::Message m, bool hasMatch = false) { return {In::Kind::message, std::move(m), false, {}, hasMatch}; }
// held is the number of deliveries the joiner says it holds. hasMatch is set, so the row's resume
// is handed a match.
In resume(std::string token, int held, int matchHeld = 0)
{
    return {In::Kind::resume, net::Resume{std::move(token), held}, false, {}, true, matchHeld};
}
// A lost link carries no message. The test reads only the kind.
In lost()
{
    In in;
    in.kind = In::Kind::lost;
    return in;
}

// A captureless lambda converts to this function pointer, which lets each row spoil one field of
// an otherwise good hello inline.
net::Hello with(void (*change)(net::Hello&))
{
    net::Hello h = goodHello();
    change(h);
    return h;
}

struct Row {
    const char* name;
    bool host;
    std::vector<In> ins;
    Do what;                         // the reply to the last
    std::vector<std::string> sends;  // the types it sends
    std::string words;               // its why or message, where it has one
    Stage stage;
    // Host rows refused for being busy or for protocol, version or rules set this false, because
    // the code must not be judged at all in those cases.
    bool codeAsked = true;           // host rows with a hello: whether the code was judged
    // When this is empty, the opening frame is not checked.
    std::string opening = "";        // joiner rows: its first frame on the next link
};

// With this, gtest names a failing parameter by its row name instead of dumping its bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class HandshakeRows : public testing::TestWithParam<Row> {};

// Each row replays its events on one fresh Handshake. Only the last step's reply, its sends and
// words, and the final stage are compared.
TEST_P(HandshakeRows, ReplyAndStage)
{
    const Row& row = GetParam();
    // The host draws from countingRandom so its token and nonce equal kHostToken and kHostNonce.
    Handshake hs(row.host, goodHello(), countingRandom());
    // The host is put into hosting before any event arrives.
    if (row.host)
        hs.host();
    net::MatchSetup setup;
    setup.name1 = "Host";
    const net::Lockstep match(setup, 7);
    bool codeAsked = false;
    // A row with no events, or ending in lost, compares this default step. Those rows expect
    // Do::nothing and no sends.
    Handshake::Step last;
    bool again = true;
    for (const In& in : row.ins) {
        switch (in.kind) {
        case In::Kind::hello:
            // The callback records that it was called, then returns the row's verdict. An empty
            // verdict lets the hello through.
            last = hs.hello(std::get<net::Hello>(in.message), in.busy, [&] {
                codeAsked = true;
                return in.codeWhy;
            }, setup);
            break;
        case In::Kind::resume:
            last = hs.resume(std::get<net::Resume>(in.message), true, in.hasMatch ? &match : nullptr);
            break;
        case In::Kind::message:
            last = hs.receive(in.message, in.hasMatch);
            break;
        case In::Kind::lost:
            // The result is checked at the end. No row loses the link more than once, so it must
            // stay true.
            again = hs.lostBeforeBegin();
            last = {};
            break;
        }
    }
    EXPECT_EQ(last.what, row.what);
    std::vector<std::string> sends;
    for (const net::Message& m : last.send)
        sends.push_back(net::typeName(m));
    EXPECT_EQ(sends, row.sends);
    // A refusal or a stop carries its text in why, and some replies carry it in message. The row's
    // words are compared with whichever is set.
    EXPECT_EQ(last.why.empty() ? last.message : last.why, row.words);
    EXPECT_EQ(hs.stage(), row.stage);
    // Only host rows that open with a hello pass through the join code check.
    if (row.host && row.ins.front().kind == In::Kind::hello) {
        EXPECT_EQ(codeAsked, row.codeAsked) << "the join code is judged last of all, and only then";
    }
    // After a lost link the joiner's next first frame is "resume" if it had revealed, otherwise
    // "hello".
    if (!row.opening.empty()) {
        EXPECT_EQ(net::typeName(hs.opening(false, 0)), row.opening);
    }
    EXPECT_TRUE(again);
}

// A host's refusal names its own version first and then the joiner's 9.9. The joiner's own stop
// row puts them the other way round.
const std::string kVersionWords = std::string("The host plays Kestamo ") + KESTAMO_VERSION + "; this is 9.9";

// The lambda at the end makes each row's name its test name, so a failure names the sequence.
INSTANTIATE_TEST_SUITE_P(
    Sequences, HandshakeRows,
    testing::Values(
        // The host's door.
        Row{"HostWelcomesAGoodHelloAndCommits", true, {hello()}, Do::admit, {"welcome", "commit"}, "",
            Stage::committed},
        Row{"HostAlreadyPlaying", true, {hello(goodHello(), true)}, Do::refuse, {}, "The host is already playing",
            Stage::waiting, false},
        Row{"HelloOfAnotherProtocol", true, {hello(with([](net::Hello& h) { h.protocol = 99; }))}, Do::refuse, {},
            "The host speaks protocol " + std::to_string(net::kProtocolVersion) + "; this speaks 99",
            Stage::waiting, false},
        Row{"HelloOfAnotherVersion", true, {hello(with([](net::Hello& h) { h.version = "9.9"; }))}, Do::refuse, {},
            kVersionWords, Stage::waiting, false},
        Row{"HelloWithOtherRules", true, {hello(with([](net::Hello& h) { h.rules = "other"; }))}, Do::refuse, {},
            "The host's rules differ from this program's", Stage::waiting, false},
        Row{"AWrongCodeIsJudgedLast", true, {hello(goodHello(), false, "Wrong join code")}, Do::refuse, {},
            "Wrong join code", Stage::waiting},
        Row{"HostRevealsOnTheirCommit", true, {hello(), got(net::Commit{net::commitmentOf(kTheirNonce)})},
            Do::nothing, {"reveal"}, "", Stage::revealed},
        Row{"HostBeginsOnTheirReveal", true,
            {hello(), got(net::Commit{net::commitmentOf(kTheirNonce)}), got(net::Reveal{kTheirNonce})}, Do::begin,
            {}, "", Stage::begun},
        Row{"ARevealNotCommittedToStops", true,
            {hello(), got(net::Commit{net::commitmentOf(kTheirNonce)}), got(net::Reveal{kOtherNonce})}, Do::stop, {},
            "a nonce that is not the one committed to", Stage::revealed},
        Row{"ARevealBeforeTheCommitStops", true, {hello(), got(net::Reveal{kTheirNonce})}, Do::stop, {},
            "a reveal message out of place", Stage::committed},
        Row{"AWelcomeToTheHostStops", true, {hello(), got(goodWelcome())}, Do::stop, {},
            "a welcome message out of place", Stage::committed},
        Row{"AResumedToTheHostStops", true, {hello(), got(net::Resumed{0})}, Do::stop, {},
            "a resumed message out of place", Stage::committed},
        // The host after a lost link.
        Row{"AResumeOfAnotherMatch", true, {resume("f00d", 0)}, Do::refuse, {},
            "This is not the match the host is playing", Stage::waiting},
        Row{"AResumeTooFarAhead", true, {resume(kHostToken, 5)}, Do::refuse, {},
            "The joiner holds 5 deliveries; the host has played 0", Stage::waiting},
        Row{"AResumeHoldingNothingIsSentTheNonceAgain", true,
            {hello(), got(net::Commit{net::commitmentOf(kTheirNonce)}), got(net::Reveal{kTheirNonce}),
             resume(kHostToken, 0)},
            Do::resume, {"reveal", "resumed"}, "", Stage::begun},
        // The joiner.
        Row{"JoinerOpensWithItsHello", false, {}, Do::nothing, {}, "", Stage::waiting, true, "hello"},
        Row{"JoinerCommitsOnTheWelcome", false, {got(goodWelcome())}, Do::welcomed, {"commit"}, "",
            Stage::committed},
        Row{"AWelcomeOfAnotherVersionStops", false,
            {got([] {
                // The lambda is called at once, giving a welcome that differs only in version.
                net::Welcome w = goodWelcome();
                w.version = "9.9";
                return w;
            }())},
            Do::stop, {}, "The host plays Kestamo 9.9; this is " + std::string(KESTAMO_VERSION), Stage::waiting},
        Row{"JoinerRefused", false, {got(net::Refuse{"Wrong join code"})}, Do::refused, {},
            "The host refused: Wrong join code", Stage::waiting},
        Row{"ARefuseAfterTheWelcomeStops", false, {got(goodWelcome()), got(net::Refuse{"no"})}, Do::stop, {},
            "a refuse message out of place", Stage::committed},
        Row{"JoinerRevealsOnTheHostsCommit", false,
            {got(goodWelcome()), got(net::Commit{net::commitmentOf(kTheirNonce)})}, Do::nothing, {"reveal"}, "",
            Stage::revealed},
        Row{"LostAfterRevealingTheJoinerResumesForTheSeed", false,
            {got(goodWelcome()), got(net::Commit{net::commitmentOf(kTheirNonce)}), lost()}, Do::nothing, {}, "",
            Stage::seedPending, true, "resume"},
        Row{"AHostThatNeverBeganSendsTheJoinerBackToItsHello", false,
            {got(goodWelcome()), got(net::Commit{net::commitmentOf(kTheirNonce)}), lost(),
             got(net::Refuse{"This is not the match the host is playing"})},
            Do::again, {}, "the host had not begun the match", Stage::waiting, true, "hello"},
        Row{"LostBeforeRevealingTheJoinerSaysHelloAgain", false, {got(goodWelcome()), lost()}, Do::nothing, {}, "",
            Stage::waiting, true, "hello"},
        Row{"AResumedWithoutTheSeedStops", false, {got(net::Resumed{3})}, Do::stop, {},
            "the host resumed a match whose seed this side never had", Stage::waiting},
        Row{"AResumedWithTheMatchGoesOn", false, {got(net::Resumed{3}, true)}, Do::resumed, {}, "",
            Stage::waiting}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Both sides agree the same seed, from nonces neither could choose alone.
TEST(Handshake, BothSidesBeginOnTheSameSeed)
{
    // Only the host uses countingRandom, so only the token it hands out is foreseeable. The
    // joiner's nonce is drawn for real.
    Handshake host(true, goodHello(), countingRandom());
    Handshake join(false, goodHello());
    host.host();
    net::MatchSetup setup;
    setup.name1 = "Host";
    Handshake::Step h = host.hello(goodHello(), false, {}, setup);
    ASSERT_EQ(h.what, Do::admit);
    // The admit step's sends, a welcome and a commit, are the first batch bound for the joiner.
    std::vector<net::Message> toJoin = h.send;
    std::vector<net::Message> toHost;
    // Zero marks a side that has not begun yet. The loop stops once both seeds are non-zero, or
    // after four rounds.
    std::uint64_t seeds[2] = {0, 0};
    // Each message goes over as it would on a link, in order, until both begin.
    for (int round = 0; round < 4 && (seeds[0] == 0 || seeds[1] == 0); ++round) {
        // std::exchange empties the queue before it is walked, so the replies it produces go into
        // the next batch, in the order a link would carry them.
        for (const net::Message& m : std::exchange(toJoin, {})) {
            const Handshake::Step s = join.receive(m, false);
            ASSERT_NE(s.what, Do::stop) << s.message;
            toHost.insert(toHost.end(), s.send.begin(), s.send.end());
            if (s.what == Do::begin)
                seeds[1] = s.seed;
        }
        for (const net::Message& m : std::exchange(toHost, {})) {
            const Handshake::Step s = host.receive(m, false);
            ASSERT_NE(s.what, Do::stop) << s.message;
            toJoin.insert(toJoin.end(), s.send.begin(), s.send.end());
            if (s.what == Do::begin)
                seeds[0] = s.seed;
        }
    }
    // Begun on both sides is not enough. The two nonces must combine into one agreed seed, and it
    // must be non-zero.
    EXPECT_NE(seeds[0], 0u);
    EXPECT_EQ(seeds[0], seeds[1]);
    // The joiner keeps the token from the welcome, which a later resume presents to the host.
    EXPECT_EQ(join.token(), kHostToken);
    EXPECT_EQ(host.peerName(), "Guest");
}

// A joiner gives up after a few links lost before the seed; the host never does.
TEST(Handshake, AJoinerGivesUpAfterThreeLostLinks)
{
    // The first two losses are retried and the third is refused, so the joiner gives up on its
    // third lost link.
    Handshake join(false, goodHello());
    Handshake host(true, goodHello());
    EXPECT_TRUE(join.lostBeforeBegin());
    EXPECT_TRUE(join.lostBeforeBegin());
    EXPECT_FALSE(join.lostBeforeBegin());
    // A host answers true every time, here for five losses in a row.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(host.lostBeforeBegin());
}

}  // namespace
