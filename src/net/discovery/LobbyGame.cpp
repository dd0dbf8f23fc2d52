/*
 * Turns a LobbyGame into the attribute pairs of its room element and back. The offer's fields go
 * through the TXT record's own writer and reader, and three lobby fields are added: watchers, jid
 * and playing. Reading takes those three keys out, gives the rest to readTxt as key=value entries,
 * and then checks the lobby fields. The record's problem is reported first when both are bad.
 */
#include "net/discovery/LobbyGame.h"

namespace kestamo::net {

namespace {

constexpr std::string_view kWatchersKey = "watchers";
constexpr std::string_view kJidKey = "jid";
constexpr std::string_view kPlayingKey = "playing";

}  // namespace

// goodNetworkName first bounds the length and requires printable UTF-8. Then exactly one '@' must
// sit neither first nor last: "a@b" passes, "@b", "a@" and "a@b@c" do not. Bytes of 0x80 and above
// pass the loop, so non-ASCII names are kept.
bool goodBareJid(std::string_view jid)
{
    if (jid.empty() || !goodNetworkName(jid, kMaxBareJid))
        return false;
    const std::size_t at = jid.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == jid.size() || jid.find('@', at + 1) != jid.npos)
        return false;
    for (const char c : jid) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u == 0x7f || c == '/' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '&')
            return false;
    }
    return true;
}

// The offer is checked by txtOf first, so its problem wins over the account's.
std::optional<Attributes> lobbyAttributesOf(const LobbyGame& game, std::string* problem)
{
    const auto entries = txtOf(game.offer, problem);
    if (!entries)
        return std::nullopt;
    if (!goodBareJid(game.jid)) {
        if (problem)
            *problem = "The host's account is not a name@domain address.";
        return std::nullopt;
    }
    Attributes out;
    for (const std::string& e : *entries) {
        // Every entry from txtOf holds '=' after a key that has none, so splitting at the first
        // '=' gives back the key and the whole value, even a name that itself holds '='.
        const std::size_t eq = e.find('=');
        out.emplace_back(e.substr(0, eq), e.substr(eq + 1));
    }
    out.emplace_back(kWatchersKey, game.watchers ? "yes" : "no");
    out.emplace_back(kJidKey, game.jid);
    out.emplace_back(kPlayingKey, game.playing ? "yes" : "no");
    return out;
}

LobbyReading readLobbyGame(const Attributes& attributes)
{
    LobbyReading r;
    // The count takes in the lobby keys as well as the record's, and uses the same limit of 32 as
    // a TXT record.
    if (attributes.size() > kMaxTxtEntries) {
        r.problem = "The game in the room says too much to be a Kestamo game.";
        return r;
    }
    // The record's own fields are read by the record's reader: one rule for both.
    std::vector<std::string> entries;
    const std::string* watchers = nullptr;
    const std::string* jid = nullptr;
    const std::string* playing = nullptr;
    // The first occurrence of each lobby key is kept, as valueOf does for record keys. Unlike
    // those, the lobby keys must match exactly, case included.
    for (const auto& [key, value] : attributes) {
        if (key == kWatchersKey)
            watchers = watchers ? watchers : &value;
        else if (key == kJidKey)
            jid = jid ? jid : &value;
        else if (key == kPlayingKey)
            playing = playing ? playing : &value;
        else
            entries.push_back(key + "=" + value);
    }
    const TxtReading txt = readTxt(entries);
    if (!txt.offer) {
        r.problem = txt.problem;
        return r;
    }
    if (!watchers || (*watchers != "yes" && *watchers != "no")) {
        r.problem = "The game in the room does not say whether others may watch.";
        return r;
    }
    if (!jid || !goodBareJid(*jid)) {
        r.problem = "The game in the room names no host's account to ask.";
        return r;
    }
    // A missing playing attribute reads as "not on", but a value other than "yes" or "no" is
    // refused.
    if (playing && *playing != "yes" && *playing != "no") {
        r.problem = "The game in the room does not say plainly whether it is on.";
        return r;
    }
    r.game = LobbyGame{*txt.offer, *watchers == "yes", *jid, playing && *playing == "yes"};
    return r;
}

}  // namespace kestamo::net
