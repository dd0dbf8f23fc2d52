// Run by namespace_discovery.sh inside a network namespace of its own with a
// private bus and avahi-daemon: a game is announced and browsed for real,
// changes, goes, and the daemon stops under it. A raw Avahi client stands
// in for a hostile host whose records the browser must refuse.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/types.h>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/strlst.h>

#include "net/discovery/Browser.h"
#include "net/discovery/Publisher.h"
#include "net/discovery/QtAvahiPoll.h"

using namespace kestamo;

namespace {

constexpr int kWait = 30000;  // generous: probing and announcing take a few seconds

// Built afresh at each call, so a test can compare the browsed offer with the very values that
// were published.
net::GameOffer annsOffer() { return {4, "Ann Lee", green::Format::pairs, 9, false}; }

// Looks through the browser's current list by service name and returns the first match, or nothing
// while the game is not (or no longer) listed. The QTRY waits poll it until it turns up or goes.
std::optional<net::FoundGame> gameNamed(const net::Browser& b, const QString& name)
{
    for (const net::FoundGame& g : b.games())
        if (g.service == name)
            return g;
    return std::nullopt;
}

}  // namespace

// Qt Test runs the private slots in declaration order, and they share browser_, publisher_ and
// hostile_. Each test after seesItsOwnGame works on what the earlier ones left, so the slots
// cannot be reordered or run alone.
class NamespaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments as QVariants; registering FoundGame lets the tests get
        // it back with value<FoundGame>().
        qRegisterMetaType<net::FoundGame>();
        QVERIFY(net::discoveryBuiltIn());
        // Without this variable set, the browser and publisher would talk to the machine's own
        // system bus.
        QVERIFY(qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"));
    }

    void seesItsOwnGame()
    {
        browser_ = std::make_unique<net::Browser>();
        publisher_ = std::make_unique<net::Publisher>();
        // Both spies are attached before start and publish, so a signal sent early is not missed.
        QSignalSpy found(browser_.get(), &net::Browser::found);
        QSignalSpy established(publisher_.get(), &net::Publisher::established);
        QVERIFY2(browser_->start(), qPrintable(browser_->reason()));
        QVERIFY(browser_->available());
        QVERIFY2(publisher_->publish(QStringLiteral("Ann on kestamo-test"), 5720, annsOffer()),
                 qPrintable(publisher_->reason()));
        // Exactly one established, carrying the service name as published.
        QTRY_VERIFY_WITH_TIMEOUT(established.count() == 1, kWait);
        QCOMPARE(established.at(0).at(0).toString(), QStringLiteral("Ann on kestamo-test"));
        QVERIFY(publisher_->announced());

        QTRY_VERIFY_WITH_TIMEOUT(gameNamed(*browser_, QStringLiteral("Ann on kestamo-test")), kWait);
        // found.at(0) is read as Ann's game, so no other game of this type may appear before it.
        QTRY_VERIFY_WITH_TIMEOUT(found.count() >= 1, kWait);
        const auto g = found.at(0).at(0).value<net::FoundGame>();
        QCOMPARE(g.service, QStringLiteral("Ann on kestamo-test"));
        QCOMPARE(g.hostName, QStringLiteral("kestamo-test.local"));
        QVERIFY2(g.address.isLoopback(), qPrintable(g.address.toString()));
        QCOMPARE(g.port, quint16(5720));
        QCOMPARE(g.protocol, 4);
        QVERIFY2(g.offer, qPrintable(g.problem));
        QCOMPARE(*g.offer, annsOffer());
        // Set for the record this process's own publisher sent; Bob's record in
        // refusesAHostileRecord must not have it.
        QVERIFY(g.ownGame);
    }

    void seesNewSettings()
    {
        // Only the service already listed changes, so the browser is expected to report it through
        // changed rather than found. The last payload must carry the whole new offer.
        QSignalSpy changed(browser_.get(), &net::Browser::changed);
        net::GameOffer o = annsOffer();
        o.shotsToWin = 13;
        o.format = green::Format::fours;
        QVERIFY2(publisher_->update(o), qPrintable(publisher_->reason()));
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, kWait);
        const auto g = changed.last().at(0).value<net::FoundGame>();
        QCOMPARE(g.service, QStringLiteral("Ann on kestamo-test"));
        QVERIFY(g.offer);
        QCOMPARE(*g.offer, o);
    }

    // What a host sends is read field by field: a bad field keeps the game
    // out of reach with the reason, and of a repeated key the first counts.
    void refusesAHostileRecord()
    {
        hostile_ = std::make_unique<Hostile>();
        // Eve's name carries an escape sequence, and her shots are out of range as well. The test
        // only requires the reason to mention the name.
        QVERIFY(hostile_->publish("Eve on kestamo-test", 5721,
                                  {"pv=4", "name=Eve\x1b[2J", "format=pairs", "shots=999", "knock=1"}));
        // Hostile::publish keeps the order given, so shots=5 reaches the browser before shots=99.
        QVERIFY(hostile_->publish("Bob on kestamo-test", 5722,
                                  {"pv=4", "name=Bob", "format=singles", "shots=5", "knock=1", "shots=99"}));
        QVERIFY(hostile_->commit());
        QTRY_VERIFY_WITH_TIMEOUT(gameNamed(*browser_, QStringLiteral("Eve on kestamo-test")), kWait);
        const auto eve = *gameNamed(*browser_, QStringLiteral("Eve on kestamo-test"));
        QVERIFY(!eve.offer);
        // The protocol is still reported for a record whose offer was refused.
        QCOMPARE(eve.protocol, 4);
        QVERIFY2(eve.problem.contains(QStringLiteral("name")), qPrintable(eve.problem));
        QTRY_VERIFY_WITH_TIMEOUT(gameNamed(*browser_, QStringLiteral("Bob on kestamo-test")), kWait);
        const auto bob = *gameNamed(*browser_, QStringLiteral("Bob on kestamo-test"));
        QVERIFY2(bob.offer, qPrintable(bob.problem));
        QCOMPARE(bob.offer->shotsToWin, 5);
        QVERIFY(!bob.ownGame);
    }

    void seesTheGameGo()
    {
        // withdraw clears announced at once, while the browser's lost signal comes later, carrying
        // only the service name. Bob's game, published by another client, stays listed.
        QSignalSpy lost(browser_.get(), &net::Browser::lost);
        publisher_->withdraw();
        QVERIFY(!publisher_->announced());
        QTRY_VERIFY_WITH_TIMEOUT(lost.contains(QVariantList{QStringLiteral("Ann on kestamo-test")}), kWait);
        QVERIFY(!gameNamed(*browser_, QStringLiteral("Ann on kestamo-test")));
        QVERIFY(gameNamed(*browser_, QStringLiteral("Bob on kestamo-test")));
    }

    void saysSoWhenTheDaemonStops()
    {
        // An unset variable reads as 0. Requiring more than 1 keeps kill away from 0 (the process
        // group) and 1 (init).
        const qint64 pid = qEnvironmentVariable("KESTAMO_TEST_AVAHI_PID").toLongLong();
        QVERIFY(pid > 1);
        QVERIFY(publisher_->publish(QStringLiteral("Ann again"), 5720, annsOffer()));
        // Attached after publish returns, so established is expected later, from the event loop.
        QSignalSpy established(publisher_.get(), &net::Publisher::established);
        QTRY_VERIFY_WITH_TIMEOUT(established.count() == 1, kWait);
        QSignalSpy failed(publisher_.get(), &net::Publisher::failed);
        QSignalSpy availability(browser_.get(), &net::Browser::availabilityChanged);
        QSignalSpy lost(browser_.get(), &net::Browser::lost);
        // Frees Hostile's Avahi client and group before the daemon goes.
        hostile_.reset();

        // Once SIGTERM reaches the daemon, the browser must turn unavailable with the stopped
        // reason, empty its list with at least one lost, and the publisher must send failed once.
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
        const QString stopped = QStringLiteral(
            "The Avahi daemon stopped, so games on the network cannot be listed; type the host's address instead.");
        QTRY_VERIFY_WITH_TIMEOUT(availability.count() == 1, kWait);
        QCOMPARE(availability.at(0).at(0).toBool(), false);
        QCOMPARE(availability.at(0).at(1).toString(), stopped);
        QVERIFY(!browser_->available());
        QCOMPARE(browser_->reason(), stopped);
        QVERIFY(browser_->games().isEmpty());
        QVERIFY(lost.count() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() == 1, kWait);
        QVERIFY(!publisher_->announced());

        // The bus is still there, without Avahi on it.
        QVERIFY(!browser_->start());
        // Unlike the message after the stop, this is the reason given when start finds no daemon
        // to talk to.
        QCOMPARE(browser_->reason(),
                 QStringLiteral("No Avahi daemon runs on this computer, so games on the network cannot be listed; "
                                "type the host's address instead."));
    }

    void cleanupTestCase()
    {
        // Hostile first, then publisher, then browser. Each may already be empty after
        // saysSoWhenTheDaemonStops.
        hostile_.reset();
        publisher_.reset();
        browser_.reset();
    }

private:
    // A host that sends what it likes, straight through libavahi-client.
    struct Hostile {
        // Drives this raw client from the Qt event loop, so its requests progress while the QTRY
        // waits spin the loop.
        net::QtAvahiPoll poll;
        AvahiClient* client = nullptr;
        AvahiEntryGroup* group = nullptr;
        Hostile()
        {
            int error = 0;
            // The state callbacks ignore everything. A failure shows only as publish or commit
            // returning false, and when the client is not made the group stays null and every
            // publish returns false.
            client = avahi_client_new(poll.api(), static_cast<AvahiClientFlags>(0),
                                      [](AvahiClient*, AvahiClientState, void*) {}, nullptr, &error);
            if (client)
                group = avahi_entry_group_new(client, [](AvahiEntryGroup*, AvahiEntryGroupState, void*) {}, nullptr);
        }
        ~Hostile()
        {
            if (group)
                avahi_entry_group_free(group);
            if (client)
                avahi_client_free(client);
        }
        bool publish(const char* name, quint16 port, const std::vector<std::string>& txt)
        {
            if (!group)
                return false;
            AvahiStringList* l = nullptr;
            // avahi_string_list_add puts each entry at the front, so adding in reverse leaves the
            // list in the order given, as the repeated shots key needs.
            for (auto it = txt.rbegin(); it != txt.rend(); ++it)
                l = avahi_string_list_add(l, it->c_str());
            const int err = avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                                 static_cast<AvahiPublishFlags>(0), name,
                                                                 net::kServiceType, nullptr, nullptr, port, l);
            avahi_string_list_free(l);
            // Avahi reports errors as negative codes.
            return err >= 0;
        }
        // Nothing goes out until commit registers every service added since the group was made.
        bool commit() { return group && avahi_entry_group_commit(group) >= 0; }
    };

    std::unique_ptr<net::Browser> browser_;
    std::unique_ptr<net::Publisher> publisher_;
    std::unique_ptr<Hostile> hostile_;
};

QTEST_GUILESS_MAIN(NamespaceTest)
#include "namespace_program.moc"
