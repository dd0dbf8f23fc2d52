// The network match on the green, on 127.0.0.1 only: two greens of this
// program playing each other in one process, the game's window against
// kestamo-sim net started as a process, and a lost link taken up again.
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "green/Green.h"
#include "green/Match.h"
#include "net/window/NetworkChat.h"
#include "net/window/NetworkDialog.h"
#include "net/window/NetworkMatch.h"
#include "net/protocol/SessionFile.h"
#include "net/peer/Watcher.h"
#include "net/protocol/Wire.h"
#include "net/link/LinkPair.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/Windows.h"
#include "store/AppData.h"
#include "record/MatchDatabase.h"
#include "replay/MatchLog.h"
#include "replay/ReplayPanel.h"
#include "screens/Form7.h"
#include "store/Settings.h"
#include "startup/Form1.h"
#include "../support/Driving.h"
#include "../support/NetworkDriving.h"
#include "../support/SimProcess.h"
#include "../support/KeptMatches.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;

// kestamo-sim, from the build (tests/CMakeLists.txt, kestamo_test_path).
extern const char* const kSimProgram;

namespace {

// The career's files, byte for byte.
std::map<QString, QByteArray> careerFiles(const QString& root)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(root, {QStringLiteral("data00*")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            out[f.fileName()] = f.readAll();
    }
    return out;
}

// A host on 127.0.0.1 that lets any watcher in, then sends it the first bowl
// of a match with a digest no rules give.
struct LyingHost {
    QTcpServer server;
    net::Lockstep match{{green::Format::singles, 7, true, 0, 1, 5, "Hal", "Ivy"}, 0xab};

    bool listen()
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                const net::MatchSetup& s = match.setup();
                socket->write(net::frameOf(
                    net::Watching{s.format, s.shots, s.interact, s.rink, s.colour1, s.colour2, s.name1}));
                socket->write(net::frameOf(net::Begin{s.name2, "00000000000000ab"}));
                net::ComputerSeat seat(8, 1);
                const net::Delivery d = match.next(seat.choose(match.state(), match.sideDue()));
                socket->write(net::frameOf(d));
                socket->write(net::frameOf(net::Digest{d.seq, std::string(64, '0')}));
            });
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
};

// Matches in the game's match record; none when it was never written.
int keptMatches(const QString& root)
{
    const QString file = root + QStringLiteral("/kestamo/matches.sqlite");
    if (!QFile::exists(file))
        return 0;
    QString error;
    const auto rows = record::MatchDatabase(file).readAll(&error);
    return rows ? static_cast<int>(rows->size()) : -1;
}

// kestamo-sim net with these arguments; its port and code once it prints them.
struct Sim : testing::SimProcess {
    int port = 0;
    QString code;

    bool start(const QStringList& args) { return SimProcess::start(QString::fromUtf8(kSimProgram), args); }
    bool waitForCode()
    {
        const bool ok = test::waitFor([this] { return out.contains("code="); }, 10000);
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("port="))
                port = line.mid(5).toInt();
            if (line.startsWith("code="))
                code = QString::fromLatin1(line.mid(5)).trimmed();
        }
        return ok && port > 0 && !code.isEmpty();
    }
    int value(const char* key) const
    {
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith(QByteArray(key) + '='))
                return line.mid(static_cast<int>(qstrlen(key)) + 1).toInt();
        return -1;
    }
};

// A joiner of the test's own on 127.0.0.1 that shakes hands as the program
// does, under a name it is given, then says what the test tells it.
struct RawJoiner {
    QTcpSocket socket;
    net::FrameReader reader;
    std::string nonce = net::randomHex(32);
    bool begun = false;

    void join(int port, const QString& code, const std::string& name)
    {
        QObject::connect(&socket, &QTcpSocket::connected, [this, code, name] {
            socket.write(net::frameOf(net::Hello{net::kProtocolVersion, KESTAMO_VERSION, net::rulesDigest(), name,
                                                 code.toStdString()}));
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            reader.feed(socket.readAll());
            QByteArray body;
            while (reader.next(body) == net::FrameReader::Next::frame) {
                const net::ReadMessage read = net::readMessage(body);
                if (!read.message)
                    continue;
                if (std::holds_alternative<net::Welcome>(*read.message))
                    socket.write(net::frameOf(net::Commit{net::commitmentOf(nonce)}));
                if (std::holds_alternative<net::Reveal>(*read.message) && !begun) {
                    socket.write(net::frameOf(net::Reveal{nonce}));
                    begun = true;
                }
            }
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    }
    void say(const net::Message& m)
    {
        socket.write(net::frameOf(m));
        socket.flush();
    }
};

// A host of the test's own on 127.0.0.1 that answers a joiner's first frame
// with `answer`, then closes its end.
struct DoorHost {
    QTcpServer server;
    QByteArray answer;

    bool listen()
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                socket->write(answer);
                socket->disconnectFromHost();
            });
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
};

}  // namespace

class NetWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        testing::homeIn(*tmp);
        boxes.clear();
        texts.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            boxes << title;
            texts << text;
            return BoxAnswer::Ok;
        });
    }

    void cleanup()
    {
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
    }

    void twoGreensPlayAWholeMatch_data()
    {
        QTest::addColumn<bool>("inProcess");
        QTest::newRow("tcp") << false;
        QTest::newRow("pair") << true;
    }

    // Two greens, each with its person: every bowl runs on both at its pace,
    // each waits for the other by name, Space hurries nothing, and both come
    // to the lockstep's state bowl by bowl. The windows cannot tell a socket
    // from an in-process pair of links.
    void twoGreensPlayAWholeMatch()
    {
        QFETCH(bool, inProcess);
        const std::shared_ptr<net::LinkPlace> place = inProcess ? std::make_shared<net::LocalPlace>() : nullptr;
        Green g1, g2;
        for (Green* g : {&g1, &g2}) {
            g->show();
            g->setRunPace(0.02);
        }
        net::NetworkMatch m1(g1, &g1);
        net::NetworkMatch m2(g2, &g2);
        int port = 0;
        QString code;
        connect(&m1, &net::NetworkMatch::listening, this, [&](int p, const QString& c) {
            port = p;
            code = c;
        });
        net::PeerOptions ho;
        ho.host = true;
        ho.listen = QHostAddress::LocalHost;
        ho.port = 0;
        ho.name = "Ann";
        ho.setup.format = green::Format::pairs;
        ho.setup.shots = 3;
        ho.place = place;
        QCOMPARE(m1.start(ho), std::string());
        QVERIFY(port > 0);
        QCOMPARE(m1.turnLabel->text(), QStringLiteral("Waiting for a player..."));
        net::PeerOptions jo;
        jo.host = false;
        jo.address = QStringLiteral("127.0.0.1");
        jo.port = port;
        jo.code = code.toStdString();
        jo.name = "Bob";
        jo.place = place;
        QCOMPARE(m2.start(jo), std::string());

        bool ended1 = false, ended2 = false;
        connect(&m1, &net::NetworkMatch::ended, this, [&] { ended1 = true; });
        connect(&m2, &net::NetworkMatch::ended, this, [&] { ended2 = true; });
        QSet<QString> waits1, waits2;
        int turn1 = 0, turn2 = 0, spaces = 0, hurried = 0, strayKeys = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            for (auto [m, g, waits, turn] : {std::tuple{&m1, &g1, &waits1, &turn1}, {&m2, &g2, &waits2, &turn2}}) {
                if (m->matchShown() && m->turnLabel->text().startsWith(QLatin1String("Waiting for")))
                    *waits << m->turnLabel->text();
                if (g->running()) {
                    QTest::keyClick(g, Qt::Key_Space);
                    ++spaces;
                    hurried = std::max(hurried, g->hurriedSteps());
                } else if (m->matchShown() && !m->personDue() && m->isOn()) {
                    // The keys of a side not due move nothing.
                    const int before = g->state().lineFarX;
                    QTest::keyClick(g, Qt::Key_Right);
                    strayKeys += g->state().lineFarX != before;
                }
                testing::bowlWhenDue(*m, *g, g, *turn);
            }
        });
        // A run may last a frame or two, less than the driver's tick: Space
        // is also pressed as each run sets off, and what it hurried is read
        // as the run comes to rest.
        for (Green* g : {&g1, &g2})
            connect(g, &Green::runningChanged, this, [&, g](bool on) {
                if (on) {
                    QTest::keyClick(g, Qt::Key_Space);
                    ++spaces;
                }
                hurried = std::max(hurried, g->hurriedSteps());
            });
        driver.start(5);
        QVERIFY(test::waitFor([&] { return ended1 && ended2; }, 240000));
        driver.stop();

        for (net::NetworkMatch* m : {&m1, &m2}) {
            QVERIFY2(!m->fault(), m->fault() ? m->fault()->c_str() : "");
            QCOMPARE(m->peer()->outcome().kind, net::PeerOutcome::Kind::agreed);
            QCOMPARE(m->shown(), m->peer()->match()->held());
            QVERIFY(m->turnLabel->text().startsWith(QLatin1String("Final: Ann")));
            QCOMPARE(m->scoreName1->text(), QStringLiteral("Ann"));
            QCOMPARE(m->scoreName2->text(), QStringLiteral("Bob"));
        }
        const std::string last = m1.peer()->match()->stateText(m1.peer()->match()->held());
        QCOMPARE(replay::canonicalState(g1.state()), last);
        QCOMPARE(replay::canonicalState(g2.state()), last);
        QVERIFY(green::gameOn(g1.state()) == false);
        QVERIFY(waits1.contains(QStringLiteral("Waiting for Bob")));
        QVERIFY(waits2.contains(QStringLiteral("Waiting for Ann")));
        QVERIFY(spaces > 0);
        QCOMPARE(hurried, 0);
        QCOMPARE(strayKeys, 0);
        // The match over, the greens are their own again.
        QVERIFY(!g1.onDeliver && !g1.onRunEnded);
    }

    // The game's window joins kestamo-sim net through File > Network Match...,
    // plays to the end, keeps the match as network with the other person's
    // name, replays it from the record and leaves the career's files alone.
    void theGameWindowAgainstKestamoSim()
    {
        openWindow();
        const auto career = careerFiles(tmp->path());
        Sim sim;
        QVERIFY(sim.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--format", "singles", "--shots",
                           "3", "--computer", "8", "--pace", "10", "--name", "Simon", "--data", tmp->path() + "/sim"}));
        QVERIFY(sim.waitForCode());

        joinThroughTheDialog(sim.port, sim.code, QStringLiteral("Cleo"));
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY(form1->networkOn());
        QVERIFY(m->matchShown());
        // Kept while it lasts, for a start after a crash.
        QVERIFY(test::waitFor([&] { return QFile::exists(sessionFile()); }, 5000));
        QVERIFY(!form1->mnuFileFriendly->isEnabled());
        QVERIFY(!form1->mnuFileNetwork->isEnabled());
        QCOMPARE(m->namesLabel->text(), QStringLiteral("Simon v Cleo"));
        // Only Cleo, this machine's person, wears the badge.
        const int rink = green->state().Rink;
        QVERIFY(!green->Who[static_cast<std::size_t>(2 * (rink - 1) + 1)]->pixmap().isNull());
        QVERIFY(green->Who[static_cast<std::size_t>(2 * (rink - 1))]->pixmap().isNull());

        playUntilTheEnd(*m);
        QVERIFY(sim.ended());
        QCOMPARE(sim.process.exitCode(), 0);
        QCOMPARE(sim.value("shots1"), green->state().Total1);
        QCOMPARE(sim.value("shots2"), green->state().Total2);
        QVERIFY(boxes.contains(QStringLiteral(" Network Match")));
        QVERIFY2(texts.last().contains(QLatin1String("The match is over")), qPrintable(texts.last()));
        QVERIFY(!QFile::exists(sessionFile()));

        // Kept as network, against Simon, with a log that replays.
        const QString recordFile = tmp->path() + QStringLiteral("/kestamo/matches.sqlite");
        const testing::KeptLogs kept = testing::replayKeptMatches(recordFile);
        QVERIFY2(kept.fault.isEmpty(), qPrintable(kept.fault));
        QCOMPARE(kept.modes, (std::set<std::string>{"network"}));
        record::MatchDatabase db(recordFile);
        QString error;
        const auto rows = db.readAll(&error);
        QVERIFY(rows && rows->size() == 1);
        const record::MatchRow& row = rows->front();
        const bool won = row.shots2 > row.shots1;
        QCOMPARE(record::tallyByOpponent(*rows),
                 (std::vector<record::Tally>{{"Simon", won ? 1 : 0, won ? 0 : 1}}));
        std::string text;
        QVERIFY(db.readLog(row.id, &text, &error));
        const auto log = replay::readMatchText(text).log;
        QVERIFY(log);
        const std::string final = replay::canonicalState(green->state());
        QVERIFY(form1->watchReplay(*log, QStringLiteral("Simon v Cleo")));
        form1->replayPanel()->setSpeed(8);
        green->setRunPace(0);
        QVERIFY(test::waitFor([&] { return form1->replayPanel()->matchOver(); }, 60000));
        QVERIFY(!form1->replayPanel()->fault());
        QCOMPARE(replay::canonicalState(green->state()), final);
        form1->replayPanel()->end();

        QVERIFY(careerFiles(tmp->path()) == career);
        // The next command works.
        QVERIFY(form1->friendlyAllowed());
        form1->playFriendly({7, 1, true, green::Format::singles});
        QVERIFY(form1->friendlyOn());
    }

    // The game hosts; its joiner is killed in the middle of the match. The
    // green shows whom it waits for and the time left; the joiner started
    // again from its session comes back and the match ends agreed.
    void aLostLinkIsShownAndTakenUpAgain()
    {
        openWindow();
        const QString session = tmp->path() + QStringLiteral("/join.session");
        int port = 0;
        QString code;
        hostThroughTheDialog(QStringLiteral("Zo\u00eb "), &port, &code, [&] {
            auto sim = std::make_unique<Sim>();
            sim->start({"net", "join", "--host", "127.0.0.1", "--port", QString::number(port), "--code", code,
                        "--name", "Eve", "--computer", "8", "--pace", "10", "--session", session});
            first = std::move(sim);
        });
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY(m->matchShown());
        QCOMPARE(m->namesLabel->text(), QStringLiteral("Zo\u00eb v Eve"));

        int turn = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] { testing::bowlWhenDue(*m, *green, form1, turn); });
        driver.start(5);
        QVERIFY(test::waitFor([&] { return m->peer()->match()->held() >= 6; }, 60000));
        first->process.kill();
        QVERIFY(first->ended());
        QVERIFY(test::waitFor([&] { return m->linkLabel->text().contains(QLatin1String("s left")); }, 10000));
        const QString lost = m->linkLabel->text();
        QVERIFY2(lost.startsWith(QLatin1String("The link is lost; waiting for Eve (")), qPrintable(lost));
        QVERIFY(form1->networkOn());

        // The record cannot take the match at its end.
        const QString recordFile = tmp->path() + QStringLiteral("/kestamo/matches.sqlite");
        QVERIFY(QDir().mkpath(recordFile));
        Sim again;
        QVERIFY(again.start({"net", "join", "--session", session}));
        QVERIFY(test::waitFor([&] { return m->peer()->linkUp() && m->peer()->resumes() >= 1; }, 15000));
        QVERIFY(test::waitFor([&] { return m->linkLabel->text().isEmpty() || !form1->networkOn(); }, 5000));
        QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 240000));
        driver.stop();
        QVERIFY2(m->peer()->outcome().kind == net::PeerOutcome::Kind::agreed, m->peer()->outcome().message.c_str());
        QVERIFY(again.ended());
        QCOMPARE(again.process.exitCode(), 0);
        QVERIFY(!m->fault());
        QCOMPARE(again.value("shots1"), green->state().Total1);
        first.reset();

        // The match stays in its session, marked agreed, and is kept at the
        // next start once the record can be written.
        QVERIFY2(test::waitFor([&] { return boxes.contains(QStringLiteral(" Match Record")); }, 5000),
                 qPrintable(boxes.join(QLatin1Char('|')) + texts.join(QLatin1Char('|'))));
        const net::SessionRead read = net::loadSession(sessionFile());
        QVERIFY2(read.session, read.error.c_str());
        QCOMPARE(read.session->ended, std::string("agreed"));
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        QVERIFY(QDir(recordFile).removeRecursively());
        texts.clear();
        openWindow();
        QVERIFY(test::waitFor([&] { return !texts.isEmpty(); }, 5000));
        QVERIFY2(texts.front().contains(QLatin1String("The network match with Eve ended before Kestamo stopped")),
                 qPrintable(texts.front()));
        QVERIFY(!QFile::exists(sessionFile()));
        record::MatchDatabase db(recordFile);
        QString error;
        const auto rows = db.readAll(&error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), std::size_t{1});
        QCOMPARE(rows->front().agreement, std::string("agreed"));
        QCOMPARE(rows->front().name2, std::string("Eve"));
        // The name typed with a space after it is kept trimmed, and its log replays.
        std::string text;
        QVERIFY(db.readLog(rows->front().id, &text, &error));
        const auto log = replay::readMatchText(text);
        QVERIFY2(log.log, log.error.c_str());
        QCOMPARE(log.log->settings.side1.name, std::string("Zo\xc3\xab"));
    }

    // Chat between the window and kestamo-sim net: T opens the line, what is
    // typed stays in it (Left moves no aim), Return sends, a line past the
    // limits is refused in words, Escape closes and the green has its keys.
    void chatBothWaysWithItsLimits()
    {
        openWindow();
        Sim sim;
        QVERIFY(sim.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--format", "singles", "--shots",
                           "3", "--computer", "8", "--pace", "10", "--name", "Simon", "--chat",
                           "Hello Cleo, see http://example.invalid", "--data", tmp->path() + "/sim"}));
        QVERIFY(sim.waitForCode());
        joinThroughTheDialog(sim.port, sim.code, QStringLiteral("Cleo"));
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY(m->matchShown());
        net::NetworkChat* chat = m->chat;
        QVERIFY(chat->isVisible());
        QCOMPARE(chat->linesLabel->textFormat(), Qt::PlainText);
        QVERIFY(!chat->linesLabel->openExternalLinks());
        // Beside the panel, clear of the match rink's score boxes.
        const green::MatchState& s = green->state();
        for (int side = 1; side <= 2; ++side) {
            const QRect box = green->Text[static_cast<std::size_t>(2 * (s.Rink - 1) + side - 1)]->geometry();
            QVERIFY(!chat->geometry().intersects(box));
        }
        QVERIFY(test::waitFor(
            [&] { return chat->linesLabel->text().contains(QLatin1String("Simon: Hello Cleo, see http://example.invalid")); },
            20000));

        // Closed, the line takes no keys: T opens it.
        QVERIFY(!chat->isOpen());
        QTest::keyClick(green, Qt::Key_T);
        QVERIFY(chat->isOpen());
        QCOMPARE(form1->focusWidget(), chat->edit);
        QTest::keyClicks(chat->edit, QString(201, QLatin1Char('x')));
        QCOMPARE(chat->edit->text().size(), 200);
        chat->edit->clear();
        QTest::keyClicks(chat->edit, QStringLiteral("<b>bold</b>"));
        QTest::keyClick(chat->edit, Qt::Key_Return);
        QVERIFY2(chat->linesLabel->text().contains(QLatin1String("Not sent: The line holds markup")),
                 qPrintable(chat->linesLabel->text()));
        chat->edit->clear();
        const int aim = s.lineFarX;
        QTest::keyClicks(chat->edit, QStringLiteral("Hi Simon"));
        QTest::keyClick(chat->edit, Qt::Key_Left);
        QTest::keyClick(chat->edit, Qt::Key_Right);
        QCOMPARE(s.lineFarX, aim);
        QTest::keyClick(chat->edit, Qt::Key_Return);
        QVERIFY(chat->edit->text().isEmpty());
        QVERIFY(chat->linesLabel->text().contains(QLatin1String("Cleo: Hi Simon")));
        QVERIFY(test::waitFor([&] { return sim.out.contains("chat Cleo: Hi Simon"); }, 10000));

        // Five lines in ten seconds; the sixth is refused and stays typed.
        for (int i = 2; i <= 6; ++i) {
            QTest::keyClicks(chat->edit, QStringLiteral("line %1").arg(i));
            QTest::keyClick(chat->edit, Qt::Key_Return);
        }
        QVERIFY2(chat->linesLabel->text().contains(QLatin1String("Not sent: At most 5 lines in 10 s")),
                 qPrintable(chat->linesLabel->text()));
        QCOMPARE(chat->edit->text(), QStringLiteral("line 6"));
        QVERIFY(test::waitFor([&] { return sim.out.contains("chat Cleo: line 5"); }, 10000));

        QTest::keyClick(chat->edit, Qt::Key_Escape);
        QVERIFY(!chat->isOpen());
        QCOMPARE(form1->focusWidget(), static_cast<QWidget*>(green));
        QVERIFY(form1->networkOn());
        // The green's keys again: the person aims and bowls the match out.
        QVERIFY(test::waitFor([&] { return m->personDue(); }, 30000));
        const int before = s.lineFarX;
        QTest::keyClick(form1, Qt::Key_Right);
        QVERIFY(s.lineFarX != before);
        playUntilTheEnd(*m);
        QVERIFY(sim.ended());
        QCOMPARE(sim.process.exitCode(), 0);
        QVERIFY(!sim.out.contains("chat Cleo: line 6"));
        // T after the match opens nothing.
        QTest::keyClick(green, Qt::Key_T);
        QVERIFY(!chat->isOpen());
    }

    // The window hosts with watchers allowed: kestamo-sim net watch comes in
    // during the match, follows it to the same final state, and its chat
    // shows on the host's green.
    void theWindowHostsAWatcher()
    {
        openWindow();
        int port = 0;
        QString code;
        hostThroughTheDialog(
            QStringLiteral("Hal"), &port, &code,
            [&] {
                auto sim = std::make_unique<Sim>();
                sim->start({"net", "join", "--host", "127.0.0.1", "--port", QString::number(port), "--code", code,
                            "--name", "Ivy", "--computer", "8", "--pace", "10", "--data", tmp->path() + "/sim"});
                first = std::move(sim);
            },
            true);
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY(m->matchShown());
        // The host's person holds the match after the fourth bowl until the watcher is in.
        int turn = 0;
        bool watched = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (watched || m->peer()->match()->held() < 4)
                testing::bowlWhenDue(*m, *green, form1, turn);
        });
        driver.start(5);
        QVERIFY(test::waitFor([&] { return m->peer()->match()->held() >= 4; }, 60000));
        Sim watcher;
        QVERIFY(watcher.start({"net", "watch", "--host", "127.0.0.1", "--port", QString::number(port), "--code", code,
                               "--name", "Wyn", "--chat", "Lovely bowls"}));
        QVERIFY(test::waitFor([&] { return m->peer()->watchers() == 1; }, 10000));
        QVERIFY(form1->networkOn());
        watched = true;
        QVERIFY(test::waitFor(
            [&] { return m->chat->linesLabel->text().contains(QLatin1String("Wyn (watching): Lovely bowls")); }, 10000));
        QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 240000));
        driver.stop();
        QCOMPARE(m->peer()->outcome().kind, net::PeerOutcome::Kind::agreed);
        QVERIFY(watcher.ended());
        QCOMPARE(watcher.process.exitCode(), 0);
        QCOMPARE(watcher.value("shots1"), green->state().Total1);
        QCOMPARE(watcher.value("shots2"), green->state().Total2);
        QVERIFY(watcher.out.contains("digest=" + QByteArray::fromStdString(m->peer()->outcome().digest)));
        QVERIFY(first->ended());
        first.reset();
    }

    // Two kestamo-sim net players; the window watches from the third end
    // through the dialog. The bowls so far are laid at once and the rest run
    // at their pace; it ends on the players' state, score and digest. Chat
    // goes both ways, its keys deliver nothing, nothing is kept, and the next
    // match starts.
    void theWindowWatchesFromTheThirdEnd()
    {
        openWindow();
        const auto career = careerFiles(tmp->path());
        Sim host, joiner;
        startPlayers(host, joiner, {"--shots", "13", "--chat", "Welcome, watchers", "--chat-watchers", "2"},
                     {"--pace", "150"});
        // A watcher of the test's own says when the third end is on.
        net::WatcherOptions so;
        so.address = QStringLiteral("127.0.0.1");
        so.port = host.port;
        so.code = host.code.toStdString();
        so.name = "Scout";
        net::Watcher scout(so);
        QCOMPARE(scout.start(), std::string());
        QVERIFY(test::waitFor([&] { return scout.match() && scout.match()->end() >= 3; }, 60000));
        const int before = scout.match()->held();

        net::NetworkMatch* m = form1->networkMatch();
        int shownAtFirst = -1, endAtFirst = 0;
        connect(m, &net::NetworkMatch::began, this, [&] {
            shownAtFirst = m->shown();
            endAtFirst = m->watcher() ? m->watcher()->match()->end() : 0;
        });
        // Laying the watched match out asks for no picture it lacks.
        static QStringList said;
        said.clear();
        const QtMessageHandler usual = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { said << text; });
        const QString told = joinThroughTheDialog(host.port, host.code, QStringLiteral("Wyn"), "watchButton");
        qInstallMessageHandler(usual);
        QVERIFY2(said.filter(QStringLiteral(":/pictures/")).isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        QVERIFY2(m->matchShown(), qPrintable(told));
        QVERIFY(m->watcher());
        // The head up close calls the sides by the players' names.
        QCOMPARE(green->sideName(1), QStringLiteral("Hal"));
        QCOMPARE(green->sideName(2), QStringLiteral("Ivy"));
        QVERIFY(form1->networkOn());
        QVERIFY(!form1->mnuFileFriendly->isEnabled());
        QCOMPARE(m->namesLabel->text(), QStringLiteral("Hal v Ivy"));
        // Neither side is the watcher's own.
        for (int i : {0, 1})
            QVERIFY(green->Who[static_cast<std::size_t>(2 * (green->state().Rink - 1) + i)]->pixmap().isNull());
        QCOMPARE(m->scoreName1->text(), QStringLiteral("Hal"));
        QCOMPARE(m->scoreName2->text(), QStringLiteral("Ivy"));
        // The first two ends were laid at once, never run.
        QVERIFY2(shownAtFirst >= before && endAtFirst >= 3,
                 qPrintable(QStringLiteral("%1 laid of %2, end %3").arg(shownAtFirst).arg(before).arg(endAtFirst)));

        // The watcher's keys aim nothing, meter nothing and deliver nothing;
        // its Space hurries nothing.
        QSet<QString> turns;
        int runs = 0, strayKeys = 0, spaces = 0, hurried = 0;
        bool wasRunning = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (!form1->networkOn())
                return;
            turns << m->turnLabel->text();
            QCOMPARE(m->personDue(), false);
            if (green->running()) {
                runs += !wasRunning;
                wasRunning = true;
                QTest::keyClick(green, Qt::Key_Space);
                ++spaces;
                hurried = std::max(hurried, green->hurriedSteps());
                return;
            }
            wasRunning = false;
            const green::MatchState& s = green->state();
            const int aim = s.lineFarX;
            const int shown = m->shown();
            QTest::keyClick(form1, Qt::Key_Right);
            QTest::keyClick(form1, Qt::Key_Return);
            QTest::keyClick(form1, Qt::Key_Return);
            strayKeys += s.lineFarX != aim || (green->running() && m->shown() == shown &&
                                               m->watcher()->match()->held() == shown);
        });
        // A run may be shorter than the driver's tick: each is also met as it
        // sets off, and what it hurried read as it rests.
        const auto meeting = connect(green, &Green::runningChanged, this, [&](bool on) {
            if (on) {
                ++runs;
                QTest::keyClick(green, Qt::Key_Space);
                ++spaces;
            }
            hurried = std::max(hurried, green->hurriedSteps());
        });
        driver.start(5);

        // A player's line reaches the watcher; the watcher's reaches the players.
        QVERIFY(test::waitFor(
            [&] { return m->chat->linesLabel->text().contains(QLatin1String("Hal: Welcome, watchers")); }, 20000));
        QTest::keyClick(green, Qt::Key_T);
        QVERIFY(m->chat->isOpen());
        QTest::keyClicks(m->chat->edit, QStringLiteral("Fine bowling"));
        QTest::keyClick(m->chat->edit, Qt::Key_Return);
        QTest::keyClick(m->chat->edit, Qt::Key_Escape);
        QVERIFY(test::waitFor([&] { return host.out.contains("chat Wyn (watching): Fine bowling"); }, 10000));
        QVERIFY(test::waitFor([&] { return joiner.out.contains("chat Wyn (watching): Fine bowling"); }, 10000));

        QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 240000));
        QVERIFY(test::waitFor([&] { return boxes.contains(QStringLiteral(" Network Match")); }, 5000));
        driver.stop();
        disconnect(meeting);
        QVERIFY(host.ended());
        QVERIFY(joiner.ended());
        QCOMPARE(host.process.exitCode(), 0);
        QCOMPARE(joiner.process.exitCode(), 0);

        const net::Watcher& w = *m->watcher();
        QVERIFY2(!m->fault(), m->fault() ? m->fault()->c_str() : "");
        QCOMPARE(w.outcome().kind, net::WatchOutcome::Kind::agreed);
        QVERIFY2(w.match()->end() >= 4, qPrintable(QString::number(w.match()->end())));
        QCOMPARE(m->shown(), w.match()->held());
        QCOMPARE(replay::canonicalState(green->state()), w.match()->stateText(w.match()->held()));
        QCOMPARE(host.value("shots1"), green->state().Total1);
        QCOMPARE(host.value("shots2"), green->state().Total2);
        QCOMPARE(joiner.value("shots1"), green->state().Total1);
        QVERIFY(host.out.contains("digest=" + QByteArray::fromStdString(w.outcome().digest) + '\n'));
        QVERIFY(joiner.out.contains("digest=" + QByteArray::fromStdString(w.outcome().digest) + '\n'));
        QVERIFY(runs > 0);
        QCOMPARE(strayKeys, 0);
        QVERIFY(spaces > 0);
        QCOMPARE(hurried, 0);
        QVERIFY(turns.contains(QStringLiteral("Hal bowls")) || turns.contains(QStringLiteral("Ivy bowls")));
        const QString final = QStringLiteral("Hal %1 - %2 Ivy").arg(green->state().Total1).arg(green->state().Total2);
        QVERIFY2(texts.last().startsWith(final), qPrintable(texts.last()));

        nothingKeptAndTheNextMatchStarts(career);
    }

    // Leaving while watching asks first: Cancel keeps watching, whichever way
    // it was asked; OK lets go, and the players go on to end agreed. Nothing
    // is kept, no box follows, and the next match starts.
    void aWatcherLeavesAndTheMatchGoesOn()
    {
        openWindow();
        const auto career = careerFiles(tmp->path());
        Sim host, joiner;
        startPlayers(host, joiner, {"--shots", "5"}, {"--pace", "100"});
        const QString told = joinThroughTheDialog(host.port, host.code, QStringLiteral("Wyn"), "watchButton");
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY2(m->matchShown(), qPrintable(told));

        BoxAnswer answer = BoxAnswer::Cancel;
        MessageBox::setAnswerer([&](const QString& title, const QString& text, BoxButtons) {
            boxes << title;
            texts << text;
            return answer;
        });
        const std::vector<std::pair<const char*, std::function<void()>>> ways{
            {"Leave", [&] { m->leaveButton->click(); }},
            {"New Game", [&] { form1->mnuFileNewGame->trigger(); }},
            {"Exit", [&] { form1->mnuFileExit->trigger(); }},
            {"closing the window", [&] { form1->close(); }},
        };
        for (const auto& [way, ask] : ways) {
            const auto asked = boxes.size();
            ask();
            QVERIFY2(test::waitFor([&] { return boxes.size() > asked; }, 5000), way);
            QVERIFY2(texts.last().startsWith(QLatin1String("Stop watching Hal v Ivy?")), qPrintable(texts.last()));
            QVERIFY2(form1->networkOn() && m->watcher()->outcome().kind == net::WatchOutcome::Kind::watching, way);
            QVERIFY2(form1->isVisible() && !form1->ending(), way);
        }

        answer = BoxAnswer::Ok;
        const auto asked = boxes.size();
        QCOMPARE(m->leaveButton->text(), QStringLiteral("Stop Watching"));
        m->leaveButton->click();
        QVERIFY(!form1->networkOn());
        QVERIFY(!m->isVisible());
        QVERIFY(host.ended());
        QVERIFY(joiner.ended());
        QCOMPARE(host.process.exitCode(), 0);
        QCOMPARE(joiner.process.exitCode(), 0);
        QVERIFY(host.errSoFar().contains("Wyn stopped watching"));
        QCOMPARE(boxes.size(), asked + 1);
        QVERIFY(!green::matchInProgress(green->state()));
        nothingKeptAndTheNextMatchStarts(career);
    }

    // Watching that ends without the players' result says why in a box,
    // takes the match off the green, keeps nothing, and the next match starts.
    void watchingEndsWithItsReason_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the host's link lost") << "host" << QStringLiteral("Watching ended: The host closed the link");
        QTest::newRow("a player gone") << "joiner"
                                       << QStringLiteral("Watching ended: The match ended without a result: ");
        QTest::newRow("a digest that disagrees")
            << "digest" << QStringLiteral("Watching ended: The match watched disagrees with the host's at end 1, bowl 1");
    }
    void watchingEndsWithItsReason()
    {
        QFETCH(QString, gone);
        QFETCH(QString, reason);
        openWindow();
        const auto career = careerFiles(tmp->path());
        Sim host, joiner;
        LyingHost liar;
        int port = 0;
        QString code;
        if (gone == QLatin1String("digest")) {
            QVERIFY(liar.listen());
            port = liar.server.serverPort();
            code = QStringLiteral("ABCDEF");
        } else {
            startPlayers(host, joiner, {"--shots", "25"}, {"--pace", "100", "--abandon-after", "1"});
            port = host.port;
            code = host.code;
        }
        const QString told = joinThroughTheDialog(port, code, QStringLiteral("Wyn"), "watchButton");
        net::NetworkMatch* m = form1->networkMatch();
        if (gone != QLatin1String("digest")) {
            QVERIFY2(m->matchShown(), qPrintable(told));
            const int held = m->watcher()->match()->held();
            QVERIFY(test::waitFor([&] { return m->shown() > held; }, 20000));
            (gone == QLatin1String("host") ? host : joiner).process.kill();
        }
        QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 30000));
        QVERIFY(test::waitFor([&] { return boxes.contains(QStringLiteral(" Network Match")); }, 5000));
        QVERIFY2(texts.last().startsWith(reason), qPrintable(texts.last()));
        QVERIFY(!m->isVisible());
        QVERIFY(!green::matchInProgress(green->state()));
        nothingKeptAndTheNextMatchStarts(career);
    }

    // A watcher the host turns away is told why in words, and may try again.
    void aRefusedWatcherIsToldWhy_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("rightCode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong code") << true << false << QStringLiteral("The host refused: Wrong join code");
        QTest::newRow("no watchers") << false << true
                                     << QStringLiteral("The host refused: The host does not allow watchers");
    }
    void aRefusedWatcherIsToldWhy()
    {
        QFETCH(bool, allowed);
        QFETCH(bool, rightCode);
        QFETCH(QString, reason);
        openWindow();
        Sim host;
        QVERIFY(host.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--name", "Hal", "--watchers",
                            allowed ? "yes" : "no", "--data", tmp->path() + "/host"}));
        QVERIFY(host.waitForCode());
        QString code = host.code;
        if (!rightCode)
            code[0] = code[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        const QString told = joinThroughTheDialog(host.port, code, QStringLiteral("Wyn"), "watchButton");
        QCOMPARE(told, reason);
        QVERIFY(!form1->networkOn());
        QVERIFY(!form1->networkMatch()->matchShown());
        QCOMPARE(keptMatches(tmp->path()), 0);
        // The host still waits for its player.
        QCOMPARE(host.process.state(), QProcess::Running);
        QVERIFY(form1->friendlyAllowed());
    }

    // On a 1024 x 768 screen the dialog fits, and the Join tab shows every
    // control, watching included, whole.
    void theDialogFitsASmallScreen()
    {
        openWindow();
        QStringList problems;
        inTheDialog([&](net::NetworkDialog& d) {
            d.tabs->setCurrentIndex(1);
            d.adjustSize();
            if (d.frameGeometry().width() > 1024 || d.frameGeometry().height() > 768)
                problems << QStringLiteral("the dialog is %1 x %2").arg(d.frameGeometry().width()).arg(d.frameGeometry().height());
            QWidget* page = d.tabs->currentWidget();
            const QRect inside(QPoint(0, 0), page->size());
            for (const char* name : {"gamesList", "addressEdit", "joinPortBox", "codeEdit", "joinButton", "watchButton"}) {
                auto* w = page->findChild<QWidget*>(QString::fromLatin1(name));
                if (!w || !w->isVisible())
                    problems << QStringLiteral("%1 is not shown").arg(QLatin1String(name));
                else if (!inside.contains(QRect(w->mapTo(page, QPoint(0, 0)), w->size())) || w->width() < 40)
                    problems << QStringLiteral("%1 is cut").arg(QLatin1String(name));
            }
            d.cancelButton->click();
            return true;
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
    }

    // A name the one name rule refuses is told in the dialog's own words, and
    // nothing is hosted; the dialog still fits a small screen.
    void aNameTheRuleRefusesIsToldInTheDialog()
    {
        openWindow();
        const QString told = QStringLiteral(
            "Your name must be 1 to 24 printable characters, without a space at either end or any control or "
            "bidirectional character.");
        QStringList problems;
        inTheDialog([&](net::NetworkDialog& d) {
            d.tabs->setCurrentIndex(0);
            for (const QString& name : {QStringLiteral("Ann") + QChar(0x202e) + QStringLiteral("eL"),
                                        QStringLiteral("A\tB"), QStringLiteral("   "), QString(25, QLatin1Char('x'))}) {
                d.nameEdit->setMaxLength(100);  // as a pasted name may come
                d.nameEdit->setText(name);
                d.hostButton->click();
                if (d.hostInfo->text() != told)
                    problems << QStringLiteral("%1: %2").arg(name, d.hostInfo->text());
            }
            QCoreApplication::sendPostedEvents();
            d.adjustSize();
            if (d.frameGeometry().width() > 1024 || d.frameGeometry().height() > 768)
                problems << QStringLiteral("the dialog is %1 x %2").arg(d.frameGeometry().width()).arg(d.frameGeometry().height());
            // The whole reason shows, however the label wraps it.
            if (d.hostInfo->height() < d.hostInfo->heightForWidth(d.hostInfo->width()))
                problems << QStringLiteral("the reason is cut: %1 of %2 pixels high")
                                .arg(d.hostInfo->height())
                                .arg(d.hostInfo->heightForWidth(d.hostInfo->width()));
            if (const QByteArray shot = qgetenv("KESTAMO_SHOT"); !shot.isEmpty())
                d.grab().save(QString::fromLocal8Bit(shot));
            d.cancelButton->click();
            return true;
        });
        QVERIFY(test::waitFor([&] { return !form1->findChild<net::NetworkDialog*>() ||
                                             !form1->findChild<net::NetworkDialog*>()->isVisible(); }, 5000));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
        QVERIFY(!form1->networkOn());
    }

    // Leaving asks first; Cancel keeps the match, OK tells the other side,
    // which ends it as abandoned, and the green is free again.
    void leavingAsksAndTellsTheOtherSide()
    {
        openWindow();
        Sim sim;
        QVERIFY(sim.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--computer", "8", "--pace", "10",
                           "--name", "Fay", "--data", tmp->path() + "/sim"}));
        QVERIFY(sim.waitForCode());
        joinThroughTheDialog(sim.port, sim.code, QStringLiteral("Gus"));
        QVERIFY(form1->networkOn());

        BoxAnswer answer = BoxAnswer::Cancel;
        MessageBox::setAnswerer([&](const QString& title, const QString& text, BoxButtons) {
            boxes << title;
            texts << text;
            return answer;
        });
        form1->mnuFileNewGame->trigger();
        QVERIFY(form1->networkOn());
        QVERIFY(texts.last().contains(QLatin1String("Leave the network match with Fay")));
        const auto asked = boxes.size();
        form1->close();
        QVERIFY(test::waitFor([&] { return boxes.size() > asked; }, 5000));
        QVERIFY(form1->networkOn());
        QVERIFY(!form1->ending());

        answer = BoxAnswer::Ok;
        QVERIFY(form1->leaveNetworkMatch());
        QVERIFY(!form1->networkOn());
        QVERIFY(sim.ended());
        QCOMPARE(sim.process.exitCode(), 1);
        const QByteArray said = sim.errSoFar();
        // The other side's person is told who left, by name.
        QVERIFY2(said.contains("The other side stopped the match: Gus left the match"), said.constData());
        QVERIFY(!green::matchInProgress(green->state()));
        QVERIFY(form1->friendlyAllowed());
        QVERIFY(form1->mnuFileNetwork->isEnabled());
        // The one who left keeps nothing to take up at the next start.
        QVERIFY(!QFile::exists(sessionFile()));
    }

    // The game killed in the middle of an end, as joiner or as host, and
    // started again at once: it takes the match up where the session has it,
    // lays the bowls played so far, and plays on to an agreed end.
    void aKilledGameTakesItsMatchUpAgain_data()
    {
        QTest::addColumn<bool>("host");
        QTest::newRow("the game joins") << false;
        QTest::newRow("the game hosts") << true;
    }
    void aKilledGameTakesItsMatchUpAgain()
    {
        QFETCH(bool, host);
        QProcess game;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTAMO_KILLED_HOME"), tmp->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Sim other;
        const QString otherData = tmp->path() + QStringLiteral("/sim");
        if (!host) {
            QVERIFY(other.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--format", "singles",
                                 "--shots", "3", "--computer", "8", "--pace", "50", "--name", "Simon", "--data",
                                 otherData}));
            QVERIFY(other.waitForCode());
            env.insert(QStringLiteral("KESTAMO_KILLED_JOIN"),
                       QStringLiteral("%1 %2").arg(other.port).arg(other.code));
        }
        game.setProcessEnvironment(env);
        QByteArray gameOut;
        connect(&game, &QProcess::readyReadStandardOutput, this, [&] { gameOut += game.readAllStandardOutput(); });
        game.start(QCoreApplication::applicationFilePath(), {QStringLiteral("theGameToBeKilled")});
        QVERIFY(game.waitForStarted(5000));
        if (host) {
            QVERIFY2(test::waitFor([&] { return gameOut.contains("hosting "); }, 30000), gameOut.constData());
            const QList<QByteArray> words = gameOut.mid(gameOut.indexOf("hosting ")).split('\n').front().split(' ');
            QCOMPARE(words.size(), 3);
            QVERIFY(other.start({"net", "join", "--host", "127.0.0.1", "--port", QString::fromLatin1(words[1]),
                                 "--code", QString::fromLatin1(words[2]), "--name", "Simon", "--computer", "8",
                                 "--pace", "50", "--data", otherData}));
        }
        // Killed once the session holds five bowls: the middle of the first end.
        QVERIFY(test::waitFor(
            [&] {
                const net::SessionRead read = net::loadSession(sessionFile());
                return read.session && read.session->deliveries.size() >= 5;
            },
            60000));
        game.kill();
        QVERIFY(game.waitForFinished(5000));
        const net::SessionRead left = net::loadSession(sessionFile());
        QVERIFY2(left.session, left.error.c_str());
        QVERIFY(left.session->ended.empty());

        openWindow();
        const auto career = careerFiles(tmp->path());
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY(test::waitFor([&] { return form1->networkOn() && m->matchShown(); }, 10000));
        QVERIFY(m->shown() >= 5);
        QCOMPARE(m->nameOf(host ? 2 : 1), QStringLiteral("Simon"));
        QVERIFY(test::waitFor([&] { return m->peer()->linkUp(); }, 20000));
        playUntilTheEnd(*m);
        QVERIFY(other.ended());
        QCOMPARE(other.process.exitCode(), 0);
        QCOMPARE(other.value("shots1"), green->state().Total1);
        QCOMPARE(other.value("shots2"), green->state().Total2);
        QVERIFY(other.out.contains("digest=" + QByteArray::fromStdString(m->peer()->outcome().digest)));

        // One match in the record, agreed, and nothing left to take up.
        record::MatchDatabase db(tmp->path() + QStringLiteral("/kestamo/matches.sqlite"));
        QString error;
        const auto rows = db.readAll(&error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), std::size_t{1});
        QCOMPARE(rows->front().agreement, std::string("agreed"));
        QVERIFY(!QFile::exists(sessionFile()));
        QVERIFY(careerFiles(tmp->path()) == career);
    }

    // Played only as the process aKilledGameTakesItsMatchUpAgain kills: the
    // game's window joins (or hosts, printing its port and code) and bowls
    // until it is killed.
    void theGameToBeKilled()
    {
        const QString home = qEnvironmentVariable("KESTAMO_KILLED_HOME");
        if (home.isEmpty())
            QSKIP("played as a process of its own by aKilledGameTakesItsMatchUpAgain");
        qputenv("XDG_DATA_HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
        setDataFolder(home.toStdString() + "/kestamo/");
        openWindow();
        const QStringList join = qEnvironmentVariable("KESTAMO_KILLED_JOIN").split(QLatin1Char(' '));
        if (join.size() == 2) {
            joinThroughTheDialog(join[0].toInt(), join[1], QStringLiteral("Cleo"));
        } else {
            int port = 0;
            QString code;
            hostThroughTheDialog(QStringLiteral("Cleo"), &port, &code, [&] {
                std::printf("hosting %d %s\n", port, qPrintable(code));
                std::fflush(stdout);
            });
        }
        net::NetworkMatch* m = form1->networkMatch();
        int turn = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] { testing::bowlWhenDue(*m, *green, form1, turn); });
        driver.start(5);
        QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 240000));
        QFAIL("the match ended before the game was killed");
    }

    // A session the game cannot take up is kept as far as it went, and
    // never twice; a damaged one is put aside; one the record cannot take
    // stays for the next start.
    void aSessionNotTakenUpIsKeptAsFarAsItWent()
    {
        struct Case {
            const char* name;
            std::string ended;
            qint64 ageMs;
            const char* says;
            const char* keptAs;
        };
        const Case cases[] = {
            {"older than the wait", "", 120000, "cannot be taken up again: Ivy waits only 90 s for a game to come back",
             "abandoned"},
            {"ended before the record had it", "agreed", 1000, "ended before Kestamo stopped", "agreed"},
            {"the other left before the record had it", "abandoned", 1000, "ended before Kestamo stopped",
             "abandoned"},
        };
        openWindow();
        const QString recordFile = tmp->path() + QStringLiteral("/kestamo/matches.sqlite");
        std::size_t kept = 0;
        for (const Case& c : cases) {
            net::Session session = playedSession(12);
            session.savedAt = QDateTime::currentMSecsSinceEpoch() - c.ageMs;
            session.ended = c.ended;
            session.finishedAt = QStringLiteral("2026-12-14T10:00:%1Z").arg(kept, 2, 10, QLatin1Char('0')).toStdString();
            // The second time the record already holds it.
            for (int time = 1; time <= 2; ++time) {
                QVERIFY(net::saveSession(sessionFile(), session).empty());
                texts.clear();
                QVERIFY(!form1->takeUpNetworkSession());
                QVERIFY2(!form1->networkOn(), c.name);
                QCOMPARE(texts.size(), 1);
                QVERIFY2(texts.front().contains(QLatin1String(c.says)), qPrintable(texts.front()));
                const auto played = net::rebuildMatch(session).match;
                QVERIFY(texts.front().contains(QStringLiteral("Hal %1 - %2 Ivy")
                                                   .arg(played->state().Total1)
                                                   .arg(played->state().Total2)));
                QVERIFY2(!QFile::exists(sessionFile()), c.name);
            }
            // Said in a bowler's words the first time, as the record's Agreement column has it.
            QVERIFY2(!texts.front().contains(QLatin1String("the other side")), qPrintable(texts.front()));
            QVERIFY2(texts.front().contains(QLatin1String(std::string_view(c.keptAs) == "agreed"
                                                              ? "both games agree on the result"
                                                              : "it was not played to the end")),
                     qPrintable(texts.front()));
            ++kept;
            record::MatchDatabase db(recordFile);
            QString error;
            const auto rows = db.readAll(&error);
            QVERIFY2(rows, qPrintable(error));
            QCOMPARE(rows->size(), kept);
            const record::MatchRow& row = rows->back();
            QCOMPARE(row.agreement, std::string(c.keptAs));
            QCOMPARE(row.mode, record::Mode::Network);
            QCOMPARE(row.name2, std::string("Ivy"));
            QVERIFY(row.hasLog);
        }

        // Damaged: put aside whole, with its name in the box.
        QFile damaged(sessionFile());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("\xa1\x64kind");
        damaged.close();
        texts.clear();
        QVERIFY(!form1->takeUpNetworkSession());
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.front().contains(sessionFile() + QStringLiteral(".damaged")), qPrintable(texts.front()));
        QVERIFY(!QFile::exists(sessionFile()));
        QFile aside(sessionFile() + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("\xa1\x64kind"));

        // Young enough, but its port is taken now: kept as abandoned, saying why.
        {
            QTcpServer taken;
            QVERIFY(taken.listen(QHostAddress::Any, 0));
            net::Session session = playedSession(6);
            session.port = taken.serverPort();
            session.savedAt = QDateTime::currentMSecsSinceEpoch();
            QVERIFY(net::saveSession(sessionFile(), session).empty());
            texts.clear();
            QVERIFY(!form1->takeUpNetworkSession());
            QVERIFY(!form1->networkOn());
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.front().contains(
                         QStringLiteral("cannot be taken up again: cannot listen on port %1").arg(session.port)),
                     qPrintable(texts.front()));
            QVERIFY2(texts.front().contains(QLatin1String("marked \"abandoned\": it was not played to the end")),
                     qPrintable(texts.front()));
            QVERIFY(!QFile::exists(sessionFile()));
        }

        // The record cannot be written: the session stays for the next start.
        QVERIFY(QFile::remove(recordFile));
        QVERIFY(QDir().mkpath(recordFile));
        net::Session session = playedSession(5);
        session.savedAt = QDateTime::currentMSecsSinceEpoch() - 120000;
        QVERIFY(net::saveSession(sessionFile(), session).empty());
        boxes.clear();
        QVERIFY(!form1->takeUpNetworkSession());
        QVERIFY(boxes.contains(QStringLiteral(" Match Record")));
        QVERIFY(QFile::exists(sessionFile()));
        QCOMPARE(net::loadSession(sessionFile()).session, std::optional<net::Session>(session));

        // The next command works.
        QVERIFY(form1->friendlyAllowed());
        form1->playFriendly({7, 1, true, green::Format::singles});
        QVERIFY(form1->friendlyOn());
    }

    // A join that ends at the door, every way it can, ends inside the
    // joiner's own socket handling: the dialog says why and stays usable,
    // and nothing of the link is freed while its socket still runs.
    void aJoinEndedAtTheDoorSaysWhy_data()
    {
        QTest::addColumn<QString>("door");
        QTest::addColumn<QString>("told");
        QTest::newRow("a wrong code") << "code" << QStringLiteral("The host refused: Wrong join code");
        QTest::newRow("nobody listening") << "nobody" << QStringLiteral("Cannot reach the host: Connection refused");
        QTest::newRow("cut in the middle of a frame")
            << "cut" << QStringLiteral("The link was lost before the match began: the host closed the link");
        QTest::newRow("the host leaves") << "stop"
                                         << QStringLiteral("The match with the host has stopped: the host went home.");
    }
    void aJoinEndedAtTheDoorSaysWhy()
    {
        QFETCH(QString, door);
        QFETCH(QString, told);
        openWindow();
        Sim sim;
        DoorHost fake;
        int port = 0;
        QString code = QStringLiteral("ABCDEF");
        if (door == QLatin1String("code")) {
            QVERIFY(sim.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--name", "Hal", "--data",
                               tmp->path() + "/sim"}));
            QVERIFY(sim.waitForCode());
            port = sim.port;
            code = sim.code;
            code[0] = code[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        } else if (door == QLatin1String("nobody")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        } else {
            fake.answer = door == QLatin1String("cut") ? net::frameOf(net::Stop{"a reason cut short"}).left(7)
                                                       : net::frameOf(net::Stop{"the host went home"});
            QVERIFY(fake.listen());
            port = fake.server.serverPort();
        }
        QCOMPARE(joinThroughTheDialog(port, code, QStringLiteral("Cleo")), told);
        QVERIFY(!form1->networkOn());
        QVERIFY(!form1->networkMatch()->matchShown());
        QCOMPARE(keptMatches(tmp->path()), 0);
        QVERIFY(!QFile::exists(sessionFile()));
        // Once the event loop has let the link go, the next match starts.
        QTest::qWait(50);
        QVERIFY(form1->friendlyAllowed());
        form1->playFriendly({7, 1, true, green::Format::singles});
        QVERIFY(form1->friendlyOn());
    }

    // A name and a stop reason from the other machine are shown as they were
    // typed, never as markup: in the panel, the score names and the end's box.
    void markupFromTheOtherSideIsShownAsTyped()
    {
        openWindow();
        const std::string name = "<h1><u>Mallory</u></h1>";
        const std::string reason = "<a href=\"http://x\">click</a>";
        int port = 0;
        QString code;
        RawJoiner mallory;
        hostThroughTheDialog(QStringLiteral("Hal"), &port, &code,
                             [&] { mallory.join(port, code, name); });
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY(test::waitFor([&] { return m->matchShown(); }, 10000));
        const QString shown = QString::fromStdString(name);
        QCOMPARE(m->namesLabel->text(), QStringLiteral("Hal v ") + shown);
        for (QLabel* l : {m->namesLabel, m->turnLabel, m->linkLabel, m->scoreName2, m->chat->linesLabel})
            QCOMPARE(l->textFormat(), Qt::PlainText);

        // The real box, read while it is up.
        MessageBox::setAnswerer({});
        QString boxText;
        Qt::TextFormat boxFormat = Qt::AutoText;
        QString labelText;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxText = box->text();
            boxFormat = box->textFormat();
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                labelText = label->textFormat() == Qt::PlainText ? label->text() : QString();
            box->accept();
        });
        closer.start(20);
        mallory.say(net::Stop{reason});
        QVERIFY(test::waitFor([&] { return !boxText.isEmpty(); }, 10000));
        closer.stop();
        QCOMPARE(boxFormat, Qt::PlainText);
        QVERIFY2(boxText.contains(QStringLiteral("The match with %1 has stopped: %2.")
                                      .arg(QString::fromStdString(name), QString::fromStdString(reason))),
                 qPrintable(boxText));
        // Stopped before a bowl: nothing is kept, and the box claims nothing.
        QVERIFY2(!boxText.contains(QLatin1String("match record")), qPrintable(boxText));
        QCOMPARE(labelText, boxText);
        QCOMPARE(m->scoreName2->text(),
                 m->scoreName2->fontMetrics().elidedText(shown, Qt::ElideRight, m->scoreName2->width()));
    }

    // Once the match has ended for both sides, every way out while its last
    // bowl still shows asks nothing, and the match is kept as agreed.
    void leavingAfterTheEndKeepsTheMatch_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Leave Match") << "leave";
        QTest::newRow("Exit") << "exit";
        QTest::newRow("New Game") << "new";
        QTest::newRow("Game Setup") << "setup";
    }
    void leavingAfterTheEndKeepsTheMatch()
    {
        QFETCH(QString, way);
        openWindow();
        Sim sim;
        QVERIFY(sim.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--format", "singles", "--shots",
                           "1", "--computer", "8", "--pace", "10", "--name", "Simon", "--data", tmp->path() + "/sim"}));
        QVERIFY(sim.waitForCode());
        joinThroughTheDialog(sim.port, sim.code, QStringLiteral("Cleo"));
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY(m->matchShown());
        green->setRunPace(0.2);
        // The last bowl is held on its way while the two sides agree.
        int turn = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (m->peer()->match()->over()) {
                if (green->running())
                    green->pauseRun(true);
                return;
            }
            testing::bowlWhenDue(*m, *green, form1, turn);
        });
        driver.start(5);
        QVERIFY(test::waitFor([&] { return m->peer()->outcome().kind != net::PeerOutcome::Kind::playing; }, 120000));
        driver.stop();
        QCOMPARE(m->peer()->outcome().kind, net::PeerOutcome::Kind::agreed);
        // Then it comes to rest, and the end's count is shown a long while.
        const auto slow = connect(green, &Green::runningChanged, this, [&](bool on) {
            if (!on)
                green->setRunPace(20);
        });
        green->pauseRun(false);
        const bool resting =
            test::waitFor([&] { return !green->running() && form1->mnuFileNewGame->isEnabled(); }, 20000);
        disconnect(slow);
        QVERIFY(resting);
        QVERIFY(form1->networkOn());
        QVERIFY(QFile::exists(sessionFile()));

        texts.clear();
        QTimer setupCloser;
        connect(&setupCloser, &QTimer::timeout, this, [] {
            if (auto* modal = QApplication::activeModalWidget())
                modal->hide();
        });
        setupCloser.start(20);
        if (way == QLatin1String("leave"))
            m->leaveButton->click();
        else if (way == QLatin1String("exit")) {
            // The program's own loop, which Exit ends.
            QTimer::singleShot(0, form1->mnuFileExit, &QAction::trigger);
            QTimer watchdog;
            watchdog.setSingleShot(true);
            connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(7); });
            watchdog.start(10000);
            QCOMPARE(QCoreApplication::exec(), 0);
        } else if (way == QLatin1String("new"))
            form1->mnuFileNewGame->trigger();
        else
            form1->mnuFileLoadGame->trigger();
        QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 5000));
        setupCloser.stop();
        QVERIFY2(texts.filter(QStringLiteral("abandoned")).isEmpty() && texts.filter(QStringLiteral("Leave")).isEmpty(),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(sim.ended());
        QCOMPARE(sim.process.exitCode(), 0);
        record::MatchDatabase db(tmp->path() + QStringLiteral("/kestamo/matches.sqlite"));
        QString error;
        const auto rows = db.readAll(&error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), std::size_t{1});
        QCOMPARE(rows->front().agreement, std::string("agreed"));
        QCOMPARE(rows->front().name1, std::string("Simon"));
        QVERIFY(!QFile::exists(sessionFile()));
        if (way == QLatin1String("exit"))
            QVERIFY(form1->ending());
    }

    // The meter starts from nothing at every press of Return: each of a
    // network match's bowls, and a friendly match's first after a watched
    // match or a replay left the meter standing at their last bowl's weight.
    // A watched match's meter shows each bowl's weight, and nothing between.
    void theMeterStartsFromNothing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("a network match") << "network";
        QTest::newRow("a watched match, then a friendly one") << "watched";
        QTest::newRow("after a replay") << "replay";
    }
    void theMeterStartsFromNothing()
    {
        QFETCH(QString, before);
        openWindow();
        QStringList wrong;
        int turn = 0;
        // Return pressed when the person is due; the meter read at once, then
        // held for `hold` frames and Return again.
        const auto press = [&](int hold) {
            const green::MatchState& s = green->state();
            AnimatedPicture* meter = green->Power[static_cast<std::size_t>(s.Rink - 1)];
            QTest::keyClick(form1, ++turn % 2 ? Qt::Key_Right : Qt::Key_Left);
            const int standing = meter->frame();
            QTest::keyClick(form1, Qt::Key_Return);
            if (!meter->running() || meter->frame() != 0 || standing != 0)
                wrong << QStringLiteral("the meter stood at %1 and started at %2").arg(standing).arg(meter->frame());
            meter->setFrame(hold);
            QTest::keyClick(form1, Qt::Key_Return);
        };
        if (before == QLatin1String("network")) {
            Sim sim;
            QVERIFY(sim.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--format", "singles",
                               "--shots", "2", "--computer", "8", "--pace", "10", "--name", "Simon", "--data",
                               tmp->path() + "/sim"}));
            QVERIFY(sim.waitForCode());
            joinThroughTheDialog(sim.port, sim.code, QStringLiteral("Cleo"));
            net::NetworkMatch* m = form1->networkMatch();
            QVERIFY(m->matchShown());
            constexpr int kHold = 21;
            std::vector<int> mine;
            QTimer driver;
            connect(&driver, &QTimer::timeout, this, [&] {
                if (!m->personDue())
                    return;
                mine.push_back(m->peer()->match()->held() + 1);
                press(kHold);
            });
            driver.start(5);
            QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 240000));
            driver.stop();
            QVERIFY(mine.size() >= 4);
            // The weight the person held is the one played.
            for (int seq : mine)
                if (m->peer()->match()->played(seq)->weight != kHold)
                    wrong << QStringLiteral("bowl %1 was played at %2").arg(seq).arg(m->peer()->match()->played(seq)->weight);
            QVERIFY(sim.ended());
        } else {
            if (before == QLatin1String("watched")) {
                Sim host, joiner;
                // Slower than the green, which waits between their bowls.
                startPlayers(host, joiner, {"--shots", "9"}, {"--pace", "300"});
                joinThroughTheDialog(host.port, host.code, QStringLiteral("Wyn"), "watchButton");
                net::NetworkMatch* m = form1->networkMatch();
                QVERIFY(m->matchShown());
                int idle = 0;
                // Each bowl shows its own weight while it runs, and the meter
                // is down again once it has rested, as on one machine.
                const AnimatedPicture* meter = green->Power[static_cast<std::size_t>(green->state().Rink - 1)];
                int seen = m->shown();
                const auto reading = connect(m, &net::NetworkMatch::changed, this, [&] {
                    if (m->shown() == seen || !m->watcher())
                        return;
                    seen = m->shown();
                    const net::Lockstep* match = m->watcher()->match();
                    const int shouldBe = green->running() ? match->played(seen + 1)->weight : 0;
                    idle += !green->running();
                    if (meter->frame() != shouldBe)
                        wrong << QStringLiteral("after bowl %1 the meter stood at %2, not %3")
                                     .arg(seen)
                                     .arg(meter->frame())
                                     .arg(shouldBe);
                });
                const bool watched = test::waitFor([&] { return m->shown() >= 6 && !green->running(); }, 60000);
                disconnect(reading);
                QVERIFY(watched);
                QVERIFY(idle > 0);
                QVERIFY(form1->leaveNetworkMatch());
            } else {
                const net::Session played = playedSession(5);
                const auto match = net::rebuildMatch(played).match;
                QVERIFY(form1->watchReplay(match->log(), QStringLiteral("Hal v Ivy")));
                form1->replayPanel()->setSpeed(8);
                int runs = 0;
                const auto counting =
                    connect(green, &Green::runningChanged, this, [&](bool on) { runs += !on; });
                const bool ran = test::waitFor([&] { return runs >= 3 && !green->running(); }, 60000);
                disconnect(counting);
                QVERIFY(ran);
                form1->replayPanel()->end();
            }
            form1->playFriendly({7, 1, true, green::Format::singles});
            QVERIFY(form1->friendlyOn());
            const green::MatchState& s = green->state();
            QVERIFY(test::waitFor(
                [&] { return green::personDue(s) && s.Pass == 2 && s.Busy == 0 && s.Lgth1 == 0 && !green->running(); },
                30000));
            press(21);
            QVERIFY(test::waitFor([&] { return green->running(); }, 5000));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
    }

    // The host frozen in the middle of a match (SIGSTOP): the joiner shows
    // the link lost from its silence and keeps showing it, though the host's
    // system still takes its new links; it gives up when its wait is over and
    // says so on the link it has, and the host, woken, ends at once instead
    // of waiting out its own (long) wait.
    void aFrozenHostIsSeenAndToldWhenTheJoinerGivesUp()
    {
        openWindow();
        Sim sim;
        QVERIFY(sim.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--format", "singles", "--shots",
                           "25", "--computer", "8", "--pace", "10", "--name", "Alice", "--abandon-after", "600",
                           "--data", tmp->path() + "/sim"}));
        QVERIFY(sim.waitForCode());
        net::NetworkMatch* m = form1->networkMatch();
        net::PeerOptions o;
        o.host = false;
        o.address = QStringLiteral("127.0.0.1");
        o.port = sim.port;
        o.code = sim.code.toStdString();
        o.name = "Bob";
        o.times.heartbeatMs = 500;
        o.times.lostMs = 2000;
        o.times.abandonMs = 3000;
        o.times.retryMs = 200;
        QCOMPARE(m->start(o), std::string());
        QVERIFY(test::waitFor([&] { return m->matchShown(); }, 10000));
        int turn = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] { testing::bowlWhenDue(*m, *green, form1, turn); });
        driver.start(5);
        QVERIFY(test::waitFor([&] { return m->peer()->match()->held() >= 4 && !green->running(); }, 60000));
        driver.stop();
        const auto pid = static_cast<pid_t>(sim.process.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);

        QVERIFY(test::waitFor([&] { return m->linkLabel->text().contains(QLatin1String(" s left)")); }, 10000));
        QVERIFY2(m->linkLabel->text().startsWith(QLatin1String("The link is lost; waiting for Alice (")),
                 qPrintable(m->linkLabel->text()));
        // Shown lost, never up again, until the joiner gives the match up.
        QStringList seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (m->peer() && m->peer()->outcome().kind == net::PeerOutcome::Kind::playing &&
                !m->linkLabel->text().startsWith(QLatin1String("The link is lost")))
                seen << m->linkLabel->text();
        });
        watch.start(10);
        const bool gaveUp = test::waitFor(
            [&] { return m->peer() && m->peer()->outcome().kind != net::PeerOutcome::Kind::playing; }, 20000);
        watch.stop();
        const std::string said = m->peer() ? m->peer()->outcome().message : std::string();
        ::kill(pid, SIGCONT);
        QVERIFY(gaveUp);
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QLatin1Char('|'))));
        QCOMPARE(said, std::string("No word from the other side for 3 s: the match is abandoned"));

        // Woken, the host reads the joiner's word and ends.
        QVERIFY(sim.ended());
        QCOMPARE(sim.process.exitCode(), 1);
        const QByteArray told = sim.errSoFar();
        QVERIFY2(told.contains("The other side stopped the match: no word from you for 3 s: the match is abandoned"),
                 told.constData());
        QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 5000));
        // The person reads who went quiet, and that the match is kept as far as it went.
        QVERIFY(test::waitFor([&] { return !texts.isEmpty(); }, 5000));
        QVERIFY2(texts.last().startsWith(QLatin1String("No word from Alice for 3 s: the match is abandoned")),
                 qPrintable(texts.last()));
        QVERIFY2(texts.last().contains(QLatin1String("marked \"abandoned\": it was not played to the end")),
                 qPrintable(texts.last()));
    }

    // No hint screen over a network match the game takes up as it starts,
    // nor while it is on the green.
    void noHintOverAMatchTakenUpAtTheStart()
    {
        openWindow();
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        // This side joined; the host is not there yet, so the match waits on the green.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        net::Session session = playedSession(6);
        session.host = false;
        session.address = "127.0.0.1";
        session.port = gone.serverPort();
        gone.close();
        session.savedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(net::saveSession(sessionFile(), session).empty());
        dataStore().unlock(store::kHints);
        store::writeDefaultHints(dataStore());
        QStringList hints;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* hint = qobject_cast<Form7*>(QApplication::activeModalWidget())) {
                hints << hint->windowTitle();
                hint->close();
            }
        });
        closer.start(20);
        form1 = new Form1();
        form1->load();
        form1->show();
        green = form1->green();
        QVERIFY(test::waitFor([&] { return form1->networkOn() && form1->networkMatch()->matchShown(); }, 10000));
        form1->showHint(2);
        QTest::qWait(100);
        closer.stop();
        QVERIFY2(hints.isEmpty(), qPrintable(hints.join(QLatin1Char('|'))));
    }

    // The dialog remembers, with the name, the host's port and whether others
    // may watch, and the Join tab's address and port; never the join code.
    // Someone guessing the join code while the host waits: the host's person
    // reads of it once, in the dialog, which stays usable.
    void theHostIsToldOnceOfAGuesser()
    {
        openWindow();
        int step = 0;
        std::vector<std::unique_ptr<Sim>> guessers;
        QString info;
        QElapsedTimer waited;
        inTheDialog([&](net::NetworkDialog& d) {
            if (step == 0) {
                d.nameEdit->setText(QStringLiteral("Hal"));
                d.tabs->setCurrentIndex(0);
                d.hostPortBox->setValue(0);
                d.hostButton->click();
                step = 1;
                return false;
            }
            if (step == 1) {
                int port = 0;
                QString code;
                for (const QString& line : d.hostInfo->text().split(QLatin1Char('\n'))) {
                    if (line.startsWith(QLatin1String("Port: ")))
                        port = line.mid(6).toInt();
                    if (line.startsWith(QLatin1String("Join code: ")))
                        code = line.mid(11);
                }
                if (port == 0 || code.isEmpty())
                    return false;
                const QString wrong = code == QLatin1String("AAAAAA") ? QStringLiteral("BBBBBB") : QStringLiteral("AAAAAA");
                for (int i = 0; i < 7; ++i) {
                    auto g = std::make_unique<Sim>();
                    g->start({"net", "join", "--host", "127.0.0.1", "--port", QString::number(port), "--code", wrong,
                              "--name", "Mal", "--data", tmp->path() + "/guess"});
                    guessers.push_back(std::move(g));
                }
                step = 2;
                waited.start();
                return false;
            }
            info = d.hostInfo->text();
            const bool over = std::all_of(guessers.begin(), guessers.end(),
                                          [](const auto& g) { return g->process.state() == QProcess::NotRunning; });
            if (!(over && info.contains(QLatin1String("is guessing"))) && waited.elapsed() < 30000)
                return false;
            d.cancelButton->click();
            return true;
        });
        QVERIFY2(info.contains(QLatin1String("Someone at 127.0.0.1 is guessing the join code")), qPrintable(info));
        QCOMPARE(info.count(QLatin1String("is guessing")), 1);
        QVERIFY(info.contains(QLatin1String("Waiting for a player...")));
        for (auto& g : guessers)
            QVERIFY(g->ended());
        QVERIFY(!form1->networkOn());
    }

    void theDialogRemembersItsChoices()
    {
        openWindow();
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        const int joinPort = gone.serverPort();
        gone.close();
        int step = 0;
        inTheDialog([&](net::NetworkDialog& d) {
            if (step == 0) {
                d.nameEdit->setText(QStringLiteral("Cleo"));
                d.watchersBox->setChecked(true);
                d.hostPortBox->setValue(0);
                d.hostButton->click();
                step = 1;
                return false;
            }
            if (step == 1) {
                if (!d.hostInfo->text().contains(QLatin1String("Join code")))
                    return false;
                d.cancelButton->click();
                return true;
            }
            return false;
        });
        step = 0;
        inTheDialog([&](net::NetworkDialog& d) {
            if (step == 0) {
                d.tabs->setCurrentIndex(1);
                d.addressEdit->setText(QStringLiteral("localhost"));
                d.joinPortBox->setValue(joinPort);
                d.codeEdit->setText(QStringLiteral("ABCDEF"));
                d.joinButton->click();
                step = 1;
                return false;
            }
            if (!d.joinButton->isEnabled())
                return false;
            d.cancelButton->click();
            return true;
        });
        bool watchers = false;
        int hostPort = -1, port = -1;
        QString name, address, code;
        inTheDialog([&](net::NetworkDialog& d) {
            name = d.nameEdit->text();
            watchers = d.watchersBox->isChecked();
            hostPort = d.hostPortBox->value();
            address = d.addressEdit->text();
            port = d.joinPortBox->value();
            code = d.codeEdit->text();
            d.cancelButton->click();
            return true;
        });
        QCOMPARE(name, QStringLiteral("Cleo"));
        QVERIFY(watchers);
        QCOMPARE(hostPort, 0);
        QCOMPARE(address, QStringLiteral("localhost"));
        QCOMPARE(port, joinPort);
        QVERIFY(code.isEmpty());
    }

    // The match's panel, its chat and the names under the score boxes stand
    // clear of each other and of what the rink shows: the score boxes' frame
    // and the row of bowls waiting to be played. The chat's hint is whole.
    void theMatchPanelsStandClear_data()
    {
        QTest::addColumn<int>("rink");
        QTest::addColumn<QString>("format");
        for (int rink = 1; rink <= 4; ++rink)
            QTest::addRow("rink %d", rink) << rink << (rink % 2 ? QStringLiteral("fours") : QStringLiteral("singles"));
    }
    void theMatchPanelsStandClear()
    {
        QFETCH(int, rink);
        QFETCH(QString, format);
        openWindow();
        Sim sim;
        QVERIFY(sim.start({"net", "host", "--listen", "127.0.0.1", "--port", "0", "--format", format, "--shots", "3",
                           "--rink", QString::number(rink), "--computer", "8", "--pace", "10", "--name",
                           "Bartholomew Fitzwilliam", "--data", tmp->path() + "/sim"}));
        QVERIFY(sim.waitForCode());
        joinThroughTheDialog(sim.port, sim.code, QStringLiteral("Cleo"));
        net::NetworkMatch* m = form1->networkMatch();
        QVERIFY(m->matchShown());
        QCOMPARE(green->state().Rink, rink);
        m->openChat();
        QVERIFY(test::waitFor([&] { return !green->running(); }, 10000));
        QApplication::processEvents();
        const QString dir = qEnvironmentVariable("KESTAMO_NET_SHOTS");
        if (!dir.isEmpty())
            form1->grab().save(QDir(dir).filePath(QStringLiteral("network-match-rink%1.png").arg(rink)));

        QStringList problems;
        const QRect inside(QPoint(0, 0), green->size());
        for (QLabel* name : {m->scoreName1, m->scoreName2}) {
            const QRect at = name->geometry();
            if (!name->isVisible() || !inside.contains(at))
                problems << QStringLiteral("%1 is not whole on the green").arg(name->objectName());
            if (name->fontMetrics().horizontalAdvance(name->text()) > at.width())
                problems << QStringLiteral("%1 is cut: %2").arg(name->objectName(), name->text());
            // Nothing else on the green under it: the score boxes and their
            // frame, the badges, the mat, the waiting bowls, the other name.
            for (QWidget* w : green->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w != name && w->isVisible() && w->geometry().intersects(at))
                    problems << QStringLiteral("%1 overlaps %2").arg(name->objectName(), w->objectName());
        }
        // The chat's hint is whole in its line.
        QLineEdit* edit = m->chat->edit;
        const int room = edit->contentsRect().width() - 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4;
        if (edit->fontMetrics().horizontalAdvance(edit->placeholderText()) > room)
            problems << QStringLiteral("the chat's hint is cut: %1 in %2 px").arg(edit->placeholderText()).arg(room);
        // The panel and the chat stand over rinks not in use.
        for (QWidget* panel : {static_cast<QWidget*>(m), static_cast<QWidget*>(m->chat)}) {
            const QRect at(panel->mapTo(form1, QPoint(0, 0)), panel->size());
            for (int side = 0; side < 2; ++side)
                if (const QWidget* box = green->Text[static_cast<std::size_t>(2 * (rink - 1) + side)];
                    at.intersects(QRect(box->mapTo(form1, QPoint(0, 0)), box->size())))
                    problems << QStringLiteral("%1 covers a score box").arg(panel->objectName());
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
        const QString expected = m->scoreName1->fontMetrics().elidedText(
            QStringLiteral("Bartholomew Fitzwilliam"), Qt::ElideRight, m->scoreName1->width());
        QCOMPARE(m->scoreName1->text(), expected);
        QCOMPARE(m->scoreName2->text(), QStringLiteral("Cleo"));
    }

private:
    QString sessionFile() const { return tmp->path() + QStringLiteral("/kestamo/network-match.session"); }

    // Hal's session as host against Ivy, `bowls` deliveries into a singles match.
    static net::Session playedSession(int bowls)
    {
        net::Session s;
        s.host = true;
        s.port = net::kDefaultPort;
        s.code = "ABCDEF";
        s.token = std::string(net::kTokenHexLength, 'a');
        s.setup.shots = 3;
        s.setup.name1 = "Hal";
        s.setup.name2 = "Ivy";
        s.seed = 4242;
        net::Lockstep m(s.setup, s.seed);
        net::ComputerSeat seat(8, 1);
        while (m.held() < bowls && !m.over()) {
            const net::Delivery d = m.next(seat.choose(m.state(), m.sideDue()));
            m.play(d);
            s.deliveries.push_back(d);
        }
        return s;
    }

    void openWindow()
    {
        form1 = testing::openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1));
        green = form1->green();
        green->setRunPace(0.02);
    }

    // File > Network Match...: `step` runs while the dialog is up until it returns true.
    void inTheDialog(const std::function<bool(net::NetworkDialog&)>& step)
    {
        QTimer filler;
        connect(&filler, &QTimer::timeout, this, [&] {
            auto* d = form1->findChild<net::NetworkDialog*>();
            if (d && d->isVisible() && step(*d))
                filler.stop();
        });
        filler.start(10);
        QVERIFY(form1->mnuFileNetwork->isEnabled());
        form1->mnuFileNetwork->trigger();
    }

    // File > Network Match..., the Join tab filled in as a person does and
    // `button` pressed. When the dialog stays up, what the tab says once the
    // try is over; the dialog is then cancelled.
    QString joinThroughTheDialog(int port, const QString& code, const QString& name,
                                 const char* button = "joinButton")
    {
        QString told;
        bool pressed = false;
        inTheDialog([&](net::NetworkDialog& d) {
            auto* press = d.findChild<QPushButton*>(QString::fromLatin1(button));
            if (!press) {
                told = QStringLiteral("no %1 in the dialog").arg(QLatin1String(button));
                d.cancelButton->click();
                return true;
            }
            if (pressed) {
                if (!press->isEnabled() || d.joinInfo->text().isEmpty())
                    return false;
                told = d.joinInfo->text();
                d.cancelButton->click();
                return true;
            }
            if (!press->isEnabled())
                return false;
            d.nameEdit->setText(name);
            d.tabs->setCurrentIndex(1);
            // When no daemon runs the list says so.
            if (d.browseInfo->text().isEmpty() && d.gamesList->count() < 0)
                told = QStringLiteral("the list of games neither lists nor says why");
            d.addressEdit->setText(QStringLiteral("127.0.0.1"));
            d.joinPortBox->setValue(port);
            d.codeEdit->setText(code);
            pressed = true;
            press->click();
            return false;
        });
        return told;
    }

    // Watching over: nothing in the match record, the career's files as they
    // were, and the next match starts.
    void nothingKeptAndTheNextMatchStarts(const std::map<QString, QByteArray>& career)
    {
        QCOMPARE(keptMatches(tmp->path()), 0);
        QVERIFY(careerFiles(tmp->path()) == career);
        QVERIFY(form1->friendlyAllowed());
        form1->playFriendly({7, 1, true, green::Format::singles});
        QVERIFY(form1->friendlyOn());
    }

    // Two kestamo-sim net players, Hal hosting with watchers allowed and Ivy,
    // singles at the computer's skill 8, with more for the host and for both.
    void startPlayers(Sim& host, Sim& joiner, const QStringList& hostMore, const QStringList& both)
    {
        QVERIFY(host.start(QStringList{"net", "host", "--listen", "127.0.0.1", "--port", "0", "--format", "singles",
                                       "--computer", "8", "--name", "Hal", "--watchers", "yes", "--data",
                                       tmp->path() + "/host"} +
                           hostMore + both));
        QVERIFY(host.waitForCode());
        QVERIFY(joiner.start(QStringList{"net", "join", "--host", "127.0.0.1", "--port", QString::number(host.port),
                                         "--code", host.code, "--name", "Ivy", "--computer", "8", "--data",
                                         tmp->path() + "/join"} +
                             both));
    }

    // File > Network Match..., Host: `onCode` runs once the port and code show.
    void hostThroughTheDialog(const QString& name, int* port, QString* code, std::function<void()> onCode,
                              bool watchers = false)
    {
        QTimer filler;
        bool hosted = false;
        connect(&filler, &QTimer::timeout, this, [&] {
            auto* d = form1->findChild<net::NetworkDialog*>();
            if (!d || !d->isVisible())
                return;
            if (!hosted) {
                hosted = true;
                d->nameEdit->setText(name);
                d->tabs->setCurrentIndex(0);
                d->shotsBox->setValue(3);
                d->hostPortBox->setValue(0);
                d->watchersBox->setChecked(watchers);
                d->hostButton->click();
                return;
            }
            const QString info = d->hostInfo->text();
            if (!info.contains(QLatin1String("Waiting for a player...")))
                return;
            filler.stop();
            for (const QString& line : info.split(QLatin1Char('\n'))) {
                if (line.startsWith(QLatin1String("Port: ")))
                    *port = line.mid(6).toInt();
                if (line.startsWith(QLatin1String("Join code: ")))
                    *code = line.mid(11);
            }
            QVERIFY(info.contains(QLatin1String("127.0.0.1")));
            onCode();
        });
        filler.start(10);
        form1->mnuFileNetwork->trigger();
    }

    void playUntilTheEnd(net::NetworkMatch& m)
    {
        int turn = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] { testing::bowlWhenDue(m, *green, form1, turn); });
        driver.start(5);
        QVERIFY(test::waitFor([&] { return !form1->networkOn(); }, 240000));
        QVERIFY(test::waitFor([&] { return boxes.contains(QStringLiteral(" Network Match")); }, 5000));
        driver.stop();
        QVERIFY2(!m.fault(), m.fault() ? m.fault()->c_str() : "");
        QCOMPARE(m.peer()->outcome().kind, net::PeerOutcome::Kind::agreed);
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    Green* green = nullptr;
    QStringList boxes;
    QStringList texts;
    std::unique_ptr<Sim> first;
};

QTEST_MAIN(NetWindowTest)
#include "net_window_test.moc"
