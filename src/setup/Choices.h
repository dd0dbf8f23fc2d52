#pragma once
// The Game Setup choices that can be judged without the window: the shots
// box and the colour names.
#include <optional>
#include <string_view>

namespace kestamo::setup {

// What the shots box shows after a refused entry, and on a fresh install.
inline constexpr const char* kShotsPrompt = "1-25";
// What the shots box shows once the player has emptied it.
inline constexpr const char* kShotsEmpty = "0";

// A whole number from 1 to 25 written plainly: no sign, no blank, no
// leading zero.
bool shotsToWinValid(std::string_view text);

inline constexpr int kColours = 8;

// The name shown under the swatches and stored in the settings file, for
// codes 1..8; nullptr for any other code.
const char* colourName(int code);

// The code of a stored name; none for a name that is not one of the eight
// (the fresh install's "Brown" included).
std::optional<int> colourCode(std::string_view name);

}  // namespace kestamo::setup
