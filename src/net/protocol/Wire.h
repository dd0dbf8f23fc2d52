#pragma once
// Messages on the wire: a frame is a 4-byte big-endian length, then that many
// bytes of one CBOR map whose "type" names the message. Reading checks every
// field against its type and range; what it cannot read it refuses with a
// reason the other side can be sent. Qt Core only, so it can be fuzzed.
#include <QByteArray>
#include <QCborMap>
#include <optional>
#include <string>

#include "net/protocol/Messages.h"

namespace kestamo::net {

// The frame of a message, ready to write.
QByteArray frameOf(const Message& m);
// The map alone, as frameOf lays it out.
QCborMap mapOf(const Message& m);
// A map's bytes in a frame: what a test or a proxy sends as it is.
QByteArray frameOfBytes(const QByteArray& body);

// Cuts a byte stream into frames. Once the stream breaks (a frame over the
// cap, or one of no bytes) it stays broken: nothing after it can be trusted.
class FrameReader {
public:
    enum class Next { frame, more, broken };

    void feed(const QByteArray& bytes);
    void feed(const char* data, qsizetype size);
    // The next whole frame's body in `body`, or more bytes are needed, or broken.
    Next next(QByteArray& body);
    const std::string& error() const { return error_; }
    // Bytes held that make no whole frame yet.
    qsizetype pending() const { return buffer_.size(); }
    void clear();

private:
    QByteArray buffer_;
    std::string error_;
};

struct ReadMessage {
    std::optional<Message> message;
    std::string error;  // why it was refused, when it was
    std::string type;   // the type the map named, read or refused
};

// One frame's body as a message, every field checked.
ReadMessage readMessage(const QByteArray& body);

// A person's name as the handshake takes it: green::goodName, of at most kMaxNameLength characters.
bool goodName(const std::string& utf8);
// Six characters of the join-code alphabet.
bool goodJoinCode(const std::string& code);
// Why a line of chat cannot be sent, in words; empty when it can. Plain text
// only: 1 to 200 printable characters, no line breaks, nothing that reads as
// a markup tag.
std::string chatRefusal(const std::string& utf8);

}  // namespace kestamo::net
