// A proxy of the network tests between a joiner and a host, on 127.0.0.1
// only, that does one kind of harm to the frames it carries:
//   fault_proxy HOST_PORT MODE SEED SECONDS [STALL_MS]
// It listens on a free port of 127.0.0.1 and prints port=P; each joiner that
// connects gets its own link to the host. It runs until SIGTERM or SECONDS,
// then prints what it did, one figure a line.
//   pass        carries every frame as it is
//   drop        closes the link once an end, the bowl in the middle of it lost
//   cut         the same, but half of that bowl's frame goes out before the close
//   delay       holds every frame 1 to 40 ms, in order
//   stall       holds a bowl of the host's, and all behind it, STALL_MS (default 7 s):
//               past the silence that counts as a lost link
//   duplicate   sends a third of the match's frames (deliveries, digests, heartbeats) twice
//   split       writes every frame in two to five pieces, a few ms apart
//   reorder     sends every message with the keys of its map in another order
//   corrupt     changes one character of the fourth digest the host sends
//   dup-commit  sends the host's commitment twice
//   drop-hello  closes the first link at the host's commitment, before any seed
#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sys/socket.h>
#include <string>
#include <vector>

#include "net/protocol/Wire.h"

using namespace kestamo::net;

namespace {

volatile std::sig_atomic_t stopAsked = 0;
void onTerm(int) { stopAsked = 1; }

struct Figures {
    int links = 0;
    int dropped = 0;
    int cut = 0;
    int delayed = 0;
    int duplicated = 0;
    int split = 0;
    int reordered = 0;
    int corrupted = 0;
    int frames = 0;
};

class Proxy : public QObject {
public:
    Proxy(quint16 hostPort, std::string mode, unsigned seed, int stallMs)
        : hostPort_(hostPort), mode_(std::move(mode)), rng_(seed), stallMs_(stallMs)
    {
        clock_.start();
        connect(&server_, &QTcpServer::newConnection, this, &Proxy::onJoiner);
    }

    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }
    const Figures& figures() const { return f_; }

private:
    // One direction of one link: what is read, and what waits to be written.
    struct Way {
        QPointer<QTcpSocket> from;
        QPointer<QTcpSocket> to;
        FrameReader reader;
        std::deque<std::pair<qint64, QByteArray>> queue;  // release time (ms), bytes
        qint64 last = 0;
        bool fromHost = false;
        bool closing = false;  // `from` closed: pass on what waits, then close `to` for writing
        bool shut = false;
        QTimer* timer = nullptr;
    };
    struct Link {
        Way up;    // joiner to host
        Way down;  // host to joiner
        bool dead = false;
        bool hostUp = false;
    };

    void onJoiner()
    {
        while (QTcpSocket* joiner = server_.nextPendingConnection()) {
            ++f_.links;
            auto link = std::make_shared<Link>();
            auto* host = new QTcpSocket(this);
            joiner->setParent(this);
            joiner->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            host->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            link->up.from = joiner;
            link->up.to = host;
            link->down.from = host;
            link->down.to = joiner;
            link->down.fromHost = true;
            for (Way* w : {&link->up, &link->down}) {
                w->timer = new QTimer(w->from);
                w->timer->setSingleShot(true);
                connect(w->timer, &QTimer::timeout, this, [this, link, w] { pump(*link, *w); });
                connect(w->from, &QTcpSocket::readyRead, this, [this, link, w] { onData(*link, *w); });
                connect(w->from, &QTcpSocket::disconnected, this, [this, link, w] {
                    onData(*link, *w);
                    w->closing = true;
                    pump(*link, *w);
                });
            }
            connect(host, &QTcpSocket::connected, this, [this, link] {
                link->hostUp = true;
                pump(*link, link->up);
            });
            // A host that cannot be reached: the joiner is closed too, as if it had reached nobody.
            connect(host, &QTcpSocket::errorOccurred, this, [this, link](QAbstractSocket::SocketError) {
                if (!link->hostUp)
                    kill(*link);
            });
            host->connectToHost(QHostAddress::LocalHost, hostPort_);
        }
    }

    void onData(Link& link, Way& w)
    {
        if (link.dead || !w.from)
            return;
        w.reader.feed(w.from->readAll());
        for (int guard = 0; guard < 10000 && !link.dead; ++guard) {
            QByteArray body;
            const FrameReader::Next next = w.reader.next(body);
            if (next == FrameReader::Next::more)
                return;
            if (next == FrameReader::Next::broken) {
                std::fprintf(stderr, "fault_proxy: a broken stream: %s\n", w.reader.error().c_str());
                return kill(link);
            }
            ++f_.frames;
            carry(link, w, body);
        }
    }

    // What this mode does to one frame.
    void carry(Link& link, Way& w, const QByteArray& body)
    {
        const ReadMessage read = readMessage(body);
        const Message* m = read.message ? &*read.message : nullptr;
        const QByteArray frame = frameOfBytes(body);
        const Delivery* d = m ? std::get_if<Delivery>(m) : nullptr;

        if ((mode_ == "drop" || mode_ == "cut") && d) {
            // The third or fourth bowl of each end, so both sides lose one of
            // their own; the first time it comes, not when it is sent again.
            if (++bowlsOfEnd_[d->end] == 3 + d->end % 2 && droppedEnds_.insert(d->end).second) {
                ++f_.dropped;
                if (mode_ == "cut") {
                    ++f_.cut;
                    w.to->write(frame.left(4 + body.size() / 2));
                    w.to->flush();
                }
                return kill(link);
            }
        }
        if (mode_ == "drop-hello" && w.fromHost && m && std::holds_alternative<Commit>(*m) && f_.dropped == 0) {
            ++f_.dropped;
            return kill(link);
        }
        if (mode_ == "delay") {
            const int ms = std::uniform_int_distribution<int>(1, 40)(rng_);
            ++f_.delayed;
            return queue(link, w, frame, ms);
        }
        if (mode_ == "stall" && w.fromHost && d && d->end >= 2 && f_.delayed == 0) {
            ++f_.delayed;
            return queue(link, w, frame, stallMs_);
        }
        if (mode_ == "duplicate" && m &&
            (d || std::holds_alternative<Digest>(*m) || std::holds_alternative<Heartbeat>(*m)) &&
            std::uniform_int_distribution<int>(0, 2)(rng_) == 0) {
            ++f_.duplicated;
            queue(link, w, frame, 0);
            return queue(link, w, frame, 0);
        }
        if (mode_ == "dup-commit" && w.fromHost && m && std::holds_alternative<Commit>(*m) && f_.duplicated == 0) {
            ++f_.duplicated;
            queue(link, w, frame, 0);
            return queue(link, w, frame, 0);
        }
        if (mode_ == "split" && frame.size() > 1) {
            const int pieces = std::min<int>(static_cast<int>(frame.size()),
                                             std::uniform_int_distribution<int>(2, 5)(rng_));
            std::set<int> cuts;
            for (int guard = 0; guard < 100 && static_cast<int>(cuts.size()) < pieces - 1; ++guard)
                cuts.insert(std::uniform_int_distribution<int>(1, static_cast<int>(frame.size()) - 1)(rng_));
            int from = 0;
            cuts.insert(static_cast<int>(frame.size()));
            for (const int to : cuts) {
                queue(link, w, frame.mid(from, to - from), std::uniform_int_distribution<int>(1, 3)(rng_));
                from = to;
            }
            ++f_.split;
            return;
        }
        if (mode_ == "reorder") {
            const QCborMap map = QCborValue::fromCbor(body).toMap();
            QCborMap turned;
            const QList<QCborValue> keys = map.keys();
            for (auto k = keys.rbegin(); k != keys.rend(); ++k)
                turned.insert(*k, map.value(*k));
            const QByteArray again = turned.toCborValue().toCbor();
            if (again != body)
                ++f_.reordered;
            return queue(link, w, frameOfBytes(again), 0);
        }
        if (mode_ == "corrupt" && w.fromHost && m && std::holds_alternative<Digest>(*m) && ++hostDigests_ == 4) {
            Digest bad = std::get<Digest>(*m);
            bad.digest[10] = bad.digest[10] == '0' ? '1' : '0';
            ++f_.corrupted;
            return queue(link, w, frameOf(bad), 0);
        }
        queue(link, w, frame, 0);
    }

    void queue(Link& link, Way& w, const QByteArray& bytes, int delayMs)
    {
        // Later bytes never overtake earlier ones: the stream stays in order.
        w.last = std::max(w.last, clock_.elapsed() + delayMs);
        w.queue.emplace_back(w.last, bytes);
        pump(link, w);
    }

    void pump(Link& link, Way& w)
    {
        if (link.dead || !w.to)
            return;
        if (w.to->state() != QAbstractSocket::ConnectedState)
            return;  // the host's side is still connecting; its `connected` pumps again
        const qint64 now = clock_.elapsed();
        while (!w.queue.empty() && w.queue.front().first <= now) {
            w.to->write(w.queue.front().second);
            w.to->flush();
            w.queue.pop_front();
        }
        if (!w.queue.empty()) {
            w.timer->start(static_cast<int>(w.queue.front().first - now));
            return;
        }
        // Its sender has closed: so does the proxy, on the write side only, as
        // a link without a proxy would; what the other end still sends is read.
        if (w.closing && !w.shut) {
            w.shut = true;
            ::shutdown(static_cast<int>(w.to->socketDescriptor()), SHUT_WR);
        }
    }

    // Closes both ends of a link at once, whatever waits in it.
    void kill(Link& link)
    {
        if (link.dead)
            return;
        link.dead = true;
        for (Way* w : {&link.up, &link.down}) {
            w->queue.clear();
            if (w->timer)
                w->timer->stop();
            if (w->from) {
                w->from->disconnect(this);
                w->from->disconnectFromHost();
                w->from->deleteLater();
            }
        }
    }

    QTcpServer server_;
    quint16 hostPort_;
    std::string mode_;
    std::mt19937 rng_;
    int stallMs_;
    QElapsedTimer clock_;
    Figures f_;
    std::map<int, int> bowlsOfEnd_;
    std::set<int> droppedEnds_;
    int hostDigests_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5 && argc != 6)
        return 2;
    const int stallMs = argc == 6 ? std::atoi(argv[5]) : 7000;
    if (stallMs < 1)
        return 2;
    static const std::set<std::string> modes{"pass",    "drop",    "cut",        "delay",
                                             "stall",   "duplicate", "split", "reorder",
                                             "corrupt", "dup-commit", "drop-hello"};
    if (!modes.count(argv[2]))
        return 2;
    Proxy proxy(static_cast<quint16>(std::atoi(argv[1])), argv[2], static_cast<unsigned>(std::atoi(argv[3])), stallMs);
    if (!proxy.listen())
        return 1;
    std::signal(SIGTERM, onTerm);
    std::printf("port=%d\n", proxy.port());
    std::fflush(stdout);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
        if (stopAsked)
            app.quit();
    });
    poll.start(50);
    QTimer::singleShot(std::max(1, std::atoi(argv[4])) * 1000, &app, &QCoreApplication::quit);
    app.exec();

    const Figures& f = proxy.figures();
    std::printf("links=%d\ndropped=%d\ncut=%d\ndelayed=%d\nduplicated=%d\nsplit=%d\nreordered=%d\ncorrupted=%d\n"
                "frames=%d\n",
                f.links, f.dropped, f.cut, f.delayed, f.duplicated, f.split, f.reordered, f.corrupted, f.frames);
    return 0;
}
