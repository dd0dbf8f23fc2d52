// Reading a frame's map: every field checked against its type and range,
// and what cannot be taken refused with a reason the other side can be sent.
#include "net/protocol/Wire.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QString>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "green/DeliveryRule.h"
#include "green/PlayerName.h"

namespace kestamo::net {

namespace {

// Why a field cannot be taken; empty when it was taken.
class Fields {
public:
    // Holds a reference to the map, so the map must outlive the Fields object.
    explicit Fields(const QCborMap& map) : map_(map) {}

    // Takes only a CBOR integer within low to high inclusive. A float such as 3.0 is not an
    // integer and is refused.
    bool whole(const char* key, int low, int high, int& out)
    {
        const QCborValue v = map_.value(QLatin1String(key));
        if (!v.isInteger() || v.toInteger() < low || v.toInteger() > high)
            return fail(std::string("'") + key + "' must be a whole number from " + std::to_string(low) +
                        " to " + std::to_string(high));
        out = static_cast<int>(v.toInteger());
        return true;
    }

    // Accepts only a CBOR true or false; 0 and 1 are refused.
    bool flag(const char* key, bool& out)
    {
        const QCborValue v = map_.value(QLatin1String(key));
        if (!v.isBool())
            return fail(std::string("'") + key + "' must be true or false");
        out = v.toBool();
        return true;
    }

    // Text whose check passes; `what` says what it must be.
    template <class Check>
    bool text(const char* key, Check check, const char* what, std::string& out)
    {
        // A non-string value and a string that fails `check` get the same message, built from
        // `what`.
        const QCborValue v = map_.value(QLatin1String(key));
        if (v.isString()) {
            std::string s = v.toString().toStdString();
            if (check(s)) {
                out = std::move(s);
                return true;
            }
        }
        return fail(std::string("'") + key + "' must be " + what);
    }

    const std::string& error() const { return error_; }
    // For rules that span fields, such as a delivery's weight together with its aim; refused
    // through the same first-error rule.
    bool refuse(std::string why) { return fail(std::move(why)); }

private:
    // Keeps only the first error, so a message lists the first bad field even though every later
    // check still runs. Always returns false, so a check can simply return fail(…).
    bool fail(std::string why)
    {
        if (error_.empty())
            error_ = std::move(why);
        return false;
    }

    // A reference, not a copy: every lookup goes to the map passed in.
    const QCborMap& map_;
    std::string error_;
};

// A walk over CBOR that checks only its framing: no text is decoded and no
// nesting is too deep, so the type of a map that cannot be read whole can
// still be named, and an unreadable line of chat dropped rather than
// taken for a broken link.
class CborWalk {
public:
    // Points into the byte array's storage, so the bytes must outlive the walk and must not change
    // during it.
    explicit CborWalk(const QByteArray& bytes)
        : d_(reinterpret_cast<const unsigned char*>(bytes.constData())), n_(static_cast<std::size_t>(bytes.size()))
    {
    }

    // The head of the next item: its major type, its argument, whether its length is open.
    bool head(int& major, std::uint64_t& arg, bool& open)
    {
        // Reads the initial byte: the high 3 bits are the major type and the low 5 bits say how
        // the argument follows. For example, 0x19 is major 0 with a 2-byte argument.
        if (pos_ >= n_)
            return false;
        const unsigned char ib = d_[pos_++];
        major = ib >> 5;
        const int info = ib & 0x1f;
        open = info == 31;
        if (info < 24) {
            arg = static_cast<std::uint64_t>(info);
            return true;
        }
        // An open length is allowed only for byte strings, text strings, arrays and maps. A break
        // byte is handled in skip() before head() is ever called.
        if (open)
            return major >= 2 && major <= 5;
        // Values 28 to 30 are reserved in CBOR, so an item using them is malformed.
        if (info > 27)
            return false;
        // Info 24 to 27 means an argument of 1, 2, 4 or 8 bytes; one running past the end of the
        // data fails.
        const std::size_t size = std::size_t{1} << (info - 24);
        if (size > n_ - pos_)
            return false;
        arg = 0;
        for (std::size_t i = 0; i < size; ++i)
            arg = (arg << 8) | d_[pos_++];
        // A whole number is n or -1 - n; beyond a qint64 either way
        // QCborValue would wrap it (-2^64 becomes 0).
        if ((major == 0 || major == 1) && arg > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            tooBig_ = true;
        return true;
    }

    // Whether a whole number passed so far does not fit in 64 bits.
    bool tooBig() const { return tooBig_; }

    // Skips one whole item, however deep.
    bool skip()
    {
        // A stack with one entry per open container. The innermost entry is at the back.
        std::vector<std::int64_t> left;  // items still due in each open container; -1: until a break
        // Counts one item off the innermost container. A container whose count reaches zero is
        // itself one finished item of its parent. Counting stops at an open-length container,
        // which ends only at its break.
        auto finished = [&left] {
            while (!left.empty() && left.back() != -1) {
                if (--left.back() > 0)
                    return;
                left.pop_back();
            }
        };
        do {
            // A break may only close an open-length container; anywhere else the data is
            // malformed.
            if (pos_ < n_ && d_[pos_] == 0xff) {
                ++pos_;
                if (left.empty() || left.back() != -1)
                    return false;
                left.pop_back();
                finished();
                continue;
            }
            int major = 0;
            std::uint64_t arg = 0;
            bool open = false;
            if (!head(major, arg, open))
                return false;
            if (open) {
                left.push_back(-1);
                continue;
            }
            if (major == 2 || major == 3) {
                if (arg > n_ - pos_)
                    return false;
                pos_ += static_cast<std::size_t>(arg);
            } else if (major == 4 || major == 5) {
                // A map of n pairs holds 2n items.
                const std::uint64_t items = major == 5 ? arg * 2 : arg;
                // Each item takes at least one byte, so a count above the bytes left cannot be
                // complete. Checking `arg` against n_ first also keeps `arg * 2` from overflowing.
                if (arg > n_ || items > n_ - pos_)
                    return false;
                if (items > 0) {
                    left.push_back(static_cast<std::int64_t>(items));
                    continue;
                }
            } else if (major == 6) {
                // A tag is followed by exactly one item.
                left.push_back(1);
                continue;
            }
            // A number, a simple value, a string or an empty container completes one item of its
            // parent.
            finished();
        } while (!left.empty());
        return true;
    }

    // A definite text of at most `most` bytes, as it is.
    bool shortText(std::size_t most, std::string& out)
    {
        // On failure the position is put back, so the caller can skip the same item instead.
        const std::size_t at = pos_;
        int major = 0;
        std::uint64_t arg = 0;
        bool open = false;
        if (head(major, arg, open) && major == 3 && !open && arg <= most && arg <= n_ - pos_) {
            out.assign(reinterpret_cast<const char*>(d_ + pos_), static_cast<std::size_t>(arg));
            pos_ += static_cast<std::size_t>(arg);
            return true;
        }
        pos_ = at;
        return false;
    }

    // Whether the next byte closes an open-length container.
    bool atBreak() const { return pos_ < n_ && d_[pos_] == 0xff; }

private:
    const unsigned char* d_;
    std::size_t n_;
    std::size_t pos_ = 0;
    bool tooBig_ = false;
};

// The text under the key "type" of a map that could not be read whole, or
// empty when not even that can be found.
std::string typeOfUnreadable(const QByteArray& body)
{
    // Walks only the top-level map. Keys are taken as texts of up to 16 bytes and other items are
    // skipped, so a value that is broken before "type" is reached still makes the result empty.
    CborWalk walk(body);
    int major = 0;
    std::uint64_t pairs = 0;
    bool open = false;
    if (!walk.head(major, pairs, open) || major != 5)
        return {};
    for (std::uint64_t i = 0; open ? !walk.atBreak() : i < pairs; ++i) {
        std::string key;
        // A key that is not a short definite text is skipped as an item.
        if (!walk.shortText(16, key) && !walk.skip())
            return {};
        std::string value;
        // A "type" value that is not a short text is skipped below and the search goes on, since
        // shortText put the position back.
        if (key == "type" && walk.shortText(32, value))
            return value;
        if (!walk.skip())
            return {};
    }
    return {};
}

// Lowercase hex only: "AB" of the right length is refused.
bool hexOf(const std::string& s, std::size_t length)
{
    if (s.size() != length)
        return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Printable characters, counted as characters rather than bytes.
bool printable(const std::string& utf8, int low, int high)
{
    // Invalid UTF-8 does not survive the round trip through QString, so it is refused here.
    const QString q = QString::fromStdString(utf8);
    if (q.toStdString() != utf8)
        return false;
    const QList<uint> points = q.toUcs4();
    // Counts code points, not bytes: "é" is 2 bytes but 1 character.
    if (points.size() < low || points.size() > high)
        return false;
    for (const uint c : points)
        if (!QChar::isPrint(static_cast<char32_t>(c)))
            return false;
    return true;
}

// Printable ASCII with no spaces, from 1 to 32 bytes.
bool goodVersion(const std::string& s)
{
    if (s.empty() || s.size() > static_cast<std::size_t>(kMaxVersionLength))
        return false;
    for (const char c : s)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

bool goodReason(const std::string& s) { return printable(s, 1, kMaxReasonLength); }
bool goodDigest(const std::string& s) { return hexOf(s, kDigestHexLength); }
bool goodToken(const std::string& s) { return hexOf(s, kTokenHexLength); }
// Counts bytes, not characters, and allows empty text.
bool goodState(const std::string& s) { return s.size() <= static_cast<std::size_t>(kMaxStateText); }

std::optional<green::Format> formatOf(const std::string& word) { return green::formatOfWord(word); }

// CBOR can say -2^64 to 2^64 - 1, and QCborValue wraps what a qint64 cannot
// hold, so a range check after it would pass a wrapped value. A body that is
// not well-formed is left to the reader to name.
bool integersFit(const QByteArray& body)
{
    // Passes over one whole item so that every integer head on the way is seen.
    CborWalk walk(body);
    walk.skip();
    // tooBig is set by any integer head passed, whether or not the skip reached the end.
    return !walk.tooBig();
}

}  // namespace

namespace {
bool goodChat(const std::string& s) { return chatRefusal(s).empty(); }
// Built once and kept in a static, so the returned pointer stays valid.
const char* nameWords()
{
    static const std::string words = green::nameRuleWords(kMaxNameLength);
    return words.c_str();
}
}  // namespace

// The handshake's name rule, with the length limit taken from kMaxNameLength.
bool goodName(const std::string& utf8) { return green::goodName(utf8, kMaxNameLength); }

// The match's settings, as a welcome and a watcher's greeting both carry them.
template <class Settings>
void readSettings(Fields& f, Settings& w, std::string& format)
{
    // Errors gather in `f`. The format word is handed back as text for the caller to turn into a
    // green::Format.
    f.text("format", [](const std::string& s) { return formatOf(s).has_value(); },
           "singles, pairs, triples or fours", format);
    f.whole("shots", 1, 25, w.shots);
    f.flag("interact", w.interact);
    f.whole("rink", 0, 4, w.rink);
    f.whole("colour1", 1, 8, w.colour1);
    f.whole("colour2", 1, 8, w.colour2);
    f.text("name", goodName, nameWords(), w.name);
}

// Returns the first reason that applies, in this order: invalid text, empty, too long, a control
// or line-break character, then markup.
std::string chatRefusal(const std::string& utf8)
{
    const QString q = QString::fromStdString(utf8);
    if (q.toStdString() != utf8)
        return "The line is not valid text";
    const QList<uint> points = q.toUcs4();
    if (points.isEmpty())
        return "The line is empty";
    // The limit is in characters: 201 emoji is refused even when shorter text of more bytes is
    // not.
    if (points.size() > kMaxChatLength)
        return "The line has " + std::to_string(points.size()) + " characters; at most " +
               std::to_string(kMaxChatLength) + " are sent";
    for (const uint c : points) {
        const auto cat = QChar::category(static_cast<char32_t>(c));
        if (!QChar::isPrint(static_cast<char32_t>(c)) || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph)
            return "The line holds a control character; only plain text is sent";
    }
    // A window showing the line might take "<b>" or "<a href=...>" as markup.
    for (qsizetype i = 0; i + 1 < q.size(); ++i) {
        const QChar after = q.at(i + 1);
        // "<b>" and "</a>" are refused. "a < b" passes because a space follows '<', and "<b"
        // passes when no '>' comes later.
        if (q.at(i) == u'<' && (after.isLetter() || after == u'/' || after == u'!' || after == u'?') &&
            q.indexOf(u'>', i + 2) >= 0)
            return "The line holds markup; only plain text is sent";
    }
    return {};
}

bool goodJoinCode(const std::string& code)
{
    // strchr would match '\0' against the alphabet's terminator, so a NUL is refused explicitly.
    if (code.size() != static_cast<std::size_t>(kJoinCodeLength))
        return false;
    for (const char c : code)
        if (c == '\0' || !std::strchr(kJoinCodeAlphabet, c))
            return false;
    return true;
}

ReadMessage readMessage(const QByteArray& body)
{
    ReadMessage out;
    // A stream reader is used so that currentOffset can show bytes left after the first item.
    QCborStreamReader reader(body);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError) {
        out.error = "not a CBOR message: " + reader.lastError().toString().toStdString();
        // The type is still named, where it can be found, so the refusal can say which message it
        // was.
        out.type = typeOfUnreadable(body);
        return out;
    }
    if (reader.currentOffset() != body.size()) {
        out.error = "bytes after the message";
        out.type = typeOfUnreadable(body);
        return out;
    }
    if (!value.isMap()) {
        out.error = "a message must be a CBOR map";
        return out;
    }
    const QCborMap map = value.toMap();
    const QCborValue typeValue = map.value(QLatin1String("type"));
    if (!typeValue.isString()) {
        out.error = "a message without a type";
        return out;
    }
    const std::string type = typeValue.toString().toStdString();
    out.type = type;
    // Checked on the raw bytes after parsing, because QCborValue has already wrapped any integer a
    // qint64 cannot hold and a range check would pass the wrapped value.
    if (!integersFit(body)) {
        out.error = type + ": a whole number that does not fit in 64 bits";
        return out;
    }
    Fields f(map);
    // Keeps the message only when no field failed; otherwise only the first field error is kept.
    auto done = [&out, &f](Message m) {
        if (f.error().empty())
            out.message = std::move(m);
        else
            out.error = f.error();
    };
    if (type == "hello") {
        Hello h;
        f.whole("protocol", 1, 1000000, h.protocol);
        f.text("version", goodVersion, "the program's version", h.version);
        f.text("rules", goodDigest, "64 hex digits", h.rules);
        f.text("name", goodName, nameWords(), h.name);
        f.text("code", goodJoinCode, "a join code of 6 characters", h.code);
        // Absent from a player's hello.
        if (map.contains(QLatin1String("watch")))
            f.flag("watch", h.watch);
        // A present but non-boolean watch key refuses the whole hello.
        done(h);
    } else if (type == "welcome") {
        Welcome w;
        std::string format;
        f.whole("protocol", 1, 1000000, w.protocol);
        f.text("version", goodVersion, "the program's version", w.version);
        readSettings(f, w, format);
        f.text("token", goodToken, "32 hex digits", w.token);
        // Singles is used only when the format word was refused; in that case the error is set and
        // the message is dropped.
        w.format = formatOf(format).value_or(green::Format::singles);
        done(w);
    } else if (type == "refuse") {
        Refuse r;
        f.text("reason", goodReason, "1 to 300 printable characters", r.reason);
        done(r);
    } else if (type == "resume") {
        Resume r;
        f.text("token", goodToken, "32 hex digits", r.token);
        f.whole("held", 0, kMaxSequence, r.held);
        done(r);
    } else if (type == "resumed") {
        Resumed r;
        f.whole("held", 0, kMaxSequence, r.held);
        done(r);
    } else if (type == "commit") {
        Commit c;
        f.text("digest", goodDigest, "64 hex digits", c.digest);
        done(c);
    } else if (type == "reveal") {
        Reveal r;
        f.text("nonce", goodDigest, "64 hex digits", r.nonce);
        done(r);
    } else if (type == "delivery") {
        Delivery d;
        f.whole("seq", 1, kMaxSequence, d.seq);
        f.whole("end", 1, kMaxEnd, d.end);
        // The slot limit is the last slot of triples for every format.
        f.whole("slot", 1, green::lastSlot(green::Format::triples), d.slot);
        f.whole("weight", green::kMinWeight, green::kMaxWeight, d.weight);
        f.whole("aim", -green::kMaxAim, green::kMaxAim, d.aim);
        // The joint weight and aim rule is checked only after each field passed its own range
        // check.
        if (f.error().empty() && !green::deliveryRefusal(d.weight, d.aim).empty())
            f.refuse("a delivery has " + green::deliveryRuleWords());
        done(d);
    } else if (type == "digest") {
        Digest d;
        f.whole("seq", 1, kMaxSequence, d.seq);
        f.text("digest", goodDigest, "64 hex digits", d.digest);
        done(d);
    } else if (type == "heartbeat") {
        Heartbeat h;
        f.whole("held", 0, kMaxSequence, h.held);
        done(h);
    } else if (type == "result") {
        Result r;
        f.whole("shots1", 0, 100000, r.shots1);
        f.whole("shots2", 0, 100000, r.shots2);
        f.text("digest", goodDigest, "64 hex digits", r.digest);
        done(r);
    } else if (type == "disagree") {
        Disagree d;
        f.whole("seq", 1, kMaxSequence, d.seq);
        f.text("state", goodState, "the state as text", d.state);
        done(d);
    } else if (type == "stop") {
        Stop s;
        f.text("reason", goodReason, "1 to 300 printable characters", s.reason);
        done(s);
    } else if (type == "chat") {
        Chat c;
        f.text("text", goodChat, "1 to 200 characters of plain text", c.text);
        done(c);
    } else if (type == "said") {
        Said c;
        f.text("name", goodName, nameWords(), c.name);
        f.text("text", goodChat, "1 to 200 characters of plain text", c.text);
        f.flag("watcher", c.watcher);
        done(c);
    } else if (type == "watching") {
        Watching w;
        std::string format;
        readSettings(f, w, format);
        w.format = formatOf(format).value_or(green::Format::singles);
        done(w);
    } else if (type == "begin") {
        Begin b;
        f.text("name", goodName, nameWords(), b.name);
        // The seed must be exactly 16 lowercase hex digits.
        f.text("seed", [](const std::string& s) { return hexOf(s, 16); }, "16 hex digits", b.seed);
        done(b);
    } else {
        // out.type still holds the word that was sent.
        out.error = "an unknown message type";
    }
    // Field errors start with a quoted key and get the type in front, for example "delivery: 'seq'
    // must be a whole number from 1 to 100000".
    if (!out.message && !out.error.empty() && out.error.front() == '\'')
        out.error = type + ": " + out.error;
    return out;
}

}  // namespace kestamo::net
