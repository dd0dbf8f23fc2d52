#pragma once
// Who plays on the green: the skill codes' grades and strengths, the person's
// code, and the figure and badge each player wears. Every mode dresses its
// players from here; the season adds its draw tokens on top.
#include <array>
#include <optional>
#include <string_view>

namespace kestamo::green {

// Skill codes 1 to 12 and the label each has in a draw.
inline constexpr std::array<std::string_view, 13> kGradeLabel{
    "", "AS", "A3", "A2", "AL", "BS", "B3", "B2", "BL", "DS", "GP", "VIC", "AUS"};
inline constexpr std::string_view kPersonLabel = "ME";
inline constexpr int kPersonCode = 8;
// The one person of a match against the computer, by name.
inline constexpr std::string_view kPersonName = "Me";

// The name a computer player goes by: the badge it wears on the green, so
// the State and National players are ST and NT, whatever their label in a
// draw; "?" for a code outside 1..12.
constexpr std::string_view gradeName(int code)
{
    switch (code) {
    case 11: return "ST";
    case 12: return "NT";
    default:
        return code >= 1 && code < static_cast<int>(kGradeLabel.size()) ? kGradeLabel[static_cast<std::size_t>(code)]
                                                                        : std::string_view("?");
    }
}

// How strong a skill code plays; nothing for a code outside 1..12.
constexpr std::optional<int> strengthOf(int code)
{
    if (code >= 1 && code <= 8)
        return 9 - code;
    if (code >= 9 && code <= 12)
        return code;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Figures and badges on the green by token.

struct FigureRow {
    int token;
    std::string_view figure;
    std::string_view badge;
};

inline constexpr std::array<FigureRow, 24> kFigures{{
    {1, "AniGIF1", "AS"},     {2, "AniGIF2", "A3"},     {3, "AniGIF3", "A2"},
    {4, "AniGIF4", "AL"},     {5, "AniGIF5", "BS"},     {6, "AniGIF6", "B3"},
    {7, "AniGIF7", "B2"},     {8, "AniGIF8", "BL"},     {9, "AniGIF98", "AS"},
    {19, "AniGIF9", "DS"},    {20, "AniGIF10", "GP"},   {21, "AniGIF11", "DS"},
    {22, "AniGIF12", "GP"},   {23, "AniGIF13", "GP"},   {24, "AniGIF14", "GP"},
    {31, "AniGIFv", "ST"},    {41, "AniGIFAus", "NT"},  {42, "AniGIFChn", "NT"},
    {43, "AniGIFEng", "NT"},  {44, "AniGIFIre", "NT"},  {45, "AniGIFJpn", "NT"},
    {46, "AniGIFScd", "NT"},  {47, "AniGIFUsa", "NT"},  {48, "AniGIFWls", "NT"},
}};
// Token 8 on side 1 with one person is the person.
inline constexpr FigureRow kPersonFigure{8, "AniGIFMe", "ME"};

}  // namespace kestamo::green
