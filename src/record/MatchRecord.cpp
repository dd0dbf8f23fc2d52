/*
 * Builds the record's rows from a finished green state and the tag its caller made, and derives
 * the statistics window's figures from kept rows. The mode and level tables turn enums into the
 * stored text. `rowAsItStands` is shared by `rowOf`, which refuses a match still in play, and
 * `networkRowOf`, which keeps any match and adds how the two machines ended. Every statistic first
 * asks `personSideOf` which side was the person's and skips rows where it gives 0, so the figures
 * cover only the person's own matches.
 */
#include "record/MatchRecord.h"

#include <algorithm>
#include <array>

#include "green/Match.h"
#include "green/Players.h"
#include "season/SeasonTables.h"

namespace kestamo::record {

namespace {
// Each mode paired with the text the database stores; `modeName` and `modeFromName` search this
// one table, so the two directions cannot drift apart.
constexpr std::array<std::pair<Mode, std::string_view>, 6> kModes{{
    {Mode::TwoPerson, "two-person"},
    {Mode::Friendly, "friendly"},
    {Mode::Career, "career"},
    {Mode::Watched, "watched"},
    {Mode::Network, "network"},
    {Mode::Internet, "internet"},
}};
// Indexed by a ladder row's level, Club first, in the same order as the titles `titlesByLevel`
// counts.
constexpr std::array<std::string_view, season::kLevels> kLevelNames{"Club",  "District", "Group",
                                                                     "State", "National", "World"};
}  // namespace

std::string_view modeName(Mode mode)
{
    for (const auto& [m, name] : kModes)
        if (m == mode)
            return name;
    // Only a value outside the six listed modes gets here; it is stored as a two-person match.
    return "two-person";
}

std::optional<Mode> modeFromName(std::string_view name)
{
    for (const auto& [m, text] : kModes)
        if (text == name)
            return m;
    // Unknown text, such as a misspelt mode, gives no mode rather than a default.
    return std::nullopt;
}

Mode tournamentMode(int seasonPlayers, int code1)
{
    // A career match needs both a one-person season and the person's code on side 1; a one-person
    // season's other matches are watched.
    return seasonPlayers == 1 && code1 == green::kPersonCode ? Mode::Career : Mode::Watched;
}

std::optional<std::string> levelOfGame(int game)
{
    for (const season::LevelRow& row : season::kLadder)
        if (game >= row.first && game <= row.last)
            return std::string(kLevelNames[static_cast<std::size_t>(row.level)]);
    return std::nullopt;
}

std::string gradeName(int code)
{
    return std::string(green::gradeName(code));
}

Tag twoPersonTag()
{
    return {Mode::TwoPerson, std::nullopt, "Player 1", "Player 2"};
}

Tag friendlyTag(int opponentCode)
{
    return {Mode::Friendly, std::nullopt, std::string(kPersonName), gradeName(opponentCode)};
}

Tag tournamentTag(int seasonPlayers, int code1, int code2, int game)
{
    const Mode mode = tournamentMode(seasonPlayers, code1);
    return {mode, levelOfGame(game), mode == Mode::Career ? std::string(kPersonName) : gradeName(code1),
            gradeName(code2)};
}

Tag networkTag(std::string name1, std::string name2, int personSide)
{
    // Any side other than 2 is taken as 1, the host, so a stray 0 still gives the person a side.
    return {Mode::Network, std::nullopt, std::move(name1), std::move(name2), personSide == 2 ? 2 : 1};
}

namespace {
MatchRow rowAsItStands(const green::MatchState& s, const Tag& tag, std::string finishedAt);
}  // namespace

std::optional<MatchRow> rowOf(const green::MatchState& s, const Tag& tag, std::string finishedAt)
{
    // A match still in play gives no row, so an unfinished match is never kept.
    if (green::gameOn(s))
        return std::nullopt;
    return rowAsItStands(s, tag, std::move(finishedAt));
}

MatchRow networkRowOf(const green::MatchState& s, const Tag& tag, std::string finishedAt, std::string agreement)
{
    // No check of play here: an abandoned network match is kept as far as it went.
    MatchRow row = rowAsItStands(s, tag, std::move(finishedAt));
    row.agreement = std::move(agreement);
    return row;
}

namespace {
MatchRow rowAsItStands(const green::MatchState& s, const Tag& tag, std::string finishedAt)
{
    MatchRow row;
    row.finishedAt = std::move(finishedAt);
    row.mode = tag.mode;
    row.level = tag.level;
    row.name1 = tag.name1;
    row.name2 = tag.name2;
    // Two people both bowl as the person's code.
    row.code1 = tag.mode == Mode::TwoPerson ? green::kPersonCode : s.AI1;
    row.code2 = tag.mode == Mode::TwoPerson ? green::kPersonCode : s.AI2;
    // Network sides carry no computer player, so their codes are replaced by the person's code on
    // this machine's side and 0 on the other; `personSideOf` later reads the side back from these
    // codes.
    if (tag.mode == Mode::Network || tag.mode == Mode::Internet) {
        row.code1 = tag.personSide == 1 ? green::kPersonCode : 0;
        row.code2 = tag.personSide == 2 ? green::kPersonCode : 0;
    }
    row.rink = s.Rink;
    row.shotsToWin = s.Total3;
    // The state holds interaction as an int; only 1 counts as on.
    row.interact = s.Inter == 1;
    row.shots1 = s.Total1;
    row.shots2 = s.Total2;
    row.ends = s.endShots;
    row.format = s.format;
    return row;
}
}  // namespace

int personSideOf(const MatchRow& row)
{
    if ((row.mode == Mode::Friendly || row.mode == Mode::Career) && row.code1 == green::kPersonCode)
        return 1;
    // A network match that stopped part-way or whose two ends disagree has
    // no result to count.
    if ((row.mode == Mode::Network || row.mode == Mode::Internet) && row.agreement == "agreed")
        return row.code1 == green::kPersonCode ? 1 : row.code2 == green::kPersonCode ? 2 : 0;
    return 0;
}

bool personsMatch(const MatchRow& row)
{
    return personSideOf(row) != 0;
}

namespace {
// The person's shots and the opponent's, of a match or an end.
std::pair<int, int> forAndAgainst(int side, int shots1, int shots2)
{
    return side == 2 ? std::pair{shots2, shots1} : std::pair{shots1, shots2};
}
}  // namespace

std::vector<Tally> tallyByOpponent(const std::vector<MatchRow>& rows)
{
    std::vector<Tally> out;
    for (const MatchRow& row : rows) {
        const int side = personSideOf(row);
        const auto [mine, theirs] = forAndAgainst(side, row.shots1, row.shots2);
        // Draws and matches that are not the person's add to no tally. For example, with the
        // person on side 2 at 18 shots to 21, `mine` is 18 and `theirs` 21, so this is a loss to
        // name1.
        if (side == 0 || mine == theirs)
            continue;
        const std::string& opponent = side == 2 ? row.name1 : row.name2;
        // Linear search keeps opponents in order of first meeting, at the cost of scanning the
        // list for every row.
        auto it = std::find_if(out.begin(), out.end(), [&](const Tally& t) { return t.opponent == opponent; });
        if (it == out.end())
            it = out.insert(out.end(), Tally{opponent});
        (mine > theirs ? it->wins : it->losses) += 1;
    }
    return out;
}

std::vector<int> recentMargins(const std::vector<MatchRow>& rows, int count)
{
    std::vector<int> out;
    for (const MatchRow& row : rows)
        if (const int side = personSideOf(row); side != 0) {
            const auto [mine, theirs] = forAndAgainst(side, row.shots1, row.shots2);
            out.push_back(mine - theirs);
        }
    // A negative count keeps every margin; with 60 margins and a count of 50, the 10 oldest are
    // dropped from the front.
    if (count >= 0 && static_cast<int>(out.size()) > count)
        out.erase(out.begin(), out.end() - count);
    return out;
}

namespace {
// `keep` narrows the rows further, after those that are not the person's have been skipped; every
// end of a kept row counts once.
template <typename Keep>
PerEnd perEndOf(const std::vector<MatchRow>& rows, Keep keep)
{
    PerEnd out;
    // Sums are kept as long long and divided only once at the end, so long records do not overflow
    // int.
    long long shotsFor = 0;
    long long against = 0;
    for (const MatchRow& row : rows) {
        const int side = personSideOf(row);
        if (side == 0 || !keep(row))
            continue;
        for (const green::EndShots& e : row.ends) {
            const auto [mine, theirs] = forAndAgainst(side, e.shots1, e.shots2);
            shotsFor += mine;
            against += theirs;
            ++out.ends;
        }
    }
    // With no ends the averages stay 0 instead of dividing by zero; for example, 3 ends of 2, 0
    // and 1 shots give 1.0 shots for.
    if (out.ends > 0) {
        out.shotsFor = static_cast<double>(shotsFor) / out.ends;
        out.shotsAgainst = static_cast<double>(against) / out.ends;
    }
    return out;
}
}  // namespace

PerEnd averagePerEnd(const std::vector<MatchRow>& rows)
{
    return perEndOf(rows, [](const MatchRow&) { return true; });
}

std::vector<FormatPerEnd> averagePerEndByFormat(const std::vector<MatchRow>& rows)
{
    std::vector<FormatPerEnd> out;
    const auto add = [&](std::optional<green::Format> format) {
        const PerEnd avg = perEndOf(rows, [&](const MatchRow& row) { return row.format == format; });
        if (avg.ends > 0)
            out.push_back({format, avg});
    };
    // Rows are grouped in the order of the format table, then those with no format; `row.format ==
    // format` compares optionals, so `std::nullopt` collects only the rows with no format.
    for (const green::FormatRules& f : green::kFormats)
        add(f.format);
    add(std::nullopt);
    return out;
}

std::string formatName(const std::optional<green::Format>& format)
{
    return format ? std::string(green::rulesOf(*format).word) : std::string("unknown");
}

std::optional<green::Format> formatFromName(std::string_view name)
{
    return green::formatOfWord(name);
}

std::vector<int> titlesByLevel(const std::vector<std::string>& history)
{
    std::vector<int> titles(season::kLevels, 0);
    // `atYear` marks that the next line is a season's year: the first line, and each line after an
    // "F", is skipped and resets the level to Club.
    bool atYear = true;
    int level = 0;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const std::string& line = history[i];
        if (line == "End")
            break;
        if (line == "F") {
            atYear = true;
            continue;
        }
        if (atYear) {
            atYear = false;
            level = 0;
            continue;
        }
        if (line != std::string(season::kChampion) && line != std::string(season::kRunnerUp))
            continue;  // a cancelled season's mark, or damage
        const bool champion = line == season::kChampion;
        // The name is the line after the mark and is always consumed, even when the file ends
        // first and the name is empty.
        const std::string name = i + 1 < history.size() ? history[i + 1] : std::string();
        ++i;
        if (champion && name == kPersonName && level < season::kLevels)
            ++titles[static_cast<std::size_t>(level)];
        // The Club level holds both finalists: its runner-up comes first.
        if (level > 0 || champion)
            ++level;
    }
    return titles;
}

ChallengeRow withTry(std::optional<ChallengeRow> before, const ChallengeTry& t)
{
    // A challenge never tried before starts with no stars, no best and no tries.
    ChallengeRow row = before.value_or(ChallengeRow{t.id, 0, std::nullopt, 0, {}});
    row.id = t.id;
    // Stars are clamped to 0..3 and never fall below an earlier try's.
    row.stars = std::max(row.stars, std::clamp(t.stars, 0, 3));
    // A try without a measure leaves the best as it was; with `lowerIsBetter`, a best of 12 and a
    // try of 10 give a best of 10.
    if (t.value && (!row.best || (t.lowerIsBetter ? *t.value < *row.best : *t.value > *row.best)))
        row.best = t.value;
    ++row.tries;
    row.date = t.date;
    return row;
}

int challengeStars(const std::vector<ChallengeRow>& rows)
{
    int n = 0;
    for (const ChallengeRow& r : rows)
        n += std::clamp(r.stars, 0, 3);
    return n;
}

std::string csvField(std::string_view text)
{
    // Text without a comma, quote, CR or LF is returned unquoted.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        // An inner quote is doubled, so `a"b` becomes `"a""b"`.
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace kestamo::record
