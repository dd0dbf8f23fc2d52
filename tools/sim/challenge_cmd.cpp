// kestamo-sim challenge: the challenges' table, one attempt judged on the
// rules, and the search for three-star deliveries.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "learn/ChallengeRules.h"
#include "learn/ChallengeSolve.h"
#include "learn/Challenges.h"

namespace {

const char* const kUsage =
    "usage: kestamo-sim challenge --list\n"
    "       kestamo-sim challenge --id ID --deliveries W:A,W:A,...\n"
    "       kestamo-sim challenge --id ID --solve\n"
    "  --list        one line a challenge: id=ID group=G bowls=N goal=TEXT\n"
    "  ID            a challenge's id from the list\n"
    "  W:A           your deliveries in order, as the keys set them: W the meter\n"
    "                reading 1 to 50, A the aim, a multiple of 15 from -330 to 330\n"
    "                (negative: left), never 0; prints stars=N and value=V\n"
    "  --solve       searches for three-star deliveries: deliveries=W:A,...\n"
    "Collisions draw from each challenge's own seed, as in the game.\n";

}  // namespace

int runChallengeCommand(const std::vector<std::string>& args)
{
    using namespace kestamo::learn;

    bool list = false, solveIt = false;
    std::string id;
    std::optional<std::vector<Shot>> shots;
    // Builds a flag option of zero words that sets the bound bool. The bool is captured by
    // reference and must outlive the command.
    const auto flag = [](const char* name, bool& into) {
        return SimOption{name, 0,
                         [&into](const std::vector<std::string>&) -> std::optional<std::string> {
                             into = true;
                             return std::nullopt;
                         },
                         {}};
    };
    SimCommand command{"challenge", kUsage, {}, {}, true};
    command.options.push_back(flag("--list", list));
    command.options.push_back(flag("--solve", solveIt));
    command.options.push_back({"--id", 1,
                               [&id](const std::vector<std::string>& v) -> std::optional<std::string> {
                                   // The id is checked while parsing, so a non-empty id always
                                   // names a challenge, which the dereference below relies on.
                                   if (!findChallenge(v[0]))
                                       return "no challenge has the id '" + v[0] + "' (see --list)";
                                   id = v[0];
                                   return std::nullopt;
                               },
                               "--id needs a challenge's id"});
    command.options.push_back({"--deliveries", 1,
                               [&shots](const std::vector<std::string>& v) -> std::optional<std::string> {
                                   std::string why;
                                   // Each --deliveries replaces the previous shots. On refusal,
                                   // parseShots leaves its reason in why, which becomes the
                                   // complaint.
                                   shots = parseShots(v[0], why);
                                   if (!shots)
                                       return why;
                                   return std::nullopt;
                               },
                               "--deliveries needs W:A,..."});
    std::uint64_t seed = 1;
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    // Complaints after parsing use the same form as readArgs's: message, usage, exit 2.
    const auto complain = [](const std::string& what) {
        std::cerr << "kestamo-sim challenge: " << what << "\n" << kUsage;
        return 2;
    };

    if (list) {
        // --list stands alone. --seed is not checked here, since the seed is never used by this
        // command.
        if (!id.empty() || shots || solveIt)
            return complain("--list takes no other option");
        for (const Challenge& c : challenges())
            std::cout << "id=" << c.id << " group=" << c.group << " bowls=" << c.bowls << " goal=" << c.goal << "\n";
        return 0;
    }
    if (id.empty())
        return complain("--id or --list is missing");
    const Challenge& c = *findChallenge(id);
    // This is true when both or neither of --deliveries and --solve were given, so exactly one is
    // required.
    if (solveIt == shots.has_value())
        return complain("give either --deliveries or --solve");
    if (solveIt) {
        // A search that finds nothing prints deliveries=none and exits 1, not 2, since the
        // arguments were fine.
        const auto found = solve(c);
        if (!found) {
            std::cout << "deliveries=none\n";
            return 1;
        }
        std::cout << "deliveries=" << shotsText(*found) << "\n";
        return 0;
    }
    // The delivery count must equal the challenge's bowls before the attempt is judged.
    if (static_cast<int>(shots->size()) != c.bowls)
        return complain("challenge " + c.id + " takes " + std::to_string(c.bowls) + " deliveries, not " +
                        std::to_string(shots->size()));
    const Attempt a = attempt(c, *shots);
    std::cout << "stars=" << a.result.stars << "\n"
              << "value=" << (a.result.value ? valueText(c, *a.result.value) : std::string("none")) << "\n";
    if (!a.result.missed.empty())
        std::cout << "missed=" << a.result.missed << "\n";
    return 0;
}
