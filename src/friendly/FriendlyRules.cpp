/*
 * Builds the table of computer opponents once. For each (code, token) pair, it takes badge and
 * figure from green::kFigures and strength from green::strengthOf, then sorts the table weakest
 * first. opponentOf searches that table, and sanitised uses it to replace an unknown code.
 * prepare() writes the choices into the match state, draws a start, and puts the person
 * (green::kPersonCode) against the chosen code.
 */
#include "friendly/FriendlyRules.h"

#include <algorithm>

#include "green/Match.h"
#include "green/Players.h"

namespace kestamo::friendly {

namespace {
// Code, badge and figure, as the season dresses each grade on the green.
constexpr std::array<std::pair<int, int>, 11> kCodeToken{{
    {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {9, 19}, {10, 20}, {11, 31}, {12, 41},
}};

// The sort is stable, so opponents of equal strength keep their order in kCodeToken.
std::array<Opponent, 11> build()
{
    std::array<Opponent, 11> out{};
    for (std::size_t i = 0; i < kCodeToken.size(); ++i) {
        const auto [code, token] = kCodeToken[i];
        Opponent o;
        o.code = code;
        // A token with no row in kFigures leaves grade and figure empty; if several rows match,
        // the last one wins.
        for (const green::FigureRow& row : green::kFigures)
            if (row.token == token) {
                o.grade = row.badge;
                o.figure = row.figure;
            }
        // A code without a strength gets 0 and so sorts to the top of the list.
        o.strength = green::strengthOf(code).value_or(0);
        out[i] = o;
    }
    // Offered weakest first, so a new player meets the gentlest at the top.
    std::stable_sort(out.begin(), out.end(),
                     [](const Opponent& a, const Opponent& b) { return a.strength < b.strength; });
    return out;
}
}  // namespace

const std::array<Opponent, 11>& opponents()
{
    // The table is built on the first call only; every later call returns the same table.
    static const std::array<Opponent, 11> table = build();
    return table;
}

std::optional<Opponent> opponentOf(int code)
{
    for (const Opponent& o : opponents())
        if (o.code == code)
            return o;
    return std::nullopt;
}

Choices sanitised(Choices c)
{
    // An unknown code, for example one read from old settings, becomes the default weakest
    // opponent.
    if (!opponentOf(c.code))
        c.code = Choices{}.code;
    c.shotsToWin = std::clamp(c.shotsToWin, kMinShots, kMaxShots);
    c.format = green::formatOfIndex(static_cast<int>(c.format));
    return c;
}

void applySettings(green::MatchState& s, const Choices& c, int lab1, int lab2)
{
    s.Play = 1;
    // Inter 1 lets bowls strike each other: BowlRun::pairScan checks for bowl-on-bowl hits only
    // when Inter is 1.
    s.Inter = c.interact ? 1 : 2;
    s.Total3 = c.shotsToWin;
    s.Lab1 = lab1;
    s.Lab2 = lab2;
    s.format = c.format;
}

green::MatchStart prepare(green::MatchState& s, const Choices& c, int lab1, int lab2, Random& rng)
{
    applySettings(s, c, lab1, lab2);
    const green::MatchStart start = green::drawMatchStart(rng);
    // The returned start tells the caller the rink, the jack's place and who bowls first.
    green::prepareMatch(s, start.rink, start.jackLeft, start.first, start.jackTop, green::kPersonCode, c.code);
    return start;
}

}  // namespace kestamo::friendly
