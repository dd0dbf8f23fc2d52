#pragma once
// What a hosted game says about itself in its DNS-SD TXT record, and how a
// record heard from the network is read. Anything on the network may send
// any bytes, so reading checks every field before it is used.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "green/Format.h"

namespace kestamo::net {

inline constexpr const char* kServiceType = "_kestamo._tcp";

inline constexpr int kMaxProtocol = 65535;
inline constexpr int kMinShots = 1;
inline constexpr int kMaxShots = 25;
// A DNS label: the longest service (instance) name in bytes.
inline constexpr std::size_t kMaxServiceName = 63;
inline constexpr std::size_t kMaxHostName = 255;
// More entries than a record of ours could hold is somebody else's record.
inline constexpr std::size_t kMaxTxtEntries = 32;
inline constexpr std::size_t kMaxTxtEntry = 255;

struct GameOffer {
    int protocol = 0;       // the network match's protocol version
    std::string person;     // the host person's name
    green::Format format = green::Format::singles;
    int shotsToWin = 7;
    bool interact = true;   // bowls knock each other

    bool operator==(const GameOffer&) const = default;
};

// green::goodName of a person in a network match: what the handshake and
// the match file take too, so a name shown in the list can be played and kept.
bool goodPersonName(std::string_view name);

// The record's entries ("key=value"), or nothing when the offer holds a value
// that a reader would refuse (then `problem` says which).
std::optional<std::vector<std::string>> txtOf(const GameOffer& offer, std::string* problem = nullptr);

struct TxtReading {
    int protocol = 0;                // 0 when the record has no readable version
    std::optional<GameOffer> offer;  // only when every field is good
    std::string problem;             // why not, in words for the Join list
};
TxtReading readTxt(const std::vector<std::string>& entries);

// A service or host name heard from the network, kept only when it is valid
// UTF-8 of at most `maxBytes` with no control character.
bool goodNetworkName(std::string_view name, std::size_t maxBytes);

// A service name of at most kMaxServiceName bytes, cut at a character boundary.
std::string serviceNameFor(std::string_view person, std::string_view machine);

}  // namespace kestamo::net
