/*
 * Builds the key=value entries a hosted game puts in its DNS-SD TXT record, and reads such entries
 * heard from the network back into a GameOffer. The writer and the reader check the same bounds,
 * and the reader fills the offer only when every field passes. Keys are matched
 * case-insensitively, and only the first entry with a key is used. Two more helpers check names
 * heard from the network byte by byte as UTF-8, and build a service name that fits one DNS label.
 */
#include "net/discovery/GameTxt.h"

#include <charconv>
#include <cstdint>

#include "green/PlayerName.h"

namespace kestamo::net {

namespace {

// Both the writer and the reader use these keys; the reader matches them without regard to case,
// so an entry "PV=3" still gives the protocol.
constexpr std::string_view kProtocolKey = "pv";
constexpr std::string_view kNameKey = "name";
constexpr std::string_view kFormatKey = "format";
constexpr std::string_view kShotsKey = "shots";
constexpr std::string_view kInteractKey = "knock";

// Only ASCII letters change: bytes of 0x80 and above, as in multibyte UTF-8, pass through as they
// are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// DNS-SD keys are case-insensitive.
bool sameKey(std::string_view a, std::string_view b)
{
    // The loop below indexes both views by the same i, so unequal lengths must be turned away
    // first.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// A decimal that fills the whole view and lies in [low, high]: "07" gives 7, but "", "+7", " 7"
// and "7x" give nothing. Five digits are enough for kMaxProtocol, 65535.
std::optional<int> number(std::string_view w, int low, int high)
{
    // from_chars takes a sign; a record of ours never has one.
    if (w.empty() || w.size() > 5 || w.front() < '0' || w.front() > '9')
        return std::nullopt;
    int v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // Trailing bytes leave end short of the view's end, so "12abc" is refused even though
    // from_chars read 12.
    if (ec != std::errc{} || end != w.data() + w.size() || v < low || v > high)
        return std::nullopt;
    return v;
}

// The value of the first entry with the key: later ones are ignored, as
// DNS-SD asks of a reader.
std::optional<std::string_view> valueOf(const std::vector<std::string>& entries, std::string_view key)
{
    for (const std::string& e : entries) {
        // An entry with no '=' is skipped, and so is one with an empty key such as "=x"; neither
        // can hold one of our fields.
        const std::size_t eq = e.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        if (sameKey(std::string_view(e).substr(0, eq), key))
            return std::string_view(e).substr(eq + 1);
    }
    return std::nullopt;
}

// Only the field's words change, e.g. "name" or "shots to win", so every broken field tells the
// user the same way out.
std::string damaged(std::string_view what)
{
    return "The game's announcement has no valid " + std::string(what) +
           ", so it cannot be joined from the list; type the host's address instead.";
}

}  // namespace

bool goodPersonName(std::string_view n)
{
    return green::goodName(n, green::kMaxPersonName);
}

// Checks run in order and the first failure is reported, through refuse, which writes problem only
// when the caller passed one. Entries come out in the order pv, name, format, shots, knock.
std::optional<std::vector<std::string>> txtOf(const GameOffer& o, std::string* problem)
{
    auto refuse = [&](const std::string& why) -> std::optional<std::vector<std::string>> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (o.protocol < 1 || o.protocol > kMaxProtocol)
        return refuse("The protocol version is out of range.");
    if (!goodPersonName(o.person))
        return refuse("The name must be " + green::nameRuleWords(green::kMaxPersonName) + ".");
    if (o.shotsToWin < kMinShots || o.shotsToWin > kMaxShots)
        return refuse("Shots to win must be between 1 and 25.");
    // An enum can hold any int cast into it, so the numeric range is checked before rulesOf is
    // asked for the word.
    const int f = static_cast<int>(o.format);
    if (f < 0 || f > 3)
        return refuse("The format is not one of the game's.");
    return std::vector<std::string>{
        std::string(kProtocolKey) + "=" + std::to_string(o.protocol),
        std::string(kNameKey) + "=" + o.person,
        std::string(kFormatKey) + "=" + std::string(green::rulesOf(o.format).word),
        std::string(kShotsKey) + "=" + std::to_string(o.shotsToWin),
        std::string(kInteractKey) + "=" + (o.interact ? "1" : "0"),
    };
}

// Size limits are checked before any value is looked at. The protocol is stored on r as soon as it
// is read, so a record with a good version but a bad later field still reports that version.
TxtReading readTxt(const std::vector<std::string>& entries)
{
    TxtReading r;
    if (entries.size() > kMaxTxtEntries) {
        r.problem = "The game's announcement is too long to be a Kestamo game's.";
        return r;
    }
    for (const std::string& e : entries)
        if (e.size() > kMaxTxtEntry) {
            r.problem = "The game's announcement holds an entry too long to be a Kestamo game's.";
            return r;
        }

    const auto pv = valueOf(entries, kProtocolKey);
    const auto protocol = pv ? number(*pv, 1, kMaxProtocol) : std::nullopt;
    // A missing pv entry, a non-number, 0 and anything above 65535 all end up here with protocol
    // left at 0.
    if (!protocol) {
        r.problem = damaged("protocol version");
        return r;
    }
    r.protocol = *protocol;

    GameOffer o;
    o.protocol = *protocol;
    const auto name = valueOf(entries, kNameKey);
    if (!name || !goodPersonName(*name)) {
        r.problem = damaged("name");
        return r;
    }
    o.person = std::string(*name);
    const auto word = valueOf(entries, kFormatKey);
    const auto format = word ? green::formatOfWord(*word) : std::nullopt;
    if (!format) {
        r.problem = damaged("format");
        return r;
    }
    o.format = *format;
    const auto shots = valueOf(entries, kShotsKey);
    const auto toWin = shots ? number(*shots, kMinShots, kMaxShots) : std::nullopt;
    if (!toWin) {
        r.problem = damaged("shots to win");
        return r;
    }
    o.shotsToWin = *toWin;
    const auto knock = valueOf(entries, kInteractKey);
    // Only the exact strings "0" and "1" are taken; "true", "01" and "" are refused.
    if (!knock || (*knock != "0" && *knock != "1")) {
        r.problem = damaged("choice of bowls knocking each other");
        return r;
    }
    o.interact = *knock == "1";
    // The offer is set only here, after every field has passed, so a caller can test r.offer
    // alone.
    r.offer = std::move(o);
    return r;
}

// UTF-8 is decoded by hand. The lead byte gives the length and its payload bits, and each
// continuation byte adds six bits. For "é", bytes C3 A9: C3 gives length 2 and cp 0x03, then A9
// gives (0x03 << 6) | 0x29 = 0xE9.
bool goodNetworkName(std::string_view s, std::size_t maxBytes)
{
    // maxBytes counts bytes, not characters, and an empty name is refused.
    if (s.empty() || s.size() > maxBytes)
        return false;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0;
        std::size_t len = 0;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xe0) == 0xc0) {
            cp = b & 0x1f;
            len = 2;
        } else if ((b & 0xf0) == 0xe0) {
            cp = b & 0x0f;
            len = 3;
        } else if ((b & 0xf8) == 0xf0) {
            cp = b & 0x07;
            len = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the string, e.g. a lone C3 as the last byte, is refused
        // before it is read past the end.
        if (i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3f);
        }
        // Overlong forms such as C0 80 for U+0000, values above U+10FFFF and UTF-16 surrogate
        // halves are all refused.
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        // C0 controls (tab and newline among them), DEL and the C1 controls are refused, so a name
        // cannot break a line in the list.
        if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f))
            return false;
        i += len;
    }
    return true;
}

// With no person the name starts with "Kestamo", and " on <machine>" is added when a machine is
// given. If the result runs past 63 bytes, cut steps back from byte 63 over continuation bytes, so
// the whole character that would be split is dropped. For example, a two-byte character at bytes
// 62–63 makes cut 62, and 62 bytes are kept.
std::string serviceNameFor(std::string_view person, std::string_view machine)
{
    std::string s = person.empty() ? std::string("Kestamo") : std::string(person);
    if (!machine.empty())
        s += " on " + std::string(machine);
    if (s.size() <= kMaxServiceName)
        return s;
    std::size_t cut = kMaxServiceName;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xc0) == 0x80)
        --cut;
    s.resize(cut);
    return s;
}

}  // namespace kestamo::net
