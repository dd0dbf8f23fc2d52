// kestamo-sim end: one end played on the rules alone from given deliveries, with
// the count of shots after every bowl and where everything came to rest.
#include <climits>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "green/DeliveryRule.h"
#include "green/Match.h"
#include "platform/Random.h"

namespace {

const char* const kUsage =
    "usage: kestamo-sim end --rink R --jack-top T --first F --interact yes|no\n"
    "                       --deliveries W:A,W:A,... [--seed X] [--format FMT]\n"
    "  R  rink 1 to 4;  T  top of the jack on its home line, twips\n"
    "  F  player who bowls slot 1 (1 or 2)\n"
    "  W:A  one delivery per slot in delivery order, up to eight: W the meter\n"
    "       reading 1 to 50, A the aim as in 'kestamo-sim bowl' (negative: left),\n"
    "       from -1155 to 1155\n"
    "  X  seed of the random draws of collisions (default 1)\n"
    "  FMT  singles (default), pairs, triples or fours: up to 8, 16, 18 or 16\n"
    "       deliveries, the sides alternating, each side's lead first, skip last\n";

// One delivery as typed: meter reading and aim offset, still unchecked against the format.
struct Bowl {
    int weight;
    int aim;
};

// Splits on commas and checks each W:A item, then appends to out without clearing it. The loop
// runs while pos <= size, so empty text or a trailing comma yields an empty item that fails. For
// "20:30,45:-60", the first item ends at the comma at 5, the second at size 11 by way of min, and
// pos 12 ends the loop.
bool parseDeliveries(const std::string& text, std::vector<Bowl>& out, std::string& why, std::size_t most)
{
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t comma = std::min(text.find(',', pos), text.size());
        const std::string item = text.substr(pos, comma - pos);
        const std::size_t colon = item.find(':');
        long long w = 0, a = 0;
        if (colon == std::string::npos || !readInt(item.substr(0, colon), LLONG_MIN, LLONG_MAX, w) ||
            !readInt(item.substr(colon + 1), LLONG_MIN, LLONG_MAX, a)) {
            why = "each delivery is W:A with two whole numbers, not '" + item + "'";
            return false;
        }
        // Values outside int are refused before the casts below, with the same rule words as other
        // refusals.
        if (w < INT_MIN || w > INT_MAX || a < INT_MIN || a > INT_MAX) {
            why = "a delivery has " + kestamo::green::deliveryRuleWords() + ", not " + item;
            return false;
        }
        // A non-empty refusal from deliveryRefusal means the rule rejected the weight or aim.
        if (const std::string no = kestamo::green::deliveryRefusal(static_cast<int>(w), static_cast<int>(a));
            !no.empty()) {
            why = no + ": a delivery has " + kestamo::green::deliveryRuleWords();
            return false;
        }
        out.push_back({static_cast<int>(w), static_cast<int>(a)});
        // The count is checked after the push, so with most 8 the ninth item fails. The message
        // names eight only in that case.
        if (out.size() > most) {
            why = most == 8 ? std::string("an end has at most eight deliveries")
                            : "an end of this format has at most " + std::to_string(most) + " deliveries";
            return false;
        }
        pos = comma + 1;
    }
    return true;
}

// Indexed by the BowlBox that boxOfSlot returns, giving the printed box name of each slot.
constexpr const char* kBoxNames[] = {"bowl1a", "bowl1b", "bowl1c", "bowl1d", "bowl2a", "bowl2b",
                                     "bowl2c", "bowl2d", "bowl1e", "bowl1f", "bowl1g", "bowl1h",
                                     "bowl1i", "bowl2e", "bowl2f", "bowl2g", "bowl2h", "bowl2i"};

}  // namespace

int runEndCommand(const std::vector<std::string>& args)
{
    using namespace kestamo;
    using namespace kestamo::green;

    long long rink = 0, jackTop = 0, first = 0;
    std::string interact;
    std::string formatWord = "singles";
    std::string deliveries;
    std::vector<Bowl> bowls;
    // Complaints name the value refused, so each option says its own.
    const auto number = [](const char* name, long long low, long long high, long long& out, std::string complaint,
                           bool quoteValue) {
        // Each option's missing message is "<name> needs a value", separate from the complaint
        // about a refused value.
        return SimOption{name, 1,
                         [=, &out](const std::vector<std::string>& v) -> std::optional<std::string> {
                             if (readInt(v[0], low, high, out))
                                 return std::nullopt;
                             // When quoteValue is set, the refused text is quoted, so "--rink 9"
                             // reports "--rink must be 1 to 4, not '9'".
                             return quoteValue ? complaint + ", not '" + v[0] + "'" : complaint;
                         },
                         std::string(name) + " needs a value"};
    };
    SimCommand command{"end", kUsage, {}, {}, true};
    command.options.push_back(number("--rink", 1, 4, rink, "--rink must be 1 to 4", true));
    command.options.push_back(number("--jack-top", -10000, 10000, jackTop, "--jack-top must be a whole number of twips", false));
    command.options.push_back(number("--first", 1, 2, first, "--first must be 1 or 2", false));
    SimOption interactOption = wordOption("--interact", {"yes", "no"}, interact, "--interact must be yes or no");
    interactOption.missing = "--interact needs a value";
    command.options.push_back(interactOption);
    // Keeps the raw text for a second read once --format is known, since --format may come after
    // --deliveries.
    command.options.push_back({"--deliveries", 1,
                               [&](const std::vector<std::string>& v) -> std::optional<std::string> {
                                   deliveries = v[0];
                                   // A repeated --deliveries starts afresh, because
                                   // parseDeliveries appends.
                                   bowls.clear();
                                   std::string why;
                                   // Read again once the format is known; at most 18 whatever it is.
                                   if (!parseDeliveries(v[0], bowls, why, kMaxBowls))
                                       return why;
                                   return std::nullopt;
                               },
                               "--deliveries needs a value"});
    command.options.push_back(wordOption("--format", {"singles", "pairs", "triples", "fours"}, formatWord,
                                         "--format must be singles, pairs, triples or fours"));
    for (const char* needed : {"--rink", "--jack-top", "--first", "--interact", "--deliveries"})
        command.required.emplace_back(needed, std::string(needed) + " is missing");
    std::uint64_t seed = 1;
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    // wordOption already limits formatWord to the four words, so the fallback to singles is only a
    // default.
    const Format format = formatOfWord(formatWord).value_or(Format::singles);
    {
        std::vector<Bowl> checked;
        std::string why;
        // The second read applies the chosen format's limit from lastSlot. Per the usage, singles
        // allow 8, so a ninth delivery is refused here with exit 2.
        if (!parseDeliveries(deliveries, checked, why, static_cast<std::size_t>(lastSlot(format)))) {
            std::cerr << "kestamo-sim end: " << why << "\n" << kUsage;
            return 2;
        }
    }

    MatchState s;
    s.format = format;
    s.Play = 0;
    // Inter is 1 when bowls interact and 2 when they do not.
    s.Inter = interact == "yes" ? 1 : 2;
    s.Total3 = 25;
    const int r = static_cast<int>(rink);
    prepareMatch(s, r, jackHome(r), static_cast<int>(first), static_cast<int>(jackTop), 1, 2);
    layOutMatch(s);
    Random rng(seed);

    const int nearX = lineNearX(r);
    std::vector<int> delivered;
    for (std::size_t k = 0; k < bowls.size(); ++k) {
        // The slot is read before the run, because completeBowl and readyNextDelivery move the
        // match on to the next slot.
        const int slot = s.Bowl;
        const auto d = deliveryValues(bowls[k].weight, nearX + bowls[k].aim, nearX);
        BowlRun run(s, *d, rng);
        run.runToEnd();
        // The count is measured after every bowl, so each after= line gives the shots standing at
        // that point.
        measureShots(s);
        std::cout << "after=" << slot << " shot1=" << s.Shot1 << " shot2=" << s.Shot2 << "\n";
        delivered.push_back(slot);
        // The last bowl ends the end; its count is the end's result, and the
        // bowls are left where they lie.
        if (slot < endSlots(s)) {
            completeBowl(s, rng);
            readyNextDelivery(s, true);
        }
    }
    for (const int slot : delivered) {
        // Positions are printed after all bowls, so they show where later collisions left earlier
        // bowls. The first player's number decides which box each slot used.
        const BowlBox box = boxOfSlot(slot, s.First);
        const Piece& p = s.bowl(box);
        std::cout << "slot=" << slot << " box=" << kBoxNames[box] << " left=" << (p.visible ? p.left : 0)
                  << " top=" << (p.visible ? p.top : 0) << " inplay=" << (p.visible ? 1 : 0)
                  << " toucher=" << (s.toucher(box) ? 1 : 0) << "\n";
    }
    std::cout << "jackleft=" << s.jack.left << "\n"
              << "jacktop=" << s.jack.top << "\n";
    return 0;
}
