#pragma once
// The host's door against strangers, and every link's budget: how many
// connections may wait for their hello, how many wrong join codes an address
// and everyone together may try, and how much a link may send in a second.
// A real joiner, a real match and a real watcher stay far below each figure.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "net/protocol/ChatLimit.h"
#include "net/link/LinkBudget.h"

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
    int linkFrames = LinkBudget::kFrames;
    int linkBytes = LinkBudget::kBytes;
    int watcherFrames = 200;
    int watcherBytes = 256 * 1024;
};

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

}  // namespace kestamo::net
