/*
 * Takes the first command-line word as the command and passes the remaining words to that
 * command's run function, returning its exit code. No words at all, or an unknown word, print to
 * stderr and exit 2, while --help or -h print the usage and the command list to stdout and exit 0.
 */
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

namespace {
const char* const kUsage = "usage: kestamo-sim bowl|end|game|replay|skip|draw|season|career|challenge|net [options]\n";
// The command list is printed only for --help or -h; the bare usage line alone goes to stderr when
// no command is given.
const char* const kCommands =
    "  bowl    one bowl from the mat to rest, on the rules alone\n"
    "  end     one end from given deliveries, its shots and touchers\n"
    "  game    whole computer games between two skill codes\n"
    "  replay  a match file played again on the rules, its digests checked\n"
    "  skip    matches decided by the skip law\n"
    "  draw    a level's draw of the season\n"
    "  season  whole computer seasons\n"
    "  career  one person's seasons kept in a data folder, as the game keeps them\n"
    "  challenge  the challenges: their list, an attempt judged, three-star deliveries found\n"
    "  net     one side of a network match, hosting or joining, without a window\n"
    "Each command prints the options it takes when given one it does not know.\n";
}  // namespace

int main(int argc, char** argv)
{
    // argv[0] is the program's own name and is left out.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string cmd = args.front();
    if (cmd == "--help" || cmd == "-h") {
        std::cout << kUsage << kCommands;
        return 0;
    }
    // The command word is dropped so that each command sees only its own options.
    args.erase(args.begin());
    if (cmd == "bowl")
        return runBowlCommand(args);
    if (cmd == "game")
        return runGameCommand(args);
    if (cmd == "replay")
        return runReplayCommand(args);
    if (cmd == "end")
        return runEndCommand(args);
    if (cmd == "skip")
        return runSkipCommand(args);
    if (cmd == "draw")
        return runDrawCommand(args);
    if (cmd == "season")
        return runSeasonCommand(args);
    if (cmd == "career")
        return runCareerCommand(args);
    if (cmd == "challenge")
        return runChallengeCommand(args);
#ifdef KESTAMO_SIM_NET
    // net is dispatched only in builds that define KESTAMO_SIM_NET; in other builds the word falls
    // through to the unknown-command error with exit 2, though the help text still lists it.
    if (cmd == "net")
        return runNetCommand(args);
#endif
    std::cerr << "kestamo-sim: unknown command '" << cmd << "'\n";
    return 2;
}
