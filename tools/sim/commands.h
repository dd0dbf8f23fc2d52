#pragma once
#include <string>
#include <vector>

// Each command takes its arguments after the command word and returns the exit code.
int runBowlCommand(const std::vector<std::string>& args);
int runGameCommand(const std::vector<std::string>& args);
int runEndCommand(const std::vector<std::string>& args);
int runSkipCommand(const std::vector<std::string>& args);
int runDrawCommand(const std::vector<std::string>& args);
int runSeasonCommand(const std::vector<std::string>& args);
int runCareerCommand(const std::vector<std::string>& args);
