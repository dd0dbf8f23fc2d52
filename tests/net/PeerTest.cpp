// Two peers of a network match in one process, on 127.0.0.1 only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QCborMap>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/peer/Peer.h"
#include "net/protocol/SessionFile.h"
#include "net/peer/Watcher.h"
#include "net/link/LinkPair.h"
#include "net/link/TcpLink.h"

namespace {

using namespace kestamo;

enum class Carrier { tcp, pair };

void PrintTo(Carrier c, std::ostream* os) { *os << (c == Carrier::tcp ? "tcp" : "pair"); }

// What carries the links of the test now: TCP on 127.0.0.1, or each host a
// place of its own in this process.
Carrier gCarrier = Carrier::tcp;

// The tests that do not look at sockets themselves run over TCP and over an
// in-process pair of links: the conversations above cannot tell them apart.
class NetPeerOver : public testing::TestWithParam<Carrier> {
protected:
    void SetUp() override { gCarrier = GetParam(); }
    void TearDown() override { gCarrier = Carrier::tcp; }
};

net::PeerOptions hostOptions()
{
    net::PeerOptions o;
    if (gCarrier == Carrier::pair)
        o.place = std::make_shared<net::LocalPlace>();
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
    o.place = gCarrier == Carrier::pair ? host.place() : nullptr;
    o.host = false;
    o.address = QStringLiteral("127.0.0.1");
    o.port = host.port();
    o.code = host.code();
    o.name = "Guest";
    o.player = [](const green::MatchState&, int) { return net::Choice{26, -45}; };
    return o;
}

// Runs the event loop until `done` or `most` ms, whichever is first.
template <class Done>
bool runUntil(Done done, int most = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < most)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    return done();
}

// A window closed in the middle of a match destroys its peer with the link up:
// nothing of the peer may run once it is going, and the other side sees the loss.
TEST_P(NetPeerOver, DestroyedInTheMiddleOfAMatch)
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

void PrintTo(const Line& l, std::ostream* os) { *os << l.name << ": " << l.text; }

std::vector<Line>* collectChat(net::Peer& peer, std::vector<Line>& lines)
{
    QObject::connect(&peer, &net::Peer::chat, [&lines](const QString& name, const QString& text) {
        lines.push_back({name.toStdString(), text.toStdString()});
    });
    return &lines;
}

// Both players see both lines, named from the handshake; what the sender
// refuses never leaves it.
TEST_P(NetPeerOver, ChatBothWaysWithinItsLimits)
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

// A hand-made client that ignores the limit and sends lines that cannot be
// read: the host drops what it must, says so once a window however many go,
// and the match is never closed for chat.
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
    for (int i = 0; i < 300; ++i)
        raw.write(net::frameOf(net::Chat{"spam " + std::to_string(i)}));
    // Markup, text that is not UTF-8, and a line 10,000 arrays deep.
    QCborMap bad = net::mapOf(net::Chat{"ok"});
    bad.insert(QLatin1String("text"), QStringLiteral("<b>loud</b>"));
    raw.write(net::frameOfBytes(bad.toCborValue().toCbor()));
    const QByteArray chatHead = QByteArray::fromHex("a2647479706564636861746474657874");  // {"type":"chat","text":
    raw.write(net::frameOfBytes(chatHead + QByteArray::fromHex("62c328")));
    raw.write(net::frameOfBytes(chatHead + QByteArray(10000, '\x81') + QByteArray(1, '\0')));
    ASSERT_TRUE(runUntil([&] { return dropped.size() == 2; }));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front(), (Line{"Flood", "spam 0"}));
    ASSERT_EQ(dropped.size(), 2u) << dropped.back();
    EXPECT_EQ(dropped[0], "Flood sent more than 5 lines in 10 s; a line was dropped");
    EXPECT_EQ(dropped[1].substr(0, 50), "A line of chat from the other side was dropped: ch");
    EXPECT_TRUE(host.linkUp());
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::playing) << host.outcome().message;
}

// Both sides thought by computer players, so the match comes to its end.
void playByComputer(net::PeerOptions& o, int code)
{
    auto seat = std::make_shared<net::ComputerSeat>(code, static_cast<std::uint64_t>(code) * 7919);
    o.player = [seat](const green::MatchState& s, int side) { return seat->choose(s, side); };
}

net::WatcherOptions watcherOptions(const net::Peer& host, const std::string& name)
{
    net::WatcherOptions o;
    if (gCarrier == Carrier::pair)
        o.place = host.place();
    o.address = QStringLiteral("127.0.0.1");
    o.port = host.port();
    o.code = host.code();
    o.name = name;
    return o;
}

// Messages a hand-made client reads off its socket.
std::vector<net::Message> readAll(QTcpSocket& socket, net::FrameReader& reader)
{
    reader.feed(socket.readAll());
    std::vector<net::Message> out;
    QByteArray body;
    while (reader.next(body) == net::FrameReader::Next::frame)
        if (const net::ReadMessage read = net::readMessage(body); read.message)
            out.push_back(*read.message);
    return out;
}

// A watcher that comes in during the third end is sent the match so far,
// follows every bowl on its own rules and ends on the players' digest; its
// chat reaches both players and theirs reaches it.
TEST_P(NetPeerOver, AWatcherJoiningInTheThirdEndEndsOnTheSameDigest)
{
    net::PeerOptions ho = hostOptions();
    ho.setup.shots = 9;
    ho.paceMs = 20;
    ho.allowWatchers = true;
    playByComputer(ho, 12);
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    net::PeerOptions jo = joinOptions(host);
    jo.paceMs = 20;
    playByComputer(jo, 6);
    net::Peer join(jo);
    ASSERT_EQ(join.start(), "");
    std::vector<Line> atHost, atJoin, atWatcher;
    collectChat(host, atHost);
    collectChat(join, atJoin);
    ASSERT_TRUE(runUntil([&] { return host.match() && host.match()->end() >= 3; }, 30000));
    ASSERT_FALSE(host.match()->over()) << "the match ended before the third end";

    net::Watcher watcher(watcherOptions(host, "Cy"));
    QObject::connect(&watcher, &net::Watcher::chat, [&](const QString& name, const QString& text) {
        atWatcher.push_back({name.toStdString(), text.toStdString()});
    });
    ASSERT_EQ(watcher.start(), "");
    ASSERT_TRUE(runUntil([&] { return watcher.match() != nullptr; }));
    EXPECT_EQ(host.watchers(), 1);
    EXPECT_EQ(watcher.setup().name1, "Host");
    EXPECT_EQ(watcher.setup().name2, "Guest");
    EXPECT_EQ(watcher.sendChat("Shot, Host!"), "");
    EXPECT_EQ(host.sendChat("Thanks, Cy"), "");
    ASSERT_TRUE(runUntil([&] {
        return host.outcome().kind != net::PeerOutcome::Kind::playing &&
               join.outcome().kind != net::PeerOutcome::Kind::playing &&
               watcher.outcome().kind != net::WatchOutcome::Kind::watching;
    }, 60000)) << "host: " << host.outcome().message << " (held " << host.match()->held() << ")\njoiner: "
                << join.outcome().message << "\nwatcher: " << watcher.outcome().message << " (held "
                << (watcher.match() ? watcher.match()->held() : -1) << ")";
    ASSERT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed) << host.outcome().message;
    ASSERT_EQ(watcher.outcome().kind, net::WatchOutcome::Kind::agreed) << watcher.outcome().message;
    EXPECT_EQ(watcher.outcome().digest, host.outcome().digest);
    EXPECT_EQ(watcher.outcome().digest, join.outcome().digest);
    EXPECT_EQ(watcher.outcome().shots1, host.outcome().shots1);
    EXPECT_EQ(watcher.outcome().shots2, host.outcome().shots2);

    const Line fromCy{"Cy (watching)", "Shot, Host!"};
    const Line fromHost{"Host", "Thanks, Cy"};
    // Each sees its own line at once and the other when it comes: the order may differ.
    for (std::vector<Line>* lines : {&atHost, &atJoin, &atWatcher}) {
        std::sort(lines->begin(), lines->end(), [](const Line& a, const Line& b) { return a.name < b.name; });
        EXPECT_EQ(*lines, (std::vector<Line>{fromCy, fromHost}));
    }
}

// Who is let in as a watcher: only with the code, only when the host allows
// watchers, and never a ninth.
TEST_P(NetPeerOver, WatchersAtTheDoor)
{
    net::PeerOptions closed = hostOptions();
    net::Peer noWatchers(closed);
    ASSERT_EQ(noWatchers.start(), "");
    net::PeerOptions open = hostOptions();
    open.allowWatchers = true;
    net::Peer host(open);
    ASSERT_EQ(host.start(), "");

    auto refusal = [](net::WatcherOptions o) {
        net::Watcher w(std::move(o));
        EXPECT_EQ(w.start(), "");
        EXPECT_TRUE(runUntil([&] { return w.outcome().kind != net::WatchOutcome::Kind::watching; }));
        EXPECT_EQ(w.outcome().kind, net::WatchOutcome::Kind::refused);
        return w.outcome().message;
    };
    EXPECT_EQ(refusal(watcherOptions(noWatchers, "Cy")), "The host refused: The host does not allow watchers");
    net::WatcherOptions wrong = watcherOptions(host, "Cy");
    wrong.code = host.code() == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    EXPECT_EQ(refusal(wrong), "The host refused: Wrong join code");

    std::vector<std::unique_ptr<net::Watcher>> eight;
    for (int i = 0; i < 8; ++i) {
        eight.push_back(std::make_unique<net::Watcher>(watcherOptions(host, "W" + std::to_string(i))));
        ASSERT_EQ(eight.back()->start(), "");
    }
    ASSERT_TRUE(runUntil([&] { return host.watchers() == 8; }));
    EXPECT_EQ(refusal(watcherOptions(host, "Ninth")),
              "The host refused: The host already has 8 watchers, the most it takes");
    // Watchers are no player: the seat is still free, and the eight see the match begin.
    net::Peer join(joinOptions(host));
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(runUntil([&] {
        for (const auto& w : eight)
            if (!w->match() || w->match()->held() < 2)
                return false;
        return true;
    }));
    for (const auto& w : eight)
        EXPECT_EQ(w->outcome().kind, net::WatchOutcome::Kind::watching) << w->outcome().message;
}

// A watcher that bowls is told why and let go; the match goes on to its end
// as if it had never come.
TEST(NetPeer, AWatchersDeliveryIsRefusedAndTheMatchGoesOn)
{
    net::PeerOptions ho = hostOptions();
    ho.setup.shots = 5;
    ho.paceMs = 20;
    ho.allowWatchers = true;
    playByComputer(ho, 12);
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    net::PeerOptions jo = joinOptions(host);
    jo.paceMs = 20;
    playByComputer(jo, 6);
    net::Peer join(jo);
    ASSERT_EQ(join.start(), "");
    std::vector<std::string> said;
    QObject::connect(&host, &net::Peer::status, [&](const QString& text) { said.push_back(text.toStdString()); });
    ASSERT_TRUE(runUntil([&] { return host.match() && host.match()->held() >= 2; }));

    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(host.port()));
    ASSERT_TRUE(runUntil([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
    raw.write(net::frameOf(
        net::Hello{net::kProtocolVersion, KESTAMO_VERSION, net::rulesDigest(), "Sly", host.code(), true}));
    net::FrameReader reader;
    std::vector<net::Message> got;
    ASSERT_TRUE(runUntil([&] {
        for (const net::Message& m : readAll(raw, reader))
            got.push_back(m);
        return got.size() >= 2 && std::holds_alternative<net::Begin>(got[1]);
    }));
    const net::Delivery cheat = host.match()->next(net::Choice{50, 0});
    raw.write(net::frameOf(cheat));
    std::string stop;
    ASSERT_TRUE(runUntil([&] {
        for (const net::Message& m : readAll(raw, reader))
            if (const auto* s = std::get_if<net::Stop>(&m))
                stop = s->reason;
        return !stop.empty() && raw.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(stop, "A watcher does not bowl: the delivery is refused and the watcher let go");
    EXPECT_EQ(host.watchers(), 0);
    EXPECT_NE(std::find(said.begin(), said.end(),
                        "Sly, a watcher, was let go: A watcher does not bowl: the delivery is refused and the "
                        "watcher let go"),
              said.end());
    ASSERT_TRUE(runUntil([&] { return host.outcome().kind != net::PeerOutcome::Kind::playing; }, 60000));
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed) << host.outcome().message;
    EXPECT_EQ(join.outcome().digest, host.outcome().digest);
}

// A watcher's heartbeats never stand in for the other player's: a joiner gone
// is awaited and the match abandoned with a watcher still linked, who is told.
TEST_P(NetPeerOver, WatchersNeverKeepTheOtherPlayerAlive)
{
    net::PeerOptions ho = hostOptions();
    ho.allowWatchers = true;
    ho.paceMs = 50;
    ho.times.heartbeatMs = 200;
    ho.times.lostMs = 1000;
    ho.times.abandonMs = 2000;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    auto join = std::make_unique<net::Peer>(joinOptions(host));
    ASSERT_EQ(join->start(), "");
    net::WatcherOptions wo = watcherOptions(host, "Cy");
    wo.times.heartbeatMs = 200;
    net::Watcher watcher(wo);
    ASSERT_EQ(watcher.start(), "");
    ASSERT_TRUE(runUntil([&] { return watcher.match() && watcher.match()->held() >= 2; }));
    bool lost = false;
    QObject::connect(&host, &net::Peer::status, [&](const QString& text) {
        lost = lost || text.startsWith(QStringLiteral("The link is lost"));
    });
    join.reset();
    ASSERT_TRUE(runUntil([&] { return host.outcome().kind != net::PeerOutcome::Kind::playing; }));
    EXPECT_TRUE(lost);
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::abandoned) << host.outcome().message;
    ASSERT_TRUE(runUntil([&] { return watcher.outcome().kind != net::WatchOutcome::Kind::watching; }));
    EXPECT_EQ(watcher.outcome().kind, net::WatchOutcome::Kind::ended);
    EXPECT_EQ(watcher.outcome().message,
              "The match ended without a result: No word from the other side for 2 s: the match is abandoned");
}

// A person's side: the peer tells when it is due and waits for deliver(),
// which is checked as any delivery is; the match ends agreed.
TEST_P(NetPeerOver, APersonBowlsWhenDueAndOnlyThen)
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
TEST_P(NetPeerOver, StopTellsTheOtherSide)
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

// A side whose owner keeps the session until the record has the match finds
// it marked with how the match ended; a side that does not finds none. A
// session so marked is never played on again.
// A short singles match both sides' computers play to its end, at once.
net::PeerOptions quickHost()
{
    net::PeerOptions o = hostOptions();
    o.setup.format = green::Format::singles;
    o.setup.shots = 3;
    o.paceMs = 0;
    playByComputer(o, 8);
    return o;
}
net::PeerOptions quickJoin(const net::Peer& host)
{
    net::PeerOptions o = joinOptions(host);
    o.paceMs = 0;
    playByComputer(o, 7);
    return o;
}
bool bothEnded(const net::Peer& host, const net::Peer& join)
{
    return runUntil(
        [&] {
            return host.outcome().kind != net::PeerOutcome::Kind::playing &&
                   join.outcome().kind != net::PeerOutcome::Kind::playing;
        },
        60000);
}

TEST_P(NetPeerOver, ASessionKeptAtTheEndSaysHowTheMatchEnded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    net::PeerOptions ho = quickHost();
    ho.sessionFile = dir.filePath(QStringLiteral("host.session"));
    ho.sessionKeptAtEnd = true;
    ho.allowWatchers = true;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    net::PeerOptions jo = quickJoin(host);
    jo.sessionFile = dir.filePath(QStringLiteral("join.session"));
    net::Peer join(jo);
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(bothEnded(host, join));
    ASSERT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed);

    EXPECT_FALSE(QFile::exists(jo.sessionFile));
    const net::SessionRead read = net::loadSession(ho.sessionFile);
    ASSERT_TRUE(read.session) << read.error;
    EXPECT_EQ(read.session->ended, "agreed");
    EXPECT_EQ(read.session->finishedAt, host.outcome().finishedAt);
    EXPECT_TRUE(read.session->allowWatchers);
    const net::RebuiltMatch rebuilt = net::rebuildMatch(*read.session);
    ASSERT_TRUE(rebuilt.match) << rebuilt.error;
    EXPECT_TRUE(rebuilt.match->over());
    EXPECT_EQ(rebuilt.match->logDigest(), host.outcome().digest);

    net::PeerOptions again = hostOptions();
    again.sessionFile = ho.sessionFile;
    net::Peer late(again);
    EXPECT_NE(late.start().find("its match has ended (agreed)"), std::string::npos);
}

// A connection that never says hello is refused with the reason once the
// first frame's time is up; the door stays open and the next joiner plays.
TEST(NetPeer, AHandshakeNotFinishedInTimeIsDropped)
{
    net::PeerOptions ho = quickHost();
    ho.times.firstFrameMs = 1000;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(host.port()));
    net::FrameReader reader;
    std::vector<net::Message> told;
    ASSERT_TRUE(runUntil([&] {
        for (const net::Message& m : readAll(silent, reader))
            told.push_back(m);
        return silent.state() == QAbstractSocket::UnconnectedState;
    }));
    ASSERT_EQ(told.size(), 1u);
    const auto* refused = std::get_if<net::Refuse>(&told.front());
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->reason, "no hello within 1 s");
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::playing);

    net::Peer join(quickJoin(host));
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(bothEnded(host, join));
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed);
}

net::Hello helloWith(const std::string& code, bool watch = false)
{
    return net::Hello{net::kProtocolVersion, KESTAMO_VERSION, net::rulesDigest(), "Stranger", code, watch};
}

std::string wrongCode(const net::Peer& host) { return host.code() == "AAAAAA" ? "BBBBBB" : "AAAAAA"; }

// A socket on 127.0.0.0/8 that comes from `from`, connected to the host.
std::unique_ptr<QTcpSocket> dial(const net::Peer& host, const char* from)
{
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(QString::fromLatin1(from)), 0);
    s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(host.port()));
    // A connection refused at once may be closed again before it is seen open.
    runUntil([&] {
        return s->state() != QAbstractSocket::HostLookupState && s->state() != QAbstractSocket::ConnectingState;
    });
    return s;
}

// The host's first answer to a hello from `from`: a refusal's reason, or the
// type of what it sent instead.
std::string knock(const net::Peer& host, const net::Hello& h, const char* from = "127.0.0.1")
{
    const std::unique_ptr<QTcpSocket> s = dial(host, from);
    s->write(net::frameOf(h));
    net::FrameReader reader;
    std::string answer;
    runUntil([&] {
        for (const net::Message& m : readAll(*s, reader))
            if (answer.empty())
                answer = std::holds_alternative<net::Refuse>(m) ? std::get<net::Refuse>(m).reason
                                                                : std::string(net::typeName(m));
        return !answer.empty() || s->state() == QAbstractSocket::UnconnectedState;
    });
    return answer;
}

// Every other refusal comes before the code is judged, so none of them tells
// whether a code was right; only the last says the code is wrong.
TEST(NetPeer, TheJoinCodeIsJudgedLastOfAll)
{
    net::Peer noWatchers(hostOptions());
    ASSERT_EQ(noWatchers.start(), "");
    net::Peer playing(quickHost());
    ASSERT_EQ(playing.start(), "");
    net::PeerOptions jo = quickJoin(playing);
    jo.paceMs = 100;
    net::Peer join(jo);
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(runUntil([&] { return playing.match() != nullptr; }));

    auto with = [&](net::Hello h, auto change) {
        change(h);
        return h;
    };
    const net::Hello wrong = helloWith(wrongCode(noWatchers));
    struct Case {
        const net::Peer* host;
        net::Hello hello;
        std::string refusal;
    };
    const std::vector<Case> cases{
        {&noWatchers, with(wrong, [](net::Hello& h) { h.watch = true; }), "The host does not allow watchers"},
        {&noWatchers, with(wrong, [](net::Hello& h) { h.protocol = 2; }), "The host speaks protocol 1; this speaks 2"},
        {&noWatchers, with(wrong, [](net::Hello& h) { h.version = "0.1"; }),
         std::string("The host plays Kestamo ") + KESTAMO_VERSION + "; this is 0.1"},
        {&noWatchers, with(wrong, [](net::Hello& h) { h.rules = std::string(64, '0'); }),
         "The host's rules differ from this program's"},
        {&playing, helloWith(wrongCode(playing)), "The host is already playing"},
        {&noWatchers, wrong, "Wrong join code"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(knock(*c.host, c.hello), c.refusal);
}

// Wrong codes: a few from an address are mistakes; then the address waits,
// twice as long after each more, its right code included, while others come
// in; the host's person is told once. All addresses together get a number
// of wrong codes a minute, past which no code is judged.
TEST(NetPeer, GuessingTheCodeMakesTheAddressWait)
{
    net::PeerOptions ho = hostOptions();
    ho.door.firstWaitMs = 300;
    ho.allowWatchers = true;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    std::vector<std::string> told;
    QObject::connect(&host, &net::Peer::guessing, [&](const QString& text) { told.push_back(text.toStdString()); });
    const std::string waitFromHere = "Too many wrong join codes from this address; try again in ";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(knock(host, helloWith(wrongCode(host))), "Wrong join code") << i;
    EXPECT_EQ(knock(host, helloWith(host.code())).substr(0, waitFromHere.size()), waitFromHere);
    EXPECT_EQ(knock(host, helloWith(host.code(), true)).substr(0, waitFromHere.size()), waitFromHere);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Someone at 127.0.0.1 is guessing the join code; that address must wait longer after "
                       "each wrong one");
    // Its wait over, the address has its right code judged again.
    std::string answer;
    EXPECT_TRUE(runUntil([&] {
        answer = knock(host, helloWith(host.code()));
        return answer != "" && answer.substr(0, waitFromHere.size()) != waitFromHere;
    }));
    EXPECT_EQ(answer, "welcome");
    EXPECT_EQ(told.size(), 1u);

    // From many addresses: the minute's wrong codes, then nothing is judged.
    net::PeerOptions few = hostOptions();
    few.door.guessesAMinute = 4;
    net::Peer second(few);
    ASSERT_EQ(second.start(), "");
    std::vector<std::string> toldSecond;
    QObject::connect(&second, &net::Peer::guessing,
                     [&](const QString& text) { toldSecond.push_back(text.toStdString()); });
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
        EXPECT_EQ(knock(second, helloWith(wrongCode(second)), from), "Wrong join code") << from;
    const std::string nobody = "Too many wrong join codes lately; the host judges none for ";
    EXPECT_EQ(knock(second, helloWith(second.code()), "127.0.0.6").substr(0, nobody.size()), nobody);
    EXPECT_EQ(toldSecond, std::vector<std::string>{"Someone is guessing the join code from many addresses; the host "
                                                   "judges no code for a while"});
}

TEST(NetPeer, GuessLimitWaitsDoubleUpToTheLongest)
{
    net::DoorLimits limits;
    limits.freeGuesses = 3;
    limits.firstWaitMs = 1000;
    limits.longestWaitMs = 4000;
    limits.guessesAMinute = 1000;
    net::GuessLimit g(limits);
    const QString a = QStringLiteral("10.0.0.1"), b = QStringLiteral("10.0.0.2");
    bool everyone = false;
    EXPECT_FALSE(g.wrong(a, 0));
    EXPECT_FALSE(g.wrong(a, 0));
    struct Step {
        std::int64_t at;
        std::int64_t wait;  // after a wrong code at `at`
    };
    for (const Step& s : {Step{0, 1000}, Step{1000, 2000}, Step{3000, 4000}, Step{7000, 4000}}) {
        EXPECT_TRUE(g.wrong(a, s.at)) << s.at;
        EXPECT_EQ(g.waitMs(a, s.at, everyone), s.wait) << s.at;
        EXPECT_EQ(g.waitMs(b, s.at, everyone), 0) << s.at;
    }
    // Long quiet after its last wait or wrong code, an address has its free
    // guesses again; and so has one that gave the right code.
    EXPECT_FALSE(g.wrong(a, 11000 + 4001));
    EXPECT_FALSE(g.wrong(b, 0));
    EXPECT_FALSE(g.wrong(b, 1));
    EXPECT_FALSE(g.wrong(b, 5002)) << "quiet since its last wrong code";
    EXPECT_FALSE(g.wrong(b, 5003));
    g.right(b);
    EXPECT_FALSE(g.wrong(b, 5004));
    EXPECT_FALSE(g.wrong(b, 5005));
    EXPECT_TRUE(g.wrong(b, 5006));

    // One machine's addresses are one stranger: an IPv6 /64, an IPv4 however written.
    struct Key {
        const char* address;
        const char* key;
    };
    for (const Key& k : {Key{"::ffff:127.0.0.2", "127.0.0.2"}, Key{"127.0.0.2", "127.0.0.2"},
                         Key{"2001:db8::1", "2001:db8::/64"}, Key{"2001:db8::ffff:1", "2001:db8::/64"},
                         Key{"2001:db8:0:1::1", "2001:db8:0:1::/64"}})
        EXPECT_EQ(net::addressKey(QHostAddress(QString::fromLatin1(k.address))).toStdString(), k.key);
}

constexpr int kMaxWatchersClosing = net::kMaxWatchers;

int openDescriptors() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).count()) - 2; }

// Idle connections hold a descriptor each: a few from one address, a number
// in all, the one waiting longest making room for the newest; a real joiner
// still comes in and plays.
TEST(NetPeer, IdleConnectionsAreCappedAndAJoinerStillGetsIn)
{
    net::PeerOptions ho = quickHost();
    ho.door.waiting = 12;
    ho.door.waitingPerAddress = 3;
    ho.times.firstFrameMs = 60000;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    const int before = openDescriptors();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    std::vector<std::string> addresses;
    for (int a = 2; a < 12; ++a)
        addresses.push_back("127.0.0." + std::to_string(a));
    for (const std::string& from : addresses)
        for (int i = 0; i < 4; ++i)
            idle.push_back(dial(host, from.c_str()));
    std::map<std::string, int> refusals;
    std::vector<net::FrameReader> readers(idle.size());
    auto settle = [&] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (std::size_t i = 0; i < idle.size(); ++i)
            for (const net::Message& m : readAll(*idle[i], readers[i]))
                if (const auto* r = std::get_if<net::Refuse>(&m))
                    ++refusals[r->reason];
    };
    settle();
    const auto stillOpen = [&] {
        return std::count_if(idle.begin(), idle.end(),
                             [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
    };
    EXPECT_EQ(stillOpen(), 12);
    EXPECT_EQ(refusals["Too many connections from this address are waiting for their hello"], 10);
    EXPECT_EQ(refusals["The host has too many connections waiting for their hello"], 18);
    // Ours still open and the host's ends of them, and little else.
    EXPECT_LE(openDescriptors() - before, 2 * 12 + 4);

    net::Peer join(quickJoin(host));
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(bothEnded(host, join));
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed) << host.outcome().message;
}

// A link that sends past its budget: a player's match stops with the reason,
// a watcher is let go and the match goes on.
TEST(NetPeer, AFloodStopsTheMatchOrLetsTheWatcherGo)
{
    struct Case {
        const char* what;
        bool watcher;
        int frames;  // heartbeats
        int big;     // frames of 60,000 bytes
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a joiner's heartbeats", false, 3000, 0, "more than 2000 frames or 1024 KiB in a second"},
        {"a joiner's big frames", false, 0, 20, "more than 2000 frames or 1024 KiB in a second"},
        {"a watcher's heartbeats", true, 300, 0, "the watcher sent more than 200 frames or 256 KiB in a second"},
        {"a watcher's big frames", true, 0, 10, "the watcher sent more than 200 frames or 256 KiB in a second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net::PeerOptions ho = hostOptions();
        ho.allowWatchers = true;
        net::Peer host(ho);
        ASSERT_EQ(host.start(), "");
        std::unique_ptr<net::Peer> join;
        if (c.watcher) {
            join = std::make_unique<net::Peer>(joinOptions(host));
            ASSERT_EQ(join->start(), "");
            ASSERT_TRUE(runUntil([&] { return host.match() != nullptr; }));
        }
        std::vector<std::string> said;
        QObject::connect(&host, &net::Peer::status, [&](const QString& t) { said.push_back(t.toStdString()); });
        const std::unique_ptr<QTcpSocket> raw = dial(host, "127.0.0.1");
        raw->write(net::frameOf(helloWith(host.code(), c.watcher)));
        net::FrameReader reader;
        std::vector<net::Message> got;
        ASSERT_TRUE(runUntil([&] {
            for (const net::Message& m : readAll(*raw, reader))
                got.push_back(m);
            return !got.empty();
        }));
        QByteArray flood;
        for (int i = 0; i < c.frames; ++i)
            flood += net::frameOf(net::Heartbeat{0});
        // Frames near the cap that are no message: only the bytes' budget stops them first.
        QCborMap big;
        big.insert(QLatin1String("type"), QLatin1String("heartbeat"));
        big.insert(QLatin1String("held"), 0);
        big.insert(QLatin1String("pad"), QByteArray(60000, 'x'));
        for (int i = 0; i < c.big; ++i)
            flood += net::frameOfBytes(big.toCborValue().toCbor());
        raw->write(flood);
        std::string stop;
        ASSERT_TRUE(runUntil([&] {
            for (const net::Message& m : readAll(*raw, reader))
                if (const auto* s = std::get_if<net::Stop>(&m))
                    stop = s->reason;
            return !stop.empty();
        }));
        EXPECT_EQ(stop, c.reason);
        if (c.watcher) {
            EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::playing) << host.outcome().message;
            EXPECT_NE(std::find(said.begin(), said.end(), "Stranger, a watcher, was let go: " + c.reason), said.end());
        } else {
            EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::abandoned);
            EXPECT_EQ(host.outcome().message, "Stopped the match: the other side sent " + c.reason);
        }
    }
}

// Watchers let go for their flood that come straight back, never closing
// their end: the host keeps only the last few waiting to close.
TEST(NetPeer, WatchersLetGoAgainAndAgainHoldFewDescriptors)
{
    net::PeerOptions ho = hostOptions();
    ho.allowWatchers = true;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    int letGo = 0;
    QObject::connect(&host, &net::Peer::status, [&](const QString& t) { letGo += t.contains(QStringLiteral("let go")); });
    const int before = openDescriptors();
    QByteArray flood = net::frameOf(helloWith(host.code(), true));
    for (int i = 0; i < 300; ++i)
        flood += net::frameOf(net::Heartbeat{0});
    std::vector<int> fds;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<quint16>(host.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Plain sockets that are never read: one that saw the host close would close too.
    for (int i = 0; i < 30; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        ASSERT_EQ(::write(fd, flood.constData(), static_cast<std::size_t>(flood.size())), flood.size());
        ASSERT_TRUE(runUntil([&] { return letGo == i + 1; }));
    }
    EXPECT_LE(openDescriptors() - before, 30 + kMaxWatchersClosing + 2);
    for (const int fd : fds)
        ::close(fd);
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::playing);
}

// Bowls and digests new to a side move the match and are paced by it: two
// computers playing as fast as they can stay within a budget of 20 frames
// a second, which a handful of heartbeats more would pass.
TEST_P(NetPeerOver, AMatchAtFullSpeedIsNoFlood)
{
    net::PeerOptions ho = quickHost();
    ho.setup.format = green::Format::pairs;
    ho.setup.shots = 9;
    ho.door.linkFrames = 20;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    net::PeerOptions jo = quickJoin(host);
    jo.door.linkFrames = 20;
    net::Peer join(jo);
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(bothEnded(host, join));
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed) << host.outcome().message;
    EXPECT_EQ(join.outcome().kind, net::PeerOutcome::Kind::agreed) << join.outcome().message;
    EXPECT_GT(host.match()->held(), 20);
}

// Frames read in one go are handled a few at a time, each turn asked for at
// once: the last is handled though no more bytes ever come.
TEST(NetPeer, FramesAlreadyReadAreHandledWithoutMoreBytes)
{
    net::Peer host(hostOptions());
    ASSERT_EQ(host.start(), "");
    std::vector<Line> lines;
    collectChat(host, lines);
    const std::unique_ptr<QTcpSocket> raw = dial(host, "127.0.0.1");
    QByteArray all = net::frameOf(helloWith(host.code()));
    for (int i = 0; i < 500; ++i)
        all += net::frameOf(net::Heartbeat{0});
    all += net::frameOf(net::Chat{"the last frame"});
    raw->write(all);
    EXPECT_TRUE(runUntil([&] { return !lines.empty(); }, 5000));
    EXPECT_EQ(lines, (std::vector<Line>{{"Stranger", "the last frame"}}));
}

// Between a joiner and the host on 127.0.0.1: passes every frame on, but the
// first nonce revealed by the side it watches cuts both links instead.
class NonceCutter : public QObject {
public:
    NonceCutter(int hostPort, bool hostsNonce) : hostPort_(hostPort), hostsNonce_(hostsNonce)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, &NonceCutter::accept);
    }
    int port() const { return server_.serverPort(); }
    bool cut = false;

private:
    void accept()
    {
        while (QTcpSocket* in = server_.nextPendingConnection()) {
            in->setParent(this);
            auto* out = new QTcpSocket(this);
            out->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(hostPort_));
            // What is still to be written goes before the close.
            connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
            connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            pass(in, out, !hostsNonce_);
            pass(out, in, hostsNonce_);
        }
    }

    // Frames from `from` to `to`; written before the host answers, they wait
    // in the socket until it does.
    void pass(QTcpSocket* from, QTcpSocket* to, bool watched)
    {
        auto reader = std::make_shared<net::FrameReader>();
        connect(from, &QTcpSocket::readyRead, to, [this, from, to, watched, reader] {
            reader->feed(from->readAll());
            QByteArray body;
            while (reader->next(body) == net::FrameReader::Next::frame) {
                const net::ReadMessage read = net::readMessage(body);
                ASSERT_TRUE(read.message) << read.error;
                if (watched && !cut && std::holds_alternative<net::Reveal>(*read.message)) {
                    cut = true;
                    from->abort();
                    to->abort();
                    return;
                }
                to->write(net::frameOf(*read.message));
            }
        });
    }

    int hostPort_;
    bool hostsNonce_;
    QTcpServer server_;
};

// The link lost while the seed is agreed: when the host has it and the joiner
// has not, the joiner comes back with its token and is given the host's nonce
// again; when the host never had the joiner's nonce, the joiner starts again
// from its hello. Either way the match is played to an agreed end.
TEST(NetPeer, ALinkLostWhileTheSeedIsAgreedIsTakenUp)
{
    for (const bool hostsNonce : {true, false}) {
        SCOPED_TRACE(hostsNonce ? "the host's nonce lost" : "the joiner's nonce lost");
        net::Peer host(quickHost());
        ASSERT_EQ(host.start(), "");
        NonceCutter cutter(host.port(), hostsNonce);
        net::PeerOptions jo = quickJoin(host);
        jo.port = cutter.port();
        jo.times.retryMs = 50;
        net::Peer join(jo);
        ASSERT_EQ(join.start(), "");
        ASSERT_TRUE(bothEnded(host, join));
        EXPECT_TRUE(cutter.cut);
        EXPECT_EQ(join.outcome().kind, net::PeerOutcome::Kind::agreed) << join.outcome().message;
        EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed) << host.outcome().message;
        EXPECT_EQ(join.outcome().digest, host.outcome().digest);
        // Only a match the host had begun is resumed.
        EXPECT_EQ(join.resumes(), hostsNonce ? 1 : 0);
    }
}

// Heartbeats mark the session alive without writing it: the file keeps its
// inode and its bytes while its time moves on. A start counts the wait from
// that mark, so a match whose last bowl is old but whose side was alive a
// moment ago is taken up, and one never marked since is not.
TEST_P(NetPeerOver, HeartbeatsMarkTheSessionWithoutWritingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nobody bowls: after the match begins only heartbeats pass.
    auto idle = [&dir](net::PeerOptions o, const char* file) {
        o.player = nullptr;
        o.person = true;
        o.times.heartbeatMs = 50;
        o.sessionFile = dir.filePath(QString::fromLatin1(file));
        return o;
    };
    auto host = std::make_unique<net::Peer>(idle(hostOptions(), "host.session"));
    ASSERT_EQ(host->start(), "");
    const net::PeerOptions jo = idle(joinOptions(*host), "join.session");
    auto join = std::make_unique<net::Peer>(jo);
    ASSERT_EQ(join->start(), "");
    ASSERT_TRUE(runUntil([&] { return host->match() && join->match(); }));

    struct Kept {
        QString path;
        ino_t inode = 0;
        QByteArray bytes;
        std::int64_t alive = 0;
    };
    auto keptNow = [](const QString& path) {
        Kept k;
        k.path = path;
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            k.inode = st.st_ino;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            k.bytes = f.readAll();
        const net::SessionRead read = net::loadSession(path);
        k.alive = read.session ? read.session->savedAt : 0;
        return k;
    };
    const Kept before[] = {keptNow(dir.filePath(QStringLiteral("host.session"))), keptNow(jo.sessionFile)};
    for (const Kept& b : before) {
        SCOPED_TRACE(b.path.toStdString());
        ASSERT_NE(b.inode, 0u);
        ASSERT_GT(b.alive, 0);
        // Several heartbeats later the sign of life has moved on...
        ASSERT_TRUE(runUntil([&] { return keptNow(b.path).alive > b.alive + 300; }));
        const Kept after = keptNow(b.path);
        // ...and the session was never written again.
        EXPECT_EQ(after.inode, b.inode);
        EXPECT_TRUE(after.bytes == b.bytes) << "the session's text was written again";
    }
    EXPECT_EQ(host->match()->held(), 0);
    // Both gone as a kill leaves them: the joiner's session stays behind.
    join.reset();
    host.reset();
    const net::SessionRead left = net::loadSession(jo.sessionFile);
    ASSERT_TRUE(left.session) << left.error;

    struct Case {
        const char* name;
        qint64 writtenAgoMs;
        bool marked;
        bool takenUp;
    };
    const Case cases[] = {
        {"written long ago, marked a moment ago", 120000, true, true},
        {"written long ago, never marked since", 120000, false, false},
        {"written a moment ago", 1000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::Session s = *left.session;
        s.savedAt = QDateTime::currentMSecsSinceEpoch() - c.writtenAgoMs;
        ASSERT_EQ(net::saveSession(jo.sessionFile, s), "");
        if (c.marked) {
            ASSERT_EQ(net::touchSession(jo.sessionFile), "");
        }
        net::PeerOptions again = jo;
        again.code.clear();
        net::Peer late(again);
        const std::string why = late.start();
        if (c.takenUp) {
            EXPECT_EQ(why, "");
            ASSERT_TRUE(late.match());
        } else {
            EXPECT_NE(why.find("the session is older than 90 s"), std::string::npos) << why;
        }
    }
    EXPECT_NE(net::touchSession(dir.filePath(QStringLiteral("none.session"))), "");
}

// Two sides that throw every bowl through into the ditch never score: both
// end on the last bowl of end 1000 as abandoned, saying why, on one log.
TEST_P(NetPeerOver, AMatchNoSideScoresEndsAtTheCapOnBothSides)
{
    net::PeerOptions ho = quickHost();
    ho.setup.shots = 1;
    ho.player = [](const green::MatchState&, int) { return net::Choice{50, 15}; };
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    net::PeerOptions jo = quickJoin(host);
    jo.player = ho.player;
    net::Peer join(jo);
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(bothEnded(host, join));
    for (const net::Peer* p : {&host, &join}) {
        EXPECT_EQ(p->outcome().kind, net::PeerOutcome::Kind::abandoned);
        EXPECT_EQ(p->outcome().message, "No side reached its shots in 1000 ends: the match is abandoned");
        EXPECT_EQ(p->match()->held(), 8 * green::kMaxEnds);
    }
    EXPECT_EQ(host.outcome().digest, join.outcome().digest);
}

// A joiner killed once the seed is agreed and started again from its session
// before anyone has bowled is sent the host's nonce again with its resume; it
// cannot check a nonce its session does not hold, lets it be, and the match
// is played to an agreed end.
TEST_P(NetPeerOver, AJoinerStartedAgainBeforeTheFirstBowlPlaysOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    net::PeerOptions ho = quickHost();
    ho.player = nullptr;
    ho.person = true;
    net::Peer host(ho);
    ASSERT_EQ(host.start(), "");
    net::PeerOptions jo = quickJoin(host);
    jo.player = nullptr;
    jo.person = true;
    jo.sessionFile = dir.filePath(QStringLiteral("join.session"));
    auto first = std::make_unique<net::Peer>(jo);
    ASSERT_EQ(first->start(), "");
    ASSERT_TRUE(runUntil([&] { return host.match() && first->match(); }));
    first.reset();  // as a kill: no word to the host

    net::ComputerSeat hostSeat(8, 1);
    QObject::connect(&host, &net::Peer::due, [&](int seq) {
        QTimer::singleShot(1, &host, [&, seq] {
            if (host.outcome().kind == net::PeerOutcome::Kind::playing && host.match()->held() + 1 == seq) {
                EXPECT_EQ(host.deliver(hostSeat.choose(host.match()->state(), 1)), "");
            }
        });
    });
    net::PeerOptions again = jo;
    again.person = false;
    playByComputer(again, 7);
    net::Peer join(again);
    ASSERT_EQ(join.start(), "");
    ASSERT_TRUE(bothEnded(host, join));
    EXPECT_EQ(join.outcome().kind, net::PeerOutcome::Kind::agreed) << join.outcome().message;
    EXPECT_EQ(host.outcome().kind, net::PeerOutcome::Kind::agreed) << host.outcome().message;
    EXPECT_EQ(join.resumes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Carriers, NetPeerOver, testing::Values(Carrier::tcp, Carrier::pair),
                         [](const testing::TestParamInfo<Carrier>& info) {
                             return std::string(info.param == Carrier::tcp ? "tcp" : "pair");
                         });

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
