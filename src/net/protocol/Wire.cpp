// Writing messages as CBOR maps, and cutting a byte stream into frames.
#include "net/protocol/Wire.h"

#include <QCborValue>
#include <QString>
#include <QtEndian>

namespace kestamo::net {

namespace {

// Converts UTF-8 text to a QString for a CBOR text value.
QString str(const std::string& s) { return QString::fromStdString(s); }

// Gathers several lambdas into one visitor, so std::visit calls the one whose parameter matches
// the held message.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Lets Overload{…} take its base types from the lambdas it is given.
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

// Every map gets "type" from typeName first, then the fields of its alternative under the same
// keys readMessage looks for.
QCborMap mapOf(const Message& m)
{
    QCborMap map;
    map.insert(QLatin1String("type"), QLatin1String(typeName(m)));
    auto put = [&map](const char* key, const QCborValue& v) { map.insert(QLatin1String(key), v); };
    // The match's settings, as a welcome and a watcher's greeting both carry them.
    auto putSettings = [&put](const auto& w) {
        // The format goes out as the rules' word. On reading, formatOfWord must turn it back into
        // a format, or the welcome or watching message is refused.
        const auto word = green::rulesOf(w.format).word;
        put("format", QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
        put("shots", w.shots);
        put("interact", w.interact);
        put("rink", w.rink);
        put("colour1", w.colour1);
        put("colour2", w.colour2);
        put("name", str(w.name));
    };
    std::visit(Overload{
                   [&](const Hello& h) {
                       put("protocol", h.protocol);
                       put("version", str(h.version));
                       put("rules", str(h.rules));
                       put("name", str(h.name));
                       put("code", str(h.code));
                       // Written only when true. The reader takes an absent key as false, so a
                       // player's hello carries no watch key at all.
                       if (h.watch)
                           put("watch", true);
                   },
                   [&](const Welcome& w) {
                       put("protocol", w.protocol);
                       put("version", str(w.version));
                       putSettings(w);
                       put("token", str(w.token));
                   },
                   [&](const Refuse& r) { put("reason", str(r.reason)); },
                   [&](const Resume& r) {
                       put("token", str(r.token));
                       put("held", r.held);
                   },
                   [&](const Resumed& r) { put("held", r.held); },
                   [&](const Commit& c) { put("digest", str(c.digest)); },
                   [&](const Reveal& r) { put("nonce", str(r.nonce)); },
                   [&](const Delivery& d) {
                       put("seq", d.seq);
                       put("end", d.end);
                       put("slot", d.slot);
                       put("weight", d.weight);
                       put("aim", d.aim);
                   },
                   [&](const Digest& d) {
                       put("seq", d.seq);
                       put("digest", str(d.digest));
                   },
                   [&](const Heartbeat& h) { put("held", h.held); },
                   [&](const Result& r) {
                       put("shots1", r.shots1);
                       put("shots2", r.shots2);
                       put("digest", str(r.digest));
                   },
                   [&](const Disagree& d) {
                       put("seq", d.seq);
                       put("state", str(d.state));
                   },
                   [&](const Stop& s) { put("reason", str(s.reason)); },
                   [&](const Chat& c) { put("text", str(c.text)); },
                   [&](const Said& c) {
                       put("name", str(c.name));
                       put("text", str(c.text));
                       // Always written, true or false, because the reader requires the key in
                       // every said message.
                       put("watcher", c.watcher);
                   },
                   [&](const Watching& w) {
                       putSettings(w);
                   },
                   [&](const Begin& b) {
                       put("name", str(b.name));
                       put("seed", str(b.seed));
                   },
               },
               m);
    return map;
}

// Prefixes the body with its size as 4 big-endian bytes: a 300-byte body starts 00 00 01 2C. The
// receiving FrameReader refuses a length over kMaxFrame.
QByteArray frameOfBytes(const QByteArray& body)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    out += body;
    return out;
}

QByteArray frameOf(const Message& m)
{
    // The map is encoded as CBOR and framed, which is the layout FrameReader::next and readMessage
    // expect.
    return frameOfBytes(mapOf(m).toCborValue().toCbor());
}

void FrameReader::feed(const QByteArray& bytes)
{
    // Once the reader is broken, further bytes are dropped rather than buffered.
    if (error_.empty())
        buffer_ += bytes;
}

void FrameReader::feed(const char* data, qsizetype size)
{
    // Same rule as the QByteArray overload: nothing is appended after a break.
    if (error_.empty())
        buffer_.append(data, size);
}

FrameReader::Next FrameReader::next(QByteArray& body)
{
    // A broken stream stays broken until clear() is called.
    if (!error_.empty())
        return Next::broken;
    // Fewer than 4 bytes cannot even hold the length yet.
    if (buffer_.size() < 4)
        return Next::more;
    // The length is read without removing it, so a partly arrived frame stays whole in the buffer
    // until all of it is there.
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData());
    // A zero length breaks the stream, since a message is always a non-empty CBOR map.
    if (length == 0) {
        error_ = "a frame of no bytes";
        return Next::broken;
    }
    if (length > kMaxFrame) {
        error_ = "a frame of " + std::to_string(length) + " bytes, over the cap of " + std::to_string(kMaxFrame);
        return Next::broken;
    }
    // Waits until the body is complete. With a length of 10 and 12 bytes held, only 8 body bytes
    // are present, so more are needed.
    if (buffer_.size() - 4 < static_cast<qsizetype>(length))
        return Next::more;
    body = buffer_.mid(4, static_cast<qsizetype>(length));
    // Drops the length and the body together, so the next call starts at the following frame.
    buffer_.remove(0, 4 + static_cast<qsizetype>(length));
    return Next::frame;
}

// Also clears the error, so the reader can be used for a new stream.
void FrameReader::clear()
{
    buffer_.clear();
    error_.clear();
}

}  // namespace kestamo::net
