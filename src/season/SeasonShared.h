#pragma once
// Small rules the season's draws, results and position checks share.
#include <array>
#include <cstddef>
#include <string_view>

#include "season/SeasonTables.h"

namespace kestamo::season::detail {

// Two people at the keyboard have no season of their own; a draw left in
// memory then runs as it would without a person.
inline bool onePerson(int players) { return players == 1; }

inline std::string_view gradeLabel(int code, int players)
{
    if (code == kPersonCode && onePerson(players))
        return kPersonLabel;
    if (code < 1 || code > 12)
        return {};
    return kGradeLabel[static_cast<std::size_t>(code)];
}

inline const std::array<int, kEntries>& labelPositions(int levelPlayers)
{
    return levelPlayers == 8 ? kLabelPosition8 : kLabelPosition4;
}

}  // namespace kestamo::season::detail
