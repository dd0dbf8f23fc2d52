// Without an Avahi daemon the list says so, announcing says so, and nothing
// else happens. The test never reaches the machine's own bus: it points the
// system bus at a folder of its own, empty or with a private bus that has
// no Avahi on it.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "net/discovery/Browser.h"
#include "net/discovery/Publisher.h"

using namespace kestamo;

namespace {

// The reasons come in pairs, a list text for the browser and a host text for the publisher: one
// pair for a build with Avahi but no daemon, one for a build without Avahi. Each test picks its
// pair with discoveryBuiltIn().
const QString kNoDaemonList = QStringLiteral(
    "No Avahi daemon runs on this computer, so games on the network cannot be listed; "
    "type the host's address instead.");
const QString kNoDaemonHost = QStringLiteral(
    "No Avahi daemon runs on this computer, so this game cannot appear in other players' lists; "
    "they can type this computer's address instead.");
const QString kNotBuiltList = QStringLiteral(
    "This copy of Kestamo was built without Avahi, so games on the network cannot be listed; "
    "type the host's address instead.");
const QString kNotBuiltHost = QStringLiteral(
    "This copy of Kestamo was built without Avahi, so this game cannot appear in other players' lists; "
    "they can type this computer's address instead.");

// A valid offer (9 shots lies within 1 to 25), so only the missing daemon can make publishing
// fail.
net::GameOffer anOffer() { return {1, "Ann", green::Format::pairs, 9, true}; }

// Lets every queued call run, as a dialog's event loop would.
void settle()
{
    // Up to 20 rounds of 10 ms, about 200 ms in all, so calls queued by other queued calls also
    // get to run.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

class NoDaemonTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function. The address names a file never made in the
    // temporary folder, so any connection to the system bus fails.
    void init()
    {
        QVERIFY(dir_.isValid());
        // No stray bus: the machine's is never asked.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_.filePath("no-bus")).toUtf8());
    }

    // Runs after each test: a private bus is killed and waited for up to 5 s. The variable still
    // names its socket until the next init points it away.
    void cleanup()
    {
        if (bus_) {
            bus_->kill();
            bus_->waitForFinished(5000);
            bus_.reset();
        }
    }

    // Each row runs the test once with no bus at all and once with a bus that has no Avahi on it.
    void listSaysSoAndTypingRemains_data()
    {
        QTest::addColumn<bool>("privateBus");
        QTest::newRow("no system bus") << false;
        QTest::newRow("a bus without Avahi") << true;
    }

    void listSaysSoAndTypingRemains()
    {
        QFETCH(bool, privateBus);
        if (privateBus)
            startBus();
        const QString expected = net::discoveryBuiltIn() ? kNoDaemonList : kNotBuiltList;

        net::Browser browser;
        QSignalSpy found(&browser, &net::Browser::found);
        QSignalSpy availability(&browser, &net::Browser::availabilityChanged);
        // start fails at once and gives its reason without any signal. Because the browser was
        // never available, availabilityChanged stays silent.
        QVERIFY(!browser.start());
        QVERIFY(!browser.available());
        QCOMPARE(browser.reason(), expected);
        settle();
        QVERIFY(browser.games().isEmpty());
        QCOMPARE(found.count(), 0);
        // It was never available, so nothing changed.
        QCOMPARE(availability.count(), 0);

        // A second try (the list's Refresh) says the same.
        QVERIFY(!browser.start());
        QCOMPARE(browser.reason(), expected);
        // stop after a failed start leaves the browser unavailable.
        browser.stop();
        QVERIFY(!browser.available());
    }

    // hostSaysSo uses the same two rows.
    void hostSaysSo_data() { listSaysSoAndTypingRemains_data(); }

    void hostSaysSo()
    {
        QFETCH(bool, privateBus);
        if (privateBus)
            startBus();
        const QString expected = net::discoveryBuiltIn() ? kNoDaemonHost : kNotBuiltHost;

        net::Publisher publisher;
        QSignalSpy established(&publisher, &net::Publisher::established);
        QSignalSpy failed(&publisher, &net::Publisher::failed);
        // publish is refused at once. After settling, neither established nor failed has come, so
        // the refusal shows only in the return value and reason().
        QVERIFY(!publisher.publish(QStringLiteral("Ann on desk"), 5720, anOffer()));
        QCOMPARE(publisher.reason(), expected);
        QVERIFY(!publisher.announced());
        settle();
        QCOMPARE(established.count(), 0);
        QCOMPARE(failed.count(), 0);
        // update on a game never announced fails, and withdraw leaves nothing announced.
        QVERIFY(!publisher.update(anOffer()));
        publisher.withdraw();
        QVERIFY(!publisher.announced());
    }

    // Settings that would be refused by a reader are refused before any
    // daemon is asked.
    void hostRefusesBadSettings()
    {
        if (!net::discoveryBuiltIn())
            QSKIP("built without Avahi: nothing is announced at all");
        net::Publisher publisher;
        net::GameOffer o = anOffer();
        // 40 lies outside 1 to 25, so the offer is refused before any daemon is reached.
        o.shotsToWin = 40;
        QVERIFY(!publisher.publish(QStringLiteral("Ann on desk"), 5720, o));
        QCOMPARE(publisher.reason(), QStringLiteral("Shots to win must be between 1 and 25."));
        // A 64-character name and port 0 both get the same combined reason, so the test cannot
        // tell which part was refused.
        QVERIFY(!publisher.publish(QString(64, QLatin1Char('a')), 5720, anOffer()));
        QCOMPARE(publisher.reason(), QStringLiteral("The game's name or port cannot be announced."));
        QVERIFY(!publisher.publish(QStringLiteral("Ann on desk"), 0, anOffer()));
        QCOMPARE(publisher.reason(), QStringLiteral("The game's name or port cannot be announced."));
    }

    // A dialog may close at once: whatever was queued goes with it.
    void goneBeforeTheLoopRuns()
    {
        // Both objects go before the event loop runs; settle then runs whatever they queued. The
        // results of start and publish are ignored because the test only needs the queued work to
        // go with its objects.
        auto browser = std::make_unique<net::Browser>();
        auto publisher = std::make_unique<net::Publisher>();
        browser->start();
        publisher->publish(QStringLiteral("Ann on desk"), 5720, anOffer());
        browser.reset();
        publisher.reset();
        settle();
    }

private:
    // Writes a system-bus configuration into the temporary folder, runs dbus-daemon on it, and
    // points DBUS_SYSTEM_BUS_ADDRESS at its socket only once that socket exists.
    void startBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        const QString socket = dir_.filePath(QStringLiteral("bus"));
        QFile conf(dir_.filePath(QStringLiteral("bus.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // %1 becomes the socket path. The policy lets any user connect, own any name, send
        // anywhere and receive from anyone.
        conf.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>\n"
                       "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                       "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n")
                       .arg(socket)
                       .toUtf8());
        conf.close();
        bus_ = std::make_unique<QProcess>();
        // --nofork keeps the daemon as this QProcess's own child, so cleanup's kill reaches it.
        // The other two flags keep it from writing a pid file or logging to syslog.
        bus_->start(daemon, {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                             QStringLiteral("--nopidfile"), QStringLiteral("--nosyslog")});
        QVERIFY(bus_->waitForStarted(10000));
        // waitForStarted only says the process began. The socket file appearing shows the daemon
        // is listening.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).toUtf8());
    }

    // One temporary folder for the whole test object, shared by every test function and removed
    // when the object goes.
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> bus_;
};

QTEST_GUILESS_MAIN(NoDaemonTest)
#include "no_daemon_test.moc"
