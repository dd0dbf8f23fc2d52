#pragma once
// Both machines of a network match run the same rules from the same seed and
// play the same deliveries, one at a time, in turn; after every bowl each
// compares the other's digest of the state with its own. Nothing here knows
// a socket: it decides whether a delivery may be played and plays it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "green/MatchState.h"
#include "net/protocol/Messages.h"
#include "opponent/ComputerTurn.h"
#include "platform/Random.h"
#include "replay/MatchLog.h"

namespace kestamo::net {

// What both sides play under: the host's settings and both names. The host
// is side 1.
struct MatchSetup {
    green::Format format = green::Format::singles;
    int shots = 21;
    bool interact = true;
    int rink = 0;  // 0: drawn from the seed
    int colour1 = 1;
    int colour2 = 5;
    std::string name1;
    std::string name2;

    bool operator==(const MatchSetup&) const = default;
};

MatchSetup setupOf(const Welcome& w, const std::string& joinerName);
Welcome welcomeOf(const MatchSetup& setup, const std::string& version, const std::string& token);

// Random bytes from OpenSSL's generator as lower-case hex; throws when it fails.
std::string randomHex(int bytes);
// Six characters of kJoinCodeAlphabet from the same source.
std::string makeJoinCode();
// SHA-256 of the nonce's bytes (the nonce in hex): what a side commits to.
std::string commitmentOf(const std::string& nonceHex);
// The match's seed: the first 8 bytes of SHA-256 of the host's nonce, then the joiner's.
std::uint64_t seedOf(const std::string& hostNonceHex, const std::string& joinNonceHex);
// A digest of how this program's rules play: a fixed computer match's log,
// so two programs whose rules would part refuse each other.
const std::string& rulesDigest();

// A side's bowl from a person or a script: the meter reading and the aim.
struct Choice {
    int weight = 1;
    int aim = 0;
    bool operator==(const Choice&) const = default;
};

// A computer player's seat: it thinks on a copy of the state with its own
// random source, so its thinking never moves the match's draws.
class ComputerSeat {
public:
    ComputerSeat(int code, std::uint64_t seed) : code_(code), rng_(seed) {}
    Choice choose(const green::MatchState& s, int side);

private:
    int code_;
    Random rng_;
    opponent::ComputerTurn turn_;
};

class Lockstep {
public:
    Lockstep(const MatchSetup& setup, std::uint64_t seed);
    Lockstep(const Lockstep&) = delete;
    Lockstep& operator=(const Lockstep&) = delete;

    const MatchSetup& setup() const { return setup_; }
    std::uint64_t seed() const { return seed_; }
    const green::MatchState& state() const { return s_; }
    const replay::MatchLog& log() const { return log_; }
    // A side has the shots to win, or the ends have run out (green::kMaxEnds).
    bool over() const;
    // The ends ran out with no side at its shots: the match is abandoned.
    bool endsRunOut() const;
    // The side whose bowl is due, 0 once the match is over.
    int sideDue() const;
    // Deliveries played; the next one carries held() + 1.
    int held() const { return static_cast<int>(played_.size()); }
    int end() const { return static_cast<int>(log_.ends.size()); }

    // The message for the bowl due with this meter reading and aim.
    Delivery next(const Choice& c) const;
    // Why `side` may not play this delivery now; empty when it may.
    std::string refusal(const Delivery& d, int side) const;
    // Plays a delivery refusal() passed; returns the state's digest after it.
    const std::string& play(const Delivery& d);

    // A delivery already played, by its sequence number.
    std::optional<Delivery> played(int seq) const;
    // The digest after delivery seq, empty when it is not played.
    std::string digest(int seq) const;
    // The side that bowled delivery seq, 0 when it is not played.
    int sideOf(int seq) const;
    // The state as text, as the digest hashes it: now, and after delivery seq.
    std::string stateText() const;
    std::string stateText(int seq) const;
    // SHA-256 of the log written as a match file: what both compare at the end.
    std::string logDigest() const;
    // "The two games disagree at end E, bowl B" for delivery seq.
    std::string disagreement(int seq) const;

    // The other machine's digest of delivery seq, against this one's.
    enum class Confirm { same, differs, unplayed };
    Confirm confirm(int seq, const std::string& digest);
    // The first played delivery whose digest the other machine owes, 0 when
    // none: each is due before that machine's next delivery or its result.
    int digestOwed() const;
    // Digests of deliveries before seq that a lost link took are not owed:
    // the other machine resends only from seq on.
    void digestsLostBefore(int seq);
    // How many of this side's deliveries the other machine has confirmed (or
    // a lost link excused): it grows only with a digest new to this side.
    int confirmedCount() const { return confirmedCount_; }

private:
    MatchSetup setup_;
    std::uint64_t seed_;
    Random rng_;
    green::MatchState s_;
    replay::MatchLog log_;
    replay::LogRecorder recorder_;
    std::vector<Delivery> played_;
    std::vector<std::string> digests_;
    std::vector<std::string> states_;
    std::vector<bool> confirmed_;  // by delivery: the other machine's digest came, or was lost
    int confirmedCount_ = 0;
};

}  // namespace kestamo::net
