/*
 * Keeps a side's network session on disk as one CBOR map and reads it back. saveSession writes the
 * map through QSaveFile, then sets the file's modification time to savedAt. touchSession moves
 * only that time. loadSession checks the kind, the version, the settings and each delivery, and
 * takes the later of the stored time and the file's time. rebuildMatch then replays a loaded
 * session's deliveries into a new Lockstep made from its setup and seed.
 */
#include "net/protocol/SessionFile.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/protocol/Wire.h"

namespace kestamo::net {

namespace {

QString str(const std::string& s) { return QString::fromStdString(s); }
std::string text(const QCborMap& m, const char* key) { return m.value(QLatin1String(key)).toString().toStdString(); }
// Gives -1 when the key is absent or not an integer, so a missing version or port fails the checks
// in loadSession.
qint64 whole(const QCborMap& m, const char* key) { return m.value(QLatin1String(key)).toInteger(-1); }

std::string setModified(const QString& path, const timespec& when)
{
    // The first entry leaves the access time as it is; the second sets the modification time, or
    // the current time when `when` holds UTIME_NOW.
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        return path.toStdString() + ": " + std::strerror(errno);
    return {};
}

}  // namespace

std::string saveSession(const QString& path, const Session& s)
{
    QCborMap m;
    m.insert(QLatin1String("kind"), QLatin1String("kestamo-net-session"));
    m.insert(QLatin1String("version"), 1);
    m.insert(QLatin1String("host"), s.host);
    m.insert(QLatin1String("address"), str(s.address));
    m.insert(QLatin1String("port"), s.port);
    m.insert(QLatin1String("code"), str(s.code));
    m.insert(QLatin1String("token"), str(s.token));
    // The settings as the Welcome carries them, with the joiner's name beside.
    QCborMap welcome = mapOf(welcomeOf(s.setup, "0", s.token));
    m.insert(QLatin1String("welcome"), welcome);
    m.insert(QLatin1String("name2"), str(s.setup.name2));
    // Lowercase hex with no leading zeros, read back in base 16: a seed of 255 is kept as "ff".
    m.insert(QLatin1String("seed"), QString::number(s.seed, 16));
    QCborArray list;
    for (const Delivery& d : s.deliveries)
        list.append(mapOf(d));
    m.insert(QLatin1String("deliveries"), list);
    m.insert(QLatin1String("saved"), static_cast<qint64>(s.savedAt));
    m.insert(QLatin1String("watchers"), s.allowWatchers);
    // Written only once the match has ended; loadSession reads an absent key as empty text, which
    // means the match still lasts.
    if (!s.ended.empty()) {
        m.insert(QLatin1String("ended"), str(s.ended));
        m.insert(QLatin1String("finished"), str(s.finishedAt));
    }

    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return path.toStdString() + ": " + f.errorString().toStdString();
    // Only the owner may read or write the file, since whoever holds the token can take the seat
    // back.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(m.toCborValue().toCbor());
    // On failure the temporary file is discarded and any earlier file at the path stays as it was.
    if (!f.commit())
        return path.toStdString() + ": " + f.errorString().toStdString();
    // The file's time is the sign of life touchSession() moves on; it starts
    // where the text says. Not kept is no loss: the write's own time is later.
    if (s.savedAt > 0)
        setModified(path, timespec{static_cast<time_t>(s.savedAt / 1000),
                                   static_cast<long>(s.savedAt % 1000) * 1000000L});
    return {};
}

std::string touchSession(const QString& path)
{
    // Moves only the modification time to now; the file's contents and access time are left as
    // they are.
    return setModified(path, timespec{0, UTIME_NOW});
}

SessionRead loadSession(const QString& path)
{
    SessionRead out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = path.toStdString() + ": " + f.errorString().toStdString();
        return out;
    }
    // At most 4 MiB is read. A longer file is cut there, its CBOR fails to parse, and it is
    // refused as not a session file.
    const QByteArray bytes = f.read(4 * 1024 * 1024);
    QCborParserError perr;
    const QCborValue v = QCborValue::fromCbor(bytes, &perr);
    const QCborMap m = v.toMap();
    // Returns a copy of `out` carrying only the error, with no session.
    auto bad = [&out, &path](const std::string& why) {
        out.error = path.toStdString() + ": " + why;
        return out;
    };
    // A parse error, a top-level value that is not a map, or a wrong kind word all give the same
    // refusal.
    if (perr.error != QCborError::NoError || !v.isMap() || text(m, "kind") != "kestamo-net-session")
        return bad("not a network session file");
    if (whole(m, "version") != 1)
        return bad("a session file of another version");
    Session s;
    s.host = m.value(QLatin1String("host")).toBool();
    s.address = text(m, "address");
    s.port = static_cast<int>(whole(m, "port"));
    s.code = text(m, "code");
    s.token = text(m, "token");
    // The stored welcome map is encoded again and read as if it had arrived, so damaged settings
    // fail the same field checks a received welcome does.
    const ReadMessage welcome = readMessage(m.value(QLatin1String("welcome")).toCbor());
    if (!welcome.message || !std::holds_alternative<Welcome>(*welcome.message))
        return bad("its settings: " + welcome.error);
    s.setup = setupOf(std::get<Welcome>(*welcome.message), text(m, "name2"));
    bool ok = false;
    // `ok` stays false for an empty seed, a non-hex character, or a value over 64 bits.
    s.seed = m.value(QLatin1String("seed")).toString().toULongLong(&ok, 16);
    // Port 0: a match carried where there is no port (over XMPP).
    if (!ok || s.port < 0 || s.port > 65535 || !goodName(s.setup.name2) || s.token.size() != kTokenHexLength)
        return bad("damaged");
    for (const QCborValue& item : m.value(QLatin1String("deliveries")).toArray()) {
        const ReadMessage d = readMessage(item.toCbor());
        if (!d.message || !std::holds_alternative<Delivery>(*d.message))
            return bad("a delivery: " + d.error);
        s.deliveries.push_back(std::get<Delivery>(*d.message));
    }
    // A heartbeat marks the file's time, never its text.
    const QDateTime touched = f.fileTime(QFileDevice::FileModificationTime);
    // Takes the later of the two times. For example, saved 1000 and touched at 5000 gives 5000,
    // because touchSession changes only the file's time.
    s.savedAt = std::max<std::int64_t>(whole(m, "saved"), touched.isValid() ? touched.toMSecsSinceEpoch() : 0);
    // Both absent from sessions kept before they were.
    s.allowWatchers = m.value(QLatin1String("watchers")).toBool(false);
    s.ended = text(m, "ended");
    s.finishedAt = text(m, "finished");
    // An empty word passes, because the match is still on; any other word must be one of the four
    // known ones.
    if (!s.ended.empty() && !endedWordKnown(s.ended))
        return bad("damaged");
    out.session = std::move(s);
    return out;
}

RebuiltMatch rebuildMatch(const Session& session)
{
    RebuiltMatch out;
    // The match is rebuilt from the setup and seed alone, then each kept delivery is replayed in
    // order.
    auto match = std::make_unique<Lockstep>(session.setup, session.seed);
    for (const Delivery& d : session.deliveries) {
        // Each delivery is checked against the side whose turn it is before it is played. The
        // first refusal stops the rebuild, for example with "damaged at delivery 7: …", and no
        // match is returned.
        const std::string why = match->refusal(d, match->sideDue());
        if (!why.empty()) {
            out.error = "damaged at delivery " + std::to_string(d.seq) + ": " + why;
            return out;
        }
        match->play(d);
    }
    out.match = std::move(match);
    return out;
}

}  // namespace kestamo::net
