// The game's Internet Match window against kestamo-sim through a prosody of
// the test's own on 127.0.0.1 (started by xmpp_test.sh, which names its
// folder in KESTAMO_XMPP_DIR): signing in, trusting the test's server, the
// lobby, invitations, and a whole match kept in the record.
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "green/Green.h"
#include "platform/AnimatedPicture.h"
#include "net/window/InternetDialog.h"
#include "net/window/InternetSession.h"
#include "net/window/NetworkMatch.h"
#include "net/xmpp/XmppTrust.h"
#include "platform/MessageBox.h"
#include "platform/Preferences.h"
#include "platform/Windows.h"
#include "store/AppData.h"
#include "record/MatchDatabase.h"
#include "startup/Form1.h"
#include "../../support/Driving.h"
#include "../../support/MemoryKeyring.h"
#include "../../support/NetworkDriving.h"
#include "../../support/SimProcess.h"
#include "../../support/TestPace.h"
#include "../../support/WaitFor.h"
#include "Sockets.h"

// Path of the kestamo-sim program, handed to every process these tests start.
extern const char* const kSimProgram;

using namespace kestamo;

namespace {

// The prosody folder named by xmpp_test.sh; empty if the variable is unset, which makes every file
// below resolve to "/name".
QString xmppDir()
{
    return QString::fromLocal8Bit(qgetenv("KESTAMO_XMPP_DIR"));
}

// The trimmed text of a file in that folder, or an empty string when it can't be opened. A missing
// port file therefore gives port 0 through toInt.
QString fileText(const QString& name)
{
    QFile f(xmppDir() + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Drops colons and lowers case, so an openssl-style fingerprint compares equal to the stored one
// and to its form inside dialog text.
QString fingerprintWords(QString text)
{
    text.remove(u':');
    return text.toLower();
}

// kestamo-sim as one of the test server's accounts, bob unless named.
struct BobSim : testing::SimProcess {
    // Which account of the test server the sim signs in as; carol's sim sets this before start().
    QString user = QStringLiteral("bob");

    bool start(const QStringList& args)
    {
        QStringList all{QStringLiteral("net")};
        all << args
            << QStringList{"--xmpp", user + "@kestamo.test", "--password-file", xmppDir() + u'/' + user + ".password",
                           "--server", "127.0.0.1:" + fileText("port"), "--ca", xmppDir() + "/ca.pem"};
        return SimProcess::start(QString::fromUtf8(kSimProgram), all);
    }
    // Waits up to 30 s for the sim to finish.
    bool ended() { return SimProcess::ended(30000); }
};

// The keyring the game sees in these tests.
testing::MemoryKeyring& memoryKeyring()
{
    // One keyring for the whole run, since every backend made by the keyring maker wraps this
    // object; tests that rely on its contents clear it first.
    static testing::MemoryKeyring keyring;
    return keyring;
}

}  // namespace

class InternetWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    // Each test gets a fresh temporary home. The answerer records every box's text; a Play/Decline
    // box takes the next queued answer, and all other boxes, or an empty queue, get Ok.
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        testing::homeIn(*tmp);
        texts.clear();
        invitationAnswers.clear();
        MessageBox::setAnswerer([this](const QString&, const QString& text, BoxButtons buttons) {
            texts << text;
            if (buttons == BoxButtons::PlayDecline && !invitationAnswers.isEmpty())
                return invitationAnswers.takeFirst();
            return BoxAnswer::Ok;
        });
        form1 = testing::openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1));
        // A fast green pace keeps the full matches within the waits below.
        form1->green()->setRunPace(0.02);
    }

    void cleanup()
    {
        // Clears the keyring backend maker, so a test that sets none gets the desktop's own
        // keyring (see anInvitationDeclinedThenOnePlayed).
        net::InternetSession::setKeyringBackendMaker({});
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
    }

    // A wrong password and an untrusted certificate are each told in words;
    // the certificate trusted, alice signs in, hosts in the lobby, and bob's
    // kestamo-sim joins from the room and plays a match to its agreed end,
    // kept as an internet match; the password is in no file of the home.
    void hostInTheLobbyAndPlayToTheEnd()
    {
        // Empty at the start, so the check at 335 can only be met by this run's "remember
        // password".
        memoryKeyring().entries.clear();
        net::InternetSession::setKeyringBackendMaker([] { return std::make_unique<testing::MemoryBackend>(memoryKeyring()); });
        BobSim bob;
        QString wrongPassword, untrusted, trustedFingerprint, signedIn, said;
        int inRoom = 0;
        bool fits = false;
        int step = 0;
        // A small state machine. Each case acts and advances `step`, and every false return means
        // "poll again in 20 ms" (see inTheDialog).
        inTheDialog([&](net::InternetDialog& d) {
            switch (step) {
            case 0:
                // Checks both the frame as shown and the minimum size hint against a 1024 x 768
                // screen.
                fits = d.frameGeometry().width() <= 1024 && d.frameGeometry().height() <= 768 &&
                       d.minimumSizeHint().width() <= 1024 && d.minimumSizeHint().height() <= 768;
                fillAccount(d, fileText("alice.password"));
                d.rememberBox->setChecked(true);
                d.signInButton->click();
                ++step;
                return false;
            case 1:
                // The sign-in button stays disabled while an attempt is under way; only once it is
                // enabled again is the outcome in accountInfo.
                if (!d.signInButton->isEnabled())
                    return false;
                untrusted = d.accountInfo->text();
                // With no trust button the dialog loop ends here; the later captures stay empty,
                // so the checks from 320 on fail and say why.
                if (!d.trustButton->isVisible())
                    return true;
                d.trustButton->click();
                // Read straight after the click, so it checks that the trust was stored at once.
                // Joined with ',' it must equal the single fingerprint at 323.
                trustedFingerprint = net::trustedFingerprints(QStringLiteral("127.0.0.1")).join(u',');
                fillAccount(d, QStringLiteral("not-the-password"));
                d.signInButton->click();
                ++step;
                return false;
            case 2:
                if (!d.signInButton->isEnabled())
                    return false;
                wrongPassword = d.accountInfo->text();
                fillAccount(d, fileText("alice.password"));
                d.signInButton->click();
                ++step;
                return false;
            case 3:
                // Both are needed: the account text says "Signed in", and the chat line is
                // enabled.
                if (!d.accountInfo->text().startsWith(QLatin1String("Signed in")) || !d.chatEdit->isEnabled())
                    return false;
                signedIn = d.accountInfo->text();
                // The room's chat comes back as it was typed.
                d.chatEdit->setText(QStringLiteral("Tom & Jerry: 2 < 3"));
                QTest::keyClick(d.chatEdit, Qt::Key_Return);
                ++step;
                return false;
            case 4:
                if (!d.chatView->toPlainText().contains(QLatin1String("Tom & Jerry: 2 < 3")))
                    return false;
                said = d.chatView->toPlainText();
                // One person in the room, alice herself, before bob joins.
                inRoom = d.peopleList->count();
                d.nameEdit->setText(QStringLiteral("Alice"));
                d.formatBox->setCurrentIndex(0);
                d.shotsBox->setValue(2);
                d.hostButton->click();
                // bob's sim is started only after Host is clicked, so it finds alice's game in the
                // room.
                bob.start({"join", "--room", "kestamo@conference.kestamo.test", "--name", "Bob"});
                ++step;
                return false;
            default:
                return true;
            }
        });
        QVERIFY2(fits, "the Internet Match window does not fit 1024 x 768");
        QVERIFY2(wrongPassword.contains(QLatin1String("password")), qPrintable(wrongPassword));
        // Colons and case are ignored on both sides, so the fingerprint may appear in the message
        // in either form.
        QVERIFY2(fingerprintWords(untrusted).contains(fingerprintWords(fileText("server.fingerprint"))),
                 qPrintable(untrusted));
        QCOMPARE(trustedFingerprint, fingerprintWords(fileText("server.fingerprint")));
        QCOMPARE(signedIn, QStringLiteral("Signed in as alice@kestamo.test"));
        QVERIFY2(said.startsWith(QLatin1String("alice-")), qPrintable(said));
        QCOMPARE(inRoom, 1);
        playToTheEnd();
        // A failed QVERIFY inside playToTheEnd only returns from that helper, so the test must
        // stop here itself.
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(bob.ended(), bob.err.constData());
        QVERIFY2(bob.out.contains("digest="), bob.err.constData());
        QVERIFY(!texts.isEmpty());
        QVERIFY2(texts.last().contains(QLatin1String("The match is over.")), qPrintable(texts.join(u'|')));
        checkKeptAsInternet(QStringLiteral("bob@kestamo.test"));
        // With "remember" checked, the password is kept in the keyring under "Kestamo/" plus the
        // address.
        QCOMPARE(memoryKeyring().entries.value(QStringLiteral("Kestamo/alice@kestamo.test")), fileText("alice.password"));
        // Over, the connection went with the match: the window starts
        // afresh, its password from the keyring, and Close signs out.
        QVERIFY(!form1->networkOn());
        QString offered;
        bool signedOut = false;
        inTheDialog([&](net::InternetDialog& d) {
            // Waits until the reopened window has filled in the password from the keyring.
            if (d.passwordEdit->text().isEmpty())
                return false;
            offered = d.passwordEdit->text();
            signedOut = d.signInButton->isEnabled();
            d.closeButton->click();
            return true;
        });
        QCOMPARE(offered, fileText("alice.password"));
        QVERIFY(signedOut);
        passwordInNoFile(fileText("alice.password"));
    }

    // bob invites alice by address: turned away while only friends may
    // invite her; then declined once, the sim is told and stops; invited
    // again, alice plays.
    void anInvitationDeclinedThenOnePlayed()
    {
        // Trusted beforehand, so this sign-in never stops at the certificate.
        net::trustFingerprint(QStringLiteral("127.0.0.1"), fingerprintWords(fileText("server.fingerprint")));
        invitationAnswers = {BoxAnswer::Cancel, BoxAnswer::Ok};
        // The desktop's own keyring, which answers nothing here.
        preferences::setInternetText("jid", QStringLiteral("alice@kestamo.test"));
        // With "remember password" on, the window consults the keyring at once and reports when
        // none answers.
        preferences::setNetworkChoice("rememberPassword", 1);
        BobSim stranger, first, second;
        int step = 0;
        QString noKeyring, turnedAway;
        inTheDialog([&](net::InternetDialog& d) {
            if (step == 0) {
                // Waits for the keyring message before filling in the account.
                if (!d.accountInfo->text().contains(QLatin1String("keyring")))
                    return false;
                noKeyring = d.accountInfo->text();
                fillAccount(d, fileText("alice.password"));
                d.onlyFriendsBox->setChecked(true);
                d.nameEdit->setText(QStringLiteral("Alice"));
                d.signInButton->click();
                ++step;
                return false;
            }
            if (step == 1) {
                if (!d.accountInfo->text().startsWith(QLatin1String("Signed in")))
                    return false;
                stranger.start({"host", "--opponent", "alice@kestamo.test", "--name", "Bob", "--shots", "2"});
                ++step;
                return false;
            }
            if (step == 2) {
                // bob is in none of alice's roster: turned away, and told in words.
                if (!d.lobbyInfo->text().contains(QLatin1String("turned away")))
                    return false;
                turnedAway = d.lobbyInfo->text();
                // Killed rather than awaited, then given up to 5 s to exit, before the
                // friends-only check is turned off for the next sim.
                stranger.process.kill();
                stranger.process.waitForFinished(5000);
                d.onlyFriendsBox->setChecked(false);
                first.start({"host", "--opponent", "alice@kestamo.test", "--name", "Bob", "--shots", "2"});
                ++step;
                return false;
            }
            if (step == 3) {
                // `first` ends after alice declines; only then does `second` invite again.
                if (first.process.state() != QProcess::NotRunning)
                    return false;
                second.start({"host", "--opponent", "alice@kestamo.test", "--name", "Bob", "--shots", "2"});
                ++step;
                return false;
            }
            return true;
        });
        QCOMPARE(noKeyring, QStringLiteral("No keyring answers on this desktop, so your password is asked for each time."));
        QVERIFY2(turnedAway.startsWith(QLatin1String("An invitation from bob@kestamo.test was turned away")),
                 qPrintable(turnedAway));
        QVERIFY2(first.ended(), first.err.constData());
        // The declined sim's stderr names alice and the refusal (412).
        QVERIFY2(first.err.contains("alice@kestamo.test"), first.err.constData());
        QVERIFY2(first.err.contains("declined the invitation"), first.err.constData());
        const QStringList invitations = texts.filter(QStringLiteral("invites you to a singles match to 2."));
        QCOMPARE(invitations.size(), 2);
        QVERIFY2(invitations.first().startsWith(QLatin1String("Bob invites you")), qPrintable(invitations.first()));
        // A drop in the middle of the first end, taken up again unseen.
        playToTheEnd(3);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(second.ended(), second.err.constData());
        checkKeptAsInternet(QStringLiteral("bob@kestamo.test"));
    }

    // bob's game, shown in the lobby and taken by carol, is watched from the
    // window to its end: listed as playing, watched on the green, kept by
    // nobody here.
    void aGameInTheLobbyIsWatchedToItsEnd()
    {
        net::trustFingerprint(QStringLiteral("127.0.0.1"), fingerprintWords(fileText("server.fingerprint")));
        const QString room = QStringLiteral("kestamo@conference.kestamo.test");
        BobSim bob, carol;
        carol.user = QStringLiteral("carol");
        // bob hosts in the room with watchers allowed, at pace 200.
        QVERIFY(bob.start({"host", "--room", room, "--watchers", "yes", "--name", "Bob", "--shots", "2", "--pace",
                           "200"}));
        // bob's stdout shows "jid=" once it is up; carol joins only after that.
        QVERIFY(test::waitFor([&] { return bob.out.contains("jid="); }, 20000));
        QVERIFY(carol.start({"join", "--room", room, "--name", "Carol", "--pace", "200"}));
        // The match has begun before alice signs in, so the listing at 459 must read "playing".
        QVERIFY(test::waitFor([&] { return carol.err.contains("The match begins"); }, 20000));
        QString listed;
        int step = 0;
        inTheDialog([&](net::InternetDialog& d) {
            if (step == 0) {
                fillAccount(d, fileText("alice.password"));
                d.nameEdit->setText(QStringLiteral("Alice"));
                d.signInButton->click();
                ++step;
                return false;
            }
            if (step == 1) {
                if (d.gamesList->count() == 0)
                    return false;
                listed = d.gamesList->item(0)->text();
                d.gamesList->setCurrentRow(0);
                d.watchButton->click();
                ++step;
                return false;
            }
            return true;
        });
        QVERIFY2(listed.startsWith(QLatin1String("Bob (bob@kestamo.test) - singles to 2")), qPrintable(listed));
        QVERIFY2(listed.endsWith(QLatin1String("watchers allowed - playing")), qPrintable(listed));
        net::NetworkMatch* match = form1->networkMatch();
        // Taking a game from the list makes alice a watcher, not a player.
        QVERIFY(match->watcher());
        QVERIFY(test::waitFor([&] { return !match->isOn(); }, 120000));
        QVERIFY2(test::waitFor([&] { return !texts.isEmpty(); }, 10000), "no box at the match's end");
        QVERIFY2(texts.last().endsWith(QLatin1String("The match you watched is over.")), qPrintable(texts.join(u'|')));
        QVERIFY(bob.ended());
        QVERIFY(carol.ended());
        // A watched match leaves no record file in the home.
        QVERIFY(!QFile::exists(tmp->path() + QStringLiteral("/kestamo/matches.sqlite")));
    }

    // "Create an account..." on a server that lets anyone, then signed in
    // with it; asked again, the same name is refused in so many words.
    void anAccountIsMadeThenSignedIn()
    {
        // A second server whose folder has its own fingerprint and port.
        const QString open = QString::fromLocal8Bit(qgetenv("KESTAMO_XMPP_OPEN_DIR"));
        QFile fp(open + QStringLiteral("/server.fingerprint"));
        QVERIFY(fp.open(QIODevice::ReadOnly));
        QVERIFY(net::trustFingerprint(QStringLiteral("127.0.0.1"), fingerprintWords(QString::fromUtf8(fp.readAll()).trimmed())));
        QFile port(open + QStringLiteral("/port"));
        QVERIFY(port.open(QIODevice::ReadOnly));
        const int openPort = QString::fromUtf8(port.readAll()).trimmed().toInt();
        QString made, taken;
        int step = 0;
        inTheDialog([&](net::InternetDialog& d) {
            // Steps 0 and 2 ask for the same account with the same name; the second request must
            // be refused.
            if (step == 0 || step == 2) {
                d.jidEdit->setText(QStringLiteral("carol@open.test"));
                d.passwordEdit->setText(QStringLiteral("carols-own-words"));
                d.serverEdit->setText(QStringLiteral("127.0.0.1"));
                d.portBox->setValue(openPort);
                // Unchecked, so no keyring is involved in this test.
                d.rememberBox->setChecked(false);
                d.createButton->click();
                ++step;
                return false;
            }
            if (step == 1) {
                if (!d.accountInfo->text().startsWith(QLatin1String("Signed in")))
                    return false;
                made = d.accountInfo->text();
                d.signOutButton->click();
                ++step;
                return false;
            }
            // Reached from step 3 on: waits until the reply is in, meaning Create is enabled again
            // and the text no longer begins with "Asking".
            if (!d.createButton->isEnabled() || d.accountInfo->text().startsWith(QLatin1String("Asking")))
                return false;
            taken = d.accountInfo->text();
            d.closeButton->click();
            return true;
        });
        QCOMPARE(made, QStringLiteral("Signed in as carol@open.test"));
        QVERIFY2(taken.contains(QLatin1String("already taken")), qPrintable(taken));
    }

    // The game stopped in the middle of an internet match (here alice's own
    // kestamo-sim, killed, its session in the game's data folder): started
    // again, the game signs in with the keyring's password and takes the
    // match up with bob, who waited, and it ends agreed on both sides.
    void aMatchTheGameWasPlayingIsTakenUpWhenItStartsAgain()
    {
        // The password is in the keyring before the game starts, so it can sign in again unaided.
        memoryKeyring().entries.clear();
        memoryKeyring().entries[QStringLiteral("Kestamo/alice@kestamo.test")] = fileText("alice.password");
        net::InternetSession::setKeyringBackendMaker([] { return std::make_unique<testing::MemoryBackend>(memoryKeyring()); });
        preferences::setInternetText("jid", QStringLiteral("alice@kestamo.test"));
        preferences::setInternetText("server", QStringLiteral("127.0.0.1"));
        preferences::setNetworkChoice("internetPort", fileText("port").toInt());
        preferences::setNetworkChoice("rememberPassword", 1);
        net::trustFingerprint(QStringLiteral("127.0.0.1"), fingerprintWords(fileText("server.fingerprint")));

        BobSim bob;
        // bob waits for alice as a fixed opponent, at pace 300 with 3 shots.
        QVERIFY(bob.start({"host", "--opponent", "alice@kestamo.test", "--name", "Bob", "--shots", "3", "--pace",
                           "300"}));
        QVERIFY(test::waitFor([&] { return bob.out.contains("jid="); }, 20000));
        // In the game's data folder under the temporary home, where the restarted game looks for
        // an unfinished match.
        const QString session = tmp->path() + QStringLiteral("/kestamo/network-match.session");
        QProcess alice;
        alice.setProgram(QString::fromUtf8(kSimProgram));
        alice.setArguments({"net", "join", "--xmpp", "alice@kestamo.test", "--password-file",
                            xmppDir() + "/alice.password", "--server", "127.0.0.1:" + fileText("port"), "--ca",
                            xmppDir() + "/ca.pem", "--opponent", "bob@kestamo.test", "--name", "Alice", "--pace", "300",
                            "--session", session});
        QByteArray aliceErr;
        connect(&alice, &QProcess::readyReadStandardError, this, [&] { aliceErr += alice.readAllStandardError(); });
        alice.start();
        QVERIFY(test::waitFor([&] { return aliceErr.contains("The match begins"); }, 20000));
        QTest::qWait(1500);
        alice.kill();
        alice.waitForFinished(5000);
        QVERIFY(QFile::exists(session));

        // A new Form1 on the same home and preferences imitates the game being started again.
        delete form1;
        windows() = Windows{};
        form1 = new Form1();
        form1->load();
        form1->show();
        // Success means the game reconnected by itself and is showing the match, with no window
        // opened.
        QVERIFY2(test::waitFor([&] { return form1->networkOn() && form1->networkMatch()->matchShown(); }, 30000),
                 qPrintable(texts.join(u'|')));
        playToTheEnd();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(bob.ended(), bob.err.constData());
        QVERIFY2(bob.out.contains("digest="), bob.err.constData());
        // bob must not report zero resumes, so the match was taken up rather than started afresh.
        QVERIFY2(!bob.out.contains("resumes=0"), (bob.out + bob.err + texts.join(u'|').toUtf8()).constData());
        checkKeptAsInternet(QStringLiteral("bob@kestamo.test"));
        // The session file is removed once the resumed match is over.
        QVERIFY(!QFile::exists(session));
    }

private:
    // Fills alice's address, the given password, and the test server's address and port.
    void fillAccount(net::InternetDialog& d, const QString& password)
    {
        d.jidEdit->setText(QStringLiteral("alice@kestamo.test"));
        d.passwordEdit->setText(password);
        d.serverEdit->setText(QStringLiteral("127.0.0.1"));
        d.portBox->setValue(fileText("port").toInt());
    }

    // File > Internet Match...: `step` runs while the window is up until it returns true.
    void inTheDialog(const std::function<bool(net::InternetDialog&)>& step)
    {
        // The timer starts before the menu is triggered, so it keeps polling while the window is
        // up. After `step` returns true, `done` stops any further steps.
        QTimer filler;
        bool done = false;
        connect(&filler, &QTimer::timeout, this, [&] {
            auto* d = form1->findChild<net::InternetDialog*>();
            if (d && d->isVisible() && !done && step(*d))
                done = true;
        });
        filler.start(20);
        // The menu item must be enabled, since trigger() on a disabled action would open nothing.
        QVERIFY(form1->mnuFileInternet->isEnabled());
        form1->mnuFileInternet->trigger();
    }

    // Played by keys to its end; with `cutAfter`, the game's connection to
    // its server is cut under it once that many bowls are shown.
    void playToTheEnd(int cutAfter = -1)
    {
        // Requires the match already on; the box texts so far are joined into the failure message.
        net::NetworkMatch* match = form1->networkMatch();
        bool cut = false;
        std::size_t cutSockets = 0;
        QVERIFY2(match->isOn(), qPrintable(texts.join(u'|')));
        const qsizetype boxes = texts.size();
        int turn = 0;
        QVERIFY(test::waitFor(
            [&] {
                // Once, after `cutAfter` bowls are shown, every socket to the server's port is
                // shut down in both directions.
                if (!cut && cutAfter >= 0 && match->shown() >= cutAfter) {
                    cut = true;
                    for (int fd : testing::socketsTo(fileText("port").toInt())) {
                        ::shutdown(fd, SHUT_RDWR);
                        ++cutSockets;
                    }
                }
                // Plays alice's bowl by keys whenever it is her turn; `turn` is kept across calls.
                testing::bowlWhenDue(*match, *form1->green(), form1->green(), turn);
                return !match->isOn();
            },
            180000));
        // A requested cut must actually have hit at least one socket.
        QVERIFY(cutAfter < 0 || (cut && cutSockets > 0));
        QVERIFY(!match->fault());
        // The end's box, and the record, come on a turn of their own.
        QVERIFY2(test::waitFor([&] { return texts.size() > boxes; }, 10000), "no box at the match's end");
    }

    void checkKeptAsInternet(const QString& other)
    {
        QString error;
        // readAll fills `error` when it fails, and the message is shown at 622.
        const auto rows = record::MatchDatabase(tmp->path() + QStringLiteral("/kestamo/matches.sqlite")).readAll(&error);
        QVERIFY2(rows, qPrintable(error));
        // Exactly one match kept in this test's home.
        QCOMPARE(rows->size(), std::size_t{1});
        const record::MatchRow& row = rows->front();
        QCOMPARE(QString::fromStdString(std::string(record::modeName(row.mode))), QStringLiteral("internet"));
        QCOMPARE(QString::fromStdString(row.agreement), QStringLiteral("agreed"));
        QCOMPARE(QString::fromStdString(row.peerAddress), other);
        QVERIFY(row.hasLog);
    }

    void passwordInNoFile(const QString& password)
    {
        QVERIFY(!password.isEmpty());
        // Every file under the temporary home, hidden ones and subfolders included.
        QDirIterator it(tmp->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The raw bytes must not contain the UTF-8 password anywhere, or the failure names the
            // file.
            QVERIFY2(!f.readAll().contains(password.toUtf8()), qPrintable(f.fileName()));
        }
    }

    // Recreated in init, so each test has its own home.
    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    // The text of every box shown, in order.
    QStringList texts;
    // Queued answers for Play/Decline boxes, taken from the front.
    QList<BoxAnswer> invitationAnswers;
};

// Creates the application object and runs the private slots, with init and cleanup around each
// test.
QTEST_MAIN(InternetWindowTest)
#include "internet_window_test.moc"
