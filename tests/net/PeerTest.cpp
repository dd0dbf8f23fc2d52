// Two peers of a network match in one process, on 127.0.0.1 only.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
