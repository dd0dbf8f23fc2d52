#pragma once
// A challenge on the green's rules: laying its head as a solo end, the order
// of the bowls that follow, and the judging of the head they leave. The
// window plays the bowls on the green; kestamo-sim and the tests play them
// here, through the same steps.
#include <optional>
#include <string>
#include <vector>

#include "green/MatchState.h"
#include "learn/Challenges.h"
#include "platform/Random.h"

namespace kestamo::learn {

// Lays the head on `s` as a solo end: the jack, the laid bowls in the two
// colours, your bowls waiting, the first of them due. Side 2 opens, so your
// bowls take the even slots and the last of the end.
void layHead(green::MatchState& s, const Challenge& c, int colour1, int colour2);

enum class Next { player, reply, done };
// After a bowl has come to rest and the green has counted it: your next bowl
// made due, the other side's reply made due (its delivery is c.reply), or the
// attempt over and the head held as it lies.
Next afterBowl(green::MatchState& s, const Challenge& c);

// The boxes your deliveries take, in order; the other side's reply takes
// green::bowl2d.
std::vector<green::BowlBox> yourBowls(const Challenge& c);

// Your bowls delivered so far.
int delivered(const green::MatchState& s, const Challenge& c);

struct Result {
    int stars = 0;
    // Nothing when the goal had nothing to measure (no bowl of yours in play).
    std::optional<double> value;
    // Why no star, when a condition of the goal failed; empty otherwise.
    std::string missed;
};

// The head as the attempt left it, with your deliveries in order.
Result judge(const Challenge& c, const green::MatchState& s, const std::vector<Shot>& shots);

struct Attempt {
    green::MatchState state;
    Result result;
};
// Plays the deliveries on the challenge's head as the green plays them and
// judges the outcome. Deliveries past the challenge's bowls are not played.
Attempt attempt(const Challenge& c, const std::vector<Shot>& shots);

// "W:A,W:A": nothing when a delivery is malformed or no person could set it.
std::optional<std::vector<Shot>> parseShots(const std::string& text, std::string& why);
std::string shotsText(const std::vector<Shot>& shots);

}  // namespace kestamo::learn
