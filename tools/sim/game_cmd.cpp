// kestamo-sim game: whole computer games on the rules alone.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "opponent/GameSimulator.h"
#include "platform/Random.h"
#include "replay/MatchFile.h"
#include "replay/ComputerLog.h"

namespace {

// The usage text is handed to the SimCommand below, and nothing ties it to the options, so the
// ranges and words it gives must be kept in step by hand with the numberOption and wordOption
// calls in runGameCommand.
const char* const kUsage =
    "usage: kestamo-sim game [--codes A B] [--shots S] [--interact yes|no] [--games N] [--seed X]\n"
    "                        [--format singles|pairs|triples|fours] [--log PATH]\n"
    "  A, B: skill codes 1 to 12 of side 1 and side 2 (default 12 8)\n"
    "  S: shots to win, 1 to 25 (default 21); N: games (default 1); X: seed (default 1)\n"
    "  --format: the game's format (default singles); a side's positions all play as its code\n"
    "  --log: the match file of the game written to PATH; with N above 1, PATH is a folder\n"
    "         that gets one file a game, 1.kestamo-match, 2.kestamo-match, ...\n";

}  // namespace

// Reads the options into GameOptions and plays the asked number of games in turn from one Random
// seeded once. It totals wins, ends and shots over all games and prints their averages on stdout.
// It returns readArgs's stop value when parsing ends early, 1 when the log folder or a match file
// cannot be written, and 0 otherwise, even when games were cut short.
int runGameCommand(const std::vector<std::string>& args)
{
    kestamo::opponent::GameOptions opts;
    // The locals start from GameOptions' own values, so an option that is not given keeps the
    // simulator's default; they are long long because the number options write into long long.
    long long code1 = opts.code1, code2 = opts.code2, shots = opts.shots, games = 1;
    std::string interact = opts.interact ? "yes" : "no";
    std::string formatWord = "singles";
    std::optional<std::string> logPath;
    const SimCommand command{"game",
                             kUsage,
                             {codesOption(code1, code2),
                              numberOption("--shots", 1, 25, shots, "--shots takes a number from 1 to 25"),
                              wordOption("--interact", {"yes", "no"}, interact, "--interact takes yes or no"),
                              numberOption("--games", 1, 100000000, games, "--games takes a number of 1 or more"),
                              wordOption("--format", {"singles", "pairs", "triples", "fours"}, formatWord,
                                         "--format takes singles, pairs, triples or fours"),
                              {"--log", 1,
                               [&logPath](const std::vector<std::string>& v) -> std::optional<std::string> {
                                   // An empty value is refused because it would name neither a
                                   // file nor a folder to write the match into.
                                   if (v[0].empty())
                                       return "--log takes a file or folder";
                                   logPath = v[0];
                                   return std::nullopt;
                               },
                               "--log takes a file or folder"}},
                             {}};
    // The seed starts at 1, the default the usage states, and is handed to readArgs together with
    // the command's options.
    std::uint64_t seed = 1;
    // A value back from readArgs means parsing has ended, for a bad option or for help, and that
    // value is the exit code.
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    opts.code1 = static_cast<int>(code1);
    opts.code2 = static_cast<int>(code2);
    opts.shots = static_cast<int>(shots);
    opts.interact = interact == "yes";
    // wordOption has already limited formatWord to the four words, so the fallback to singles only
    // covers a word that formatOfWord does not know.
    opts.format = kestamo::green::formatOfWord(formatWord).value_or(kestamo::green::Format::singles);

    // With one game, logPath is the match file itself and no folder is made. With more games, it
    // is a folder created with any missing parents before any game is played, so a failure stops
    // the run before any time is spent on play.
    if (logPath && games > 1) {
        std::error_code ec;
        std::filesystem::create_directories(*logPath, ec);
        if (ec) {
            std::cerr << "kestamo-sim game: " << *logPath << ": " << ec.message() << "\n";
            return 1;
        }
    }

    // One generator serves every game, so game 2 draws on from where game 1 left off, and a run of
    // N games as a whole follows from the seed.
    kestamo::Random rng(seed);
    long long wins1 = 0, wins2 = 0, ends = 0, shots1 = 0, shots2 = 0, cut = 0;
    std::chrono::nanoseconds spent{0};
    for (long long g = 0; g < games; ++g) {
        // Only the playing is timed; writing the match file falls outside start and the sum below.
        const auto start = std::chrono::steady_clock::now();
        kestamo::replay::MatchLog log;
        // log is filled only on the logged path; without --log it stays empty and is never read.
        const auto rec = logPath ? kestamo::replay::playLoggedComputerGame(opts, rng, log) : kestamo::opponent::playComputerGame(opts, rng);
        spent += std::chrono::steady_clock::now() - start;
        if (logPath) {
            // For example, with --games 3 --log out, the game at g = 1 is written to out/2
            // followed by kMatchFileSuffix; with one game the file is out itself.
            const std::string file = games > 1 ? (std::filesystem::path(*logPath) /
                                                  (std::to_string(g + 1) + kestamo::replay::kMatchFileSuffix))
                                                     .string()
                                               : *logPath;
            // A failed save ends the whole run with exit 1: files already written stay, and no
            // summary is printed.
            if (const std::string err = kestamo::replay::saveMatchFile(file, log); !err.empty()) {
                std::cerr << "kestamo-sim game: " << err << "\n";
                return 1;
            }
        }
        // A cut-short game still counts toward the wins, ends and shots below.
        if (!rec.completed)
            ++cut;
        // A level total is a win for neither side, so wins1 + wins2 can be less than the number of
        // games.
        if (rec.total1 > rec.total2)
            ++wins1;
        else if (rec.total2 > rec.total1)
            ++wins2;
        ends += rec.ends;
        shots1 += rec.total1;
        shots2 += rec.total2;
    }

    // games is at least 1 by the range of --games, so the divisions below never divide by zero.
    const double n = static_cast<double>(games);
    std::cout << std::fixed << std::setprecision(2);
    // Counts print whole and averages print to two places; for example, 2 games of 10 and 13 ends
    // print ends=11.50.
    std::cout << "wins1=" << wins1 << "\n"
              << "wins2=" << wins2 << "\n"
              << "ends=" << ends / n << "\n"
              << "shots1=" << shots1 / n << "\n"
              << "shots2=" << shots2 / n << "\n"
              << "us_per_game=" << std::chrono::duration<double, std::micro>(spent).count() / n << "\n";
    // Cut-short games are reported on stderr only, and the exit code stays 0.
    if (cut > 0)
        std::cerr << "kestamo-sim game: " << cut << " game(s) cut short: a bowl could not leave the mat\n";
    return 0;
}
