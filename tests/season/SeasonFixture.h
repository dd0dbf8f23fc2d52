#pragma once
#include <cstdint>

#include "season/SeasonRules.h"

namespace kestamo::season::testing {

// A bracket whose every entry and slot can be told apart: entry i holds code
// i + 1 and token 11 + i, slot j holds token 30 + j.
inline TournamentState distinctState(int game)
{
    TournamentState s;
    s.Game = static_cast<std::int16_t>(game);
    for (int i = 0; i < kEntries; ++i) {
        s.codes[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
        s.tokens[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(11 + i);
    }
    for (int j = 0; j < kSlots; ++j)
        s.bracket[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(30 + j);
    return s;
}

// Entry a and b of a final or semi-final: entry a's player against another.
inline TournamentState entryAMatch(int game, int codeA, int tokenA, int codeB, int tokenB, Slot slotA, Slot slotB)
{
    TournamentState s = distinctState(game);
    s.codes[a] = static_cast<std::int16_t>(codeA);
    s.tokens[a] = static_cast<std::int16_t>(tokenA);
    s.codes[b] = static_cast<std::int16_t>(codeB);
    s.tokens[b] = static_cast<std::int16_t>(tokenB);
    s.bracket[slotA] = static_cast<std::int16_t>(tokenA);
    s.bracket[slotB] = static_cast<std::int16_t>(tokenB);
    return s;
}

}  // namespace kestamo::season::testing
