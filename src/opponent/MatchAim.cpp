/*
 * Turns the match state into the views the computer's stages read. The player delivering is the
 * one whose code equals AI, and otherwise the owner of the current slot.
 */
#include "opponent/MatchAim.h"

#include "green/Match.h"

namespace kestamo::opponent {

namespace {

// Player 1 or 2 now delivering, as the green's first stage left it.
int deliveringPlayer(const green::MatchState& s)
{
    // A zero code never counts as a match, so an empty player falls through to the owner of the
    // slot.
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
    const int side = deliveringPlayer(s);
    const int count = green::bowlsPerSide(s.format);
    // The array is sized for the largest side, but only the first count entries are filled and
    // passed on.
    std::array<int, green::kMaxBowls / 2> tops{};
    for (int letter = 0; letter < count; ++letter)
        tops[static_cast<std::size_t>(letter)] = s.bowl(green::boxOf(side, letter)).top;
    return {s.AI, s.Bowl, ownShots(s), sideAllShort(tops.data(), count, s.jack.top), green::endSlots(s)};
}

LineSituation lineSituation(const green::MatchState& s)
{
    return {s.AI, s.Bowl, s.jack.top, s.jack.left, s.Jack, green::lineNearX(s.Rink)};
}

}  // namespace kestamo::opponent
