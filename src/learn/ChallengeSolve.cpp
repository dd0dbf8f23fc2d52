#include "learn/ChallengeSolve.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "green/DeliveryRule.h"
#include "green/MatchState.h"
#include "learn/ChallengeRules.h"

namespace kestamo::learn {

namespace {

// Partial heads kept at each bowl: wide enough that a first bowl which only
// sets up the second is not thrown away, small enough to stay quick.
constexpr std::size_t kBeam = 8;

std::vector<Shot> everyShot()
{
    std::vector<Shot> all;
    for (int w = green::kMinWeight; w <= green::kMaxWeight; ++w)
        for (int a = -green::kMaxPersonAim; a <= green::kMaxPersonAim; a += green::kAimStep)
            if (green::personAim(a))
                all.push_back({w, a});
    return all;
}

double score(const Challenge& c, const Result& r)
{
    if (!r.value)
        return -1e9;
    const double v = lowerIsBetter(c.kind) ? -*r.value : *r.value;
    return r.stars * 1e6 + (r.missed.empty() ? 1e3 : 0) + v;
}

// Heads that lie alike are one head, whatever reached them.
std::vector<int> key(const green::MatchState& s)
{
    std::vector<int> k{s.jack.left, s.jack.top};
    for (const auto& b : s.bowls) {
        k.push_back(b.visible ? b.left : -1);
        k.push_back(b.visible ? b.top : -1);
    }
    return k;
}

}  // namespace

std::optional<std::vector<Shot>> solve(const Challenge& c)
{
    static const std::vector<Shot> all = everyShot();
    std::vector<std::vector<Shot>> beam{{}};
    for (int k = 0; k < c.bowls; ++k) {
        struct Scored {
            double score;
            std::size_t order;
            std::vector<Shot> shots;
        };
        std::vector<Scored> next;
        std::set<std::vector<int>> seen;
        for (const auto& before : beam) {
            for (const Shot& shot : all) {
                std::vector<Shot> shots = before;
                shots.push_back(shot);
                // Replayed from the head, so the draws run as in any attempt.
                const Attempt a = attempt(c, shots);
                if (k + 1 == c.bowls) {
                    if (a.result.stars == 3)
                        return shots;
                    continue;
                }
                if (!seen.insert(key(a.state)).second)
                    continue;
                next.push_back({score(c, a.result), next.size(), std::move(shots)});
            }
        }
        std::stable_sort(next.begin(), next.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
        if (next.size() > kBeam)
            next.resize(kBeam);
        beam.clear();
        for (auto& s : next)
            beam.push_back(std::move(s.shots));
    }
    return std::nullopt;
}

}  // namespace kestamo::learn
