// The XMPP connection against a real prosody on 127.0.0.1, started by
// xmpp_test.sh, which names its folder in KESTAMO_XMPP_DIR.
#include <gtest/gtest.h>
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

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <set>

using kestamo::net::XmppAccount;
using kestamo::net::XmppClient;
using kestamo::net::XmppElement;
using kestamo::net::XmppPlace;
using kestamo::net::Link;

namespace {

QString g_dir;

QString readFile(const QString& name)
{
    QFile f(g_dir + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

const QString kDomain = QStringLiteral("kestamo.test");
const QString kMatchNs = QStringLiteral("urn:kestamo:match:1");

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

// Runs the loop until done() or ms pass.
bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    QTimer poke;
    poke.start(20);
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
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Received {
    QString from;
    XmppElement child;
};

QString base64Of(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toBase64());
}

}  // namespace

TEST(XmppClient, TwoAccountsGoOnlineAndFramesArriveWithTheSendersFullJid)
{
    XmppClient alice, bob;
    QList<Received> got;
    QObject::connect(&bob, &XmppClient::message, [&](const QString& from, const XmppElement& child) {
        got.append({from, child});
    });
    ASSERT_TRUE(alice.start(account(QStringLiteral("alice")))) << alice.error().toStdString();
    ASSERT_TRUE(bob.start(account(QStringLiteral("bob")))) << bob.error().toStdString();
    ASSERT_TRUE(waitFor([&] {
        return alice.state() == XmppClient::State::online && bob.state() == XmppClient::State::online;
    })) << alice.error().toStdString() << " / " << bob.error().toStdString();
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
    ASSERT_TRUE(waitFor([&] { return got.size() >= frames.size(); })) << got.size() << " frames arrived";
    ASSERT_EQ(got.size(), frames.size());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].from, alice.jid());
        EXPECT_EQ(got[i].child.name, frames[i].name);
        EXPECT_EQ(got[i].child.ns, frames[i].ns);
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
    ASSERT_TRUE(bob.sendPresence(alice.jid(), {ready}));
    ASSERT_TRUE(bob.sendPresence(alice.jid(), {}, true));
    ASSERT_TRUE(waitFor([&] { return presences.size() >= 2; })) << presences.size() << " presences arrived";
    EXPECT_EQ(presences[0].from, bob.jid());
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
    EXPECT_FALSE(alice.sendMessage(bob.jid(), {QStringLiteral("frame"), QStringLiteral("jabber:client"), {}, {}}));
    EXPECT_FALSE(alice.sendMessage(bob.jid(), {QStringLiteral("bad name"), kMatchNs, {}, {}}));

    // Online and idle, nothing but the sockets may wake us.
    const double before = cpuSeconds();
    waitFor([] { return false; }, 1000);
    const double idle = cpuSeconds() - before;
    EXPECT_LT(idle, 0.05) << "CPU seconds spent in one idle second";

    alice.stop();
    EXPECT_EQ(alice.state(), XmppClient::State::offline);
    EXPECT_FALSE(alice.sendMessage(bob.jid(), frames[0]));
}

namespace {

// This process's TCP sockets to 127.0.0.1:port.
std::set<int> socketsTo(int port)
{
    std::set<int> fds;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return fds;
    while (dirent* e = readdir(d)) {
        const int fd = std::atoi(e->d_name);
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (fd > 2 && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            fds.insert(fd);
    }
    closedir(d);
    return fds;
}

}  // namespace

// The client knows of a dropped connection a turn of the loop before its
// place hears: a frame sent in between must wait for the resumed stream,
// not vanish.
TEST(XmppPlace, FramesSentAsTheConnectionDropsArriveOnceTheStreamIsResumed)
{
    const XmppAccount aliceAccount = account(QStringLiteral("alice"));
    XmppClient alice, bob;
    ASSERT_TRUE(alice.start(aliceAccount)) << alice.error().toStdString();
    ASSERT_TRUE(waitFor([&] { return alice.state() == XmppClient::State::online; })) << alice.error().toStdString();
    const std::set<int> alicesSockets = socketsTo(aliceAccount.port);
    ASSERT_FALSE(alicesSockets.empty());
    ASSERT_TRUE(bob.start(account(QStringLiteral("bob")))) << bob.error().toStdString();
    ASSERT_TRUE(waitFor([&] { return bob.state() == XmppClient::State::online; })) << bob.error().toStdString();
    std::set<int> bobsSockets;
    for (int fd : socketsTo(aliceAccount.port))
        if (!alicesSockets.count(fd))
            bobsSockets.insert(fd);
    ASSERT_FALSE(bobsSockets.empty());

    QObject owner;
    XmppPlace host(alice, true, QStringLiteral("bob@kestamo.test"));
    host.reconnectWith(aliceAccount);
    XmppPlace joiner(bob, false, QStringLiteral("alice@kestamo.test"));
    host.offer(kestamo::net::MatchSetup{}, kestamo::net::makeJoinCode(), false);
    Link* hostLink = nullptr;
    ASSERT_EQ(host.listen(&owner, [&](Link* l) { hostLink = l; }), "");
    Link* out = joiner.dial(&owner);
    bool up = false;
    QList<QByteArray> got;
    out->setEvents({[&] { up = true; }, {}, [&](const QByteArray& body) { got << body; }, {}, {}});
    ASSERT_TRUE(waitFor([&] { return up && hostLink && hostLink->isOpen(); }));

    bool heardOffline = false;
    QObject::connect(&alice, &XmppClient::offline, [&] { heardOffline = true; });
    for (int fd : alicesSockets)
        ::shutdown(fd, SHUT_RDWR);
    QList<QByteArray> sent;
    bool inBetween = false;
    ASSERT_TRUE(waitFor([&] {
        if (alice.state() != XmppClient::State::online && !heardOffline && hostLink) {
            inBetween = true;
            sent << QByteArray("in between ") + QByteArray::number(sent.size());
            hostLink->sendBody(sent.back());
        }
        return heardOffline;
    }));
    ASSERT_TRUE(hostLink) << "the link was given up at once";
    sent << QByteArray("after");
    hostLink->sendBody(sent.back());
    ASSERT_TRUE(waitFor([&] { return got.size() >= sent.size(); }, 20000))
        << got.size() << " of " << sent.size() << " frames arrived; sent in between: " << inBetween;
    EXPECT_EQ(got, sent);
    EXPECT_EQ(alice.state(), XmppClient::State::online);

    // Now the receiver's connection: what the server holds for it meanwhile
    // comes with the resumed stream, and none of it may be lost on the way in.
    const XmppAccount bobAccount = account(QStringLiteral("bob"));
    joiner.reconnectWith(bobAccount);
    bool bobOffline = false;
    QObject::connect(&bob, &XmppClient::offline, [&] { bobOffline = true; });
    for (int fd : bobsSockets)
        ::shutdown(fd, SHUT_RDWR);
    ASSERT_TRUE(waitFor([&] { return bobOffline; }));
    for (int i = 0; i < 5; ++i) {
        sent << QByteArray("while bob was away ") + QByteArray::number(i);
        hostLink->sendBody(sent.back());
    }
    ASSERT_TRUE(waitFor([&] { return got.size() >= sent.size(); }, 20000))
        << got.size() << " of " << sent.size() << " frames arrived";
    EXPECT_EQ(got, sent);
    EXPECT_EQ(bob.state(), XmppClient::State::online);
}

// Frames are numbered on their link: a copy is told once, a frame of
// another link is not this one's, and a missing one ends the link as lost,
// so the match takes itself up rather than stopping on a frame it never saw.
TEST(XmppPlace, ACopyIsToldOnceAndAMissingFrameLosesTheLink)
{
    XmppClient alice, bob;
    ASSERT_TRUE(alice.start(account(QStringLiteral("alice")))) << alice.error().toStdString();
    ASSERT_TRUE(bob.start(account(QStringLiteral("bob")))) << bob.error().toStdString();
    ASSERT_TRUE(waitFor([&] {
        return alice.state() == XmppClient::State::online && bob.state() == XmppClient::State::online;
    }));
    QObject owner;
    XmppPlace host(alice, true, QStringLiteral("bob@kestamo.test"));
    XmppPlace joiner(bob, false, QStringLiteral("alice@kestamo.test"));
    host.offer(kestamo::net::MatchSetup{}, kestamo::net::makeJoinCode(), false);
    Link* hostLink = nullptr;
    ASSERT_EQ(host.listen(&owner, [&](Link* l) { hostLink = l; }), "");
    Link* out = joiner.dial(&owner);
    bool up = false;
    std::string closed = "open";
    QList<QByteArray> got;
    out->setEvents({[&] { up = true; }, {}, [&](const QByteArray& body) { got << body; }, {},
                    [&](const std::string& why) { closed = why; }});
    ASSERT_TRUE(waitFor([&] { return up && hostLink && hostLink->isOpen(); }));
    QString token;
    QObject::connect(&bob, &XmppClient::message, [&](const QString&, const XmppElement& child) {
        if (child.name == QLatin1String("frame") && token.isEmpty())
            token = child.attrs.value(QStringLiteral("s"));
    });
    hostLink->sendBody("one");
    hostLink->sendBody("two");
    ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
    ASSERT_FALSE(token.isEmpty());

    const auto frame = [&](const QString& s, int n, const QByteArray& body) {
        return XmppElement{QStringLiteral("frame"), kMatchNs,
                           {{QStringLiteral("s"), s}, {QStringLiteral("n"), QString::number(n)}},
                           QString::fromLatin1(body.toBase64())};
    };
    const int droppedBefore = joiner.dropped();
    ASSERT_TRUE(alice.sendMessage(bob.jid(), frame(token, 2, "two again")));
    ASSERT_TRUE(alice.sendMessage(bob.jid(), frame(QStringLiteral("0badc0de"), 3, "another link's")));
    hostLink->sendBody("three");
    ASSERT_TRUE(waitFor([&] { return got.size() == 3; }));
    EXPECT_EQ(got, (QList<QByteArray>{"one", "two", "three"}));
    EXPECT_EQ(joiner.dropped(), droppedBefore + 1);
    EXPECT_EQ(closed, "open");

    ASSERT_TRUE(alice.sendMessage(bob.jid(), frame(token, 5, "after a gap")));
    ASSERT_TRUE(waitFor([&] { return closed != "open"; }));
    EXPECT_NE(closed.find("never arrived"), std::string::npos) << closed;
    EXPECT_EQ(got.size(), 3);
}

struct FailureCase {
    const char* name;
    std::function<void(XmppAccount&)> change;
    QStringList words;  // each in the error
    bool refusedCertificate;
};

TEST(XmppClient, EachFailureIsToldInOneSentence)
{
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
             a.caFile.clear();
             a.trusted = {QString(64, u'0')};
         },
         {QStringLiteral("certificate is not trusted"), fingerprint}, true},
        {"domain the server does not serve", [](XmppAccount& a) { a.jid = QStringLiteral("alice@elsewhere.test"); },
         {QStringLiteral("does not serve"), QStringLiteral("elsewhere.test")}, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmppAccount a = account(QStringLiteral("alice"));
        c.change(a);
        XmppClient client;
        QStringList told;
        QObject::connect(&client, &XmppClient::failed, [&](const QString& why) { told << why; });
        QObject::connect(&client, &XmppClient::online, [&](const QString& jid) { told << QStringLiteral("online as ") + jid; });
        ASSERT_TRUE(client.start(a)) << client.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); })) << "neither online nor failed";
        waitFor([] { return false; }, 50);  // nothing more comes after
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        EXPECT_EQ(client.state(), XmppClient::State::failed);
        const QString why = client.error();
        EXPECT_EQ(told[0], why);
        printf("[   said   ] %s: %s\n", c.name, qPrintable(why));
        EXPECT_TRUE(why.endsWith(u'.') && !why.contains(u'\n') && why.count(QStringLiteral(". ")) == 0)
            << why.toStdString();
        for (const QString& w : c.words)
            EXPECT_TRUE(why.contains(w)) << why.toStdString() << " lacks " << w.toStdString();
        if (!a.password.isEmpty()) {
            EXPECT_FALSE(why.contains(a.password));
        }
        EXPECT_EQ(client.refusedFingerprint(), c.refusedCertificate ? fingerprintHex : QString());
    }
}

TEST(XmppClient, AnAcceptedFingerprintLetsItsCertificateThrough)
{
    XmppAccount a = account(QStringLiteral("alice"));
    a.caFile.clear();
    // As openssl prints it: upper case with colons.
    a.trusted = {readFile(QStringLiteral("server.fingerprint"))};
    XmppClient client;
    ASSERT_TRUE(client.start(a));
    ASSERT_TRUE(waitFor([&] { return client.state() != XmppClient::State::connecting; }));
    EXPECT_EQ(client.state(), XmppClient::State::online) << client.error().toStdString();
    EXPECT_TRUE(client.refusedFingerprint().isEmpty());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    g_dir = qEnvironmentVariable("KESTAMO_XMPP_DIR");
    if (g_dir.isEmpty()) {
        fprintf(stderr, "run through xmpp_test.sh: KESTAMO_XMPP_DIR names the test server's folder\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
