/*
 * Reads and writes the career files through the DataStore. At start, readFlagAtStart only reads
 * the flag and markRunning then writes "No"; flagAtExit writes "Yes" on quitting, so a "No" found
 * at the next start shows the run ended another way. The position is written once, then spent or
 * set aside.
 */
#include "store/Career.h"

namespace kestamo::store {

std::vector<std::string> linesBefore(const std::vector<std::string>& lines, const std::string& sentinel) {
    std::vector<std::string> kept;
    for (const auto& line : lines) {
        if (line == sentinel) break;
        kept.push_back(line);
    }
    return kept;
}

namespace {

// Appends the sentinel whether or not it was found: {"a","End","b"} gives {"a","End"}, and {"a"}
// gives {"a","End"}.
std::vector<std::string> upTo(const std::vector<std::string>& lines, const std::string& sentinel) {
    auto kept = linesBefore(lines, sentinel);
    kept.push_back(sentinel);
    return kept;
}

}  // namespace

FlagAtStart readFlagAtStart(DataStore& store) {
    if (!store.exists(kFlag)) return FlagAtStart::Created;
    const auto lines = store.read(kFlag);
    // An empty flag file reads as Other.
    const std::string first = lines.empty() ? std::string() : lines.front();
    if (first == "Yes") return FlagAtStart::WasYes;
    return first == "No" ? FlagAtStart::WasNo : FlagAtStart::Other;
}

void markRunning(DataStore& store, FlagAtStart flag) {
    if (flag == FlagAtStart::Created || flag == FlagAtStart::WasYes)
        store.rewrite(kFlag, {"No"});
}

void flagAtExit(DataStore& store) { store.rewrite(kFlag, {"Yes"}); }

bool positionSave(DataStore& store, const SeasonPosition& p) {
    if (store.exists(kPosition)) return false;
    std::vector<std::string> lines;
    lines.reserve(kPositionLines);
    lines.push_back(std::to_string(p.game));
    // One game line, 8 labels, 8 teams, 8 tokens and 15 bracket lines make the 40 lines of
    // kPositionLines.
    for (const auto& label : p.labels) lines.push_back(label);
    for (int v : p.teams) lines.push_back(std::to_string(v));
    for (int v : p.tokens) lines.push_back(std::to_string(v));
    for (int v : p.bracket) lines.push_back(std::to_string(v));
    store.rewrite(kPosition, lines);
    return true;
}

void positionSpend(DataStore& store) { store.remove(kPosition); }

void positionSetAside(DataStore& store) {
    // renameOver throws when its source is missing, hence the check.
    if (!store.exists(kPosition)) return;
    store.renameOver(kPosition, kPositionSetAside);
}

void careerErase(DataStore& store) {
    for (const char* rel : {kPosition, kSeason, kHistory}) store.remove(rel);
}

std::vector<std::string> readHistory(DataStore& store) {
    if (!store.exists(kHistory)) return {};
    return upTo(store.read(kHistory), "End");
}

std::vector<std::string> readSeasonRecord(DataStore& store) {
    if (!store.exists(kSeason)) return {};
    return upTo(store.read(kSeason), "F");
}

}  // namespace kestamo::store
