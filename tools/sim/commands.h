#pragma once
#include <optional>
#include <string>
#include <vector>

#include "args.h"

// Each command takes its arguments after the command word and returns the exit code.
int runBowlCommand(const std::vector<std::string>& args);
int runGameCommand(const std::vector<std::string>& args);
int runEndCommand(const std::vector<std::string>& args);
int runSkipCommand(const std::vector<std::string>& args);
int runDrawCommand(const std::vector<std::string>& args);
int runSeasonCommand(const std::vector<std::string>& args);
int runCareerCommand(const std::vector<std::string>& args);
int runReplayCommand(const std::vector<std::string>& args);
int runChallengeCommand(const std::vector<std::string>& args);
// Only where the program is built with Qt Network.
int runNetCommand(const std::vector<std::string>& args);

// The option tables of skip and career, each bound to where its values go.
// The commands read their arguments through them, and so does the fuzz
// target of the argument reader.
struct SkipArgs {
    long long code1 = 0, code2 = 0, trials = 1;
};
SimCommand skipCommand(SkipArgs& into);

struct CareerArgs {
    long long seasons = 1, personCode = 0, shots = 21;
    std::string interact = "yes";
    std::optional<std::string> data;
};
SimCommand careerCommand(CareerArgs& into);
