// The command-line reader every kestamo-sim command goes through.
#include <gtest/gtest.h>

#include <sstream>

#include "args.h"

namespace {

// Holds what one readArgs call left behind: stop is empty when the command may run, or else an
// exit status (0 after help, 2 after a refusal); the other fields are the targets the options
// write into, plus the captured output and error text.
struct Read {
    std::optional<int> stop;
    std::uint64_t seed = 0;
    long long count = 0, code1 = 0, code2 = 0;
    std::string way;
    std::string out, err;
};

// Builds a fresh demo command on every call, its options bound by reference to this call's Read,
// so no value carries over from one case to the next; --count must lie in 1..9 and must be given.
Read readWith(std::vector<std::string> args)
{
    Read r;
    const SimCommand command{"demo",
                             "usage: kestamo-sim demo --count N\n",
                             {numberOption("--count", 1, 9, r.count, "--count takes a number from 1 to 9"),
                              wordOption("--way", {"skip", "play"}, r.way, "--way takes skip or play"),
                              codesOption(r.code1, r.code2)},
                             {{"--count", "--count is required"}}};
    std::ostringstream out, err;
    // r.seed starts at 0, yet a run without --seed ends with 1, so readArgs itself sets the seed
    // whenever it is not given.
    r.stop = readArgs(command, args, r.seed, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(SimArgs, ReadsEveryOptionAndTheSeed)
{
    // Options come in any order, and --codes reads the two words after it, here 12 and then 1.
    const Read r = readWith({"--way", "play", "--count", "3", "--codes", "12", "1", "--seed", "77"});
    EXPECT_FALSE(r.stop);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.way, "play");
    EXPECT_EQ(r.code1, 12);
    EXPECT_EQ(r.code2, 1);
    EXPECT_EQ(r.seed, 77u);
    EXPECT_EQ(r.err, "");

    // The seed is 1 unless given, and the last of a repeated option wins.
    const Read d = readWith({"--count", "3", "--count", "4"});
    EXPECT_FALSE(d.stop);
    EXPECT_EQ(d.seed, 1u);
    EXPECT_EQ(d.count, 4);
}

TEST(SimArgs, HelpPrintsTheUsageAndStops)
{
    // --help ends the reading before --bogus is ever looked at, so no error is printed.
    const Read r = readWith({"--help", "--bogus"});
    EXPECT_EQ(r.stop, 0);
    EXPECT_EQ(r.out, "usage: kestamo-sim demo --count N\n");
    EXPECT_EQ(r.err, "");
}

TEST(SimArgs, RefusesWhatItCannotReadWithAMessageAndStatus2)
{
    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"--count", "x"}, "--count takes a number from 1 to 9"},
        {{"--count", "3x"}, "--count takes a number from 1 to 9"},
        {{"--count", "10"}, "--count takes a number from 1 to 9"},
        {{"--count", ""}, "--count takes a number from 1 to 9"},
        {{"--count", " 3"}, "--count takes a number from 1 to 9"},
        {{"--count", "\n3"}, "--count takes a number from 1 to 9"},
        {{"--count", "99999999999999999999999"}, "--count takes a number from 1 to 9"},
        {{"--count"}, "--count takes a number from 1 to 9"},
        {{"--count", "3", "--codes", "12"}, "--codes takes two skill codes from 1 to 12"},
        {{"--count", "3", "--codes", "12", "0"}, "--codes takes two skill codes from 1 to 12"},
        {{"--count", "3", "--way", "maybe"}, "--way takes skip or play"},
        {{"--count", "3", "--seed", "-1"}, "--seed takes a whole number of 0 or more"},
        {{"--count", "3", "--seed"}, "--seed takes a whole number of 0 or more"},
        {{"--count", "3", "--bogus", "1"}, "unknown option '--bogus'"},
        {{"3"}, "unknown option '3'"},
        {{}, "--count is required"},
        {{"--seed", "5"}, "--count is required"},
    };
    // The trace names the expected message, so a failing case shows which input it was.
    for (const auto& c : cases) {
        const Read r = readWith(c.args);
        SCOPED_TRACE(c.told);
        EXPECT_EQ(r.stop, 2);
        // Every refusal writes the command's name, the message and then the usage text to the
        // error stream only.
        EXPECT_EQ(r.err, "kestamo-sim demo: " + c.told + "\nusage: kestamo-sim demo --count N\n");
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
