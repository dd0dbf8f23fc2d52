#pragma once
// An open game in an XMPP room: the host's presence there carries a
// <game xmlns='urn:kestamo:game:1'/> with the fields of the DNS-SD record,
// whether others may watch, and the host's account. Anyone in the room may
// say anything, so every field is checked before it is used.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/discovery/GameTxt.h"

namespace kestamo::net {

inline constexpr const char* kGameNs = "urn:kestamo:game:1";
inline constexpr std::size_t kMaxBareJid = 3071;

struct LobbyGame {
    GameOffer offer;
    bool watchers = false;
    std::string jid;       // the host's account, name@domain
    bool playing = false;  // the match is on: open to watchers only

    bool operator==(const LobbyGame&) const = default;
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

// name@domain: printable UTF-8 without a space, '/', '<', '>' or quote, one '@'.
bool goodBareJid(std::string_view jid);

// The element's attributes, or nothing when the game holds a value a reader would refuse.
std::optional<Attributes> lobbyAttributesOf(const LobbyGame& game, std::string* problem = nullptr);

struct LobbyReading {
    std::optional<LobbyGame> game;
    std::string problem;  // why not, in words
};
LobbyReading readLobbyGame(const Attributes& attributes);

}  // namespace kestamo::net
