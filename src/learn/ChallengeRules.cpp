/*
 * Plays challenges on a MatchState without the window. layHead sets up a singles solo end with the
 * laid bowls and your bowls waiting. afterBowl picks the next due slot from which bowls still
 * wait, and judge measures the final head against the goal to give a value, a missed condition and
 * stars. attempt chains these with play, using one generator seeded from the challenge, so the
 * same shots always give the same head. parseShots and shotsText convert shot lists to and from
 * W:A text.
 */
#include "learn/ChallengeRules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "green/Aim.h"
#include "green/BowlRun.h"
#include "green/DeliveryRule.h"
#include "green/Match.h"
#include "green/Metres.h"
#include "green/Players.h"

namespace kestamo::learn {

using namespace green;

namespace {

// Your deliveries are your side's last bowls. The other side opens, so the
// last of them is the end's last slot; with a reply to come you open, and
// the reply is the end's last.
int firstOf(const Challenge& c)
{
    return c.reply ? 1 : 2;
}
constexpr BowlBox kReplyBox = bowl2d;

BowlBox playerBox(const Challenge& c, int k)
{
    // Your bowls take the last letters of side 1: letters 2 and 3 for two bowls, 1 to 3 for three.
    // This leaves the first letters for side 1's laid bowls.
    return boxOf(1, 4 - c.bowls + k);
}

int bowlLeft(const Challenge& c, int dx)
{
    // Sets the bowl's left so that its centre lies on the jack's home centre, shifted across by
    // dx.
    return jackHome(c.rink) - (kBowlWidth - kJackSize) / 2 + dx;
}

bool waiting(const MatchState& s, BowlBox box)
{
    const Piece& p = s.bowl(box);
    if (!p.visible)
        return false;
    // A bowl shown on the mat for its aim has not left it.
    return p.top >= kWaitingTop || (p.top == s.MatTop && p.left == s.MatLeft);
}

void play(MatchState& s, const Shot& shot, Random& rng)
{
    const int nearX = lineNearX(s.Rink);
    const auto d = deliveryValues(shot.weight, nearX + shot.aim, nearX);
    // A delivery the rule cannot turn into run values plays no bowl; its box stays waiting, so
    // afterBowl keeps the same bowl due.
    if (!d)
        return;
    BowlRun run(s, *d, rng);
    run.runToEnd();
    // As the green follows a run: counted, then the next slot or the end held.
    measureShots(s);
    if (soloEndDone(s))
        holdEnd(s);
    else
        green::afterBowl(s, rng);
}

// Your shots as the end would be counted, or minus the other side's.
int count(const MatchState& s)
{
    std::vector<std::pair<double, int>> byDistance;
    // Waiting bowls, and bowls with no distance from the jack, are left out.
    for (int b = 0; b < kBowls; ++b) {
        const auto box = static_cast<BowlBox>(b);
        if (const auto m = metresFromJack(s, box); m && !waiting(s, box))
            byDistance.emplace_back(*m, playerOfBox(box));
    }
    // Stable, so on a tie in distance the lower box comes first.
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Example: distances of 0.3 and 0.5 for side 1, then 0.7 for side 2, give 2; with side 2 at
    // 0.3 and side 1 at 0.5 the result is -1.
    int n = 0;
    for (const auto& [m, side] : byDistance) {
        if (side != byDistance.front().second)
            break;
        ++n;
    }
    return byDistance.empty() ? 0 : byDistance.front().second == 1 ? n : -n;
}

std::optional<double> nearestOf(const MatchState& s, const std::vector<BowlBox>& boxes, bool touchersOnly = false)
{
    std::optional<double> best;
    for (const BowlBox box : boxes) {
        // A bowl counts as a toucher only when its flag is exactly 1, as layHead sets it.
        if (waiting(s, box) || (touchersOnly && s.toucher(box) != 1))
            continue;
        if (const auto m = metresFromJack(s, box); m && (!best || *m < *best))
            best = m;
    }
    return best;
}

}  // namespace

void layHead(MatchState& s, const Challenge& c, int colour1, int colour2)
{
    s.Play = 2;
    s.Inter = 1;
    s.Lab1 = colour1;
    s.Lab2 = colour2;
    s.format = Format::singles;
    const int home = jackHome(c.rink);
    prepareMatch(s, c.rink, home, firstOf(c), c.jackTop, kPersonCode, kPersonCode);
    s.soloEnd = true;
    layOutMatch(s);
    s.scoreTexts = {"", ""};
    s.jack.left = home + c.jackDx;
    // Every box not in the challenge lies out of play, so the count reads past it.
    for (int b = 0; b < kBowls; ++b)
        s.bowls[static_cast<std::size_t>(b)] = Piece{};
    std::array<int, 2> used{};
    for (const LaidBowl& l : c.laid) {
        // Any side other than 1 lays as side 2. Each side's laid bowls fill its letters from the
        // first, so side 1's laid bowls must leave room for your bowls at the end.
        const int side = l.side == 1 ? 1 : 2;
        const BowlBox box = boxOf(side, used[side - 1]++);
        s.bowl(box) = Piece{bowlLeft(c, l.dx), l.top, true, bowlSprite(colourOf(s, side), side == 1 ? 'L' : 'R', 2)};
        s.toucher(box) = l.toucher ? 1 : 0;
    }
    const auto wait = [&](BowlBox box) {
        const int side = playerOfBox(box);
        s.bowl(box) = Piece{waitingLeft(box, home), kWaitingTop, true,
                            bowlSprite(colourOf(s, side), side == 1 ? 'L' : 'R', 2)};
    };
    for (int k = 0; k < c.bowls; ++k)
        wait(playerBox(c, k));
    if (c.reply)
        wait(kReplyBox);
    s.Bowl = slotOfBox(playerBox(c, 0), firstOf(c));
}

std::vector<BowlBox> yourBowls(const Challenge& c)
{
    std::vector<BowlBox> out;
    for (int k = 0; k < c.bowls; ++k)
        out.push_back(playerBox(c, k));
    return out;
}

int delivered(const MatchState& s, const Challenge& c)
{
    int n = 0;
    for (int k = 0; k < c.bowls; ++k)
        if (!waiting(s, playerBox(c, k)))
            ++n;
    return n;
}

Next afterBowl(MatchState& s, const Challenge& c)
{
    // delivered counts bowls no longer waiting, so the first still waiting is the next due: with 2
    // bowls and one gone, playerBox(c, 1) is due.
    const int done = delivered(s, c);
    if (done < c.bowls) {
        s.Bowl = slotOfBox(playerBox(c, done), firstOf(c));
        return Next::player;
    }
    if (c.reply && waiting(s, kReplyBox)) {
        s.Bowl = slotOfBox(kReplyBox, firstOf(c));
        return Next::reply;
    }
    s.Bowl = endSlots(s);
    holdEnd(s);
    return Next::done;
}

Result judge(const Challenge& c, const MatchState& s, const std::vector<Shot>& shots)
{
    const std::vector<BowlBox> mine = yourBowls(c);
    std::vector<BowlBox> allMine;
    for (int letter = 0; letter < 4; ++letter)
        allMine.push_back(boxOf(1, letter));

    Result r;
    const int held = count(s);
    switch (c.kind) {
    case Goal::nearest:
        r.value = nearestOf(s, mine);
        break;
    case Goal::eachHand: {
        int inPlay = 0;
        for (const BowlBox box : mine)
            if (const auto m = metresFromJack(s, box); m && !waiting(s, box)) {
                ++inPlay;
                // The value is your furthest bowl in play, so every bowl has to be near the jack.
                r.value = std::max(r.value.value_or(0.0), *m);
            }
        // Only the first c.bowls shots are checked for hands; a negative aim counts as one hand
        // and a positive aim as the other.
        const auto played = shots.begin() + std::min<std::ptrdiff_t>(c.bowls, std::ssize(shots));
        const bool left = std::any_of(shots.begin(), played, [](const Shot& x) { return x.aim < 0; });
        const bool right = std::any_of(shots.begin(), played, [](const Shot& x) { return x.aim > 0; });
        if (!left || !right)
            r.missed = "one bowl on each hand";
        else if (inPlay < c.bowls)
            r.missed = "every bowl in play";
        break;
    }
    case Goal::trail:
        // Metres between the jack's laid top and where it now lies; for trail, higher is better.
        r.value = metresOfTwips(c.jackTop - s.jack.top);
        if (held <= 0)
            r.missed = "shot held after the jack moved";
        break;
    case Goal::ditchJack:
        // Measured over all four side-1 boxes, laid ones included, since any of them may hold the
        // shot.
        r.value = nearestOf(s, allMine);
        if (s.jack.top > kDitchTop)
            r.missed = "the jack in the ditch";
        else if (!s.jack.visible || offRink(c.rink, s.jack.left))
            r.missed = "the jack kept alive";
        else if (held <= 0)
            r.missed = "shot held to the jack";
        break;
    case Goal::toucher:
        r.value = nearestOf(s, mine, true);
        if (!r.value)
            r.missed = "a toucher in play";
        break;
    case Goal::wick: {
        r.value = nearestOf(s, mine);
        MatchState laid;
        // A fresh head laid the same way is the reference: any laid bowl whose piece now differs
        // was struck.
        layHead(laid, c, s.Lab1, s.Lab2);
        bool moved = false;
        for (int b = 0; b < kBowls; ++b) {
            const auto box = static_cast<BowlBox>(b);
            const Piece& before = laid.bowl(box);
            if (before.visible && before.top < kWaitingTop && !(s.bowl(box) == before))
                moved = true;
        }
        if (!moved)
            r.missed = "a bowl of the head struck on the way";
        break;
    }
    case Goal::shots:
        r.value = held;
        break;
    }
    // Reached when a measured goal found none of your bowls. Every other missed case is set
    // earlier, so the star count below always has a value.
    if (!r.value && r.missed.empty())
        r.missed = "a bowl of yours in play";
    if (r.missed.empty())
        r.stars = starsFor(c, *r.value);
    return r;
}

Attempt attempt(const Challenge& c, const std::vector<Shot>& shots)
{
    Attempt a;
    layHead(a.state, c, 1, 5);
    Random rng(c.seed);
    Next next = Next::player;
    // Stops once afterBowl gives anything but player, so shots beyond the challenge's bowls are
    // dropped; the reply is played in the same step, right after your last bowl.
    for (std::size_t k = 0; k < shots.size() && next == Next::player; ++k) {
        play(a.state, shots[k], rng);
        next = afterBowl(a.state, c);
        if (next == Next::reply) {
            play(a.state, *c.reply, rng);
            next = afterBowl(a.state, c);
        }
    }
    a.result = judge(c, a.state, shots);
    return a;
}

std::optional<std::vector<Shot>> parseShots(const std::string& text, std::string& why)
{
    std::vector<Shot> out;
    std::size_t pos = 0;
    // Uses <= so the text after the last comma is parsed too; an empty text or a trailing comma
    // leaves an empty item, which fails.
    while (pos <= text.size()) {
        const std::size_t comma = std::min(text.find(',', pos), text.size());
        const std::string item = text.substr(pos, comma - pos);
        const std::size_t colon = item.find(':');
        const auto number = [](const std::string& t, int& into) {
            // At most six characters, and the last must be a digit, so a lone sign or trailing
            // junk fails while a leading + or - is accepted.
            if (t.empty() || t.size() > 6)
                return false;
            char* end = nullptr;
            const long v = std::strtol(t.c_str(), &end, 10);
            if (*end != '\0' || !(std::isdigit(static_cast<unsigned char>(t.back()))))
                return false;
            into = static_cast<int>(v);
            return true;
        };
        Shot shot;
        if (colon == std::string::npos || !number(item.substr(0, colon), shot.weight) ||
            !number(item.substr(colon + 1), shot.aim)) {
            why = "each delivery is W:A with two whole numbers, not '" + item + "'";
            return std::nullopt;
        }
        // Beyond the format, each value must be one the keys can set, as goodWeight and personAim
        // decide.
        if (!goodWeight(shot.weight) || !personAim(shot.aim)) {
            why = "'" + item + "' is no delivery the keys can set (a meter reading from " + std::to_string(kMinWeight) +
                  " to " + std::to_string(kMaxWeight) + ", an aim a multiple of " + std::to_string(kAimStep) +
                  " from " + std::to_string(-kMaxPersonAim) + " to " + std::to_string(kMaxPersonAim) + ", never 0)";
            return std::nullopt;
        }
        out.push_back(shot);
        pos = comma + 1;
    }
    return out;
}

std::string shotsText(const std::vector<Shot>& shots)
{
    std::string out;
    for (const Shot& s : shots) {
        if (!out.empty())
            out += ',';
        // Builds the text parseShots reads: the same W:A items joined by commas, empty for no
        // shots.
        out += std::to_string(s.weight) + ':' + std::to_string(s.aim);
    }
    return out;
}

}  // namespace kestamo::learn
