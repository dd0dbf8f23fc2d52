#pragma once
// The friendly match: which computer players may be met, and how the match
// is put on the green. The person is side 1 with the person's code.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "green/MatchDraws.h"
#include "green/MatchState.h"
#include "platform/Random.h"

namespace kestamo::friendly {

struct Opponent {
    int code = 0;               // skill code, the personality it bowls with
    std::string_view grade;     // the badge it wears
    std::string_view figure;    // its figure on the green
    int strength = 0;           // the skip law's strength: higher is stronger
};

// Every computer player but the person's code, by the skip law's strength,
// weakest first.
const std::array<Opponent, 11>& opponents();
std::optional<Opponent> opponentOf(int code);

// A new player's first choice: the weakest player, a short match.
struct Choices {
    int code = 7;
    int shotsToWin = 7;  // 1..25
    bool interact = true;
    green::Format format = green::Format::singles;  // the person plays every position of side 1

    bool operator==(const Choices&) const = default;
};
inline constexpr int kMinShots = 1;
inline constexpr int kMaxShots = 25;

// Choices read back from the player's settings, each kept in range.
Choices sanitised(Choices c);

// The green's settings for a friendly match: one person against the
// computer, colours as Game Setup saved them.
void applySettings(green::MatchState& s, const Choices& c, int lab1, int lab2);

// Puts a friendly match on the green: the settings of a one-person match
// against `code`, colours as Game Setup saved them, and the draws of a
// two-person start. Returns the draw made.
green::MatchStart prepare(green::MatchState& s, const Choices& c, int lab1, int lab2, Random& rng);

}  // namespace kestamo::friendly
