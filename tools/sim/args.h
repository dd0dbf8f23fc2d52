#pragma once
// The one argument reader of the commands: each command declares its options
// as a table, and --seed, --help and the messages are handled here alone.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A whole decimal number within low..high and nothing else in the text.
bool readInt(const std::string& text, long long low, long long high, long long& out);

struct SimOption {
    std::string name;
    int count = 1;  // the words that follow the name
    // Takes the words; returns what is wrong with them, or nothing.
    std::function<std::optional<std::string>(const std::vector<std::string>&)> take;
    std::string missing;  // told when fewer words follow the name
};

struct SimCommand {
    std::string name;   // as typed after kestamo-sim
    std::string usage;  // printed after every complaint, and for --help
    std::vector<SimOption> options;
    // Options that must be given, each with what is told when it is not.
    std::vector<std::pair<std::string, std::string>> required;
    bool helpOnStderr = false;
};

// An option of one whole number within low..high; `complaint` covers a
// missing, malformed or out-of-range value alike.
SimOption numberOption(const std::string& name, long long low, long long high, long long& out,
                       const std::string& complaint);
// An option of one word out of `words`.
SimOption wordOption(const std::string& name, std::vector<std::string> words, std::string& out,
                     const std::string& complaint);

// --codes followed by two skill codes from 1 to 12.
SimOption codesOption(long long& code1, long long& code2);

// Reads args against the command's table; every command also takes --seed
// (a whole number of 0 or more, default 1) and -h/--help. Returns the exit
// code when the command should stop here: 0 after help, 2 after a complaint.
std::optional<int> readArgs(const SimCommand& command, const std::vector<std::string>& args, std::uint64_t& seed,
                            std::ostream& out, std::ostream& err);

// The same on the standard streams.
std::optional<int> readArgs(const SimCommand& command, const std::vector<std::string>& args, std::uint64_t& seed);
