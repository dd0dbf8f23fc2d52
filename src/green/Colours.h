#pragma once
// The eight bowl colours: the name Game Setup shows and stores, and the prefix
// of the bowl pictures. Codes are 1 to 8.
#include <array>
#include <cstdint>
#include <string_view>

namespace kestamo::green {

struct BowlColour {
    int code;
    std::string_view name;    // shown under the swatches, stored in the settings
    std::string_view prefix;  // of the bowl pictures: prefix + 'L'/'R' + stage
    std::uint32_t rgb;        // the bowls' body colour, 0xRRGGBB
};

inline constexpr std::array<BowlColour, 8> kBowlColours{{
    {1, "Black", "BLACK", 0x1E1E22},
    {2, "DBlue", "BLUE", 0x1C34B2},
    {3, "LBlue", "LBLUE", 0x6EB9FA},
    {4, "Red", "RED", 0xDE1E24},
    {5, "Maroon", "BROWN", 0x7A1E30},
    {6, "Aqua", "AQUA", 0x14DED6},
    {7, "Orange", "ORANGE", 0xFF8A00},
    {8, "Green", "GREEN", 0x1AC446},
}};

// The colour of a code, or nullptr for a code outside 1..8.
constexpr const BowlColour* bowlColour(int code)
{
    return code >= 1 && code <= static_cast<int>(kBowlColours.size()) ? &kBowlColours[code - 1] : nullptr;
}

}  // namespace kestamo::green
