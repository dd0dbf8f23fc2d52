#pragma once
// At most kChatLines lines in any window of kChatWindowMs, one sender's: the
// sender checks its own before it sends, the receiver again, since a sender
// may not be this program.
#include <cstdint>
#include <deque>
#include <string>

#include "net/protocol/Messages.h"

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

// Notices of one sender's dropped lines: at most one in any window, the next
// one counting the lines dropped since the last.
class DropNotices {
public:
    explicit DropNotices(int windowMs = kChatWindowMs) : windowMs_(windowMs) {}

    // A line dropped at `nowMs`: how many lines the notice due now tells of, or 0 when none is due.
    int drop(std::int64_t nowMs)
    {
        ++dropped_;
        if (told_ && nowMs - last_ < windowMs_)
            return 0;
        told_ = true;
        last_ = nowMs;
        const int n = dropped_;
        dropped_ = 0;
        return n;
    }

    // "a line was dropped", "3 lines were dropped"
    static std::string words(int lines)
    {
        return lines == 1 ? std::string("a line was dropped") : std::to_string(lines) + " lines were dropped";
    }

private:
    int windowMs_;
    int dropped_ = 0;
    bool told_ = false;
    std::int64_t last_ = 0;
};

}  // namespace kestamo::net
