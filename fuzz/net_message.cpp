// The network match's message reader: any bytes are a message with every
// field in range, or are refused with a reason; a message read is written
// again to bytes that read back the same.
#include <QByteArray>

#include "FuzzCheck.h"
#include "green/DeliveryRule.h"
#include "net/protocol/Wire.h"

namespace kestamo::fuzz {

void checkNetMessage(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const net::ReadMessage read = net::readMessage(body);
    if (!read.message) {
        FUZZ_EXPECT(!read.error.empty(), "a message refused without a reason");
        return;
    }
    FUZZ_EXPECT(read.error.empty(), "a message read with an error: " + read.error);
    const net::Message& m = *read.message;
    if (const auto* d = std::get_if<net::Delivery>(&m))
        FUZZ_EXPECT(green::deliveryRefusal(d->weight, d->aim).empty() && d->slot >= 1 && d->slot <= 18 &&
                        d->seq >= 1,
                    "a delivery out of range was read");
    if (const auto* h = std::get_if<net::Hello>(&m))
        FUZZ_EXPECT(net::goodName(h->name) && net::goodJoinCode(h->code), "a hello with a bad name or code");
    if (const auto* c = std::get_if<net::Chat>(&m))
        FUZZ_EXPECT(net::chatRefusal(c->text).empty(), "a chat line a sender would refuse was read");
    if (const auto* c = std::get_if<net::Said>(&m))
        FUZZ_EXPECT(net::chatRefusal(c->text).empty() && net::goodName(c->name), "a line passed on with bad text or name");
    const QByteArray again = net::frameOf(m);
    net::FrameReader r;
    r.feed(again);
    QByteArray body2;
    FUZZ_EXPECT(r.next(body2) == net::FrameReader::Next::frame, "a message written is no frame");
    const net::ReadMessage back = net::readMessage(body2);
    FUZZ_EXPECT(back.message && *back.message == m, "a message written reads back different: " + back.error);
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkNetMessage)
