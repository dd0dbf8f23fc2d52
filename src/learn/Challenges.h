#pragma once
// The challenges: laid heads with a goal, in four groups that open in turn.
// Plain data; ChallengeRules.h lays a head on the green's rules and judges
// what the player made of it.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestamo::learn {

inline constexpr int kGroups = 4;

// What an attempt is measured by.
enum class Goal {
    nearest,    // your nearest bowl delivered, metres from the jack
    eachHand,   // both bowls, one on each hand: the farther of them from the jack
    trail,      // metres the jack was carried back, with shot held
    ditchJack,  // the jack in the ditch and alive: your nearest bowl to it
    toucher,    // your nearest toucher delivered and still in play, metres from the jack
    wick,       // your nearest bowl delivered, after it moved a bowl of the head
    shots,      // the count of the end: your shots, or minus the other side's
};

// A bowl lying in the head before the first delivery. `dx` is across the
// rink from a bowl sitting on the jack's home line (twips, + to the right);
// `top` is the bowl's top on the green.
struct LaidBowl {
    int side = 2;  // 1 yours, 2 the other side's
    int dx = 0;
    int top = 0;
    bool toucher = false;
};

// One delivery as the keys set it: the meter's reading and the aim line's
// far end less its near end, in twips.
struct Shot {
    int weight = 0;
    int aim = 0;
    bool operator==(const Shot&) const = default;
};

struct Challenge {
    std::string id;
    int group = 1;
    std::string title;
    std::string goal;  // one sentence
    int bowls = 1;     // your deliveries
    int rink = 2;
    int jackDx = 0;    // the jack's left from its home line, twips
    int jackTop = 0;
    std::vector<LaidBowl> laid;
    Goal kind = Goal::nearest;
    // The value that earns one, two and three stars: at most these for a
    // goal measured in metres from the jack, at least these otherwise.
    std::array<double, 3> stars{};
    // The other side's bowl played after yours, as it would come.
    std::optional<Shot> reply;
    // Collisions draw from a source seeded alike for every attempt, so a
    // challenge plays the same for the same deliveries.
    unsigned seed = 1;
};

const std::vector<Challenge>& challenges();
const Challenge* findChallenge(std::string_view id);
// The one after `id` in the table, wrapping round; null for an unknown id.
const Challenge* nextChallenge(std::string_view id);
std::string groupName(int group);

// Smaller values are better (metres from the jack) or larger (the rest).
bool lowerIsBetter(Goal kind);
int starsFor(const Challenge& c, double value);
bool better(const Challenge& c, double value, double than);
// "0.35 m", "+2 shots", "-1 shot".
std::string valueText(const Challenge& c, double value);

// Stars earned so far by challenge id; missing means none yet.
using Progress = std::map<std::string, int>;
// The first group is always open; every later one opens once each
// challenge of the group before it has earned at least one star.
bool groupOpen(int group, const Progress& earned);
bool challengeOpen(const Challenge& c, const Progress& earned);
int starsEarned(const Progress& earned);

}  // namespace kestamo::learn
