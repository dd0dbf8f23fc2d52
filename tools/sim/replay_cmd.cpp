// kestamo-sim replay: a match file played again on the rules, every end's
// digest checked.
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "green/MatchState.h"
#include "replay/MatchFile.h"
#include "replay/Replay.h"

namespace {

// Printed alone for --help or -h with exit 0, and after each usage complaint, which exits 2.
const char* const kUsage =
    "usage: kestamo-sim replay FILE [FILE...]\n"
    "  FILE: a match file (.kestamo-match), as game --log writes it\n"
    "  prints end=K shots1=A shots2=B for each end, then the final shots1= and shots2=;\n"
    "  given several files, each file's lines follow a line file=FILE;\n"
    "  exit 1 on a file it refuses or at the first end whose digest differs\n";

// Loads one match file, replays it into a fresh MatchState and prints one line per end in
// result.ends. It returns 1 if the file is refused or the replay reports a fault, and 0 after
// printing the totals.
int replayOne(const std::string& path)
{
    const auto read = kestamo::replay::loadMatchFile(path);
    if (!read.log) {
        std::cerr << "kestamo-sim replay: refused " << read.error << "\n";
        return 1;
    }
    kestamo::green::MatchState s;
    const auto result = kestamo::replay::replayMatch(*read.log, s);
    int k = 0;
    // k counts from 1, so the first end prints as end=1.
    for (const auto& e : result.ends)
        std::cout << "end=" << ++k << " shots1=" << e.shots1 << " shots2=" << e.shots2 << "\n";
    // The ends are already printed before the fault is reported, so the output shows how far the
    // replay got.
    if (result.fault) {
        std::cerr << "kestamo-sim replay: " << path << ": " << result.fault->text() << "\n";
        return 1;
    }
    // As game prints its averages, here of one game.
    std::cout << std::fixed << std::setprecision(2) << "shots1=" << static_cast<double>(result.total1) << "\n"
              << "shots2=" << static_cast<double>(result.total2) << "\n";
    return 0;
}

}  // namespace

int runReplayCommand(const std::vector<std::string>& args)
{
    // Help is given only when it is the sole argument. A --help among file names is refused below
    // with exit 2.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (args.empty()) {
        std::cerr << "kestamo-sim replay: give a match file\n" << kUsage;
        return 2;
    }
    // Every argument is checked before any replay starts, so a stray option stops the run before
    // anything is printed.
    for (const std::string& a : args) {
        if (a.empty() || a.front() == '-') {
            std::cerr << "kestamo-sim replay: give match files only\n" << kUsage;
            return 2;
        }
    }
    for (const std::string& path : args) {
        if (args.size() > 1)
            std::cout << "file=" << path << "\n";
        // The first file that fails ends the run with its status, and later files are not
        // replayed.
        if (const int status = replayOne(path); status != 0)
            return status;
    }
    return 0;
}
