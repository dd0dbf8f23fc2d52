#pragma once
// Singles, pairs, triples and fours: how many play a side and how many bowls
// each delivers. Every format alternates the sides bowl by bowl; a side's
// players bowl in turn, the lead first and the skip last.
#include <optional>
#include <string>
#include <string_view>

namespace kestamo::green {

enum class Format { singles = 0, pairs = 1, triples = 2, fours = 3 };

struct FormatRules {
    Format format;
    std::string_view word;   // "singles", as the command line and settings spell it
    std::string_view title;  // "Singles", as the choices show it
    int players;             // a side's players
    int bowlsEach;           // bowls each player delivers an end
};

inline constexpr FormatRules kFormats[] = {
    {Format::singles, "singles", "Singles", 1, 4},
    {Format::pairs, "pairs", "Pairs", 2, 4},
    {Format::triples, "triples", "Triples", 3, 3},
    {Format::fours, "fours", "Fours", 4, 2},
};

constexpr const FormatRules& rulesOf(Format f)
{
    const int i = static_cast<int>(f);
    return kFormats[i >= 0 && i <= 3 ? i : 0];
}
// A side's bowls in one end, and so the most shots an end can score.
constexpr int bowlsPerSide(Format f) { return rulesOf(f).players * rulesOf(f).bowlsEach; }
// The slot of the end's last delivery.
constexpr int lastSlot(Format f) { return 2 * bowlsPerSide(f); }
// 0 for the lead up to players - 1 for the skip, of the player who delivers a
// side's bowl `letter` (0 for the side's first bowl of the end).
constexpr int positionOfLetter(Format f, int letter) { return letter / rulesOf(f).bowlsEach; }

// "Lead", "2nd", "3rd", "Skip" as the format names its positions; empty in singles.
inline std::string positionName(Format f, int position)
{
    const int players = rulesOf(f).players;
    if (players <= 1)
        return {};
    if (position >= players - 1)
        return "Skip";
    if (position <= 0)
        return "Lead";
    return position == 1 ? "2nd" : "3rd";
}

inline std::optional<Format> formatOfWord(std::string_view word)
{
    for (const FormatRules& r : kFormats)
        if (r.word == word)
            return r.format;
    return std::nullopt;
}

inline Format formatOfIndex(int i)
{
    return i >= 0 && i <= 3 ? static_cast<Format>(i) : Format::singles;
}

}  // namespace kestamo::green
