#pragma once
// A match kept bowl by bowl as plain data: what it was played under, every
// delivery in order with the draws its run took, each end's jack, and after
// every end a digest of the rules' whole state. Replaying it needs the rules
// alone; nothing here is a result the replay could compute, except the digest
// it is checked against.
#include <string>
#include <vector>

#include "green/Format.h"
#include "green/MatchState.h"
#include "green/Scoring.h"
#include "platform/Random.h"

namespace kestamo::replay {

struct LogSide {
    int code = 1;      // skill code 1..12
    std::string name;  // printable, one line
    int colour = 1;    // colour code 1..8

    bool operator==(const LogSide&) const = default;
};

struct LogSettings {
    green::Format format = green::Format::singles;
    int shotsToWin = 21;
    bool interact = true;
    int rink = 1;
    int first = 1;  // the side that bowled first in the first end
    LogSide side1;
    LogSide side2;

    bool operator==(const LogSettings&) const = default;
};

struct LoggedDelivery {
    int end = 1;
    int slot = 1;
    int side = 1;
    int weight = 1;          // meter reading 1..50
    int aim = 0;             // far end minus near end of the line, twips
    std::vector<int> draws;  // the whole draws of its run, in order

    bool operator==(const LoggedDelivery&) const = default;
};

struct LoggedEnd {
    int jackTop = 0;
    std::string digest;  // lower-case hex SHA-256; empty for an end never finished

    bool operator==(const LoggedEnd&) const = default;
};

struct MatchLog {
    LogSettings settings;
    std::vector<LoggedEnd> ends;
    std::vector<LoggedDelivery> deliveries;

    bool operator==(const MatchLog&) const = default;
};

// The rules' state as text, one fact a line, in a fixed order: every piece of
// the format's ends (place, visibility, toucher, shot mark), the jack, shots,
// totals, the slot due and who bowls first.
std::string canonicalState(const green::MatchState& s);

// The digest kept for an end: the state as the end's last bowl came to rest
// and was counted, then the state once the end was added (the next end's jack
// and the waiting row, or the finished match).
std::string endDigest(const std::string& restText, const green::MatchState& after);

// Lower-case hex SHA-256 of bytes (OpenSSL).
std::string sha256Hex(const std::string& bytes);

// Keeps a log of a match while it is played. The caller tells it each step;
// while a bowl runs, the match's Random is tapped so its draws are kept.
class LogRecorder {
public:
    LogRecorder(MatchLog& log, Random& rng) : log_(log), rng_(rng) {}
    ~LogRecorder() { rng_.tap(nullptr); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // A match laid out and not yet bowled.
    void start(const green::MatchState& s, const std::string& name1, const std::string& name2);
    // The bowl due leaves with this meter reading along a line whose far end
    // is aim twips from its near end.
    void leaving(const green::MatchState& s, int weight, int aim);
    // It has come to rest and the shots are counted.
    void rested(const green::MatchState& s);
    // The next slot is ready (afterBowl or completeBowl done).
    void bowled(const green::MatchState& s, const green::AfterBowl& after);

private:
    MatchLog& log_;
    Random& rng_;
    std::vector<int> draws_;
    std::string restText_;
};

}  // namespace kestamo::replay
