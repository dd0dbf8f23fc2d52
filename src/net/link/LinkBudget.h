#pragma once
// What one link may send in a second: past it, the link is let go.
#include <algorithm>
#include <cstdint>
#include <string>

namespace kestamo::net {

class LinkBudget {
public:
    // A player's link: far above a real match, heartbeats, chat and a resend.
    static constexpr int kFrames = 2000;
    static constexpr int kBytes = 1024 * 1024;

    LinkBudget() : LinkBudget(kFrames, kBytes) {}
    LinkBudget(int frames, int bytes) : frames_(frames), bytes_(bytes) {}

    // Counts bytes read or a frame taken at `nowMs`; false once the second's budget is spent.
    bool bytes(std::int64_t n, std::int64_t nowMs)
    {
        roll(nowMs);
        bytesSeen_ += n;
        return bytesSeen_ <= bytes_;
    }
    bool frame(std::int64_t nowMs)
    {
        roll(nowMs);
        return ++framesSeen_ <= frames_;
    }
    // A frame counted that turned out not to count, with its bytes.
    void refund(std::int64_t n)
    {
        framesSeen_ = std::max(0, framesSeen_ - 1);
        bytesSeen_ = std::max<std::int64_t>(0, bytesSeen_ - n);
    }

    std::string overText() const
    {
        return "more than " + std::to_string(frames_) + " frames or " + std::to_string(bytes_ / 1024) +
               " KiB in a second";
    }

private:
    void roll(std::int64_t nowMs)
    {
        if (nowMs - since_ >= 1000) {
            since_ = nowMs;
            framesSeen_ = 0;
            bytesSeen_ = 0;
        }
    }

    int frames_;
    std::int64_t bytes_;
    std::int64_t since_ = 0;
    int framesSeen_ = 0;
    std::int64_t bytesSeen_ = 0;
};

}  // namespace kestamo::net
