#include "season/CareerFiles.h"

#include <cstddef>
#include <cstdint>

#include "season/SeasonRules.h"
#include "season/SeasonTables.h"

namespace kestamo::season {

using store::DataStore;
using store::kHistory;
using store::kPosition;
using store::kPositionLines;
using store::kSeason;
using store::linesBefore;
using store::readSeasonRecord;
using store::SeasonPosition;

namespace {

constexpr int kDefaultYear = 2000;

// The history's lines before its "End", split after its last whole block:
// whatever follows the last "F" is a block cut short.
struct HistoryShape {
    std::vector<std::string> whole;
    std::vector<std::string> fragment;
};

HistoryShape shapeOf(const std::vector<std::string>& lines) {
    const auto body = linesBefore(lines, "End");
    auto cut = body.end();
    while (cut != body.begin() && *(cut - 1) != "F") --cut;
    return {{body.begin(), cut}, {cut, body.end()}};
}

// The history file with `block` added as a new block after its last whole
// one. A block cut short would swallow the new one's year, so it is left out
// of the history, and the file as it was is kept aside first.
void appendToHistory(DataStore& store, const std::vector<std::string>& block) {
    const auto append = [&](const std::vector<std::string>& old) {
        auto shape = shapeOf(old);
        if (!shape.fragment.empty()) store.copyOver(kHistory, store::kHistorySetAside);
        auto lines = std::move(shape.whole);
        lines.insert(lines.end(), block.begin(), block.end());
        lines.emplace_back("End");
        return lines;
    };
    if (store.exists(kHistory)) {
        store.replaceCopyThrough(kHistory, append);
    } else {
        store.rewrite(kHistory, append({}));
    }
}

// A name a draw can give a label: a grade, a country, the person, or an
// empty label of a four-player layout.
bool drawLabel(const std::string& label) {
    if (label.empty() || label == kPersonLabel) return true;
    for (const auto& row : kDraws)
        for (int v = 0; v < row.n; ++v)
            if (row.values[v].label == label) return true;
    return false;
}

// Entries hold drawn tokens; a bracket box may still hold its place-holder.
bool drawnToken(long long v) { return v >= 1 && v <= kHighestDrawnToken; }
bool bracketToken(long long v) {
    return drawnToken(v) || (v >= kLowestPlaceholder && v <= kFirstBracketPlaceholder);
}

std::vector<std::string> cancelled(const std::vector<std::string>& record) {
    auto block = linesBefore(record, "F");
    block.emplace_back("Season Cancel");
    block.emplace_back("F");
    return block;
}

// The history's last whole block, up to and including its "F"; empty when
// the history holds none. A block cut short after it does not count.
std::vector<std::string> lastHistoryBlock(DataStore& store) {
    if (!store.exists(kHistory)) return {};
    const auto whole = shapeOf(store.read(kHistory)).whole;
    if (whole.empty()) return {};
    auto start = whole.end() - 1;
    while (start != whole.begin() && *(start - 1) != "F") --start;
    return {start, whole.end()};
}

// Whether the history's last whole block is this season record's season. A
// year only ever comes once in a career, so the year tells the season, even
// after its record was cut back to its year or the history was cut short.
enum class InHistory { No, Archived, Cancelled };

InHistory inHistory(DataStore& store, const std::vector<std::string>& record) {
    const auto last = lastHistoryBlock(store);
    if (last.size() < 2 || record.empty() || last.front() != record.front()) return InHistory::No;
    return last[last.size() - 2] == "Season Cancel" ? InHistory::Cancelled : InHistory::Archived;
}

std::string shortened(const std::string& line) {
    constexpr std::size_t kShown = 20;
    return line.size() <= kShown ? line : line.substr(0, kShown) + "...";
}

}  // namespace

PositionLoad positionLoad(DataStore& store) {
    PositionLoad result;
    if (!store.exists(kPosition)) {
        result.error = "There is no saved season to load.";
        return result;
    }
    const auto lines = store.read(kPosition);
    if (lines.size() < static_cast<std::size_t>(kPositionLines)) {
        result.error = "The saved season file data001 is incomplete: it holds " + std::to_string(lines.size()) + " of its " +
                       std::to_string(kPositionLines) + " lines.";
        return result;
    }

    // Every line must be one a saved season can hold; the first that is not
    // refuses the whole file, which stays as it is. A new-season mark here
    // would start a season over the one saved, dropping its titles.
    std::size_t at = 0;
    const auto refuse = [&](const std::string& what) {
        const std::size_t lineNo = at;
        result.error = "The saved season file data001 is damaged: line " + std::to_string(lineNo) + " (\"" +
                       shortened(lines[lineNo - 1]) + "\") is not " + what + ".";
        return false;
    };
    const auto number = [&](int& out, bool (*fits)(long long), const char* what) {
        const auto value = store::asNumber(lines[at++]);
        if (!value || !fits(*value)) return refuse(what);
        out = static_cast<int>(*value);
        return true;
    };

    SeasonPosition p;
    if (!number(p.game, [](long long v) { return v >= 1 && v < kChampionGame; },
                "a match number from 1 to 34"))
        return result;
    for (auto& label : p.labels) {
        label = lines[at++];
        if (!drawLabel(label)) {
            refuse("a name of the draw");
            return result;
        }
    }
    for (auto& v : p.teams)
        if (!number(v, [](long long c) { return c >= 1 && c <= 12; }, "a skill code from 1 to 12")) return result;
    for (auto& v : p.tokens)
        if (!number(v, drawnToken, "a token drawn in a season (1 to 49)")) return result;
    for (auto& v : p.bracket)
        if (!number(v, bracketToken, "a bracket token (1 to 49, or 86 to 99)")) return result;
    // Each value may be one a season holds and the whole still be no season:
    // a State final over a Club draw, a bracket no results could make.
    TournamentState held;
    held.Game = static_cast<std::int16_t>(p.game);
    restoreDraw(held, p);
    if (const int line = positionDeparture(held)) {
        at = static_cast<std::size_t>(line);
        refuse(line == 1 ? std::string("a match its draw and bracket can stand at")
                         : "what a season at match " + std::to_string(p.game) + " holds");
        return result;
    }
    result.position = p;
    return result;
}

void seasonStart(DataStore& store, std::optional<int> currentYear) {
    const long long thisYear = currentYear.value_or(kDefaultYear);
    if (!store.exists(kSeason)) {
        store.rewrite(kSeason, {std::to_string(thisYear), "F"});
        return;
    }
    // A season that never reached the history (left behind by a new season of
    // nobody's, say) goes there as cancelled before its titles are dropped.
    const auto record = readSeasonRecord(store);
    if (record.size() >= 2 && inHistory(store, record) == InHistory::No) seasonCancel(store);
    store.replaceCopyThrough(kSeason, [thisYear](const std::vector<std::string>& old) {
        const auto last = old.empty() ? std::nullopt : store::asNumber(old.front());
        const long long year = last ? *last + 1 : thisYear;
        return std::vector<std::string>{std::to_string(year), "F"};
    });
}

void titleRecord(DataStore& store, const std::vector<std::string>& recordLines) {
    if (!store.exists(kSeason)) return;
    store.replaceCopyThrough(kSeason, [&recordLines](const std::vector<std::string>& old) {
        auto lines = linesBefore(old, "F");
        lines.insert(lines.end(), recordLines.begin(), recordLines.end());
        lines.emplace_back("F");
        return lines;
    });
}

// A step stopped by a crash is run again at the next chance; the history
// then already holds the season and must not get it twice.
void seasonArchive(DataStore& store) {
    const auto record = readSeasonRecord(store);
    if (record.size() < 2) return;  // no season record, or not even a year line
    if (inHistory(store, record) != InHistory::No) return;
    appendToHistory(store, record);
}

void seasonCancel(DataStore& store) {
    const auto record = readSeasonRecord(store);
    if (record.size() < 2) return;
    switch (inHistory(store, record)) {
    case InHistory::Archived:
        return;  // the season was over before it could be cancelled
    case InHistory::No:
        appendToHistory(store, cancelled(record));
        break;
    case InHistory::Cancelled:
        break;
    }
    if (store.read(kSeason) == std::vector<std::string>{record.front(), "F"}) return;  // already cut back
    store.replaceCopyThrough(kSeason, [](const std::vector<std::string>& old) {
        return std::vector<std::string>{old.empty() ? std::string() : old.front(), "F"};
    });
}

void cancelRunningSeason(DataStore& store) {
    store::positionSpend(store);
    seasonCancel(store);
}

bool seasonLostAtStart(DataStore& store, store::FlagAtStart flag) {
    if (flag != store::FlagAtStart::WasNo || !store.exists(kSeason)) return false;
    const auto record = readSeasonRecord(store);
    if (record.size() < 2) return false;
    switch (inHistory(store, record)) {
    case InHistory::Archived:
        return false;
    case InHistory::Cancelled:
        seasonCancel(store);  // a cancellation cut short: only the record is left to cut back
        return false;
    case InHistory::No:
        break;
    }
    // Quit & Save kept the season; LOAD goes on with it.
    if (positionLoad(store).position.has_value()) return false;
    seasonCancel(store);
    return true;
}

SeasonPosition positionOf(const TournamentState& s)
{
    SeasonPosition p;
    p.game = s.Game;
    for (std::size_t i = 0; i < p.labels.size(); ++i) {
        p.labels[i] = s.labels[i];
        p.teams[i] = s.codes[i];
        p.tokens[i] = s.tokens[i];
    }
    for (std::size_t i = 0; i < p.bracket.size(); ++i)
        p.bracket[i] = s.bracket[i];
    return p;
}

void restoreDraw(TournamentState& s, const SeasonPosition& p)
{
    for (std::size_t i = 0; i < p.labels.size(); ++i) {
        s.labels[i] = p.labels[i];
        s.codes[i] = static_cast<std::int16_t>(p.teams[i]);
        s.tokens[i] = static_cast<std::int16_t>(p.tokens[i]);
    }
    for (std::size_t i = 0; i < p.bracket.size(); ++i)
        s.bracket[i] = static_cast<std::int16_t>(p.bracket[i]);
}

}  // namespace kestamo::season
