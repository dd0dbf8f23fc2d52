#include "opponent/MatchAim.h"

#include "green/Match.h"

namespace kestamo::opponent {

namespace {

// Player 1 or 2 now delivering, as the green's first stage left it.
int deliveringPlayer(const green::MatchState& s)
{
    if (s.Player1 != 0 && s.Player1 == s.AI)
        return 1;
    if (s.Player2 != 0 && s.Player2 == s.AI)
        return 2;
    return green::ownerOfSlot(s.Bowl, s.First);
}

}  // namespace

int ownShots(const green::MatchState& s)
{
    return deliveringPlayer(s) == 1 ? s.Shot1 : s.Shot2;
}

ShotSituation shotSituation(const green::MatchState& s)
{
    const int first = deliveringPlayer(s) == 1 ? green::bowl1a : green::bowl2a;
    std::array<int, 4> tops{};
    for (int i = 0; i < 4; ++i)
        tops[static_cast<std::size_t>(i)] = s.bowls[static_cast<std::size_t>(first + i)].top;
    return {s.AI, s.Bowl, ownShots(s), sideAllShort(tops, s.jack.top)};
}

LineSituation lineSituation(const green::MatchState& s)
{
    return {s.AI, s.Bowl, s.jack.top, s.jack.left, s.Jack, green::lineNearX(s.Rink)};
}

}  // namespace kestamo::opponent
