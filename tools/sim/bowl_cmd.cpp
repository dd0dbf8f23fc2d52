// kestamo-sim bowl: one bowl delivered on an empty rink, for checking and
// tuning the run. The other seven bowls wait in their row as at the start of
// an end; the bowl is slot 1 with player 1 opening, and bowls interact.
#include <climits>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "args.h"
#include "commands.h"
#include "green/BowlRun.h"
#include "green/Match.h"
#include "platform/Random.h"

namespace {

const char* usage()
{
    return "usage: kestamo-sim bowl --rink R --weight W --aim A --jack-top T [--seed S] [--path]\n"
           "  R      rink 1 to 4\n"
           "  W      meter reading 1 to 50\n"
           "  A      far end of the aim line minus its near end, twips (negative: left)\n"
           "  T      top of the jack on its home line, twips (980 or less: in the ditch)\n"
           "  S      seed of the random draws of collisions (default 1)\n"
           "  --path first print where the bowl stood after every step: step=K left=L top=T\n";
}

}  // namespace

int runBowlCommand(const std::vector<std::string>& args)
{
    using namespace kestamo;
    using namespace kestamo::green;

    long long rink = 0, weight = 0, aim = 0, jackTop = 0;
    // helpOnStderr is set, so --help prints the usage to the error stream.
    SimCommand command{"bowl", usage(), {}, {}, true};
    // The four numbers accept any long long here and are all required. Their ranges are checked
    // after reading, with the bowl command's own messages and without the usage text.
    for (auto& [name, value] : {std::pair<const char*, long long*>{"--rink", &rink}, {"--weight", &weight},
                                {"--aim", &aim}, {"--jack-top", &jackTop}}) {
        command.options.push_back(
            numberOption(name, LLONG_MIN, LLONG_MAX, *value, std::string(name) + " needs a whole number"));
        command.required.emplace_back(name, std::string(name) + " is missing");
    }
    bool path = false;
    // A count of 0 means take gets an empty vector; the flag only records that --path appeared.
    command.options.push_back(SimOption{"--path", 0,
                                        [&path](const std::vector<std::string>&) -> std::optional<std::string> {
                                            path = true;
                                            return std::nullopt;
                                        },
                                        {}});
    std::uint64_t seed = 1;
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    if (rink < 1 || rink > 4) {
        std::cerr << "kestamo-sim bowl: --rink must be 1 to 4\n";
        return 2;
    }
    if (weight < 1 || weight > 50) {
        std::cerr << "kestamo-sim bowl: --weight must be 1 to 50\n";
        return 2;
    }
    // Aim is kept within ±2000 and the jack's top within ±10000 before they are cast to int.
    if (aim < -2000 || aim > 2000 || jackTop < -10000 || jackTop > 10000) {
        std::cerr << "kestamo-sim bowl: --aim or --jack-top is out of range\n";
        return 2;
    }

    MatchState s;
    s.Play = 0;
    // Inter 1 is the value the end command uses for interact=yes.
    s.Inter = 1;
    s.Total3 = 1;
    const int r = static_cast<int>(rink);
    prepareMatch(s, r, jackHome(r), 1, static_cast<int>(jackTop), 1, 2);
    layOutMatch(s);

    const int nearX = lineNearX(r);
    // The far end of the aim line is nearX plus the aim, so a negative aim puts it to the left of
    // the near end.
    const auto d = deliveryValues(static_cast<int>(weight), nearX + static_cast<int>(aim), nearX);
    Random rng(seed);
    BowlRun run(s, *d, rng);
    run.runToEnd();

    // Per the header, the bowl delivered is the first slot with player 1 opening.
    const Piece& me = s.bowl(bowl1a);
    if (path) {
        for (const PathPoint& at : run.paths()[bowl1a])
            std::cout << "step=" << at.step << " left=" << at.left << " top=" << at.top << "\n";
    }
    // A bowl that is no longer visible prints left and top as 0 and inplay as 0.
    std::cout << "hand=" << d->Hand << "\n"
              << "drift0=" << d->Drift0 << "\n"
              << "driftdiv=" << d->DriftDiv << "\n"
              << "left=" << (me.visible ? me.left : 0) << "\n"
              << "top=" << (me.visible ? me.top : 0) << "\n"
              << "widest=" << run.widest() << "\n"
              << "steps=" << run.steps() << "\n"
              << "toucher=" << s.Toucher[bowl1a] << "\n"
              << "inplay=" << (me.visible ? 1 : 0) << "\n"
              << "jackleft=" << s.jack.left << "\n"
              << "jacktop=" << s.jack.top << "\n";
    return 0;
}
