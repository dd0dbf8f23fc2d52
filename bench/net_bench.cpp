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
#include <memory>

#include "net/peer/Peer.h"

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

// A host and a joiner playing one match; a new one when it is over.
class Pair {
public:
    explicit Pair(green::Format format)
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
void BM_NetDeliveryToPeerState(benchmark::State& state)
{
    app();
    const auto format = static_cast<green::Format>(state.range(0));
    auto pair = std::make_unique<Pair>(format);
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
                pair = std::make_unique<Pair>(format);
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
BENCHMARK(BM_NetDeliveryToPeerState)
    ->Arg(static_cast<int>(green::Format::singles))
    ->Arg(static_cast<int>(green::Format::fours))
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
