// A network match's lockstep on 127.0.0.1: the time from one side sending a
// Delivery to the other side's rules having played it. Both peers run in this
// one process and thread, each bowl a few ms after the last so that neither
// side's next bowl is timed with the one before.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <functional>
#include <memory>

#include "net/peer/Peer.h"
#ifdef KESTAMO_BENCH_XMPP
#include <QFile>
#include <cstdlib>

#include "net/xmpp/XmppLink.h"
#endif

namespace {

using namespace kestamo;
using Clock = std::chrono::steady_clock;

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "kestamo_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// A host and a joiner playing one match; a new one when it is over. With
// places, the match goes through them (an XMPP server) instead of TCP.
class Pair {
public:
    explicit Pair(green::Format format, std::shared_ptr<net::LinkPlace> hostPlace = {},
                  std::shared_ptr<net::LinkPlace> joinPlace = {})
    {
        net::PeerOptions h;
        h.host = true;
        h.listen = QHostAddress::LocalHost;
        h.port = 0;
        h.name = "Host";
        h.setup.format = format;
        h.setup.shots = 25;
        h.paceMs = 5;
        h.player = [](const green::MatchState&, int) { return net::Choice{24, 30}; };
        h.place = hostPlace;
        host_ = std::make_unique<net::Peer>(h);
        watch(*host_);
        if (!host_->start().empty())
            return;

        net::PeerOptions j = h;
        j.host = false;
        j.address = QStringLiteral("127.0.0.1");
        j.port = host_->port();
        j.code = host_->code();
        j.name = "Guest";
        j.player = [](const green::MatchState&, int) { return net::Choice{26, -45}; };
        j.place = joinPlace;
        join_ = std::make_unique<net::Peer>(j);
        watch(*join_);
        join_->start();
    }

    bool over() const { return finished_ > 0; }
    bool agreed() const { return host_->outcome().kind == net::PeerOutcome::Kind::agreed; }
    std::deque<double>& samples() { return samples_; }

private:
    void watch(net::Peer& p)
    {
        QObject::connect(&p, &net::Peer::played, [this, &p](int seq) {
            const auto now = Clock::now();
            if (p.match()->sideOf(seq) == p.side()) {
                sent_[seq] = now;
            } else if (const auto it = sent_.find(seq); it != sent_.end()) {
                samples_.push_back(std::chrono::duration<double>(now - it->second).count());
                sent_.erase(it);
            }
        });
        QObject::connect(&p, &net::Peer::finished, [this] { ++finished_; });
    }

    std::unique_ptr<net::Peer> host_;
    std::unique_ptr<net::Peer> join_;
    std::map<int, Clock::time_point> sent_;
    std::deque<double> samples_;
    int finished_ = 0;
};

// One iteration: one delivery, from the write on one side to the rules of the
// other having played it (the manual time); matches are begun as needed, untimed.
void runDeliveries(benchmark::State& state, const std::function<std::unique_ptr<Pair>()>& newPair)
{
    auto pair = newPair();
    int matches = 1;
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer waited;
        waited.start();
        while (pair->samples().empty()) {
            if (pair->over()) {
                if (!pair->agreed()) {
                    state.SkipWithError("a match did not end agreed");
                    return;
                }
                pair = newPair();
                ++matches;
            }
            if (waited.elapsed() > 10000) {
                state.SkipWithError("no delivery arrived in 10 s");
                return;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        slowest = std::max(slowest, pair->samples().front());
        state.SetIterationTime(pair->samples().front());
        pair->samples().pop_front();
    }
    state.counters["matches"] = matches;
    state.counters["slowest_ms"] = slowest * 1000;
}

void BM_NetDeliveryToPeerState(benchmark::State& state)
{
    app();
    const auto format = static_cast<green::Format>(state.range(0));
    runDeliveries(state, [format] { return std::make_unique<Pair>(format); });
}
BENCHMARK(BM_NetDeliveryToPeerState)
    ->Arg(static_cast<int>(green::Format::singles))
    ->Arg(static_cast<int>(green::Format::fours))
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

#ifdef KESTAMO_BENCH_XMPP
// An account of the server bench/xmpp_bench.sh started, online.
std::unique_ptr<net::XmppClient> signIn(const QString& dir, const QString& who)
{
    QFile pw(dir + QStringLiteral("/") + who + QStringLiteral(".password"));
    QFile port(dir + QStringLiteral("/port"));
    if (!pw.open(QIODevice::ReadOnly) || !port.open(QIODevice::ReadOnly))
        return nullptr;
    net::XmppAccount a;
    a.jid = who + QStringLiteral("@kestamo.test");
    a.password = QString::fromUtf8(pw.readAll()).trimmed();
    a.server = QStringLiteral("127.0.0.1");
    a.port = QString::fromUtf8(port.readAll()).trimmed().toInt();
    a.caFile = dir + QStringLiteral("/ca.pem");
    auto client = std::make_unique<net::XmppClient>();
    if (!client->start(a))
        return nullptr;
    QElapsedTimer t;
    t.start();
    while (client->state() != net::XmppClient::State::online && client->state() != net::XmppClient::State::failed &&
           t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return client->state() == net::XmppClient::State::online ? std::move(client) : nullptr;
}

// The same through a prosody on 127.0.0.1: each frame from one account's
// connection through the server to the other's.
void BM_XmppDeliveryToPeerState(benchmark::State& state)
{
    app();
    const char* dir = std::getenv("KESTAMO_BENCH_XMPP");
    if (!dir) {
        state.SkipWithError("no XMPP server: run bench/xmpp_bench.sh");
        return;
    }
    const auto alice = signIn(QString::fromLocal8Bit(dir), QStringLiteral("alice"));
    const auto bob = signIn(QString::fromLocal8Bit(dir), QStringLiteral("bob"));
    if (!alice || !bob) {
        state.SkipWithError("the accounts did not get online");
        return;
    }
    const auto format = static_cast<green::Format>(state.range(0));
    runDeliveries(state, [&] {
        return std::make_unique<Pair>(format,
                                      std::make_shared<net::XmppPlace>(*alice, true, QStringLiteral("bob@kestamo.test")),
                                      std::make_shared<net::XmppPlace>(*bob, false, QStringLiteral("alice@kestamo.test")));
    });
}
BENCHMARK(BM_XmppDeliveryToPeerState)
    ->Arg(static_cast<int>(green::Format::singles))
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
