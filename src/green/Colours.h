#pragma once
// The eight bowl colours: the name Game Setup shows and stores, and the prefix
// of the bowl pictures. Codes are 1 to 8.
#include <array>
#include <string_view>

namespace kestamo::green {

struct BowlColour {
    int code;
    std::string_view name;    // shown under the swatches, stored in the settings
    std::string_view prefix;  // of the bowl pictures: prefix + 'L'/'R' + stage
};

inline constexpr std::array<BowlColour, 8> kBowlColours{{
    {1, "Black", "BLACK"},
    {2, "DBlue", "BLUE"},
    {3, "LBlue", "LBLUE"},
    {4, "Red", "RED"},
    {5, "Maroon", "BROWN"},
    {6, "Aqua", "AQUA"},
    {7, "Orange", "ORANGE"},
    {8, "Green", "GREEN"},
}};

// The colour of a code, or nullptr for a code outside 1..8.
constexpr const BowlColour* bowlColour(int code)
{
    return code >= 1 && code <= static_cast<int>(kBowlColours.size()) ? &kBowlColours[code - 1] : nullptr;
}

}  // namespace kestamo::green
