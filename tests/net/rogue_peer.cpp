// A joiner that misbehaves on purpose, on 127.0.0.1 only: it shakes hands as
// a good one would (or not at all), then does the one wrong thing it is told,
// and prints what the host answered.
//   rogue_peer PORT CODE garbage-hello|oversized-hello|garbage|garbage-chatty|oversized|unknown|weight|huge-aim|outofturn|seq|digest|nodigest|
//     nolastdigest|disagree-early|held|unreadable-chat|flood
// and bounded loops that measure the door, each from 127.0.0.2 on:
//   rogue_peer PORT CODE guess SECONDS ADDRESSES    wrong codes, one connection each
//   rogue_peer PORT CODE idle SECONDS ADDRESSES     connections that never say hello, kept open
//   rogue_peer PORT CODE watch-flood SECONDS        a watcher's heartbeats, coming back each time it is let go
#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/protocol/Lockstep.h"
#include "net/protocol/Wire.h"

using namespace kestamo::net;

namespace {

QTcpSocket* sock = nullptr;
FrameReader reader;

// The next message, or nothing once the host closes or 10 s pass.
std::optional<Message> receive()
{
    for (int guard = 0; guard < 1000; ++guard) {
        QByteArray body;
        if (reader.next(body) == FrameReader::Next::frame) {
            ReadMessage m = readMessage(body);
            if (!m.message)
                return std::nullopt;
            if (std::holds_alternative<Heartbeat>(*m.message))
                continue;
            return m.message;
        }
        // Bytes the socket took in while this side was still writing stay
        // readable after the host has closed: read them before waiting.
        if (sock->bytesAvailable() == 0 && !sock->waitForReadyRead(10000))
            return std::nullopt;
        reader.feed(sock->readAll());
    }
    return std::nullopt;
}

void send(const QByteArray& bytes)
{
    sock->write(bytes);
    sock->waitForBytesWritten(5000);
}

// What the host said last: its Refuse, Stop or Disagree, then the end.
int report()
{
    for (int guard = 0; guard < 100; ++guard) {
        const auto m = receive();
        if (!m) {
            std::printf("closed\n");
            return 1;
        }
        if (const auto* r = std::get_if<Refuse>(&*m)) {
            std::printf("refused: %s\n", r->reason.c_str());
            return 0;
        }
        if (const auto* s = std::get_if<Stop>(&*m)) {
            std::printf("stopped: %s\n", s->reason.c_str());
            return 0;
        }
        if (std::holds_alternative<Disagree>(*m)) {
            std::printf("disagree\n");
            return 0;
        }
    }
    return 1;
}

QHostAddress stranger(int i, int addresses)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % std::max(1, addresses)));
}

// The host's answer to one hello, in words.
std::string knock(quint16 port, const QHostAddress& from, const Hello& h)
{
    QTcpSocket s;
    s.bind(from, 0);
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(2000))
        return "not connected";
    s.write(frameOf(h));
    FrameReader r;
    for (int guard = 0; guard < 10 && s.waitForReadyRead(2000); ++guard) {
        r.feed(s.readAll());
        QByteArray body;
        if (r.next(body) == FrameReader::Next::frame) {
            const ReadMessage m = readMessage(body);
            if (m.message && std::holds_alternative<Refuse>(*m.message)) {
                std::string why = std::get<Refuse>(*m.message).reason;
                // The seconds to wait are left out, so alike answers count together.
                if (const auto in = why.rfind(" in "); in != std::string::npos && why.find("Too many") == 0)
                    why.resize(in);
                if (const auto none = why.rfind(" for "); none != std::string::npos && why.find("Too many") == 0)
                    why.resize(none);
                return why;
            }
            return m.message ? typeName(*m.message) : m.error;
        }
    }
    return "no answer";
}

int measure(quint16 port, const std::string& code, const std::string& mode, int seconds, int addresses)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 most = seconds * 1000LL;
    std::map<std::string, long> answers;
    if (mode == "guess") {
        // Never the right code: a wrong one differs in its first character.
        std::string wrong = code;
        wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
        Hello h{kProtocolVersion, KESTAMO_VERSION, rulesDigest(), "Guesser", wrong};
        for (int i = 0; clock.elapsed() < most; ++i)
            ++answers[knock(port, stranger(i, addresses), h)];
    } else if (mode == "idle") {
        // As many as the host keeps, each one closed opened again.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        long opened = 0;
        for (int round = 0; clock.elapsed() < most; ++round) {
            held.erase(std::remove_if(held.begin(), held.end(),
                                      [](const auto& s) { return s->state() != QAbstractSocket::ConnectedState; }),
                       held.end());
            while (held.size() < 1100 && clock.elapsed() < most) {
                auto s = std::make_unique<QTcpSocket>();
                s->bind(stranger(static_cast<int>(opened), addresses), 0);
                s->connectToHost(QHostAddress::LocalHost, port);
                if (!s->waitForConnected(2000))
                    break;
                ++opened;
                held.push_back(std::move(s));
            }
            for (auto& s : held)
                if (s->bytesAvailable() > 0 || s->waitForReadyRead(0))
                    s->readAll();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        }
        answers["connections opened"] = opened;
        answers["still open at the end"] = static_cast<long>(std::count_if(
            held.begin(), held.end(), [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; }));
    } else if (mode == "watch-flood") {
        const QByteArray beats = [] {
            QByteArray b;
            for (int i = 0; i < 1000; ++i)
                b += frameOf(Heartbeat{0});
            return b;
        }();
        long sent = 0;
        while (clock.elapsed() < most) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (!s.waitForConnected(2000))
                break;
            s.write(frameOf(Hello{kProtocolVersion, KESTAMO_VERSION, rulesDigest(), "Flood", code, true}));
            while (s.state() == QAbstractSocket::ConnectedState && clock.elapsed() < most) {
                s.write(beats);
                sent += 1000;
                s.waitForBytesWritten(100);
                s.readAll();
            }
            ++answers["let go"];
        }
        answers["heartbeats written"] = sent;
    } else {
        return 2;
    }
    std::printf("%s for %d s from %d address(es):\n", mode.c_str(), seconds, addresses);
    for (const auto& [answer, count] : answers)
        std::printf("  %ld  %s\n", count, answer.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const std::string mode = argv[3];
    if (mode == "guess" || mode == "idle" || mode == "watch-flood")
        return measure(static_cast<quint16>(std::atoi(argv[1])), argv[2], mode, argc > 4 ? std::atoi(argv[4]) : 5,
                       argc > 5 ? std::atoi(argv[5]) : 1);
    if (argc != 4)
        return 2;
    QTcpSocket socket;
    sock = &socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(std::atoi(argv[1])));
    if (!socket.waitForConnected(5000))
        return 1;
    if (mode == "garbage-hello") {
        send(QByteArray::fromHex("0000000cdeadbeef0011223344556677"));
        return report();
    }
    if (mode == "oversized-hello") {
        send(QByteArray::fromHex("00100000") + QByteArray(1000, 'x'));
        return report();
    }
    send(frameOf(Hello{kProtocolVersion, KESTAMO_VERSION, rulesDigest(), "Rogue", argv[2]}));
    const auto welcome = receive();
    if (!welcome || !std::holds_alternative<Welcome>(*welcome))
        return 1;
    const std::string nonce = randomHex(32);
    send(frameOf(Commit{commitmentOf(nonce)}));
    const auto commit = receive();
    if (!commit || !std::holds_alternative<Commit>(*commit))
        return 1;
    send(frameOf(Reveal{nonce}));
    const auto reveal = receive();
    if (!reveal || !std::holds_alternative<Reveal>(*reveal))
        return 1;
    Lockstep match(setupOf(std::get<Welcome>(*welcome), "Rogue"), seedOf(std::get<Reveal>(*reveal).nonce, nonce));
    if (mode == "disagree-early") {
        send(frameOf(Disagree{1, "nothing was bowled"}));
        return report();
    }
    if (mode == "held") {
        // A second link that claims to hold far more than was played.
        QTcpSocket second;
        second.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(std::atoi(argv[1])));
        if (!second.waitForConnected(5000))
            return 1;
        sock = &second;
        reader.clear();
        send(frameOf(Resume{std::get<Welcome>(*welcome).token, 99999}));
        const auto answer = receive();
        if (answer && std::holds_alternative<Refuse>(*answer)) {
            std::printf("refused: %s\n", std::get<Refuse>(*answer).reason.c_str());
            return 0;
        }
        std::printf("answered: %s\n", answer ? typeName(*answer) : "nothing");
        return 1;
    }
    // Digests it leaves out: every one, or only the last before its result.
    auto digestOf = [&](int seq, const std::string& digest) {
        if (mode == "nodigest" || (mode == "nolastdigest" && match.over()))
            return;
        send(frameOf(Digest{seq, digest}));
    };

    for (int guard = 0; guard < 1000 && !match.over(); ++guard) {
        const int due = match.sideDue();
        if (mode == "garbage") {
            send(QByteArray::fromHex("00000008ffffffffffffffff"));
            return report();
        }
        if (mode == "garbage-chatty") {
            // Still talking while the host stops: its Stop must reach us all the same.
            send(QByteArray::fromHex("00000008ffffffffffffffff"));
            // It writes without reading for a while, as a peer busy with its bowl would.
            for (int i = 0; i < 40 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
                socket.write(frameOf(Heartbeat{0}));
                socket.flush();
                QThread::msleep(5);
            }
            return report();
        }
        if (mode == "oversized") {
            send(QByteArray::fromHex("7fffffff"));
            return report();
        }
        if (mode == "unreadable-chat") {
            // Text that is not UTF-8, then a line 10,000 arrays deep: both dropped.
            const QByteArray head = QByteArray::fromHex("a2647479706564636861746474657874");
            send(frameOfBytes(head + QByteArray::fromHex("62c328")));
            send(frameOfBytes(head + QByteArray(10000, '\x81') + QByteArray(1, '\0')));
            // Still read: what comes next is what stops the match.
            QCborMap m;
            m.insert(QLatin1String("type"), QLatin1String("teleport"));
            send(frameOfBytes(m.toCborValue().toCbor()));
            return report();
        }
        if (mode == "flood") {
            // Heartbeats as fast as the link takes them, 10,000 at most.
            QByteArray beats;
            for (int i = 0; i < 1000; ++i)
                beats += frameOf(Heartbeat{0});
            for (int i = 0; i < 10 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
                socket.write(beats);
                socket.waitForBytesWritten(1000);
            }
            return report();
        }
        if (mode == "unknown") {
            QCborMap m;
            m.insert(QLatin1String("type"), QLatin1String("teleport"));
            send(frameOfBytes(m.toCborValue().toCbor()));
            return report();
        }
        if (due == 2) {
            Delivery d = match.next({20, 15});
            if (mode == "weight") {
                QCborMap m = mapOf(d);
                m.insert(QLatin1String("weight"), 60);
                send(frameOfBytes(m.toCborValue().toCbor()));
                return report();
            }
            if (mode == "huge-aim") {
                // -2^64, which a reader that wraps takes for 0.
                d.aim = -1111;
                QByteArray body = mapOf(d).toCborValue().toCbor();
                const QByteArray aim = QByteArray("\x63" "aim", 4) + QByteArray::fromHex("390456");
                body.replace(body.indexOf(aim) + 4, 3, QByteArray::fromHex("3bffffffffffffffff"));
                send(frameOfBytes(body));
                return report();
            }
            if (mode == "seq") {
                d.seq += 2;
                send(frameOf(d));
                return report();
            }
            const std::string digest = match.play(d);
            if (mode == "outofturn" && match.sideDue() == 1) {
                // Its own bowl and at once another, in one write: the host is due between them.
                send(frameOf(d) + frameOf(Digest{d.seq, digest}) + frameOf(match.next({20, 15})));
                return report();
            }
            send(frameOf(d));
            if (mode == "digest") {
                send(frameOf(Digest{d.seq, std::string(64, '0')}));
                // Its side of the disagreement, with a terminal escape and a bell in it.
                for (auto m = receive(); m; m = receive())
                    if (std::holds_alternative<Disagree>(*m)) {
                        send(frameOf(Disagree{d.seq, "jack \x1b[2J\x07 caf\xc3\xa9\n"}));
                        std::printf("disagree\n");
                        return 0;
                    }
                return 1;
            }
            digestOf(d.seq, digest);
            continue;
        }
        const auto m = receive();
        if (!m)
            return 1;
        if (const auto* d = std::get_if<Delivery>(&*m)) {
            if (!match.refusal(*d, 1).empty())
                return 1;
            const std::string digest = match.play(*d);
            digestOf(d->seq, digest);
        }
        if (!std::holds_alternative<Delivery>(*m) && !std::holds_alternative<Digest>(*m) &&
            !std::holds_alternative<Result>(*m)) {
            std::printf("told: %s\n", typeName(*m));
            if (const auto* s = std::get_if<Stop>(&*m))
                std::printf("stopped: %s\n", s->reason.c_str());
            return 0;
        }
    }
    if (match.over() && (mode == "nodigest" || mode == "nolastdigest")) {
        send(frameOf(Result{match.state().Total1, match.state().Total2, match.logDigest()}));
        return report();
    }
    return 1;
}
