// The XMPP connection against a real prosody on 127.0.0.1, started by
// xmpp_test.sh, which names its folder in KESTAMO_XMPP_DIR, and a second
// one that lets anyone create an account, in KESTAMO_XMPP_OPEN_DIR.
#include <gtest/gtest.h>
#include <strophe.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>
#include <functional>

#include "net/protocol/Lockstep.h"
#include "net/xmpp/XmppClient.h"
#include "net/xmpp/XmppLink.h"
#include "net/xmpp/XmppLobby.h"

#include <set>

#include "Sockets.h"

using kestamo::net::XmppAccount;
using kestamo::net::XmppClient;
using kestamo::net::XmppElement;
using kestamo::net::XmppPlace;
using kestamo::net::Link;

namespace {

// Folder of the main test server, set once in main() from KESTAMO_XMPP_DIR before any test runs;
// readFile() and account() read it at each call, so its value is the one main() gave.
QString g_dir;
QString g_openDir;

// Returns the file's text with surrounding whitespace trimmed, so a trailing newline never ends up
// in a password or port; a file that cannot be opened gives an empty string.
QString readFile(const QString& name, const QString& dir = g_dir)
{
    QFile f(dir + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

const QString kDomain = QStringLiteral("kestamo.test");
const QString kOpenDomain = QStringLiteral("open.test");
const QString kMatchNs = QStringLiteral("urn:kestamo:match:1");

// An existing account on the main server; if the port file is missing, toInt() on the empty text
// gives port 0 and the password stays empty.
XmppAccount account(const QString& user)
{
    XmppAccount a;
    a.jid = user + u'@' + kDomain;
    a.password = readFile(user + QStringLiteral(".password"));
    a.server = QStringLiteral("127.0.0.1");
    a.port = readFile(QStringLiteral("port")).toInt();
    a.caFile = g_dir + QStringLiteral("/ca.pem");
    return a;
}

// A name nobody has on the server that lets anyone create an account.
XmppAccount newAccount(const char* prefix)
{
    XmppAccount a;
    a.jid = QStringLiteral("%1%2@%3").arg(QLatin1String(prefix)).arg(QRandomGenerator::global()->generate(), 0, 36).arg(kOpenDomain);
    // The "-pw" suffix keeps the password from ever being empty, which the registration failure
    // test relies on when it checks that the error does not contain it.
    a.password = QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral("-pw");
    a.server = QStringLiteral("127.0.0.1");
    a.port = readFile(QStringLiteral("port"), g_openDir).toInt();
    a.caFile = g_openDir + QStringLiteral("/ca.pem");
    return a;
}

// Runs the loop until done() or ms pass.
bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    // Measured from entry, so the budget covers the whole wait and not each turn.
    QElapsedTimer t;
    t.start();
    // Processing events with WaitForMoreEvents can block until some event comes; this 20 ms timer
    // always supplies one, so the timeout below is checked at least that often even when nothing
    // else happens.
    QTimer poke;
    poke.start(20);
    // done() is checked before any event is processed, so a condition already true returns at once
    // without running the loop.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort()
{
    // Listening on port 0 has the system pick a free port; the server closes when s is destroyed
    // on return, leaving that port with no listener.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

double cpuSeconds()
{
    // User and system time are added; for example 0 s 30000 µs user and 0 s 20000 µs system give
    // 0.05 seconds.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The two arguments of one message signal, kept so a test can check them after the loop has run.
struct Received {
    QString from;
    XmppElement child;
};

// Base64 of n random bytes is 4 characters for every 3 bytes, rounded up: 60 × 1024 = 61440 bytes
// become 81920 characters.
QString base64Of(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toBase64());
}

// What registerAccount() ended with: "registered as JID", or the failure.
QStringList registerAndWait(XmppClient& client, const XmppAccount& a)
{
    // Collects every outcome the client reports, so the caller can check that exactly one came.
    QStringList told;
    QObject::connect(&client, &XmppClient::failed, [&](const QString& why) { told << why; });
    QObject::connect(&client, &XmppClient::registered, [&](const QString& jid) { told << QStringLiteral("registered as ") + jid; });
    QObject::connect(&client, &XmppClient::online, [&](const QString& jid) { told << QStringLiteral("online as ") + jid; });
    // A refusal to start is returned at once as one entry and nothing is waited for.
    if (!client.registerAccount(a))
        return {QStringLiteral("not started: ") + client.error()};
    // Returns on the first outcome or after waitFor's 15 s default, in which case the list is
    // empty.
    waitFor([&] { return !told.isEmpty(); });
    // Waits 50 ms more so a second, unwanted outcome would show in the list.
    waitFor([] { return false; }, 50);  // nothing more comes after
    // The lambdas capture told by reference; dropping every connection keeps them from running
    // after this function returns and told is gone.
    QObject::disconnect(&client, nullptr, nullptr, nullptr);
    return told;
}

// Signed in with libstrophe alone, as a client that sends what XmppClient
// never would, then gone. `make` builds each stanza to send.
bool sendAsAnotherClient(const XmppAccount& a, const QList<std::function<xmpp_stanza_t*(xmpp_ctx_t*)>>& make)
{
    // up is set on the connect event and down on any other event, so a failure during sign-in also
    // ends the wait below.
    struct Seen {
        bool up = false, down = false;
    } seen;
    // No custom allocator and no logger: the library's defaults.
    xmpp_ctx_t* ctx = xmpp_ctx_new(nullptr, nullptr);
    xmpp_conn_t* conn = xmpp_conn_new(ctx);
    xmpp_conn_set_flags(conn, XMPP_CONN_FLAG_MANDATORY_TLS);
    xmpp_conn_set_jid(conn, (a.jid + QStringLiteral("/other")).toUtf8().constData());
    xmpp_conn_set_pass(conn, a.password.toUtf8().constData());
    xmpp_conn_set_cafile(conn, a.caFile.toLocal8Bit().constData());
    // Captureless, so it converts to the plain function pointer libstrophe takes; the state
    // travels through the data pointer, &seen.
    auto event = [](xmpp_conn_t*, xmpp_conn_event_t e, int, xmpp_stream_error_t*, void* data) {
        auto* s = static_cast<Seen*>(data);
        (e == XMPP_CONN_CONNECT ? s->up : s->down) = true;
    };
    bool sent = false;
    // Zero means the connection attempt began; the outcome comes later through the event handler.
    if (xmpp_connect_client(conn, "127.0.0.1", static_cast<unsigned short>(a.port), event, &seen) == 0) {
        // At most 1500 turns of 10 ms, about 15 s, matching waitFor's default.
        for (int i = 0; i < 1500 && !seen.up && !seen.down; ++i)
            xmpp_run_once(ctx, 10);
        if (seen.up) {
            for (const auto& m : make) {
                // Each stanza is built in this context; after xmpp_send the local reference is
                // released.
                xmpp_stanza_t* st = m(ctx);
                xmpp_send(conn, st);
                xmpp_stanza_release(st);
            }
            // About 200 ms for the stanzas to be written and for the server to close the stream if
            // it refuses them.
            for (int i = 0; i < 20; ++i)
                xmpp_run_once(ctx, 10);
            // True only if the connection is still up after sending, so a server that cut it
            // counts as not sent.
            sent = !seen.down;
            xmpp_disconnect(conn);
            // Up to 3 s for the disconnect event before the connection and context are freed.
            for (int i = 0; i < 300 && !seen.down; ++i)
                xmpp_run_once(ctx, 10);
        }
    }
    // The connection is released before the context it was made in.
    xmpp_conn_release(conn);
    xmpp_ctx_free(ctx);
    return sent;
}

}  // namespace

TEST(XmppClient, TwoAccountsGoOnlineAndFramesArriveWithTheSendersFullJid)
{
    XmppClient alice, bob;
    QList<Received> got;
    // Connected before start() so no message can arrive unseen.
    QObject::connect(&bob, &XmppClient::message, [&](const QString& from, const XmppElement& child) {
        got.append({from, child});
    });
    ASSERT_TRUE(alice.start(account(QStringLiteral("alice")))) << alice.error().toStdString();
    ASSERT_TRUE(bob.start(account(QStringLiteral("bob")))) << bob.error().toStdString();
    ASSERT_TRUE(waitFor([&] {
        return alice.state() == XmppClient::State::online && bob.state() == XmppClient::State::online;
    })) << alice.error().toStdString() << " / " << bob.error().toStdString();
    // The server picks the resource, so only the bare address and the slash are checked.
    EXPECT_TRUE(alice.jid().startsWith(QStringLiteral("alice@kestamo.test/"))) << alice.jid().toStdString();
    EXPECT_TRUE(bob.jid().startsWith(QStringLiteral("bob@kestamo.test/"))) << bob.jid().toStdString();

    // Small, one that takes many 4 KB reads through TLS, and markup in the
    // attributes, which must travel escaped.
    const QList<XmppElement> frames = {
        {QStringLiteral("frame"), kMatchNs, {{QStringLiteral("seq"), QStringLiteral("1")}}, QStringLiteral("aGVsbG8=")},
        {QStringLiteral("frame"), kMatchNs, {{QStringLiteral("seq"), QStringLiteral("2")}}, base64Of(60 * 1024)},
        {QStringLiteral("frame"), kMatchNs, {{QStringLiteral("note"), QStringLiteral("<a href='x'>&amp;\"</a>")}}, {}},
    };
    for (const XmppElement& f : frames)
        ASSERT_TRUE(alice.sendMessage(bob.jid(), f));
    // Waits for at least as many as were sent, then the equality below shows that no extra copy
    // came.
    ASSERT_TRUE(waitFor([&] { return got.size() >= frames.size(); })) << got.size() << " frames arrived";
    ASSERT_EQ(got.size(), frames.size());
    // Index by index, so order is checked as well as content.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].from, alice.jid());
        EXPECT_EQ(got[i].child.name, frames[i].name);
        EXPECT_EQ(got[i].child.ns, frames[i].ns);
        // Equal attributes show that the markup in "note" arrived unescaped exactly as sent.
        EXPECT_EQ(got[i].child.attrs, frames[i].attrs);
        EXPECT_EQ(got[i].child.text, frames[i].text);
    }

    // Directed presence with one of our elements, then leaving.
    struct Seen {
        QString from, type;
        QList<XmppElement> children;
    };
    QList<Seen> presences;
    QObject::connect(&alice, &XmppClient::presence,
                     [&](const QString& from, const QString& type, const QList<XmppElement>& children) {
                         presences.append({from, type, children});
                     });
    const XmppElement ready{QStringLiteral("ready"), QStringLiteral("urn:kestamo:lobby:1"),
                            {{QStringLiteral("green"), QStringLiteral("4")}}, {}};
    // Available presence addressed to alice alone, carrying one element; the next call, with true,
    // sends the unavailable one.
    ASSERT_TRUE(bob.sendPresence(alice.jid(), {ready}));
    ASSERT_TRUE(bob.sendPresence(alice.jid(), {}, true));
    ASSERT_TRUE(waitFor([&] { return presences.size() >= 2; })) << presences.size() << " presences arrived";
    EXPECT_EQ(presences[0].from, bob.jid());
    // An available presence has no type, so the signal gives an empty string.
    EXPECT_EQ(presences[0].type, QString());
    ASSERT_EQ(presences[0].children.size(), 1);
    EXPECT_EQ(presences[0].children[0].name, ready.name);
    EXPECT_EQ(presences[0].children[0].attrs, ready.attrs);
    EXPECT_EQ(presences[1].from, bob.jid());
    EXPECT_EQ(presences[1].type, QStringLiteral("unavailable"));
    EXPECT_TRUE(presences[1].children.isEmpty());

    // What the other side would drop is not sent either.
    EXPECT_FALSE(alice.sendMessage(bob.jid(), {QStringLiteral("frame"), kMatchNs, {},
                                               QString(XmppClient::kMaxFrameText + 1, u'A')}));
    // Refused locally because jabber:client is not allowed as the element's namespace, even though
    // the name and text are valid.
    EXPECT_FALSE(alice.sendMessage(bob.jid(), {QStringLiteral("frame"), QStringLiteral("jabber:client"), {}, {}}));
    // A space makes the name not a valid XML name, so it is refused before anything is sent.
    EXPECT_FALSE(alice.sendMessage(bob.jid(), {QStringLiteral("bad name"), kMatchNs, {}, {}}));

    // Online and idle, nothing but the sockets may wake us.
    const double before = cpuSeconds();
    // One second with both clients online and nothing to do; any polling in the client would show
    // in the CPU time measured around it.
    waitFor([] { return false; }, 1000);
    const double idle = cpuSeconds() - before;
    // 50 ms of CPU in that second is the allowed ceiling.
    EXPECT_LT(idle, 0.05) << "CPU seconds spent in one idle second";

    // After stop() the state is offline at once, with no turn of the loop needed, and sending is
    // refused.
    alice.stop();
    EXPECT_EQ(alice.state(), XmppClient::State::offline);
    EXPECT_FALSE(alice.sendMessage(bob.jid(), frames[0]));
}

using kestamo::testing::socketsTo;

// alice hosts and bob joins over the test's server, their link up; each
// connection's sockets known, so a test can cut one.
class LinkedPlaces : public ::testing::Test {
protected:
    // Alice goes online and her sockets are recorded before bob starts; bob's are then the new
    // ones to the same port. Started together, the two sets could not be told apart.
    void SetUp() override
    {
        ASSERT_TRUE(alice.start(aliceAccount)) << alice.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return alice.state() == XmppClient::State::online; }));
        alicesSockets = socketsTo(aliceAccount.port);
        ASSERT_TRUE(bob.start(bobAccount)) << bob.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return bob.state() == XmppClient::State::online; }));
        for (int fd : socketsTo(aliceAccount.port))
            if (!alicesSockets.count(fd))
                bobsSockets.insert(fd);
        ASSERT_FALSE(alicesSockets.empty());
        ASSERT_FALSE(bobsSockets.empty());
        // Each place names the other's bare address as its peer; alice's place hosts.
        host = std::make_unique<XmppPlace>(alice, true, QStringLiteral("bob@kestamo.test"));
        joiner = std::make_unique<XmppPlace>(bob, false, QStringLiteral("alice@kestamo.test"));
        // A default match setup and a fresh join code.
        host->offer(kestamo::net::MatchSetup{}, kestamo::net::makeJoinCode(), false);
        // An empty string means listening began; the callback keeps the host's end of the link
        // once bob's dial reaches it.
        ASSERT_EQ(host->listen(&owner, [&](Link* l) { hostLink = l; }), "");
        // Bob's end: up marks it open, each body is appended to got, and a close stores its reason
        // in closed.
        Link* out = joiner->dial(&owner);
        bool up = false;
        out->setEvents({[&up] { up = true; }, {}, [this](const QByteArray& body) { got << body; }, {},
                        [this](const std::string& why) { closed = why; }});
        // Both ends must be open before a test sends anything.
        ASSERT_TRUE(waitFor([&] { return up && hostLink && hostLink->isOpen(); }));
    }

    // Records each body in sent before sending, so a test can compare got with sent in full.
    void send(const QByteArray& body)
    {
        sent << body;
        hostLink->sendBody(body);
    }

    // Kept so a test can hand the same account to reconnectWith().
    const XmppAccount aliceAccount = account(QStringLiteral("alice"));
    const XmppAccount bobAccount = account(QStringLiteral("bob"));
    XmppClient alice, bob;
    std::set<int> alicesSockets, bobsSockets;
    QObject owner;
    std::unique_ptr<XmppPlace> host, joiner;
    // Null until the listen callback runs; a test reads it as null when the link was given up.
    Link* hostLink = nullptr;
    QList<QByteArray> sent, got;
    // Holds "open" until the link closes and its reason replaces it.
    std::string closed = "open";
};

// The client knows of a dropped connection a turn of the loop before its
// place hears: a frame sent in between must wait for the resumed stream,
// not vanish. Cut under the receiver, what the server holds for it comes
// with its resumed stream, none of it lost on the way in.
TEST_F(LinkedPlaces, FramesSentAsTheConnectionDropsArriveOnceTheStreamIsResumed)
{
    // Gives alice's place her account to sign in again with after the cut below.
    host->reconnectWith(aliceAccount);
    bool heardOffline = false;
    QObject::connect(&alice, &XmppClient::offline, [&] { heardOffline = true; });
    // shutdown() ends both directions but leaves the descriptor open, so the client sees its
    // connection end on its own socket.
    for (int fd : alicesSockets)
        ::shutdown(fd, SHUT_RDWR);
    bool inBetween = false;
    ASSERT_TRUE(waitFor([&] {
        // True only between the client leaving online and its offline signal; each such turn sends
        // one more numbered frame, and inBetween only says whether that window was reached.
        if (alice.state() != XmppClient::State::online && !heardOffline && hostLink) {
            inBetween = true;
            send(QByteArray("in between ") + QByteArray::number(sent.size()));
        }
        return heardOffline;
    }));
    // A link still held after the offline signal shows the place waited for the stream rather than
    // closing.
    ASSERT_TRUE(hostLink) << "the link was given up at once";
    send("after");
    // 20 s allows for signing in again and resuming the stream.
    ASSERT_TRUE(waitFor([&] { return got.size() >= sent.size(); }, 20000))
        << got.size() << " of " << sent.size() << " frames arrived; sent in between: " << inBetween;
    // Equality of the whole lists shows nothing lost, nothing doubled and the order kept.
    EXPECT_EQ(got, sent);
    EXPECT_EQ(alice.state(), XmppClient::State::online);

    // The same with the receiver cut: the server holds what alice sends while bob is away.
    joiner->reconnectWith(bobAccount);
    bool bobOffline = false;
    QObject::connect(&bob, &XmppClient::offline, [&] { bobOffline = true; });
    for (int fd : bobsSockets)
        ::shutdown(fd, SHUT_RDWR);
    ASSERT_TRUE(waitFor([&] { return bobOffline; }));
    // All five are sent after bob's offline signal, so they can only reach him through the resumed
    // stream.
    for (int i = 0; i < 5; ++i)
        send(QByteArray("while bob was away ") + QByteArray::number(i));
    ASSERT_TRUE(waitFor([&] { return got.size() >= sent.size(); }, 20000))
        << got.size() << " of " << sent.size() << " frames arrived";
    EXPECT_EQ(got, sent);
    EXPECT_EQ(bob.state(), XmppClient::State::online);
}

// Frames are numbered on their link: a copy is told once, a frame of
// another link is not this one's, and a missing one ends the link as lost,
// so the match takes itself up rather than stopping on a frame it never saw.
TEST_F(LinkedPlaces, ACopyIsToldOnceAndAMissingFrameLosesTheLink)
{
    // The "s" attribute of the first frame bob gets, used below to forge frames that look like
    // this link's.
    QString token;
    QObject::connect(&bob, &XmppClient::message, [&](const QString&, const XmppElement& child) {
        if (child.name == QLatin1String("frame") && token.isEmpty())
            token = child.attrs.value(QStringLiteral("s"));
    });
    send("one");
    send("two");
    // "one" and "two" went as n 1 and 2 on this link, so a frame with n 2 is a copy and "three"
    // goes as n 3.
    ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
    ASSERT_FALSE(token.isEmpty());

    // A frame as the link sends it: the link's s, its number n and the body in base64 as text.
    const auto frame = [&](const QString& s, int n, const QByteArray& body) {
        return XmppElement{QStringLiteral("frame"), kMatchNs,
                           {{QStringLiteral("s"), s}, {QStringLiteral("n"), QString::number(n)}},
                           QString::fromLatin1(body.toBase64())};
    };
    // The two frames sent around the link below must raise the joiner's dropped count by exactly
    // one.
    const int droppedBefore = joiner->dropped();
    ASSERT_TRUE(alice.sendMessage(bob.jid(), frame(token, 2, "two again")));
    ASSERT_TRUE(alice.sendMessage(bob.jid(), frame(QStringLiteral("0badc0de"), 3, "another link's")));
    // When "three" is the third body to arrive, neither forged frame was delivered as a body.
    send("three");
    ASSERT_TRUE(waitFor([&] { return got.size() == 3; }));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(joiner->dropped(), droppedBefore + 1);
    // Neither the copy nor the other link's frame closed the link.
    EXPECT_EQ(closed, "open");

    // After n 3, n 5 leaves 4 missing; the link closes with a reason, and its body is not
    // delivered.
    ASSERT_TRUE(alice.sendMessage(bob.jid(), frame(token, 5, "after a gap")));
    ASSERT_TRUE(waitFor([&] { return closed != "open"; }));
    EXPECT_NE(closed.find("never arrived"), std::string::npos) << closed;
    EXPECT_EQ(got.size(), 3);
}

// The room as a lobby: who is in it, the game a host shows there, and its
// chat, where a line the match chat's rule refuses (markup, too long) is
// not sent.
TEST(XmppLobby, PeopleGamesAndChatAsTheRoomTellsThem)
{
    XmppClient alice, bob;
    ASSERT_TRUE(alice.start(account(QStringLiteral("alice"))));
    ASSERT_TRUE(bob.start(account(QStringLiteral("bob"))));
    ASSERT_TRUE(waitFor([&] {
        return alice.state() == XmppClient::State::online && bob.state() == XmppClient::State::online;
    }));
    // The default room comes from the server part of alice's address.
    const QString room = kestamo::net::defaultRoomOf(alice.jid());
    EXPECT_EQ(room, QStringLiteral("kestamo@conference.kestamo.test"));
    kestamo::net::XmppLobby aliceLobby(alice, room), bobLobby(bob, room);
    ASSERT_TRUE(aliceLobby.enter());
    // Alice sees her own nick once the room has her, before bob enters.
    ASSERT_TRUE(waitFor([&] { return aliceLobby.people().count(aliceLobby.nick()); }));
    ASSERT_TRUE(bobLobby.enter());
    ASSERT_TRUE(waitFor([&] { return aliceLobby.people().size() == 2 && bobLobby.people().size() == 2; }));

    // alice hosts there: bob sees her game.
    XmppPlace host(alice, true, {});
    // Alice's game is shown in the room under her nick.
    host.useRoom(room, aliceLobby.nick());
    kestamo::net::MatchSetup setup;
    setup.name1 = "Alice";
    setup.format = kestamo::green::Format::pairs;
    setup.shots = 11;
    // Offered with true as the third argument; bob's view below shows watchers as true.
    host.offer(setup, kestamo::net::makeJoinCode(), true);
    QObject owner;
    // A link that arrives is ignored; only the game shown in the room is checked.
    ASSERT_EQ(host.listen(&owner, [](Link*) {}), "");
    // Looks alice's nick up in bob's list; nullopt while she is missing or shows no game.
    const auto game = [&]() -> std::optional<kestamo::net::LobbyGame> {
        const auto it = bobLobby.people().find(aliceLobby.nick());
        return it == bobLobby.people().end() ? std::nullopt : it->second.game;
    };
    ASSERT_TRUE(waitFor([&] { return game().has_value(); }));
    EXPECT_EQ(game()->offer.person, "Alice");
    EXPECT_EQ(game()->offer.format, kestamo::green::Format::pairs);
    // Alice's bare address, though her place was given no peer.
    EXPECT_EQ(game()->jid, "alice@kestamo.test");
    EXPECT_TRUE(game()->watchers);

    QStringList heard;
    QObject::connect(&bobLobby, &kestamo::net::XmppLobby::said,
                     [&](const QString& nick, const QString& text) { heard << nick + u'|' + text; });
    // say() returns an empty string when the line is sent and a reason when it is refused: markup
    // here, 201 characters next.
    EXPECT_NE(aliceLobby.say(QStringLiteral("<b>well</b> bowled")), QString());
    EXPECT_NE(aliceLobby.say(QString(201, u'x')), QString());
    // & and < as plain text are allowed and arrive as typed.
    EXPECT_EQ(aliceLobby.say(QStringLiteral("Tom & Jerry: 2 < 3")), QString());
    ASSERT_TRUE(waitFor([&] { return !heard.isEmpty(); }));
    // Exactly one line heard, so neither refused line went out.
    EXPECT_EQ(heard, QStringList{aliceLobby.nick() + QStringLiteral("|Tom & Jerry: 2 < 3")});

    // Gone from the room, gone from the list.
    aliceLobby.leave();
    // Alice's leaving removes her from bob's list, leaving bob alone.
    ASSERT_TRUE(waitFor([&] { return bobLobby.people().size() == 1; }));
}

// One way to fail: change is applied to a fresh copy of alice's account; refusedCertificate says
// whether the client reports the server's fingerprint as refused.
struct FailureCase {
    const char* name;
    std::function<void(XmppAccount&)> change;
    QStringList words;  // each in the error
    bool refusedCertificate;
};

TEST(XmppClient, EachFailureIsToldInOneSentence)
{
    // As openssl prints it, upper case with colons; the client reports it lower case without
    // colons, so "AB:CD" becomes "abcd".
    const QString fingerprint = readFile(QStringLiteral("server.fingerprint"));
    ASSERT_FALSE(fingerprint.isEmpty());
    const QString fingerprintHex = fingerprint.toLower().remove(u':');
    const QList<FailureCase> cases = {
        {"wrong password", [](XmppAccount& a) { a.password = QStringLiteral("not-the-password"); },
         {QStringLiteral("refused the name or password"), QStringLiteral("alice@kestamo.test")}, false},
        {"account that does not exist", [](XmppAccount& a) { a.jid = QStringLiteral("nobody@kestamo.test"); },
         {QStringLiteral("refused the name or password"), QStringLiteral("nobody@kestamo.test")}, false},
        {"nothing listening", [](XmppAccount& a) { a.port = closedPort(); },
         {QStringLiteral("Nothing is listening at 127.0.0.1"), QStringLiteral("refused")}, false},
        {"certificate from a CA we do not know", [](XmppAccount& a) { a.caFile.clear(); },
         {QStringLiteral("certificate is not trusted"), fingerprint}, true},
        {"another fingerprint accepted", [](XmppAccount& a) {
             // With no CA file, only a listed fingerprint could let the certificate through, and
             // this one is not the server's.
             a.caFile.clear();
             a.trusted = {QString(64, u'0')};
         },
         {QStringLiteral("certificate is not trusted"), fingerprint}, true},
        {"domain the server does not serve", [](XmppAccount& a) { a.jid = QStringLiteral("alice@elsewhere.test"); },
         {QStringLiteral("does not serve"), QStringLiteral("elsewhere.test")}, false},
    };
    // A fresh client for each case, so nothing carries over from the previous one.
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmppAccount a = account(QStringLiteral("alice"));
        c.change(a);
        XmppClient client;
        QStringList told;
        QObject::connect(&client, &XmppClient::failed, [&](const QString& why) { told << why; });
        QObject::connect(&client, &XmppClient::online, [&](const QString& jid) { told << QStringLiteral("online as ") + jid; });
        // start() succeeds even when the failure comes later; the failure arrives as a signal.
        ASSERT_TRUE(client.start(a)) << client.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); })) << "neither online nor failed";
        waitFor([] { return false; }, 50);  // nothing more comes after
        // Exactly one outcome, and it is a failure, not a sign-in after it.
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        EXPECT_EQ(client.state(), XmppClient::State::failed);
        const QString why = client.error();
        EXPECT_EQ(told[0], why);
        printf("[   said   ] %s: %s\n", c.name, qPrintable(why));
        // One sentence: ends in a full stop, has no line break and no ". " inside, so "Refused.
        // Try again." fails.
        EXPECT_TRUE(why.endsWith(u'.') && !why.contains(u'\n') && why.count(QStringLiteral(". ")) == 0)
            << why.toStdString();
        for (const QString& w : c.words)
            EXPECT_TRUE(why.contains(w)) << why.toStdString() << " lacks " << w.toStdString();
        // An empty string is contained in any string, so the check would fail for no reason if the
        // password file were empty.
        if (!a.password.isEmpty()) {
            EXPECT_FALSE(why.contains(a.password));
        }
        // Empty unless the certificate itself was refused.
        EXPECT_EQ(client.refusedFingerprint(), c.refusedCertificate ? fingerprintHex : QString());
    }
}

TEST(XmppClient, AnAcceptedFingerprintLetsItsCertificateThrough)
{
    XmppAccount a = account(QStringLiteral("alice"));
    // No CA file, so only the fingerprint below can accept the certificate.
    a.caFile.clear();
    // As openssl prints it: upper case with colons.
    a.trusted = {readFile(QStringLiteral("server.fingerprint"))};
    XmppClient client;
    ASSERT_TRUE(client.start(a));
    // Waits for any state after connecting, so a failure ends the wait too and shows in the check
    // below.
    ASSERT_TRUE(waitFor([&] { return client.state() != XmppClient::State::connecting; }));
    EXPECT_EQ(client.state(), XmppClient::State::online) << client.error().toStdString();
    EXPECT_TRUE(client.refusedFingerprint().isEmpty());
}

TEST(XmppClient, AnAccountCreatedByRegistrationSignsIn)
{
    const QString fingerprint = readFile(QStringLiteral("server.fingerprint"), g_openDir);
    struct Case {
        const char* name;
        XmppAccount account;
    };
    Case cases[] = {{"the server's CA known", newAccount("carol")}, {"its fingerprint trusted", newAccount("dave")}};
    // The second case has no CA file and trusts the open server's fingerprint instead.
    cases[1].account.caFile.clear();
    cases[1].account.trusted = {fingerprint};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmppClient client;
        // The bare address, lower-cased as the client reports it.
        const QString bare = c.account.jid.toLower();
        EXPECT_EQ(registerAndWait(client, c.account), QStringList{QStringLiteral("registered as ") + bare});
        // Registering leaves the client offline with no error; it does not sign in by itself.
        EXPECT_EQ(client.state(), XmppClient::State::offline);
        EXPECT_TRUE(client.error().isEmpty()) << client.error().toStdString();

        // The same client signs in to it.
        bool rosterTold = false;
        // Connected before start() so the first roster signal is not missed.
        QObject::connect(&client, &XmppClient::rosterChanged, [&] { rosterTold = true; });
        ASSERT_TRUE(client.start(c.account)) << client.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return client.state() != XmppClient::State::connecting; }));
        EXPECT_EQ(client.state(), XmppClient::State::online) << client.error().toStdString();
        EXPECT_TRUE(client.jid().startsWith(bare + u'/')) << client.jid().toStdString();
        // A new account's roster is there, and empty.
        ASSERT_TRUE(waitFor([&] { return rosterTold; }));
        EXPECT_TRUE(client.rosterLoaded());
        EXPECT_TRUE(client.roster().isEmpty());
    }
}

TEST(XmppClient, EachRegistrationFailureIsToldInOneSentence)
{
    // Registered first in its own scope, so that client is gone before the cases run; the "already
    // taken" case reuses this name.
    const XmppAccount taken = newAccount("erin");
    {
        XmppClient first;
        ASSERT_EQ(registerAndWait(first, taken), QStringList{QStringLiteral("registered as ") + taken.jid.toLower()});
    }
    const QString fingerprint = readFile(QStringLiteral("server.fingerprint"), g_openDir);
    const QString fingerprintHex = fingerprint.toLower().remove(u':');
    const QList<FailureCase> cases = {
        {"a server that does not allow it",
         [](XmppAccount& a) {
             // Takes the main server's port and CA, whose server does not allow registration, with
             // a new name on its domain.
             const XmppAccount closed = account(QStringLiteral("nobody"));
             a.jid = QStringLiteral("newcomer@") + kDomain;
             a.port = closed.port;
             a.caFile = closed.caFile;
         },
         {QStringLiteral("does not allow creating accounts"), kDomain}, false},
        {"the name already taken", [&](XmppAccount& a) { a.jid = taken.jid; },
         {QStringLiteral("already taken"), taken.jid.section(u'@', 0, 0), kOpenDomain}, false},
        {"nothing listening", [](XmppAccount& a) { a.port = closedPort(); },
         {QStringLiteral("Nothing is listening at 127.0.0.1"), QStringLiteral("refused")}, false},
        {"certificate from a CA we do not know", [](XmppAccount& a) { a.caFile.clear(); },
         {QStringLiteral("certificate is not trusted"), fingerprint}, true},
        {"another fingerprint accepted", [](XmppAccount& a) {
             a.caFile.clear();
             a.trusted = {QString(64, u'0')};
         },
         {QStringLiteral("certificate is not trusted"), fingerprint}, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name on the open server, which each case then changes.
        XmppAccount a = newAccount("frank");
        c.change(a);
        XmppClient client;
        const QStringList told = registerAndWait(client, a);
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        EXPECT_EQ(client.state(), XmppClient::State::failed);
        const QString why = client.error();
        EXPECT_EQ(told[0], why);
        printf("[   said   ] %s: %s\n", c.name, qPrintable(why));
        EXPECT_TRUE(why.endsWith(u'.') && !why.contains(u'\n') && why.count(QStringLiteral(". ")) == 0)
            << why.toStdString();
        for (const QString& w : c.words)
            EXPECT_TRUE(why.contains(w)) << why.toStdString() << " lacks " << w.toStdString();
        // newAccount() never gives an empty password, so no guard is needed here.
        EXPECT_FALSE(why.contains(a.password));
        EXPECT_EQ(client.refusedFingerprint(), c.refusedCertificate ? fingerprintHex : QString());
    }
    // The name taken still belongs to its first owner.
    XmppClient owner;
    // The failed attempt to take the name did not change the first owner's password.
    ASSERT_TRUE(owner.start(taken));
    ASSERT_TRUE(waitFor([&] { return owner.state() != XmppClient::State::connecting; }));
    EXPECT_EQ(owner.state(), XmppClient::State::online) << owner.error().toStdString();
}

TEST(XmppClient, TheRosterFollowsTheServerAndNobodyElse)
{
    const XmppAccount a = account(QStringLiteral("alice"));
    const XmppAccount b = account(QStringLiteral("bob"));
    // Bare addresses; the roster is checked by these.
    const QString bob = QStringLiteral("bob@") + kDomain;
    const QString mallory = QStringLiteral("mallory@") + kDomain;
    XmppClient alice;
    int changes = 0;
    QList<Received> got;
    QObject::connect(&alice, &XmppClient::rosterChanged, [&] { ++changes; });
    QObject::connect(&alice, &XmppClient::message, [&](const QString& from, const XmppElement& child) {
        got.append({from, child});
    });
    ASSERT_TRUE(alice.start(a));
    ASSERT_TRUE(waitFor([&] { return alice.rosterLoaded(); })) << alice.error().toStdString();
    EXPECT_FALSE(alice.inRoster(bob));
    // A resource or a missing domain is refused at once, before anything is sent.
    EXPECT_FALSE(alice.addContact(QStringLiteral("bob@kestamo.test/res")));  // a bare address only
    EXPECT_FALSE(alice.addContact(QStringLiteral("bob")));

    // Another account's client sends alice a roster push of its own making,
    // and a frame after it on the same way, so the push has been read once
    // the frame arrives.
    const QByteArray to = alice.jid().toUtf8();
    // Sent from bob's account on the same stream, the push first and the frame after it, so the
    // push has been read once the frame arrives.
    ASSERT_TRUE(sendAsAnotherClient(b, {
        [&](xmpp_ctx_t* ctx) {
            // A roster set addressed to alice's full address but coming from bob's account, not
            // from the server.
            xmpp_stanza_t* iq = xmpp_iq_new(ctx, "set", "forged-push");
            xmpp_stanza_set_to(iq, to.constData());
            xmpp_stanza_t* query = xmpp_stanza_new(ctx);
            xmpp_stanza_set_name(query, "query");
            xmpp_stanza_set_ns(query, XMPP_NS_ROSTER);
            // Both as full subscriptions; the client must take neither.
            for (const QString& jid : {mallory, bob}) {
                xmpp_stanza_t* item = xmpp_stanza_new(ctx);
                xmpp_stanza_set_name(item, "item");
                xmpp_stanza_set_attribute(item, "jid", jid.toUtf8().constData());
                xmpp_stanza_set_attribute(item, "subscription", "both");
                xmpp_stanza_add_child_ex(query, item, 0);
            }
            // With 0 the child is not cloned, and the parent takes the reference.
            xmpp_stanza_add_child_ex(iq, query, 0);
            return iq;
        },
        [&](xmpp_ctx_t* ctx) {
            // Type normal with a match frame, which the client passes to its message signal.
            xmpp_stanza_t* msg = xmpp_message_new(ctx, "normal", to.constData(), nullptr);
            xmpp_stanza_t* frame = xmpp_stanza_new(ctx);
            xmpp_stanza_set_name(frame, "frame");
            xmpp_stanza_set_ns(frame, kMatchNs.toUtf8().constData());
            xmpp_stanza_add_child_ex(msg, frame, 0);
            return msg;
        },
    }));
    ASSERT_TRUE(waitFor([&] { return !got.isEmpty(); }));
    // The frame came from bob's "/other" connection, so the push before it was read and not acted
    // on.
    EXPECT_EQ(got[0].from, bob + QStringLiteral("/other"));
    EXPECT_FALSE(alice.inRoster(mallory));
    EXPECT_FALSE(alice.inRoster(bob));

    // Added by alice herself: the server's push puts bob on the roster.
    const int before = changes;
    // A name with markup in it does not stop the contact from being added.
    ASSERT_TRUE(alice.addContact(bob, QStringLiteral("Bob <b>")));
    ASSERT_TRUE(waitFor([&] { return changes > before && alice.inRoster(bob); }));
    // Matched case-insensitively and without the resource.
    EXPECT_TRUE(alice.inRoster(QStringLiteral("Bob@Kestamo.Test/some-resource")));
    EXPECT_FALSE(alice.inRoster(mallory));
    // Only bare addresses, and only the one the server pushed.
    EXPECT_EQ(alice.roster(), QStringList{bob});

    // At the next sign-in it comes with the roster the server keeps.
    XmppClient again;
    // A second client on the same account gets the roster the server now keeps.
    ASSERT_TRUE(again.start(a));
    ASSERT_TRUE(waitFor([&] { return again.rosterLoaded(); })) << again.error().toStdString();
    EXPECT_TRUE(again.inRoster(bob));
    EXPECT_FALSE(again.inRoster(mallory));
    // Stopping clears the roster and its loaded flag.
    alice.stop();
    EXPECT_FALSE(alice.inRoster(bob));
    EXPECT_FALSE(alice.rosterLoaded());
}

int main(int argc, char** argv)
{
    // Created before the tests run, as every client needs its event loop.
    QCoreApplication app(argc, argv);
    // Takes gtest's own flags out of argc and argv.
    testing::InitGoogleTest(&argc, argv);
    g_dir = qEnvironmentVariable("KESTAMO_XMPP_DIR");
    g_openDir = qEnvironmentVariable("KESTAMO_XMPP_OPEN_DIR");
    // Exits with 2 before any test runs when either server folder is unset.
    if (g_dir.isEmpty() || g_openDir.isEmpty()) {
        fprintf(stderr, "run through xmpp_test.sh: KESTAMO_XMPP_DIR and KESTAMO_XMPP_OPEN_DIR name the test servers' folders\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
