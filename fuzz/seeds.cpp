// Makes the seed corpus with the game's own writers: played seasons saved
// before each match as Quit & Save would, careers written by the season's
// career operations, and the settings, flag and hint files as the windows
// leave them, and match files of short computer games. usage: kestamo_fuzz_seeds CORPUS-FOLDER
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "opponent/GameSimulator.h"
#include "platform/Random.h"
#include "replay/ComputerLog.h"
#include "replay/MatchFile.h"
#include "season/CareerFiles.h"
#include "season/CareerSeasons.h"
#include "season/SeasonRules.h"
#include "store/Career.h"
#include "store/Settings.h"

using namespace kestamo;
namespace fs = std::filesystem;

namespace {

fs::path corpus;

void keep(store::DataStore& ds, const char* rel, const std::string& target, const std::string& name) {
    fs::create_directories(corpus / target);
    const fs::path to = corpus / target / name;
    fs::copy_file(ds.full(rel), to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
}

// A fresh data folder for each writer, removed afterwards.
void inFolder(const std::function<void(store::DataStore&)>& write) {
    const fs::path root = corpus / ".scratch";
    fs::remove_all(root);
    store::DataStore ds(root);
    ds.createFolder();
    write(ds);
    fs::remove_all(root);
}

void positions(int seasons, std::uint64_t seed) {
    inFolder([&](store::DataStore& ds) {
        Random rng(seed);
        for (int n = 1; n <= seasons; ++n) {
            season::TournamentState s;
            season::startNewSeason(s);
            season::makeDraw(s, 1, rng);
            while (const auto sides = season::sidesOf(s)) {
                store::positionSpend(ds);
                store::positionSave(ds, season::positionOf(s));
                keep(ds, store::kPosition, "position",
                     "seed" + std::to_string(seed) + "-season" + std::to_string(n) + "-game" + std::to_string(s.Game));

                // The person wins most of their matches, so later levels are reached.
                int total1 = 21, total2 = 5;
                const bool person1 = sides->side1.entry == season::a, person2 = sides->side2.entry == season::a;
                if ((person1 || person2) && rng.rnd() < 0.85) {
                    total1 = person1 ? 21 : 10;
                    total2 = person1 ? 10 : 21;
                } else if (const auto skip = season::skipResult(sides->side1.code, sides->side2.code, rng)) {
                    total1 = skip->total1;
                    total2 = skip->total2;
                }
                const auto result = season::applyResult(s, total1, total2, 1);
                if (!result.entryAStillIn) break;
                if (result.celebrate) {
                    if (!season::pressQuit(s, 1).makeNextDraw) break;
                    season::makeDraw(s, 1, rng);
                }
            }
        }
    });
}

// Careers of computer games; the history and the record kept every few seasons.
void career(int seasons, std::uint64_t seed, int code, int shots, int every) {
    inFolder([&](store::DataStore& ds) {
        Random rng(seed);
        const auto green = season::computerGreenMatch(code, shots, true);
        int played = 0;
        const std::string tag = "seed" + std::to_string(seed) + "-season";
        season::playCareer(ds, seasons, 2026, rng, green, [&](const season::PersonSeason&) {
            if (++played % every) return;
            keep(ds, store::kHistory, "history", tag + std::to_string(played));
            keep(ds, store::kSeason, "season_record", tag + std::to_string(played));
        });
        // A season left in play, with a title, then cancelled at the next start.
        season::seasonStart(ds, 2026);
        season::titleRecord(ds, {"Runner-Up", "Me"});
        keep(ds, store::kSeason, "season_record", tag + "-running");
        season::cancelRunningSeason(ds);
        keep(ds, store::kHistory, "history", tag + "-cancelled");
    });
}

// A computer game of a few shots kept as a match file, and the same match
// stopped halfway through an end, as a file of an unfinished match reads.
void matchFiles(green::Format format, int shots, std::uint64_t seed) {
    Random rng(seed);
    replay::MatchLog log;
    opponent::GameOptions o;
    o.format = format;
    o.shots = shots;
    o.code1 = 12;
    o.code2 = 6;
    replay::playLoggedComputerGame(o, rng, log);
    const fs::path folder = corpus / "match_file";
    fs::create_directories(folder);
    const std::string name = std::string(green::rulesOf(format).word) + "-seed" + std::to_string(seed);
    const auto save = [&](const std::string& file, const replay::MatchLog& l) {
        const std::string error = replay::saveMatchFile((folder / (file + replay::kMatchFileSuffix)).string(), l);
        if (!error.empty()) std::fprintf(stderr, "kestamo_fuzz_seeds: %s\n", error.c_str());
    };
    save(name, log);
    replay::MatchLog cut = log;
    cut.ends.back().digest.clear();
    while (!cut.deliveries.empty() && cut.deliveries.back().end == static_cast<int>(cut.ends.size()) &&
           cut.deliveries.back().slot > 2)
        cut.deliveries.pop_back();
    save(name + "-unfinished", cut);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestamo_fuzz_seeds CORPUS-FOLDER\n");
        return 2;
    }
    corpus = argv[1];
    positions(1, 1);
    positions(1, 7);
    career(20, 1, 12, 5, 5);
    career(120, 3, 10, 3, 60);
    matchFiles(green::Format::singles, 3, 5);
    matchFiles(green::Format::pairs, 2, 9);

    inFolder([](store::DataStore& ds) {
        const store::FlagAtStart flag = store::readFlagAtStart(ds);
        season::seasonLostAtStart(ds, flag);
        store::markRunning(ds, flag);
        keep(ds, store::kFlag, "flag", "no");
        store::flagAtExit(ds);
        keep(ds, store::kFlag, "flag", "yes");
    });
    inFolder([](store::DataStore& ds) {
        for (int k = 1; k <= 6; ++k) {
            store::saveScene(ds, k);
            keep(ds, store::kSettings, "settings", "scene" + std::to_string(k));
        }
        store::SetupChoices c;
        c.name1 = "Red";
        c.name2 = "Blue";
        c.play1 = 1;
        c.play2 = 0;
        c.shots = "7";
        c.check1 = 0;
        c.check2 = 1;
        store::saveSetup(ds, 4, c);
        keep(ds, store::kSettings, "settings", "setup");
    });
    inFolder([](store::DataStore& ds) {
        store::writeDefaultHints(ds);
        keep(ds, store::kHints, "hints", "all");
        for (int view : {2, 5, 4, 1, 3}) {
            store::closeHint(ds, view, true);
            keep(ds, store::kHints, "hints", "without" + std::to_string(view));
        }
    });

    // Command lines as typed, words split by NUL, the command word first.
    const std::vector<std::vector<std::string>> lines{
        {"career", "--seasons", "20", "--seed", "1", "--data", "/tmp/k", "--person-code", "12", "--shots", "5"},
        {"career", "--data", "/tmp/k", "--person-code", "3", "--interact", "no"},
        {"career", "--help"},
        {"career", "--data", "", "--person-code", "13"},
        {"skip", "--codes", "12", "1", "--trials", "100000", "--seed", "1"},
        {"skip", "--codes", "1"},
        {"skip", "-h"},
    };
    fs::create_directories(corpus / "sim_args");
    int n = 0;
    for (const auto& words : lines) {
        std::string bytes;
        for (const auto& w : words) bytes.append(w).push_back('\0');
        bytes.pop_back();
        std::FILE* f = std::fopen((corpus / "sim_args" / ("line" + std::to_string(++n))).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return 0;
}
