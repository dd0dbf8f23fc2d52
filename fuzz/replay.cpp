// Runs one target's check on every file of the given folders, without
// libFuzzer: the ordinary test run keeps every seed and every past finding.
// A missing folder counts as empty (git keeps no empty folder).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzCheck.h"

namespace fs = std::filesystem;
using namespace kestamo::fuzz;

int main(int argc, char** argv) {
    // The map keeps the target names sorted, so the usage line lists them in alphabetical order.
    const std::map<std::string, Check> checks{
        {"flag", checkFlag},         {"position", checkPosition}, {"season_record", checkSeasonRecord},
        {"history", checkHistory},   {"settings", checkSettings}, {"hints", checkHints},
        {"sim_args", checkSimArgs},     {"match_file", checkMatchFile},
        {"net_frame", checkNetFrame},   {"net_message", checkNetMessage},
        {"lobby_game", checkLobbyGame},
    };
    // A known target and at least one folder are both required; otherwise the usage line is
    // printed and the exit code is 2.
    if (argc < 3 || !checks.count(argv[1])) {
        std::fprintf(stderr, "usage: kestamo_fuzz_replay TARGET FOLDER...\n  TARGET:");
        for (const auto& [name, check] : checks) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const Check check = checks.at(argv[1]);
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        // A path that is not a folder, or cannot be checked, is skipped rather than failing the
        // run.
        if (!fs::is_directory(argv[i], ec)) continue;
        // Only regular files directly inside the folder are taken; subfolders are not entered.
        for (const auto& entry : fs::directory_iterator(argv[i]))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    // Finding no inputs at all exits with 1, so an empty corpus is never reported as passed.
    if (inputs.empty()) {
        std::fprintf(stderr, "kestamo_fuzz_replay %s: no input in the given folders\n", argv[1]);
        return 1;
    }
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        // The file is read whole in binary mode, so its bytes reach the check without newline
        // translation.
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The name is set before each check, so a failure report names the input that broke it.
        setInputName(path.string());
        // A broken expectation aborts inside the check, so the summary line is reached only when
        // every input passed.
        check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("kestamo_fuzz_replay %s: %zu inputs passed\n", argv[1], inputs.size());
    return 0;
}
