// The network match's frame reader: any bytes, cut anywhere, give the same
// frames as when they come whole; no frame is over the cap; a broken stream
// stays broken and says why.
#include <QByteArray>

#include "FuzzCheck.h"
#include "net/protocol/Wire.h"

namespace kestamo::fuzz {

namespace {

struct Cut {
    std::vector<QByteArray> frames;
    bool broken = false;
    std::string error;
};

Cut read(const QByteArray& bytes, qsizetype step)
{
    Cut out;
    net::FrameReader r;
    for (qsizetype at = 0; at < bytes.size() && !out.broken; at += step) {
        r.feed(bytes.mid(at, step));
        for (int guard = 0; guard < 100000; ++guard) {
            QByteArray body;
            const net::FrameReader::Next next = r.next(body);
            if (next == net::FrameReader::Next::more)
                break;
            if (next == net::FrameReader::Next::broken) {
                out.broken = true;
                out.error = r.error();
                break;
            }
            FUZZ_EXPECT(!body.isEmpty() && static_cast<std::size_t>(body.size()) <= net::kMaxFrame,
                        "a frame of " + std::to_string(body.size()) + " bytes came out");
            out.frames.push_back(body);
        }
    }
    return out;
}

}  // namespace

void checkNetFrame(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    // The first byte chooses the cut; the rest is the stream.
    const qsizetype step = 1 + data[0] % 13;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const Cut whole = read(bytes, bytes.size() > 0 ? bytes.size() : 1);
    const Cut cut = read(bytes, step);
    FUZZ_EXPECT(whole.frames == cut.frames, "cutting the stream changed its frames");
    FUZZ_EXPECT(whole.broken == cut.broken && whole.error == cut.error,
                "cutting the stream changed whether it broke: " + whole.error + " / " + cut.error);
    FUZZ_EXPECT(!whole.broken || !whole.error.empty(), "a broken stream without a reason");
    qsizetype used = 0;
    for (const QByteArray& f : whole.frames)
        used += 4 + f.size();
    FUZZ_EXPECT(used <= bytes.size(), "frames longer than the stream");
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkNetFrame)
