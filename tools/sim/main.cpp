#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "usage: kestamo-sim bowl|end|game [options]\n";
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
    std::cerr << "kestamo-sim: unknown command '" << cmd << "'\n";
    return 2;
}
