#pragma once
// What two machines say to each other during a network match, as plain data.
// Wire.h lays each message out as a frame; Lockstep.h decides what a message
// means for the match. The limits here are the ones both sides check.
#include <cstddef>
#include <string>
#include <variant>

#include "green/Format.h"
#include "green/Match.h"
#include "green/PlayerName.h"

namespace kestamo::net {

inline constexpr int kProtocolVersion = 1;
inline constexpr int kDefaultPort = 47047;
inline constexpr std::size_t kMaxFrame = 64 * 1024;  // bytes of one message, the length excluded

inline constexpr int kMaxNameLength = green::kMaxPersonName;  // characters of a person's name
inline constexpr int kMaxReasonLength = 300;  // characters of a refusal or stop reason
inline constexpr int kMaxVersionLength = 32;
inline constexpr int kJoinCodeLength = 6;
// No 0/O or 1/I: the code is read aloud or copied by eye.
inline constexpr const char* kJoinCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kTokenHexLength = 32;
inline constexpr int kDigestHexLength = 64;
inline constexpr int kMaxSequence = 100000;
inline constexpr int kMaxEnd = green::kMaxEnds;
inline constexpr int kMaxStateText = 16 * 1024;
inline constexpr int kMaxChatLength = 200;  // characters of one chat line
inline constexpr int kChatLines = 5;        // lines a sender may send in any window of kChatWindowMs
inline constexpr int kChatWindowMs = 10000;
inline constexpr int kMaxWatchers = 8;

// The joiner's first words: who it is and which program it runs.
struct Hello {
    int protocol = kProtocolVersion;
    std::string version;  // the program's version, "3.0"
    std::string rules;    // rulesDigest() of its rules
    std::string name;     // the person, as green::goodName takes it
    std::string code;     // the join code the host shows
    bool watch = false;   // a watcher's: it only watches and chats

    bool operator==(const Hello&) const = default;
};

// The host's answer to a good Hello: the match both will play.
struct Welcome {
    int protocol = kProtocolVersion;
    std::string version;
    green::Format format = green::Format::singles;
    int shots = 21;        // shots to win, 1 to 25
    bool interact = true;  // bowls knock each other
    int rink = 0;          // 1 to 4, or 0: drawn from the agreed seed
    int colour1 = 1;       // the host's side (side 1), 1 to 8
    int colour2 = 5;
    std::string name;      // the host's person
    std::string token;     // the session's, for a reconnect

    bool operator==(const Welcome&) const = default;
};

struct Refuse {
    std::string reason;  // shown to the joiner as it is
    bool operator==(const Refuse&) const = default;
};

// A joiner coming back after a lost link: the session and the deliveries it holds.
struct Resume {
    std::string token;
    int held = 0;
    bool operator==(const Resume&) const = default;
};

// The host's answer: the deliveries it holds.
struct Resumed {
    int held = 0;
    bool operator==(const Resumed&) const = default;
};

// SHA-256 of a nonce, before either nonce is shown.
struct Commit {
    std::string digest;
    bool operator==(const Commit&) const = default;
};

struct Reveal {
    std::string nonce;  // 32 bytes as hex
    bool operator==(const Reveal&) const = default;
};

// One bowl leaving the mat: the sequence counts every delivery of the match from 1.
struct Delivery {
    int seq = 1;
    int end = 1;
    int slot = 1;
    int weight = 1;  // the meter reading; green/DeliveryRule.h says what weight and aim may be
    int aim = 0;     // far end minus near end of the line, twips

    bool operator==(const Delivery&) const = default;
};

// The rules' state once delivery `seq` has come to rest and been counted.
struct Digest {
    int seq = 1;
    std::string digest;
    bool operator==(const Digest&) const = default;
};

struct Heartbeat {
    int held = 0;
    bool operator==(const Heartbeat&) const = default;
};

// The match is over: the final score and the digest of the whole log.
struct Result {
    int shots1 = 0;
    int shots2 = 0;
    std::string digest;
    bool operator==(const Result&) const = default;
};

// The states behind a digest that differs, for the file both sides write.
struct Disagree {
    int seq = 1;
    std::string state;
    bool operator==(const Disagree&) const = default;
};

// The sender ends the match and says why; the link closes after it.
struct Stop {
    std::string reason;
    bool operator==(const Stop&) const = default;
};

// A line of chat in the sender's own words; the receiver names the sender
// from the handshake, never from the message.
struct Chat {
    std::string text;
    bool operator==(const Chat&) const = default;
};

// A line the host passes on from someone else, named by the host from that
// person's handshake.
struct Said {
    std::string name;
    std::string text;
    bool watcher = false;
    bool operator==(const Said&) const = default;
};

// The host's answer to a watcher: the match's settings and the host's person.
struct Watching {
    green::Format format = green::Format::singles;
    int shots = 21;
    bool interact = true;
    int rink = 0;
    int colour1 = 1;
    int colour2 = 5;
    std::string name;
    bool operator==(const Watching&) const = default;
};

// To a watcher once the match is on: the joiner's person and the agreed seed;
// the deliveries and digests so far follow as ordinary messages.
struct Begin {
    std::string name;
    std::string seed;  // 16 hex digits
    bool operator==(const Begin&) const = default;
};

using Message = std::variant<Hello, Welcome, Refuse, Resume, Resumed, Commit, Reveal, Delivery, Digest,
                             Heartbeat, Result, Disagree, Stop, Chat, Said, Watching, Begin>;

// "hello", "welcome", ...: the type field of each message.
const char* typeName(const Message& m);

}  // namespace kestamo::net
