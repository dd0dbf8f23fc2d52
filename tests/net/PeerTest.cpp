// Two peers of a network match in one process, on 127.0.0.1 only.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "net/Peer.h"

namespace {

using namespace kestamo;

net::PeerOptions hostOptions()
{
    net::PeerOptions o;
    o.host = true;
    o.listen = QHostAddress::LocalHost;
    o.port = 0;
    o.name = "Host";
    o.setup.format = green::Format::pairs;
    o.setup.shots = 25;
    o.paceMs = 5;
    o.player = [](const green::MatchState&, int) { return net::Choice{24, 30}; };
    return o;
}

net::PeerOptions joinOptions(const net::Peer& host)
{
    net::PeerOptions o = hostOptions();
    o.host = false;
    o.address = QStringLiteral("127.0.0.1");
    o.port = host.port();
    o.code = host.code();
    o.name = "Guest";
    o.player = [](const green::MatchState&, int) { return net::Choice{26, -45}; };
    return o;
}

// Runs the event loop until `done` or 10 s, whichever is first.
template <class Done>
bool runUntil(Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    return done();
}

// A window closed in the middle of a match destroys its peer with the link up:
// nothing of the peer may run once it is going, and the other side sees the loss.
TEST(NetPeer, DestroyedInTheMiddleOfAMatch)
{
    for (const bool destroyHost : {true, false}) {
        SCOPED_TRACE(destroyHost ? "the host destroyed" : "the joiner destroyed");
        auto host = std::make_unique<net::Peer>(hostOptions());
        ASSERT_EQ(host->start(), "");
        auto join = std::make_unique<net::Peer>(joinOptions(*host));
        ASSERT_EQ(join->start(), "");
        ASSERT_TRUE(runUntil([&] { return host->match() && host->match()->held() >= 4; }));

        std::unique_ptr<net::Peer>& gone = destroyHost ? host : join;
        std::unique_ptr<net::Peer>& stays = destroyHost ? join : host;
        bool going = false;
        std::vector<std::string> afterGoing;
        QObject::connect(gone.get(), &net::Peer::status, [&](const QString& text) {
            if (going)
                afterGoing.push_back(text.toStdString());
        });
        std::string lost;
        QObject::connect(stays.get(), &net::Peer::status, [&](const QString& text) {
            if (text.startsWith(QStringLiteral("The link is lost")))
                lost = text.toStdString();
        });
        going = true;
        gone.reset();
        EXPECT_TRUE(afterGoing.empty()) << afterGoing.front();
        EXPECT_TRUE(runUntil([&] { return !lost.empty(); }));
        EXPECT_FALSE(stays->linkUp());
    }
}


// A person's side: the peer tells when it is due and waits for deliver(),
// which is checked as any delivery is; the match ends agreed.
TEST(NetPeer, APersonBowlsWhenDueAndOnlyThen)
{
    net::PeerOptions ho = hostOptions();
    ho.player = nullptr;
    ho.person = true;
    ho.setup.format = green::Format::singles;
    ho.setup.shots = 2;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    EXPECT_NE(host.deliver({24, 30}), "") << "before the match begins";
    net::PeerOptions jo = joinOptions(host);
    auto joinSeat = std::make_shared<net::ComputerSeat>(8, 2);
    jo.player = [joinSeat](const green::MatchState& s, int side) { return joinSeat->choose(s, side); };
    net::Peer join(jo);
    ASSERT_EQ(join.start(), "");
    net::ComputerSeat person(8, 1);

    std::vector<int> dues;
    std::vector<std::string> refusals;
    QObject::connect(&host, &net::Peer::due, [&](int seq) {
        dues.push_back(seq);
        // The person answers later, from the event loop, as a window does.
        QTimer::singleShot(1, &host, [&, seq] {
            if (host.match()->held() + 1 != seq)
                return;
            refusals.push_back(host.deliver({0, 30}));        // off the meter
            refusals.push_back(host.deliver({24, 5000}));     // a line no rink has
            const net::Choice c = person.choose(host.match()->state(), 1);
            EXPECT_EQ(host.deliver(c), "");
        });
    });
    int outOfTurn = 0;
    QObject::connect(&host, &net::Peer::played, [&](int) {
        if (host.match()->sideDue() == 2 && !host.deliver({24, 30}).empty())
            ++outOfTurn;
    });
    const bool ended = runUntil([&] { return host.outcome().kind != net::PeerOutcome::Kind::playing &&
                                      join.outcome().kind != net::PeerOutcome::Kind::playing; });
    ASSERT_TRUE(ended) << "held " << (host.match() ? host.match()->held() : -1) << ", due " << dues.size()
                       << ", " << join.outcome().message;
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed) << host.outcome().message;
    EXPECT_EQ(join.outcome().kind, net::PeerOutcome::Kind::agreed) << join.outcome().message;
    ASSERT_FALSE(dues.empty());
    int own = 0;
    for (int seq = 1; seq <= host.match()->held(); ++seq)
        own += host.match()->sideOf(seq) == 1;
    EXPECT_EQ(static_cast<int>(dues.size()), own);
    EXPECT_GT(outOfTurn, 0);
    EXPECT_EQ(refusals.size(), 2 * dues.size());
    for (const std::string& why : refusals)
        EXPECT_NE(why, "");
    EXPECT_NE(host.deliver({24, 30}), "") << "after the match";
}

// Leaving the match tells the other side, and both keep it as abandoned.
TEST(NetPeer, StopTellsTheOtherSide)
{
    net::Peer host(hostOptions());
    ASSERT_EQ(host.start(), "");
    net::Peer join(joinOptions(host));
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(runUntil([&] { return host.match() && host.match()->held() >= 3; }));
    join.stop("the person left the match");
    EXPECT_EQ(join.outcome().kind, net::PeerOutcome::Kind::abandoned);
    ASSERT_TRUE(runUntil([&] { return host.outcome().kind != net::PeerOutcome::Kind::playing; }));
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::abandoned);
    EXPECT_NE(host.outcome().message.find("the person left the match"), std::string::npos)
        << host.outcome().message;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
