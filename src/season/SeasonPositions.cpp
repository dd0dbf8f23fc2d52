#include "season/SeasonRules.h"

#include <algorithm>

#include "season/SeasonShared.h"

namespace kestamo::season {

using detail::gradeLabel;
using detail::labelPositions;

// ---------------------------------------------------------------------------

namespace {

// The draw value a level gives a token, if it draws that token at all.
const DrawValue* drawnValue(const DrawRow& draw, int token)
{
    for (int v = 0; v < draw.n; ++v)
        if (draw.values[v].token == token)
            return &draw.values[v];
    return nullptr;
}

// The skill code a token plays with, 0 for a token no draw gives.
int codeOfToken(int token)
{
    if (token == kPersonToken)
        return kPersonCode;
    for (const DrawRow& draw : kDraws)
        if (const DrawValue* v = drawnValue(draw, token))
            return v->code;
    return 0;
}

int gradeCode(std::string_view label)
{
    if (label == kPersonLabel)
        return kPersonCode;
    for (std::size_t code = 1; code < kGradeLabel.size(); ++code)
        if (kGradeLabel[code] == label)
            return static_cast<int>(code);
    return 0;
}

// The level's draw as the first-round slots still show it, or the line that
// no draw of the level could have written.
int rebuildDraw(const TournamentState& saved, const LevelRow& level, TournamentState& drawn)
{
    constexpr int kOnePerson = 1;
    const DrawRow& draw = kDraws[static_cast<std::size_t>(level.level)];
    const auto& positions = labelPositions(level.players);
    const int entries = level.players == 8 ? 8 : 4;

    drawn = saved;
    drawn.Game = static_cast<std::int16_t>(level.first);
    drawn.Team0 = 0;
    for (int slot = bb; slot < kSlots; ++slot)
        drawn.bracket[static_cast<std::size_t>(slot)] =
            static_cast<std::int16_t>(kFirstBracketPlaceholder - (slot - bb));

    std::array<bool, kEntries> labelled{};
    for (int i = 0; i < entries; ++i) {
        const auto e = static_cast<std::size_t>(i);
        const int token = saved.bracket[e];
        const int position = positions[e];
        labelled[static_cast<std::size_t>(position - 1)] = true;
        const std::string& label = saved.labels[static_cast<std::size_t>(position - 1)];
        int code = 0;
        std::string_view expected;
        if (i == a) {
            // The person in the Club draw, or whoever won the last level.
            if (level.level == Level::Club ? token != kPersonToken : codeOfToken(token) != gradeCode(label))
                return level.level == Level::Club ? kLineOfBracket : kLineOfLabels;
            code = level.level == Level::Club ? kPersonCode : gradeCode(label);
            expected = gradeLabel(code, kOnePerson);
        } else if (const DrawValue* v = drawnValue(draw, token)) {
            code = v->code;
            expected = v->label;
        } else {
            return kLineOfBracket + i;
        }
        if (code == 0 || label != expected)
            return kLineOfLabels + position - 1;
        drawn.tokens[e] = static_cast<std::int16_t>(token);
        drawn.codes[e] = static_cast<std::int16_t>(code);
        drawn.bracket[e] = static_cast<std::int16_t>(token);
    }
    for (std::size_t p = 0; p < kEntries; ++p)
        if (!labelled[p] && !saved.labels[p].empty())
            return kLineOfLabels + static_cast<int>(p);
    return 0;
}

// The first line at which `played` and `saved` differ, 0 when they agree.
int firstDifference(const TournamentState& played, const TournamentState& saved)
{
    if (played.Game != saved.Game)
        return 1;
    for (int i = 0; i < kEntries; ++i)
        if (played.codes[static_cast<std::size_t>(i)] != saved.codes[static_cast<std::size_t>(i)])
            return kLineOfCodes + i;
    for (int i = 0; i < kEntries; ++i)
        if (played.tokens[static_cast<std::size_t>(i)] != saved.tokens[static_cast<std::size_t>(i)])
            return kLineOfTokens + i;
    for (int i = 0; i < kSlots; ++i)
        if (played.bracket[static_cast<std::size_t>(i)] != saved.bracket[static_cast<std::size_t>(i)])
            return kLineOfBracket + i;
    return 0;
}

}  // namespace

int positionDeparture(const TournamentState& s)
{
    constexpr int kOnePerson = 1;
    const LevelRow* level = levelOf(s.Game);
    if (!level || s.Game >= kChampionGame)
        return 1;
    TournamentState drawn;
    if (const int line = rebuildDraw(s, *level, drawn))
        return line;

    // Every way the level's matches before s.Game could have gone: at most
    // six matches, so at most 64 seasons to play through.
    const int played = s.Game - level->first;
    int departure = 0;
    for (unsigned outcomes = 0; outcomes < (1u << played); ++outcomes) {
        TournamentState t = drawn;
        for (int m = 0; m < played; ++m) {
            const bool side1Wins = (outcomes >> m) & 1u;
            applyResult(t, side1Wins ? 1 : 0, side1Wins ? 0 : 1, kOnePerson);
        }
        const int line = firstDifference(t, s);
        if (line == 0)
            return 0;
        departure = std::max(departure, line);
    }
    return departure;
}

}  // namespace kestamo::season
