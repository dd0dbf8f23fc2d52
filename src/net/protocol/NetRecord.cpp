#include "net/protocol/NetRecord.h"

#include "green/Players.h"
#include "net/protocol/Lockstep.h"
#include "net/protocol/SessionFile.h"
#include "replay/MatchFile.h"

namespace kestamo::net {

std::optional<record::MatchRow> recordRowOf(const Lockstep& m, int side, const std::string& ended,
                                            std::string finishedAt)
{
    // Never kept as a win for a side that broke the match off.
    if (!endedWordRecorded(ended) || m.held() == 0)
        return std::nullopt;
    const record::Tag tag = record::networkTag(m.setup().name1, m.setup().name2, side);
    // The lockstep's state, which both machines played, is what is kept.
    record::MatchRow row = record::networkRowOf(m.state(), tag, std::move(finishedAt), ended);
    // Both sides were people: kept with the person's code, so that the
    // match's file tells them from the computer's players.
    replay::MatchLog log = m.log();
    log.settings.side1.code = log.settings.side2.code = green::kPersonCode;
    row.log = replay::writeMatchText(log);
    return row;
}

}  // namespace kestamo::net
