#include "net/NetRecord.h"

#include "net/Peer.h"
#include "replay/MatchFile.h"

namespace kestamo::net {

std::optional<record::MatchRow> recordRowOf(const Peer& peer, std::string finishedAt)
{
    const PeerOutcome& out = peer.outcome();
    const Lockstep* m = peer.match();
    using Kind = PeerOutcome::Kind;
    // Never kept as a win for a side that broke the match off.
    const char* agreement = out.kind == Kind::agreed      ? "agreed"
                            : out.kind == Kind::differ    ? "differ"
                            : out.kind == Kind::abandoned ? "abandoned"
                                                          : nullptr;
    if (!agreement || !m || !out.log || m->held() == 0)
        return std::nullopt;
    const record::Tag tag = record::networkTag(m->setup().name1, m->setup().name2, peer.side());
    // The lockstep's state, which both machines played, is what is kept.
    record::MatchRow row = record::networkRowOf(m->state(), tag, std::move(finishedAt), agreement);
    row.log = replay::writeMatchText(*out.log);
    return row;
}

}  // namespace kestamo::net
