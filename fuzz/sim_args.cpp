// kestamo-sim's argument reader, given argument vectors made from the input:
// words separated by NUL bytes, the first naming the command.
#include <algorithm>
#include <climits>
#include <sstream>

#include "FuzzCheck.h"
#include "args.h"
#include "commands.h"

namespace kestamo::fuzz {

namespace {

// What "a whole decimal number and nothing else" means, stated apart from readInt.
std::optional<long long> decimal(const std::string& text) {
    // Accepts an optional sign and then at least one digit. Empty text or a lone sign gives
    // nothing.
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) at = 1;
    if (at == text.size()) return std::nullopt;
    // The 128-bit accumulator can reach LLONG_MAX + 1, which is the magnitude of LLONG_MIN. A
    // plain long long could not hold that before negating.
    __int128 value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
        value = value * 10 + (text[at] - '0');
        // Stopping as soon as the value passes LLONG_MAX + 1 keeps a long run of digits from
        // overflowing even the 128-bit value.
        if (value > static_cast<__int128>(LLONG_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // LLONG_MAX + 1 survives only when negated, so "+" or no sign with that magnitude is refused
    // here.
    if (value > LLONG_MAX || value < LLONG_MIN) return std::nullopt;
    return static_cast<long long>(value);
}

// Splits on NUL bytes. A trailing NUL adds no word, but a leading NUL or two NULs in a row yield
// an empty word; for example "a\0\0b" gives "a", "" and "b".
std::vector<std::string> words(std::string_view bytes) {
    std::vector<std::string> out;
    while (!bytes.empty()) {
        const std::size_t nul = bytes.find('\0');
        out.emplace_back(bytes.substr(0, nul));
        bytes.remove_prefix(nul == std::string_view::npos ? bytes.size() : nul + 1);
    }
    return out;
}

// stop holds readArgs's exit status when it ends the command. Empty means the line was accepted
// and the fields were filled.
struct Read {
    std::optional<int> stop;
    std::uint64_t seed = 0;
    std::string out, err;
};

// Captures both output streams so checkRead can compare exactly what readArgs printed.
Read readWith(const SimCommand& command, const std::vector<std::string>& args) {
    Read r;
    std::ostringstream out, err;
    r.stop = readArgs(command, args, r.seed, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool has(const std::vector<std::string>& args, const std::string& word) {
    return std::find(args.begin(), args.end(), word) != args.end();
}

// There are three outcomes. Status 0 is allowed only when -h or --help was given, with the usage
// alone on the command's help stream. Any other stop must be status 2 with "kestamo-sim <name>: "
// + reason + usage on stderr. An accepted line prints nothing.
void checkRead(const SimCommand& command, const std::vector<std::string>& args, const Read& r) {
    if (r.stop == 0) {
        FUZZ_EXPECT(has(args, "-h") || has(args, "--help"), "stopped with status 0 without being asked for help");
        FUZZ_EXPECT((command.helpOnStderr ? r.err : r.out) == command.usage && (command.helpOnStderr ? r.out : r.err).empty(),
                    "help printed something else than the usage");
        return;
    }
    if (r.stop) {
        FUZZ_EXPECT(*r.stop == 2, "status " + std::to_string(*r.stop));
        const std::string head = "kestamo-sim " + command.name + ": ";
        // The size test needs more than one character beyond the head and the usage, so some
        // reason must stand between them.
        FUZZ_EXPECT(r.out.empty() && r.err.compare(0, head.size(), head) == 0 && endsWith(r.err, command.usage) &&
                        r.err.size() > head.size() + command.usage.size() + 1,
                    "a complaint without its command, reason or usage: " + r.err);
        return;
    }
    FUZZ_EXPECT(r.out.empty() && r.err.empty(), "an accepted command line printed something");
    // Each required option must appear literally among the words for the line to be accepted.
    for (const auto& [name, told] : command.required) FUZZ_EXPECT(has(args, name), name + " accepted unsaid");
    // Without --seed the seed must stay 1. With --seed, a seed other than 1 must equal the decimal
    // reading of a word that follows some --seed.
    if (!has(args, "--seed")) {
        FUZZ_EXPECT(r.seed == 1, "the seed is not 1 unless given");
    } else if (r.seed != 1) {
        bool given = false;
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            given = given || (args[i] == "--seed" && decimal(args[i + 1]) == static_cast<long long>(r.seed));
        FUZZ_EXPECT(given, "seed " + std::to_string(r.seed) + " follows no --seed");
    }
}

}  // namespace

void checkSimArgs(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = words(asText(data, size));
    // The first word picks the table: "skip" tests skip's arguments, and any other word tests
    // career's. It is then dropped, so args holds only the arguments.
    const bool skip = !args.empty() && args.front() == "skip";
    if (!args.empty()) args.erase(args.begin());

    // readInt on every word, over a wide range and a narrow one.
    for (const auto& word : args) {
        for (const auto& [low, high] : {std::pair{LLONG_MIN, LLONG_MAX}, std::pair{1LL, 12LL}}) {
            // 7777 marks an untouched value: a refused word must leave it as it was.
            long long value = 7777;
            const bool read = readInt(word, low, high, value);
            const auto expected = decimal(word);
            // readInt must accept exactly the words decimal reads and that lie within [low, high].
            // For example, "+12" fits 1..12, while "13" is read but does not fit.
            const bool fits = expected && *expected >= low && *expected <= high;
            FUZZ_EXPECT(read == fits, "readInt(\"" + word + "\") " + (read ? "accepted" : "refused") + " it");
            FUZZ_EXPECT(read ? value == *expected : value == 7777, "readInt(\"" + word + "\") gave " + std::to_string(value));
        }
    }

    // The commands' own tables: skip's (two words after --codes), and
    // career's (free words, numbers, a word from a list, required options).
    if (skip) {
        SkipArgs t;
        const SimCommand command = skipCommand(t);
        const Read r = readWith(command, args);
        checkRead(command, args, r);
        // Only an accepted line is held to the ranges below; a stopped line may leave the fields
        // at anything.
        if (!r.stop)
            FUZZ_EXPECT(t.code1 >= 1 && t.code1 <= 12 && t.code2 >= 1 && t.code2 <= 12 && t.trials >= 1 &&
                            t.trials <= 1000000000,
                        "an accepted skip line holds a value out of range");
    } else {
        CareerArgs t;
        const SimCommand command = careerCommand(t);
        const Read r = readWith(command, args);
        checkRead(command, args, r);
        // The career data option must be present and not empty, and interact must be exactly "yes"
        // or "no".
        if (!r.stop)
            FUZZ_EXPECT(t.data && !t.data->empty() && t.personCode >= 1 && t.personCode <= 12 && t.seasons >= 1 &&
                            t.seasons <= 100000000 && t.shots >= 1 && t.shots <= 25 &&
                            (t.interact == "yes" || t.interact == "no"),
                        "an accepted career line holds a value out of range");
    }
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkSimArgs)
