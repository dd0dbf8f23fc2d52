#pragma once
// A search for deliveries that win a challenge's three stars, over what the
// keys can set: every meter reading and every aim a person can give.
#include <optional>
#include <vector>

#include "learn/Challenges.h"

namespace kestamo::learn {

// Deterministic: the same challenge gives the same deliveries. Nothing when
// no three-star deliveries were found.
std::optional<std::vector<Shot>> solve(const Challenge& c);

}  // namespace kestamo::learn
