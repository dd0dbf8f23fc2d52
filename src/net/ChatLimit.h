#pragma once
// At most kChatLines lines in any window of kChatWindowMs, one sender's: the
// sender checks its own before it sends, the receiver again, since a sender
// may not be this program.
#include <cstdint>
#include <deque>

#include "net/Messages.h"

namespace kestamo::net {

class ChatLimit {
public:
    explicit ChatLimit(int windowMs = kChatWindowMs, int lines = kChatLines) : windowMs_(windowMs), lines_(lines) {}

    // Takes a line at `nowMs` when the window has room for it.
    bool take(std::int64_t nowMs)
    {
        forget(nowMs);
        if (static_cast<int>(times_.size()) >= lines_)
            return false;
        times_.push_back(nowMs);
        return true;
    }

    // How long until the window has room again.
    std::int64_t waitMs(std::int64_t nowMs)
    {
        forget(nowMs);
        if (static_cast<int>(times_.size()) < lines_)
            return 0;
        return times_.front() + windowMs_ - nowMs;
    }

private:
    void forget(std::int64_t nowMs)
    {
        while (!times_.empty() && nowMs - times_.front() >= windowMs_)
            times_.pop_front();
    }

    int windowMs_;
    int lines_;
    std::deque<std::int64_t> times_;
};

}  // namespace kestamo::net
