#include "store/Settings.h"

#include <cstddef>

namespace kestamo::store {

namespace {

constexpr int kScenes = 6;
constexpr int kUpgradeKeeps = 12;

const std::vector<std::string>& defaultHints() {
    static const std::vector<std::string> hints{"1", "2", "3", "4", "End"};
    return hints;
}

std::vector<std::string> sceneLines(int k) {
    std::vector<std::string> lines;
    for (int i = 1; i <= kScenes; ++i) lines.push_back(i == k ? "True" : "False");
    return lines;
}

// Line i (1-based) of the file, or of the defaults when the file is too short.
const std::string& lineOr(const std::vector<std::string>& lines, const std::vector<std::string>& defaults,
                          std::size_t i) {
    return i <= lines.size() ? lines[i - 1] : defaults[i - 1];
}

int boxValue(const std::vector<std::string>& lines, std::size_t i, int fallback) {
    if (i > lines.size()) return fallback;
    auto value = asNumber(lines[i - 1]);
    // Only 0 or 1 count. "2", "yes" or a missing line give the fallback.
    return value && (*value == 0 || *value == 1) ? static_cast<int>(*value) : fallback;
}

}  // namespace

std::vector<std::string> defaultSettingsLines(int checkedScene) {
    // Out-of-range scenes become scene 1, so the result always has exactly one "True".
    if (checkedScene < 1 || checkedScene > kScenes) checkedScene = 1;
    std::vector<std::string> lines = sceneLines(checkedScene);
    for (const char* line : {"Black", "Brown", "0", "1", "0", "1-25", "1", "0"}) lines.emplace_back(line);
    return lines;
}

int readScene(DataStore& store) {
    if (!store.exists(kSettings)) return 1;
    const auto lines = store.read(kSettings);
    for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kScenes); ++i) {
        if (lines[i] == "True") return static_cast<int>(i) + 1;
    }
    return 1;
}

void saveScene(DataStore& store, int k) {
    if (!store.exists(kSettings)) {
        store.rewrite(kSettings, defaultSettingsLines(k));
        return;
    }
    // Clamped here too, because the lambda builds its scene lines itself.
    if (k < 1 || k > kScenes) k = 1;
    store.replaceCopyThrough(kSettings, [k](const std::vector<std::string>& old) {
        const auto defaults = defaultSettingsLines(k);
        std::vector<std::string> lines = sceneLines(k);
        for (std::size_t i = kScenes + 1; i <= kSettingsLines; ++i) lines.push_back(lineOr(old, defaults, i));
        return lines;
    });
}

SetupChoices readSetup(DataStore& store) {
    SetupChoices choices;
    if (!store.exists(kSettings)) return choices;
    const auto lines = store.read(kSettings);
    const auto text = [&lines](std::size_t i, const std::string& fallback) {
        return i <= lines.size() ? lines[i - 1] : fallback;
    };
    choices.name1 = text(7, choices.name1);
    choices.name2 = text(8, choices.name2);
    choices.play1 = boxValue(lines, 9, choices.play1);
    choices.play2 = boxValue(lines, 10, choices.play2);
    choices.play3 = boxValue(lines, 11, choices.play3);
    choices.shots = text(12, choices.shots);
    choices.check1 = boxValue(lines, 13, choices.check1);
    choices.check2 = boxValue(lines, 14, choices.check2);
    return choices;
}

void saveSetup(DataStore& store, int checkedScene, const SetupChoices& c) {
    if (checkedScene < 1 || checkedScene > kScenes) checkedScene = 1;
    std::vector<std::string> lines = sceneLines(checkedScene);
    lines.push_back(c.name1);
    lines.push_back(c.name2);
    // Any non-zero box is written as "1".
    for (int box : {c.play1, c.play2, c.play3}) lines.push_back(box ? "1" : "0");
    lines.push_back(c.shots);
    for (int box : {c.check1, c.check2}) lines.push_back(box ? "1" : "0");
    store.rewrite(kSettings, lines);
}

void upgradeSettings(DataStore& store) {
    if (!store.exists(kDataFolder) || !store.exists(kSettings)) return;
    store.replaceCopyThrough(kSettings, [](const std::vector<std::string>& old) {
        const auto defaults = defaultSettingsLines(1);
        std::vector<std::string> lines;
        for (std::size_t i = 1; i <= kUpgradeKeeps; ++i) lines.push_back(lineOr(old, defaults, i));
        lines.emplace_back("1");
        lines.emplace_back("0");
        return lines;
    });
}

bool markFirstRun(DataStore& store) {
    // Writes an empty marker, so only the first call in a folder returns true.
    if (store.exists(kMarker)) return false;
    store.rewrite(kMarker, {});
    return true;
}

bool hintDue(DataStore& store, int n) {
    if (!store.exists(kHints)) return false;
    for (const auto& line : store.read(kHints)) {
        if (line == "End") return false;
        // A line that is not a number never equals n. Numbers after "End" are never reached.
        if (asNumber(line) == n) return true;
    }
    return false;
}

void writeDefaultHints(DataStore& store) { store.rewrite(kHints, defaultHints()); }

void turnOnHints(DataStore& store) {
    // One atomic replace instead of delete-then-create: the same end state,
    // without a moment in which the list is gone.
    store.rewrite(kHints, defaultHints());
}

void closeHint(DataStore& store, int view, bool drop) {
    // Lines after the first "End" are dropped and "End" is written again. With drop, every line
    // equal to view goes, so view 2 turns 1, 2, 3, 4 into 1, 3, 4, End.
    const auto keep = [view, drop](const std::vector<std::string>& old) {
        std::vector<std::string> lines;
        for (const auto& line : old) {
            if (line == "End") break;
            if (drop && asNumber(line) == view) continue;
            lines.push_back(line);
        }
        lines.emplace_back("End");
        return lines;
    };
    if (!store.exists(kHints)) {
        store.rewrite(kHints, keep(defaultHints()));
        return;
    }
    store.replaceCopyThrough(kHints, keep);
}

}  // namespace kestamo::store
