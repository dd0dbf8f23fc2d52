/*
 * Gives the type word of each message by the variant's index, so the names table must list the
 * types in the same order as Message.
 */
#include "net/protocol/Messages.h"

namespace kestamo::net {

const char* typeName(const Message& m)
{
    static const char* const names[] = {"hello",  "welcome",   "refuse", "resume", "resumed",
                                        "commit", "reveal",    "delivery", "digest", "heartbeat",
                                        "result", "disagree", "stop",  "chat",   "said",     "watching", "begin"};
    static_assert(std::size(names) == std::variant_size_v<Message>);
    return names[m.index()];
}

}  // namespace kestamo::net
