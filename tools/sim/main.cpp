#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "usage: kestamo-sim bowl|end|game|skip|draw|season|career [options]\n";
        return 2;
    }
    const std::string cmd = args.front();
    args.erase(args.begin());
    if (cmd == "bowl")
        return runBowlCommand(args);
    if (cmd == "game")
        return runGameCommand(args);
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
    std::cerr << "kestamo-sim: unknown command '" << cmd << "'\n";
    return 2;
}
