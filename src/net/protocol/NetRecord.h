#pragma once
// What the match record keeps of a network match once a side's peer is done:
// the match as far as it went, how the two machines ended, and its log.
#include <optional>
#include <string>

#include "record/MatchRecord.h"

namespace kestamo::net {

class Lockstep;

// A match as far as `match` holds it, played on `side`'s machine and ended as
// `ended` says (endedWord). Nothing when there is nothing to keep: no bowl
// was played, or the two games parted (a disagreement keeps its file of both
// states instead).
std::optional<record::MatchRow> recordRowOf(const Lockstep& match, int side, const std::string& ended,
                                            std::string finishedAt);

}  // namespace kestamo::net
