#pragma once
// The host's door against strangers, and every link's budget: how many
// connections may wait for their hello, how many wrong join codes an address
// and everyone together may try, and how much a link may send in a second.
// A real joiner, a real match and a real watcher stay far below each figure.
#include <QHostAddress>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "net/ChatLimit.h"

namespace kestamo::net {

struct DoorLimits {
    int waiting = 64;             // connections waiting for their hello, in all
    int waitingPerAddress = 8;    // of them from one address
    int freeGuesses = 5;          // wrong codes an address sends before it must wait
    int firstWaitMs = 2000;       // its first wait; each next wrong code doubles it
    int longestWaitMs = 600000;
    int guessesAMinute = 30;      // wrong codes from every address together, in any 60 s
    // What a link may send in a second besides the bowls and digests that
    // move the match: a player sends a heartbeat every 2 s, at most 5 lines
    // of chat in 10 s (and passes on as many from each watcher), and a few
    // frames again after a lost link; a watcher only a heartbeat and chat.
    int linkFrames = 2000;
    int linkBytes = 1024 * 1024;
    int watcherFrames = 200;
    int watcherBytes = 256 * 1024;
};

// One key for a stranger: an IPv4 address, or an IPv6 address's /64, which
// one machine usually holds whole.
inline QString addressKey(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip4).toString();
    Q_IPV6ADDR ip6 = address.toIPv6Address();
    std::fill(ip6.c + 8, ip6.c + 16, quint8{0});
    return QHostAddress(ip6).toString() + QStringLiteral("/64");
}

// Wrong join codes: a few from an address are mistakes, then each more makes
// it wait, twice as long as the last time; and all addresses together get a
// number a minute, past which no code is judged until the minute has room.
class GuessLimit {
public:
    explicit GuessLimit(const DoorLimits& limits)
        : limits_(limits), everyone_(60000, std::max(1, limits.guessesAMinute))
    {
    }

    // How long `key` must wait before a code of its is judged, 0 when it
    // need not; `everyone` tells it is the limit of all addresses together.
    std::int64_t waitMs(const QString& key, std::int64_t nowMs, bool& everyone)
    {
        everyone = false;
        if (const auto it = guessers_.find(key); it != guessers_.end() && it->second.until > nowMs)
            return it->second.until - nowMs;
        if (const std::int64_t all = everyone_.waitMs(nowMs); all > 0) {
            everyone = true;
            return all;
        }
        return 0;
    }

    // A wrong code from `key`; true when it now has to wait.
    bool wrong(const QString& key, std::int64_t nowMs)
    {
        everyone_.take(nowMs);
        if (!guessers_.count(key))
            makeRoom(nowMs);
        Guesser& g = guessers_[key];
        // Long quiet, an address starts again with its free guesses.
        if (g.wrong > 0 && nowMs - std::max(g.last, g.until) > limits_.longestWaitMs)
            g = Guesser{};
        g.last = nowMs;
        if (++g.wrong < limits_.freeGuesses)
            return false;
        const int doublings = std::min(g.waits++, 30);
        g.until = nowMs + std::min<std::int64_t>(std::int64_t{limits_.firstWaitMs} << doublings, limits_.longestWaitMs);
        return true;
    }

    // The right code: that address's mistakes are forgiven.
    void right(const QString& key) { guessers_.erase(key); }

private:
    struct Guesser {
        int wrong = 0;
        int waits = 0;
        std::int64_t last = 0;  // its last wrong code
        std::int64_t until = 0;
    };

    // The addresses kept are bounded: first those done waiting go, then the
    // one whose wait ends first.
    void makeRoom(std::int64_t nowMs)
    {
        constexpr std::size_t most = 4096;
        if (guessers_.size() < most)
            return;
        for (auto it = guessers_.begin(); it != guessers_.end();)
            it = it->second.until <= nowMs ? guessers_.erase(it) : std::next(it);
        if (guessers_.size() >= most)
            guessers_.erase(std::min_element(guessers_.begin(), guessers_.end(), [](const auto& a, const auto& b) {
                return a.second.until < b.second.until;
            }));
    }

    DoorLimits limits_;
    ChatLimit everyone_;
    std::map<QString, Guesser> guessers_;
};

// What one link may send in a second: past it, the link is let go.
class LinkBudget {
public:
    LinkBudget() : LinkBudget(DoorLimits{}.linkFrames, DoorLimits{}.linkBytes) {}
    LinkBudget(int frames, int bytes) : frames_(frames), bytes_(bytes) {}

    // Counts bytes read or a frame taken at `nowMs`; false once the second's budget is spent.
    bool bytes(std::int64_t n, std::int64_t nowMs)
    {
        roll(nowMs);
        bytesSeen_ += n;
        return bytesSeen_ <= bytes_;
    }
    bool frame(std::int64_t nowMs)
    {
        roll(nowMs);
        return ++framesSeen_ <= frames_;
    }
    // A frame counted that turned out not to count, with its bytes.
    void refund(std::int64_t n)
    {
        framesSeen_ = std::max(0, framesSeen_ - 1);
        bytesSeen_ = std::max<std::int64_t>(0, bytesSeen_ - n);
    }

    std::string overText() const
    {
        return "more than " + std::to_string(frames_) + " frames or " + std::to_string(bytes_ / 1024) +
               " KiB in a second";
    }

private:
    void roll(std::int64_t nowMs)
    {
        if (nowMs - since_ >= 1000) {
            since_ = nowMs;
            framesSeen_ = 0;
            bytesSeen_ = 0;
        }
    }

    int frames_;
    std::int64_t bytes_;
    std::int64_t since_ = 0;
    int framesSeen_ = 0;
    std::int64_t bytesSeen_ = 0;
};

}  // namespace kestamo::net
