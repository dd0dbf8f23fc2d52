// kestamo-sim skip | draw | season: the season's rules from the command line.
#include <array>
#include <chrono>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "opponent/GameSimulator.h"
#include "platform/Random.h"
#include "season/Season.h"
#include "season/SeasonRules.h"

namespace {

using namespace kestamo::season;

// Each usage text goes with one command and is printed after that command's complaints.
const char* const kSkipUsage =
    "usage: kestamo-sim skip --codes A B [--trials N] [--seed X]\n"
    "  A, B: skill codes 1 to 12 of side 1 and side 2; N: skipped matches (default 1); X: seed (default 1)\n";
const char* const kDrawUsage =
    "usage: kestamo-sim draw --level club|district|group|state|national|world [--players 0|1] [--seed X]\n"
    "  above the Club, entry a is kept: the person with --players 1, else the club's AS\n";
const char* const kSeasonUsage =
    "usage: kestamo-sim season [--players 0|1] [--seasons N] [--seed X] [--entry-a skip|play]\n"
    "                          [--shots S] [--interact yes|no]\n"
    "  entry a's matches by the skip law (skip, default) or as whole computer games (play)\n"
    "  S: shots to win those games, 1 to 25 (default 21); N: seasons (default 1); X: seed (default 1)\n";

// Writes the command name, the complaint and the usage to stderr, and returns 2, the usage exit
// status.
int refuse(const char* command, const char* usage, const std::string& what)
{
    std::cerr << "kestamo-sim " << command << ": " << what << "\n" << usage;
    return 2;
}

// Matches by position: index i becomes Level i, so the names must stay in the same order as the
// Level values. For example, "state" is at index 3 and gives Level 3. The match is exact and
// case-sensitive, and an unknown name gives nullopt.
std::optional<Level> levelNamed(const std::string& name)
{
    static const std::array<const char*, kLevels> names{"club", "district", "group", "state", "national", "world"};
    for (int i = 0; i < kLevels; ++i)
        if (name == names[static_cast<std::size_t>(i)])
            return static_cast<Level>(i);
    return std::nullopt;
}

}  // namespace

// Builds the option table with parsers that write into the fields of into, so into must stay alive
// while readArgs runs. The last list names --codes as required, with its complaint.
SimCommand skipCommand(SkipArgs& into)
{
    return {"skip",
            kSkipUsage,
            {codesOption(into.code1, into.code2),
             numberOption("--trials", 1, 1000000000, into.trials, "--trials takes a number of 1 or more")},
            {{"--codes", "--codes is required"}}};
}

int runSkipCommand(const std::vector<std::string>& args)
{
    SkipArgs options;
    const SimCommand command = skipCommand(options);
    std::uint64_t seed = 1;
    // A returned value means parsing stopped, either with help or a complaint, and that value
    // becomes the exit status.
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    const long long code1 = options.code1, code2 = options.code2, trials = options.trials;

    // Every trial draws from this one generator, so the trials run in sequence from the seed.
    kestamo::Random rng(seed);
    long long wins1 = 0, wins2 = 0, pairs = 0;
    for (long long t = 0; t < trials; ++t) {
        const auto r = skipResult(static_cast<int>(code1), static_cast<int>(code2), rng);
        // An empty result is refused with exit 2 at the first trial, before any counts are
        // printed.
        if (!r)
            return refuse("skip", kSkipUsage,
                          "codes " + std::to_string(code1) + " and " + std::to_string(code2) +
                              " both have strength 1: a skip between them could never end");
        (r->total1 > r->total2 ? wins1 : wins2) += 1;
        // The pairs are summed and then averaged. For example, 30 pairs over 10 trials prints
        // draws_per_skip=3.0000. --trials has a lower bound of 1, so the division never has a zero
        // divisor.
        pairs += r->drawPairs;
    }
    std::cout << std::fixed << std::setprecision(4);
    std::cout << "wins1=" << wins1 << "\n"
              << "wins2=" << wins2 << "\n"
              << "draws_per_skip=" << static_cast<double>(pairs) / static_cast<double>(trials) << "\n";
    return 0;
}

int runDrawCommand(const std::vector<std::string>& args)
{
    std::optional<Level> level;
    long long players = 0;
    const std::string levelComplaint = "--level takes club, district, group, state, national or world";
    const SimCommand command{
        "draw",
        kDrawUsage,
        {{"--level", 1,
          [&](const std::vector<std::string>& v) -> std::optional<std::string> {
              if (!(level = levelNamed(v[0])))
                  return levelComplaint;
              return std::nullopt;
          },
          levelComplaint},
         numberOption("--players", 0, 1, players, "--players takes 0 or 1")},
        {{"--level", "--level is required"}}};
    std::uint64_t seed = 1;
    if (const auto stop = readArgs(command, args, seed))
        return *stop;

    // Starts from a new season, then sets Game to the first value of the chosen level's kLadder
    // entry.
    TournamentState s;
    startNewSeason(s);
    s.Game = static_cast<std::int16_t>(kLadder[static_cast<std::size_t>(*level)].first);
    // The previous final's winner: the person with one player, else the club's AS.
    s.tokens[a] = static_cast<std::int16_t>(players == 1 ? kPersonToken : 1);
    // Sets entry a's code the same way as its token: the person's code with one player, else 1.
    s.codes[a] = static_cast<std::int16_t>(players == 1 ? kPersonCode : 1);
    kestamo::Random rng(seed);
    const auto drawn = makeDraw(s, static_cast<int>(players), rng);
    for (const DrawnEntry& de : *drawn) {
        // Entry indexes become letters, so 0 prints as a and 2 prints as c.
        std::cout << "entry=" << static_cast<char>('a' + de.entry);
        // A kept entry prints no label, code or token.
        if (de.kept)
            std::cout << " kept\n";
        else
            std::cout << " label=" << de.value.label << " code=" << de.value.code << " token=" << de.value.token << "\n";
    }
    return 0;
}

int runSeasonCommand(const std::vector<std::string>& args)
{
    long long players = 0, seasons = 1;
    kestamo::opponent::GameOptions game;
    // --shots and --interact take their defaults from a default-built GameOptions. They are parsed
    // into locals and copied back into game after readArgs.
    long long shots = game.shots;
    std::string entryAWay = "skip", interact = game.interact ? "yes" : "no";
    const SimCommand command{"season",
                             kSeasonUsage,
                             {numberOption("--players", 0, 1, players, "--players takes 0 or 1"),
                              numberOption("--seasons", 1, 100000000, seasons, "--seasons takes a number of 1 or more"),
                              wordOption("--entry-a", {"skip", "play"}, entryAWay, "--entry-a takes skip or play"),
                              numberOption("--shots", 1, 25, shots, "--shots takes a number from 1 to 25"),
                              wordOption("--interact", {"yes", "no"}, interact, "--interact takes yes or no")},
                             {}};
    std::uint64_t seed = 1;
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    const bool playEntryA = entryAWay == "play";
    game.shots = static_cast<int>(shots);
    game.interact = interact == "yes";

    // A game cut short (a bowl that could not leave the mat) has no winner; it
    // is played again, as a person would start the match again.
    long long replayed = 0;
    // Left empty unless --entry-a play is given.
    EntryAMatch entryA;
    if (playEntryA) {
        // Captures game and replayed by reference. For each match it copies the options, sets both
        // codes from the sides and plays up to 10 games. The first game that is completed with
        // unequal totals is returned. Every rejected game adds one to replayed, so a match decided
        // on the third try adds 2. Ten rejections give nullopt.
        entryA = [&](const MatchSides& sides, kestamo::Random& rng) -> std::optional<std::pair<int, int>> {
            kestamo::opponent::GameOptions g = game;
            g.code1 = sides.side1.code;
            g.code2 = sides.side2.code;
            for (int attempt = 0; attempt < 10; ++attempt) {
                const auto rec = kestamo::opponent::playComputerGame(g, rng);
                if (rec.completed && rec.total1 != rec.total2)
                    return std::pair{rec.total1, rec.total2};
                ++replayed;
            }
            return std::nullopt;
        };
    }

    // One generator serves every season, and playSeason passes it on to entryA.
    kestamo::Random rng(seed);
    // Indexed directly by the champion's code, so slot 0 stays unused. A code outside 1 to 8 is
    // not counted.
    std::array<long long, 9> clubChampion{};
    // Indexed by the Level at which entry a was beaten. The Club slot is filled but never printed.
    std::array<long long, kLevels> ended{};
    long long worldChampion = 0, matches = 0, stuck = 0;
    std::chrono::nanoseconds spent{0};
    for (long long n = 0; n < seasons; ++n) {
        // Only playSeason is timed, so the counting and printing are left out of us_per_season.
        const auto start = std::chrono::steady_clock::now();
        const SeasonLog log = playSeason(static_cast<int>(players), rng, entryA);
        spent += std::chrono::steady_clock::now() - start;
        if (log.clubChampionCode >= 1 && log.clubChampionCode <= 8)
            ++clubChampion[static_cast<std::size_t>(log.clubChampionCode)];
        if (log.entryABeatenAt)
            ++ended[static_cast<std::size_t>(*log.entryABeatenAt)];
        worldChampion += log.worldChampion ? 1 : 0;
        stuck += log.stuck ? 1 : 0;
        matches += static_cast<long long>(log.matches.size());
    }

    // The averages divide by seasons, which --seasons keeps at 1 or more.
    const double count = static_cast<double>(seasons);
    std::cout << "seasons=" << seasons << "\n";
    for (int code = 1; code <= 8; ++code)
        std::cout << "champion_club_code_" << code << "=" << clubChampion[static_cast<std::size_t>(code)] << "\n";
    std::cout << "ended_district=" << ended[static_cast<std::size_t>(Level::District)] << "\n"
              << "ended_group=" << ended[static_cast<std::size_t>(Level::Group)] << "\n"
              << "ended_state=" << ended[static_cast<std::size_t>(Level::State)] << "\n"
              << "ended_national=" << ended[static_cast<std::size_t>(Level::National)] << "\n"
              << "ended_world=" << ended[static_cast<std::size_t>(Level::World)] << "\n"
              << "world_champion=" << worldChampion << "\n"
              << std::fixed << std::setprecision(2) << "matches=" << static_cast<double>(matches) / count << "\n"
              << "us_per_season=" << std::chrono::duration<double, std::micro>(spent).count() / count << "\n";
    // Replayed games are only reported and do not change the exit status.
    if (replayed > 0)
        std::cerr << "kestamo-sim season: " << replayed << " game(s) cut short and played again\n";
    // Stuck seasons give exit 1, but only after every count has been printed.
    if (stuck > 0) {
        std::cerr << "kestamo-sim season: " << stuck << " season(s) stopped at a match that could not be decided\n";
        return 1;
    }
    return 0;
}
