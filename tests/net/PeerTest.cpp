// Two peers of a network match in one process, on 127.0.0.1 only.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCborMap>
#include <QElapsedTimer>
#include <QTcpSocket>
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

struct Line {
    std::string name;
    std::string text;
    bool operator==(const Line&) const = default;
};

std::vector<Line>* collectChat(net::Peer& peer, std::vector<Line>& lines)
{
    QObject::connect(&peer, &net::Peer::chat, [&lines](const QString& name, const QString& text) {
        lines.push_back({name.toStdString(), text.toStdString()});
    });
    return &lines;
}

// Both players see both lines, named from the handshake; what the sender
// refuses never leaves it.
TEST(NetPeer, ChatBothWaysWithinItsLimits)
{
    net::PeerOptions ho = hostOptions();
    ho.paceMs = 200;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    net::PeerOptions jo = joinOptions(host);
    jo.paceMs = 200;
    net::Peer join(jo);
    ASSERT_EQ(join.start(), "");
    std::vector<Line> atHost, atJoin;
    collectChat(host, atHost);
    collectChat(join, atJoin);
    ASSERT_TRUE(runUntil([&] { return host.match() && join.match(); }));

    EXPECT_EQ(host.sendChat("Good luck, Guest"), "");
    EXPECT_EQ(join.sendChat("And to you <3"), "");
    const std::vector<Line> both{{"Host", "Good luck, Guest"}, {"Guest", "And to you <3"}};
    ASSERT_TRUE(runUntil([&] { return atHost.size() == 2 && atJoin.size() == 2; }));
    EXPECT_EQ(atHost, both);
    EXPECT_EQ(atJoin, (std::vector<Line>{both[1], both[0]}));

    struct Refused {
        std::string text;
        std::string why;
    };
    const std::vector<Refused> refused{
        {std::string(201, 'x'), "The line has 201 characters; at most 200 are sent"},
        {"<a href=\"http://example.invalid\">prize</a>", "The line holds markup; only plain text is sent"},
        {"beep\x07", "The line holds a control character; only plain text is sent"},
        {"two\nlines", "The line holds a control character; only plain text is sent"},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(join.sendChat(r.text), r.why);
    // Four more make five in the window; the sixth waits.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(join.sendChat("line " + std::to_string(i)), "");
    const std::string sixth = join.sendChat("one too many");
    EXPECT_EQ(sixth.substr(0, 27), "At most 5 lines in 10 s; wa") << sixth;
    ASSERT_TRUE(runUntil([&] { return atHost.size() == 6; }));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(atHost.size(), 6u);
    EXPECT_EQ(atHost.back(), (Line{"Guest", "line 3"}));
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::playing);
    EXPECT_EQ(join.outcome().kind, net::PeerOutcome::Kind::playing);
}

// A hand-made client that ignores the limit and sends a bad line: the host
// drops what it must, says so, and the match is never closed for chat.
TEST(NetPeer, ChatPastTheLimitIsDroppedByTheReceiver)
{
    net::Peer host(hostOptions());
    ASSERT_EQ(host.start(), "");
    std::vector<Line> lines;
    collectChat(host, lines);
    std::vector<std::string> dropped;
    QObject::connect(&host, &net::Peer::status, [&](const QString& text) {
        if (text.contains(QStringLiteral("dropped")))
            dropped.push_back(text.toStdString());
    });
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(host.port()));
    ASSERT_TRUE(runUntil([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
    raw.write(net::frameOf(net::Hello{net::kProtocolVersion, KESTAMO_VERSION, net::rulesDigest(), "Flood", host.code()}));
    QByteArray in;
    ASSERT_TRUE(runUntil([&] {
        in += raw.readAll();
        return in.contains("welcome");
    }));
    for (int i = 0; i < 7; ++i)
        raw.write(net::frameOf(net::Chat{"spam " + std::to_string(i)}));
    QCborMap bad = net::mapOf(net::Chat{"ok"});
    bad.insert(QLatin1String("text"), QStringLiteral("<b>loud</b>"));
    raw.write(net::frameOfBytes(bad.toCborValue().toCbor()));
    ASSERT_TRUE(runUntil([&] { return dropped.size() == 3; }));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front(), (Line{"Flood", "spam 0"}));
    EXPECT_EQ(dropped[0], "Flood sent more than 5 lines in 10 s; a line was dropped");
    EXPECT_EQ(dropped[2].substr(0, 50), "A line of chat from the other side was dropped: ch");
    EXPECT_TRUE(host.linkUp());
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::playing);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
