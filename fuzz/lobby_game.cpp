// The reader of a game shown in an XMPP room: any attributes (here one
// "key=value" a line) are a game with every field good, or are refused with
// a reason; a game read is written again to attributes that read back the same.
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "net/discovery/LobbyGame.h"

namespace kestamo::fuzz {

void checkLobbyGame(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    net::Attributes attrs;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const std::size_t eq = line.find('=');
        attrs.emplace_back(std::string(line.substr(0, eq)),
                           eq == line.npos ? std::string() : std::string(line.substr(eq + 1)));
        start = end + 1;
    }
    const net::LobbyReading read = net::readLobbyGame(attrs);
    if (!read.game) {
        FUZZ_EXPECT(!read.problem.empty(), "a game refused without a reason");
        return;
    }
    const net::LobbyGame& g = *read.game;
    FUZZ_EXPECT(net::goodBareJid(g.jid) && net::goodPersonName(g.offer.person) && g.offer.shotsToWin >= net::kMinShots &&
                    g.offer.shotsToWin <= net::kMaxShots,
                "a game with a bad field was read");
    std::string why;
    const auto again = net::lobbyAttributesOf(g, &why);
    FUZZ_EXPECT(again.has_value(), "a game read cannot be written again: " + why);
    if (again)
        FUZZ_EXPECT(net::readLobbyGame(*again).game == g, "a game written reads back different");
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkLobbyGame)
