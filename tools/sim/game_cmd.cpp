// kestamo-sim game: whole computer games on the rules alone.
#include <chrono>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "opponent/GameSimulator.h"
#include "platform/Random.h"

namespace {

const char* const kUsage =
    "usage: kestamo-sim game [--codes A B] [--shots S] [--interact yes|no] [--games N] [--seed X]\n"
    "  A, B: skill codes 1 to 12 of side 1 and side 2 (default 12 8)\n"
    "  S: shots to win, 1 to 25 (default 21); N: games (default 1); X: seed (default 1)\n";

int usageError(const std::string& what)
{
    std::cerr << "kestamo-sim game: " << what << "\n" << kUsage;
    return 2;
}

}  // namespace

int runGameCommand(const std::vector<std::string>& args)
{
    kestamo::opponent::GameOptions opts;
    long long games = 1;
    long long seed = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::size_t k) -> const std::string* {
            return i + k < args.size() ? &args[i + k] : nullptr;
        };
        long long v = 0;
        if (a == "--codes") {
            const std::string* c1 = value(1);
            const std::string* c2 = value(2);
            long long v2 = 0;
            if (!c1 || !c2 || !readInt(*c1, 1, 12, v) || !readInt(*c2, 1, 12, v2))
                return usageError("--codes takes two skill codes from 1 to 12");
            opts.code1 = static_cast<int>(v);
            opts.code2 = static_cast<int>(v2);
            i += 2;
        } else if (a == "--shots") {
            if (!value(1) || !readInt(*value(1), 1, 25, v))
                return usageError("--shots takes a number from 1 to 25");
            opts.shots = static_cast<int>(v);
            ++i;
        } else if (a == "--interact") {
            const std::string* w = value(1);
            if (!w || (*w != "yes" && *w != "no"))
                return usageError("--interact takes yes or no");
            opts.interact = *w == "yes";
            ++i;
        } else if (a == "--games") {
            if (!value(1) || !readInt(*value(1), 1, 100000000, v))
                return usageError("--games takes a number of 1 or more");
            games = v;
            ++i;
        } else if (a == "--seed") {
            if (!value(1) || !readInt(*value(1), 0, INT64_MAX, v))
                return usageError("--seed takes a whole number of 0 or more");
            seed = v;
            ++i;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            return usageError("unknown option '" + a + "'");
        }
    }

    kestamo::Random rng(static_cast<std::uint64_t>(seed));
    long long wins1 = 0, wins2 = 0, ends = 0, shots1 = 0, shots2 = 0, cut = 0;
    std::chrono::nanoseconds spent{0};
    for (long long g = 0; g < games; ++g) {
        const auto start = std::chrono::steady_clock::now();
        const auto rec = kestamo::opponent::playComputerGame(opts, rng);
        spent += std::chrono::steady_clock::now() - start;
        if (!rec.completed)
            ++cut;
        if (rec.total1 > rec.total2)
            ++wins1;
        else if (rec.total2 > rec.total1)
            ++wins2;
        ends += rec.ends;
        shots1 += rec.total1;
        shots2 += rec.total2;
    }

    const double n = static_cast<double>(games);
    std::cout << std::fixed << std::setprecision(2);
    std::cout << "wins1=" << wins1 << "\n"
              << "wins2=" << wins2 << "\n"
              << "ends=" << ends / n << "\n"
              << "shots1=" << shots1 / n << "\n"
              << "shots2=" << shots2 / n << "\n"
              << "us_per_game=" << std::chrono::duration<double, std::micro>(spent).count() / n << "\n";
    if (cut > 0)
        std::cerr << "kestamo-sim game: " << cut << " game(s) cut short: a bowl could not leave the mat\n";
    return 0;
}
