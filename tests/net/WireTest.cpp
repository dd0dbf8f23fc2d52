/*
 * Checks the wire layer from both ends: messages go out through mapOf and frameOf and come back
 * through FrameReader and readMessage. The tests cover round trips, framing under any split of the
 * byte stream, and broken frames that stay broken. They also check that bad fields are refused
 * with an exact reason, that integers at the edges of CBOR are handled, and the chat text rules
 * and rate limit. Last come type recovery from unreadable maps and the batching of drop notices.
 * Most bad cases start from a valid message's map and overwrite one field, so each case differs
 * from a good message in one place only.
 */
#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <optional>

#include "net/protocol/ChatLimit.h"
#include "net/protocol/Wire.h"

using namespace kestamo::net;

namespace {

// Uses a fresh reader, so the frame must come out whole from this one feed. EXPECT rather than
// ASSERT lets the helper still return whatever readMessage makes of the body, so one failure does
// not stop the loop calling it.
ReadMessage readFrame(const QByteArray& frame)
{
    FrameReader r;
    r.feed(frame);
    QByteArray body;
    EXPECT_EQ(r.next(body), FrameReader::Next::frame) << r.error();
    return readMessage(body);
}

QByteArray bodyOf(const QCborMap& m) { return m.toCborValue().toCbor(); }

// The 64 characters fill the fields the reader requires to be 64 hex digits, such as a Hello's
// rules or a Commit.
const std::string kHex64(64, 'a');

// QCborMap::insert replaces the value of a key that is already there, so the body keeps every
// other field of the valid message.
QByteArray withField(const Message& m, const char* key, const QCborValue& v)
{
    QCborMap map = mapOf(m);
    map.insert(QLatin1String(key), v);
    return bodyOf(map);
}

}  // namespace

TEST(NetWire, EveryMessageReadsBackAsWritten)
{
    // The list covers each message kind once, except Hello, which appears a second time with its
    // watch flag set so that both values of that field round-trip.
    const std::vector<Message> all{
        Hello{1, "3.0", kHex64, "Ann Smith", "ABC234"},
        Welcome{1, "3.0", kestamo::green::Format::fours, 9, false, 3, 2, 6, "Bo", std::string(32, 'f')},
        Refuse{"Wrong join code"},
        Resume{std::string(32, '0'), 17},
        Resumed{18},
        Commit{kHex64},
        Reveal{kHex64},
        Delivery{5, 2, 18, 50, -1155},
        Digest{5, kHex64},
        Heartbeat{3},
        Result{21, 4, kHex64},
        Disagree{2, "jack 1 2 1\n"},
        Stop{"a delivery out of turn"},
        Hello{1, "3.0", kHex64, "Cy", "ABC234", true},
        Chat{"Good bowl! <3 & more"},
        Said{"Dee", "Nice end", true},
        Watching{kestamo::green::Format::triples, 11, true, 0, 3, 7, "Bo"},
        Begin{"Ann", "0123456789abcdef"},
    };
    for (const Message& m : all) {
        // Each message goes through a full frame and the reader, not just through the map, so the
        // length prefix is exercised too.
        const ReadMessage read = readFrame(frameOf(m));
        ASSERT_TRUE(read.message) << typeName(m) << ": " << read.error;
        EXPECT_EQ(*read.message, m) << typeName(m);
    }
}

TEST(NetWire, FramesComeWholeWhateverTheCuts)
{
    const QByteArray stream = frameOf(Heartbeat{1}) + frameOf(Delivery{1, 1, 1, 20, 15}) + frameOf(Heartbeat{2});
    // Cut sizes from 1 to 7 make both the length prefix and the bodies land across separate feeds;
    // with a cut of 1, every byte is its own feed.
    for (int cut = 1; cut <= 7; ++cut) {
        FrameReader r;
        int frames = 0;
        for (qsizetype at = 0; at < stream.size(); at += cut) {
            r.feed(stream.mid(at, cut));
            QByteArray body;
            // Drains every complete frame after each feed, because a feed that completes one frame
            // may leave the start of the next already buffered.
            while (r.next(body) == FrameReader::Next::frame) {
                ++frames;
                EXPECT_TRUE(readMessage(body).message);
            }
        }
        EXPECT_EQ(frames, 3) << "fed " << cut << " bytes at a time";
        // Nothing may stay buffered once all three frames are out, so the reader never holds back
        // or duplicates bytes.
        EXPECT_EQ(r.pending(), 0);
    }
}

TEST(NetWire, BrokenFramesStayBroken)
{
    struct Case {
        QByteArray bytes;
        std::string error;
    };
    // The expected errors show a 4-byte length prefix and a cap of 65536. The first case supplies
    // all 65537 bytes, so the refusal comes from the length alone. The second gives no body at
    // all, so the length is judged before any body is waited for. A zero length is refused
    // outright.
    const std::vector<Case> cases{
        {QByteArray::fromHex("00010001") + QByteArray(65537, 'x'), "a frame of 65537 bytes, over the cap of 65536"},
        {QByteArray::fromHex("ffffffff"), "a frame of 4294967295 bytes, over the cap of 65536"},
        {QByteArray::fromHex("00000000"), "a frame of no bytes"},
    };
    for (const Case& c : cases) {
        FrameReader r;
        r.feed(c.bytes);
        QByteArray body;
        EXPECT_EQ(r.next(body), FrameReader::Next::broken);
        EXPECT_EQ(r.error(), c.error);
        // A valid frame fed after the break must not be read, so one corrupt prefix cannot resync
        // the reader onto garbage.
        r.feed(frameOf(Heartbeat{1}));
        EXPECT_EQ(r.next(body), FrameReader::Next::broken) << "nothing after a broken frame is read";
    }
    // The cap itself is allowed.
    FrameReader r;
    // A length of exactly 65536 passes, so the cap check is "greater than", not "at least".
    r.feed(QByteArray::fromHex("00010000") + QByteArray(65536, 'x'));
    QByteArray body;
    EXPECT_EQ(r.next(body), FrameReader::Next::frame);
}

TEST(NetWire, BadMessagesAreRefusedWithTheirReason)
{
    // Unlike withField, these lambdas build their valid message afresh and change only one field
    // of it.
    auto delivery = [](const char* key, const QCborValue& v) {
        QCborMap m = mapOf(Delivery{1, 1, 1, 20, 15});
        m.insert(QLatin1String(key), v);
        return bodyOf(m);
    };
    auto hello = [](const char* key, const QCborValue& v) {
        QCborMap m = mapOf(Hello{1, "3.0", std::string(64, 'a'), "Ann", "ABC234"});
        m.insert(QLatin1String(key), v);
        return bodyOf(m);
    };
    struct Case {
        QByteArray body;
        std::string error;
    };
    // The map has a seq field but no type, so it is refused for the missing type rather than for
    // not being a map.
    QCborMap untyped;
    untyped.insert(QLatin1String("seq"), 1);
    QCborMap unknown;
    unknown.insert(QLatin1String("type"), QLatin1String("teleport"));
    // The cases follow the reader's layers: CBOR decoding, trailing bytes, map shape, type
    // presence, known type, then each field's range and kind. So 20.5 and the text "1" fail as
    // non-integers with the same wording as out-of-range values. A trailing space, a newline and a
    // U+202E direction override each spoil a name, and an uppercase F spoils a seed.
    const std::vector<Case> cases{
        {QByteArray("\xff\x00\x13", 3), "not a CBOR message"},
        {bodyOf(QCborMap{}) + QByteArray(1, '\0'), "bytes after the message"},
        {QCborValue(QCborArray{1, 2}).toCbor(), "a message must be a CBOR map"},
        {bodyOf(untyped), "a message without a type"},
        {bodyOf(unknown), "an unknown message type"},
        {delivery("weight", 51), "delivery: 'weight' must be a whole number from 1 to 50"},
        {delivery("weight", 0), "delivery: 'weight' must be a whole number from 1 to 50"},
        {delivery("weight", 20.5), "delivery: 'weight' must be a whole number from 1 to 50"},
        {delivery("aim", 1156), "delivery: 'aim' must be a whole number from -1155 to 1155"},
        {delivery("seq", 0), "delivery: 'seq' must be a whole number from 1 to 100000"},
        {delivery("slot", 19), "delivery: 'slot' must be a whole number from 1 to 18"},
        {delivery("slot", QLatin1String("1")), "delivery: 'slot' must be a whole number from 1 to 18"},
        {hello("name", QLatin1String("")), "hello: 'name' must be 1 to 24 printable characters"},
        {hello("name", QString(25, QLatin1Char('x'))), "hello: 'name' must be 1 to 24 printable characters"},
        {hello("name", QStringLiteral("Ann\nBob")), "hello: 'name' must be 1 to 24 printable characters"},
        {hello("name", QStringLiteral("Bob ")), "hello: 'name' must be 1 to 24 printable characters"},
        {hello("name", QStringLiteral("Ann") + QChar(0x202e) + QStringLiteral("eL")),
         "hello: 'name' must be 1 to 24 printable characters"},
        {hello("code", QLatin1String("ABC23O")), "hello: 'code' must be a join code of 6 characters"},
        {hello("rules", QLatin1String("ABC")), "hello: 'rules' must be 64 hex digits"},
        {hello("watch", 1), "hello: 'watch' must be true or false"},
        {withField(Chat{"ok"}, "text", QStringLiteral("a") + QChar(7)), "chat: 'text' must be 1 to 200 characters of plain text"},
        {withField(Said{"Dee", "ok", true}, "name", QLatin1String("")), "said: 'name' must be 1 to 24 printable characters"},
        {bodyOf(mapOf(Begin{"Ann", "0123456789abcdeF"})), "begin: 'seed' must be 16 hex digits"},
    };
    for (const Case& c : cases) {
        const ReadMessage read = readMessage(c.body);
        EXPECT_FALSE(read.message) << c.error;
        // Only the expected prefix is compared, so the error may carry more detail after it. An
        // error shorter than the prefix compares whole and fails.
        EXPECT_EQ(read.error.substr(0, c.error.size()), c.error);
    }
    // Twenty-four characters of any script are a name; bytes are not what counts.
    EXPECT_TRUE(goodName(QString(24, QChar(0x00e9)).toStdString()));
    // A lone lead byte with no continuation is incomplete UTF-8 and is not a name.
    EXPECT_FALSE(goodName("\xc3"));
    for (const char* name : {"Zo\xc3\xab", "Jos\xc3\xa9 Mar\xc3\xad" "a"})
        EXPECT_TRUE(readMessage(bodyOf(mapOf(Hello{1, "3.0", kHex64, name, "ABC234"}))).message) << name;
}

// A delivery whose aim is these CBOR bytes as they are, encoding and all.
QByteArray deliveryWithAim(const QByteArray& aim)
{
    QByteArray body = bodyOf(mapOf(Delivery{1, 1, 1, 20, -1111}));
    // The search string is the four-byte key "aim" with its text header, then the three bytes the
    // writer produced for the aim of -1111 above. Pairing key and value keeps the search from
    // matching elsewhere in the body.
    const QByteArray key = QByteArray("\x63" "aim", 4) + QByteArray::fromHex("390456");
    const qsizetype at = body.indexOf(key);
    EXPECT_GE(at, 0);
    // Skipping the four key bytes replaces exactly the three value bytes, so any encoding of any
    // length can stand in while the rest of the map stays byte for byte the same.
    return body.replace(at + 4, 3, aim);
}

// Integers at the edges of what CBOR can say: one that does not fit in 64
// bits is refused as such, never wrapped into range.
TEST(NetWire, IntegersAtTheEdgesOfTheirEncoding)
{
    struct Case {
        const char* hex;  // the aim's bytes
        std::optional<int> aim;
        std::string error;
    };
    // Values that do not fit in 64 bits get their own error, while those that fit but lie outside
    // the aim's range fail the range check. The long form of 15 is accepted, so encoding length
    // does not matter. A float and a bignum are refused even though both hold 15.
    const std::vector<Case> cases{
        {"3bffffffffffffffff", {}, "delivery: a whole number that does not fit in 64 bits"},  // -2^64
        {"3b8000000000000000", {}, "delivery: a whole number that does not fit in 64 bits"},  // -2^63 - 1
        {"1bffffffffffffffff", {}, "delivery: a whole number that does not fit in 64 bits"},  // 2^64 - 1
        {"1b8000000000000000", {}, "delivery: a whole number that does not fit in 64 bits"},  // 2^63
        {"3b7fffffffffffffff", {}, "delivery: 'aim' must be"},                                // -2^63
        {"1b7fffffffffffffff", {}, "delivery: 'aim' must be"},                                // 2^63 - 1
        {"1b000000000000000f", 15, ""},                                                       // 15, long form
        {"390149", -330, ""},
        {"f94b80", {}, "delivery: 'aim' must be"},                                            // 15.0
        {"c2410f", {}, "delivery: 'aim' must be"},                                            // bignum 15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const ReadMessage read = readMessage(deliveryWithAim(QByteArray::fromHex(c.hex)));
        // A set aim means the case must be accepted with exactly that value; an empty one means a
        // refusal whose start is given.
        if (c.aim) {
            ASSERT_TRUE(read.message) << read.error;
            EXPECT_EQ(std::get<Delivery>(*read.message).aim, *c.aim);
        } else {
            EXPECT_FALSE(read.message);
            EXPECT_EQ(read.error.substr(0, c.error.size()), c.error);
        }
    }
}

TEST(NetWire, ChatIsPlainTextOfAtMost200Characters)
{
    struct Case {
        QString text;
        std::string refusal;  // its start; empty: the line is sent
    };
    // Control characters include tab, U+2029 and the U+202E override, not just ASCII controls.
    // Tags and comments count as markup, but a lone "<3" or "a < b > c" does not, so ordinary
    // symbols survive.
    const std::vector<Case> cases{
        {QStringLiteral("Good bowl, Ann!"), ""},
        {QString(200, QChar(0x00e9)), ""},
        {QStringLiteral("I <3 this rink & a < b > c"), ""},
        {QString(), "The line is empty"},
        {QString(201, QLatin1Char('x')), "The line has 201 characters; at most 200 are sent"},
        {QStringLiteral("two\nlines"), "The line holds a control character"},
        {QStringLiteral("tab\there"), "The line holds a control character"},
        {QStringLiteral("bell\x07"), "The line holds a control character"},
        {QStringLiteral("para") + QChar(0x2029) + QStringLiteral("graph"), "The line holds a control character"},
        {QStringLiteral("hidden") + QChar(0x202e) + QStringLiteral("txet"), "The line holds a control character"},
        {QStringLiteral("<b>bold</b>"), "The line holds markup"},
        {QStringLiteral("see <a href=\"http://x\">this</a>"), "The line holds markup"},
        {QStringLiteral("<!-- hidden -->"), "The line holds markup"},
    };
    for (const Case& c : cases) {
        // chatRefusal returns an empty string for a line that may be sent and a reason otherwise.
        const std::string why = chatRefusal(c.text.toStdString());
        EXPECT_EQ(why.substr(0, c.refusal.size()), c.refusal) << c.text.toStdString();
        // Needed beside the prefix check: a substring of length zero always equals an empty
        // refusal, so the line above alone would pass any reason for a line meant to be sent.
        EXPECT_EQ(why.empty(), c.refusal.empty()) << c.text.toStdString() << ": " << why;
        // What the sender refuses the reader refuses too.
        EXPECT_EQ(readMessage(bodyOf(mapOf(Chat{c.text.toStdString()}))).message.has_value(), c.refusal.empty());
    }
    // Incomplete UTF-8 is refused even though it holds no visible character.
    EXPECT_FALSE(chatRefusal("\xc3").empty());
}

TEST(NetWire, ChatLimitIsFiveLinesInAnyTenSeconds)
{
    // A window of 10000 ms holding at most 5 lines. Takes at 0, 1000, 2000, 3000 and 4000 fill it,
    // so 9999 is refused and waitMs gives 1, the time until the take at 0 leaves. At 10000 it has
    // left. At 10500 the window again holds 1000 through 4000 plus 10000. At 11000 the take at
    // 1000 has left. The take at 10000 succeeds only because the refused one at 9999 was not
    // counted.
    ChatLimit limit(10000, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(limit.take(1000 * i)) << i;
    EXPECT_FALSE(limit.take(9999));
    EXPECT_EQ(limit.waitMs(9999), 1);
    EXPECT_TRUE(limit.take(10000));  // the first has left the window
    EXPECT_FALSE(limit.take(10500));
    EXPECT_TRUE(limit.take(11000));
}

// A map that cannot be read whole still names its type when its framing
// holds up to the "type" key, so a line of chat that cannot be read is
// dropped rather than taken for a broken link; what is no map names none.
TEST(NetWire, AnUnreadableMapStillNamesItsType)
{
    const QByteArray type = QByteArray::fromHex("6474797065");  // "type"
    const QByteArray chat = QByteArray::fromHex("6463686174");  // "chat"
    const QByteArray text = QByteArray::fromHex("6474657874");  // "text"
    const QByteArray badUtf8 = QByteArray::fromHex("62c328");
    const QByteArray deep = QByteArray(10000, '\x81') + QByteArray(1, '\0');  // [[[...0...]]]
    struct Case {
        const char* what;
        QByteArray body;
        std::string type;
    };
    // A type is named whenever the map header and every pair up to the type's value can be walked,
    // whatever follows and in either key order, with 10000 nested arrays skipped on the way.
    // Cutting off before the type's value, a body that is no map, impossible counts or lengths, or
    // a stray break all name no type.
    const std::vector<Case> cases{
        {"chat with text not UTF-8", "\xa2" + type + chat + text + badUtf8, "chat"},
        {"the same, its keys the other way round", "\xa2" + text + badUtf8 + type + chat, "chat"},
        {"chat 10,000 deep", "\xa2" + type + chat + text + deep, "chat"},
        {"10,000 deep before the type", "\xa2" + text + deep + type + chat, "chat"},
        {"an open map", "\xbf" + text + badUtf8 + type + chat + "\xff", "chat"},
        {"said, its name not UTF-8", "\xa2" + QByteArray::fromHex("646e616d65") + badUtf8 + type +
                                         QByteArray::fromHex("6473616964"), "said"},
        {"chat with bytes after it", bodyOf(mapOf(Chat{"hi"})) + QByteArray(1, '\0'), "chat"},
        {"chat cut short after its type", "\xa3" + type + chat + text, "chat"},
        {"a delivery not UTF-8", "\xa2" + type + QByteArray::fromHex("6864656c6976657279") + text + badUtf8,
         "delivery"},
        {"cut short before its type", "\xa2" + text + badUtf8 + type, ""},
        {"no map", QByteArray(10000, '\x81') + QByteArray(1, '\0'), ""},
        {"a map that claims 2^64 pairs", QByteArray::fromHex("bbffffffffffffffff") + text + badUtf8, ""},
        {"a text longer than the frame", "\xa2" + QByteArray::fromHex("7bffffffffffffffff") + type + chat, ""},
        {"a break where none is open", "\xa2" + text + "\xff" + type + chat, ""},
    };
    for (const Case& c : cases) {
        const ReadMessage read = readMessage(c.body);
        EXPECT_FALSE(read.message) << c.what;
        EXPECT_FALSE(read.error.empty()) << c.what;
        // read.type is compared even on failure; that field is what lets an unreadable chat line
        // be dropped instead of closing the link.
        EXPECT_EQ(read.type, c.type) << c.what << ": " << read.error;
    }
}

// Notices of dropped lines: one at the first, then none for a window, then
// one that counts every line dropped since.
TEST(NetWire, DropNoticesAreOneInAWindow)
{
    // Counts drops against a 10000 ms window. The drop at 0 is reported at once as 1. Drops at 1
    // through 999 and at 9999 fall inside the window and return 0. At 10000 the notice counts
    // those 999, plus the one at 9999, plus itself: 1001. By 30000 the window has long passed, so
    // that drop is reported alone.
    DropNotices notices(10000);
    EXPECT_EQ(notices.drop(0), 1);
    for (int t = 1; t < 1000; ++t)
        EXPECT_EQ(notices.drop(t), 0) << t;
    EXPECT_EQ(notices.drop(9999), 0);
    EXPECT_EQ(notices.drop(10000), 1001);
    EXPECT_EQ(notices.drop(30000), 1);
    EXPECT_EQ(DropNotices::words(1), "a line was dropped");
    EXPECT_EQ(DropNotices::words(1001), "1001 lines were dropped");
}
