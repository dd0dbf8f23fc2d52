#pragma once
// A side's network match kept on disk while it lasts: enough to rebuild the
// match after a crash and take the link up again within the time the other
// side waits. The token in it lets its holder take the seat back, so the file
// is the player's alone (mode 0600).
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/Lockstep.h"

namespace kestamo::net {

// How a match ended on this side, as its session keeps the word until the
// record holds the match, and as the record keeps it.
inline constexpr std::string_view kEndedAgreed = "agreed";
inline constexpr std::string_view kEndedDiffer = "differ";
inline constexpr std::string_view kEndedAbandoned = "abandoned";
inline constexpr std::string_view kEndedDisagreed = "disagreed";
// One of the four words above.
inline bool endedWordKnown(std::string_view w)
{
    return w == kEndedAgreed || w == kEndedDiffer || w == kEndedAbandoned || w == kEndedDisagreed;
}
// The ends the match record keeps: a disagreement is kept as its file only.
inline bool endedWordRecorded(std::string_view w) { return endedWordKnown(w) && w != kEndedDisagreed; }

struct Session {
    bool host = true;
    std::string address;  // the host's address, for a joiner; over XMPP, the other side's account
    int port = kDefaultPort;  // 0 where the match's carrier has none
    std::string code;
    std::string token;
    MatchSetup setup;
    std::uint64_t seed = 0;
    std::vector<Delivery> deliveries;
    // The side's last sign of life, ms since the epoch: when the session was
    // written, or later when touchSession() marked it (the file's time).
    std::int64_t savedAt = 0;
    bool allowWatchers = false;  // the host's
    // How the match ended on this side ("agreed", "differ", "abandoned",
    // "disagreed"), kept until the record holds it; empty while it lasts.
    std::string ended;
    std::string finishedAt;  // ISO 8601 UTC, with `ended`

    bool operator==(const Session&) const = default;
};

// Written through a temporary and a rename, the file's time set to savedAt;
// returns why it failed, or nothing.
std::string saveSession(const QString& path, const Session& session);
// Marks the session alive now without writing it: only the file's time
// moves, which a kill leaves as it was set. Returns why it failed, or nothing.
std::string touchSession(const QString& path);

struct SessionRead {
    std::optional<Session> session;
    std::string error;
};
SessionRead loadSession(const QString& path);

// The match a session holds, every delivery played again and checked.
struct RebuiltMatch {
    std::unique_ptr<Lockstep> match;
    std::string error;
};
RebuiltMatch rebuildMatch(const Session& session);

}  // namespace kestamo::net
