/*
 * Reads a command's words against a table of options, where each option's take lambda checks its
 * words and writes into a variable the caller bound by reference. Those variables must still exist
 * when readArgs runs. numberOption, wordOption and codesOption build the usual entries, and
 * readInt is the number check under the first and last. readArgs adds --seed to a copy of the
 * table, walks the words, checks the required names, and only then writes the seed.
 */
#include "args.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iostream>
#include <set>
#include <stdexcept>

// Writes out only on success, so a refused text leaves it as it was. For example, with low 1 and
// high 12, "12" gives 12, while "12x", "13" and " 5" all give false.
bool readInt(const std::string& text, long long low, long long high, long long& out)
{
    // stoll would skip leading blanks, which no number here may have.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '+' || text[0] == '-'))
        return false;
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used);
        // used short of the length means trailing text: for "7abc", stoll reads only the 7 and
        // sets used to 1.
        if (used != text.size() || v < low || v > high)
            return false;
        out = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

SimOption numberOption(const std::string& name, long long low, long long high, long long& out,
                       const std::string& complaint)
{
    // The complaint serves both for a refused value and as the missing message, so neither case
    // tells which went wrong.
    return {name, 1,
            [low, high, &out, complaint](const std::vector<std::string>& v) -> std::optional<std::string> {
                if (!readInt(v[0], low, high, out))
                    return complaint;
                return std::nullopt;
            },
            complaint};
}

SimOption wordOption(const std::string& name, std::vector<std::string> words, std::string& out,
                     const std::string& complaint)
{
    return {name, 1,
            [words = std::move(words), &out, complaint](const std::vector<std::string>& v) -> std::optional<std::string> {
                if (std::find(words.begin(), words.end(), v[0]) == words.end())
                    return complaint;
                out = v[0];
                return std::nullopt;
            },
            complaint};
}

SimOption codesOption(long long& code1, long long& code2)
{
    const std::string complaint = "--codes takes two skill codes from 1 to 12";
    return {"--codes", 2,
            [&code1, &code2, complaint](const std::vector<std::string>& v) -> std::optional<std::string> {
                // Both codes are read into locals first, so a bad second code leaves code1
                // unchanged.
                long long c1 = 0, c2 = 0;
                if (!readInt(v[0], 1, 12, c1) || !readInt(v[1], 1, 12, c2))
                    return complaint;
                code1 = c1;
                code2 = c2;
                return std::nullopt;
            },
            complaint};
}

std::optional<int> readArgs(const SimCommand& command, const std::vector<std::string>& args, std::uint64_t& seed,
                            std::ostream& out, std::ostream& err)
{
    const auto complain = [&](const std::string& what) {
        err << "kestamo-sim " << command.name << ": " << what << "\n" << command.usage;
        return 2;
    };
    long long seedValue = 1;
    // The copy keeps --seed out of the caller's table. Because --seed is appended last, a
    // command's own --seed entry would be found first.
    std::vector<SimOption> options = command.options;
    options.push_back(numberOption("--seed", 0, INT64_MAX, seedValue, "--seed takes a whole number of 0 or more"));

    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& key = args[i];
        // Help stops at once, before the required options are checked, even if earlier options
        // were already taken.
        if (key == "-h" || key == "--help") {
            (command.helpOnStderr ? err : out) << command.usage;
            return 0;
        }
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const SimOption& o) { return o.name == key; });
        if (option == options.end())
            return complain("unknown option '" + key + "'");
        const std::size_t count = static_cast<std::size_t>(option->count);
        // This counts the words left after the key: with 3 words and the key at index 2, 0 are
        // left, so a one-word option gets its missing message.
        if (args.size() - i - 1 < count)
            return complain(option->missing);
        const std::vector<std::string> words(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                             args.begin() + static_cast<std::ptrdiff_t>(i + 1 + count));
        if (const auto wrong = option->take(words))
            return complain(*wrong);
        // A repeated option runs take again and the last value wins; given only records that the
        // name appeared.
        given.insert(key);
        // Words after a key are taken as values even when they look like option names, so "--rink
        // --weight" gives --rink the value "--weight".
        i += count;
    }
    for (const auto& [name, told] : command.required)
        if (!given.count(name))
            return complain(told);
    // The seed is written only when every word was accepted. It stays 1 when --seed is absent.
    seed = static_cast<std::uint64_t>(seedValue);
    return std::nullopt;
}

std::optional<int> readArgs(const SimCommand& command, const std::vector<std::string>& args, std::uint64_t& seed)
{
    return readArgs(command, args, seed, std::cout, std::cerr);
}
