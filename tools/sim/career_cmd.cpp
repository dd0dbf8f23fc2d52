// kestamo-sim career: one person's seasons on the rules alone, written into a
// data folder by the same career-file operations the tournament window uses.
#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "platform/Random.h"
#include "season/CareerSeasons.h"
#include "store/DataStore.h"

namespace {

using namespace kestamo::season;

const char* const kCareerUsage =
    "usage: kestamo-sim career --data DIR --person-code C [--seasons N] [--seed X]\n"
    "                          [--shots S] [--interact yes|no]\n"
    "  DIR: a data folder (DIR/Data is made when missing); its career goes on from where it stands\n"
    "  C: skill code 1 to 12 that plays the person's matches (the person stays code 8 in the draw)\n"
    "  S: shots to win, 1 to 25 (default 21); N: seasons (default 1); X: seed (default 1)\n";

// Returns exit code 2, matching the complaints from readArgs.
int usageError(const std::string& what)
{
    std::cerr << "kestamo-sim career: " << what << "\n" << kCareerUsage;
    return 2;
}

// Gives no year when the clock or localtime_r fails. tm_year counts years from 1900, hence the
// addition.
std::optional<int> thisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local))
        return std::nullopt;
    return local.tm_year + 1900;
}

}  // namespace

// Each option writes into into by reference, so into must outlive the returned command. Defaults
// come from CareerArgs, for example interact "yes" and 21 shots.
SimCommand careerCommand(CareerArgs& into)
{
    return {"career",
            kCareerUsage,
            {numberOption("--seasons", 1, 100000000, into.seasons, "--seasons takes a number of 1 or more"),
             {"--data", 1,
              [&into](const std::vector<std::string>& v) -> std::optional<std::string> {
                  // An empty folder name is refused here, so once readArgs succeeds data holds a
                  // non-empty path.
                  if (v[0].empty())
                      return "--data takes a folder";
                  into.data = v[0];
                  return std::nullopt;
              },
              "--data takes a folder"},
             numberOption("--person-code", 1, 12, into.personCode, "--person-code takes a skill code from 1 to 12"),
             numberOption("--shots", 1, 25, into.shots, "--shots takes a number from 1 to 25"),
             wordOption("--interact", {"yes", "no"}, into.interact, "--interact takes yes or no")},
            {{"--data", "--data is required"}, {"--person-code", "--person-code is required"}}};
}

int runCareerCommand(const std::vector<std::string>& args)
{
    CareerArgs options;
    const SimCommand command = careerCommand(options);
    std::uint64_t seed = 1;
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    const long long seasons = options.seasons, personCode = options.personCode, shots = options.shots;
    const std::string& interact = options.interact;
    // --data is required and its take always sets a value, so data is filled by the time it is
    // dereferenced below.
    const std::optional<std::string>& data = options.data;

    kestamo::store::DataStore store(*data);
    try {
        // A folder that cannot be made counts as a bad argument (exit 2), while store failures
        // during play give exit 1.
        store.createFolder();
    } catch (const kestamo::store::StoreError& e) {
        return usageError(std::string("--data cannot be used: ") + e.what());
    }

    kestamo::Random rng(seed);
    // The person's matches are played by the given skill code, with collisions on only when
    // --interact is yes.
    const GreenMatch green = computerGreenMatch(static_cast<int>(personCode), static_cast<int>(shots), interact == "yes");
    CareerTally tally;
    // Only playCareer is timed; setting up the folder and parsing are left out.
    const auto start = std::chrono::steady_clock::now();
    try {
        tally = playCareer(store, static_cast<int>(seasons), thisYear(), rng, green);
    } catch (const kestamo::store::StoreError& e) {
        std::cerr << "kestamo-sim career: " << e.what() << "\n";
        return 1;
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;

    // The names are in level order, matching the indexes of titles and runnersUp.
    static const std::array<const char*, kLevels> names{"club", "district", "group", "state", "national", "world"};
    std::cout << "seasons=" << tally.seasons << "\n";
    for (int l = 0; l < kLevels; ++l)
        std::cout << "titles_" << names[static_cast<std::size_t>(l)] << "=" << tally.titles[static_cast<std::size_t>(l)] << "\n";
    for (int l = 0; l < kLevels; ++l)
        std::cout << "runner_up_" << names[static_cast<std::size_t>(l)] << "=" << tally.runnersUp[static_cast<std::size_t>(l)]
                  << "\n";
    // With no seasons played the time is divided by 1 instead of 0. With 2 seasons in 5000 µs, the
    // line shows 2500.00.
    const double played = tally.seasons > 0 ? static_cast<double>(tally.seasons) : 1.0;
    std::cout << std::fixed << std::setprecision(2) << "us_per_season=" << spent.count() / played << "\n";
    // Retries and stuck seasons go to the error stream, so stdout holds only key=value lines.
    if (tally.greenRetries > 0)
        std::cerr << "kestamo-sim career: " << tally.greenRetries << " game(s) cut short and set up again\n";
    if (tally.stuck) {
        // seasons counts finished seasons, so adding 1 names the season that stopped.
        std::cerr << "kestamo-sim career: season " << tally.seasons + 1
                  << " stopped at a match that could not be decided; it is left open in the season record\n";
        return 1;
    }
    return 0;
}
