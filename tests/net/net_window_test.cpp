// The network match on the green, on 127.0.0.1 only: two greens of this
// program playing each other in one process, the game's window against
// kestamo-sim net started as a process, and a lost link taken up again.
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "green/Green.h"
#include "green/Match.h"
#include "net/NetworkChat.h"
#include "net/NetworkDialog.h"
#include "net/NetworkMatch.h"
#include "net/SessionFile.h"
#include "net/Watcher.h"
#include "net/Wire.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/Windows.h"
#include "store/AppData.h"
#include "record/MatchDatabase.h"
#include "replay/MatchLog.h"
#include "replay/ReplayPanel.h"
#include "startup/Form1.h"
#include "../support/Driving.h"
#include "../support/KeptMatches.h"

using namespace kestamo;

namespace {

// The person's bowl whenever the match waits for it, with the keys a person
// uses: a step of aim, Return to start the meter, Return again at the jack's
// length. Keys go to `keys` (the green, or the main window that hands them on).
void bowlWhenDue(net::NetworkMatch& match, Green& green, QWidget* keys, int& turn)
{
    if (!match.personDue())
        return;
    const green::MatchState& s = green.state();
    QTest::keyClick(keys, ++turn % 2 ? Qt::Key_Right : Qt::Key_Left);
    QTest::keyClick(keys, Qt::Key_Return);
    green.Power[static_cast<std::size_t>(s.Rink - 1)]->setFrame(std::clamp(testing::weightForTheJack(s), 1, 50));
    QTest::keyClick(keys, Qt::Key_Return);
}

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
struct Sim {
    QProcess process;
    int port = 0;
    QString code;
    QByteArray out;

    bool start(const QStringList& args)
    {
        process.setProgram(QStringLiteral(KESTAMO_SIM));
        process.setArguments(args);
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { out += process.readAllStandardOutput(); });
        process.start();
        return process.waitForStarted(5000);
    }
    bool waitForCode()
    {
        const bool ok = QTest::qWaitFor([this] { return out.contains("code="); }, 10000);
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("port="))
                port = line.mid(5).toInt();
            if (line.startsWith("code="))
                code = QString::fromLatin1(line.mid(5)).trimmed();
        }
        return ok && port > 0 && !code.isEmpty();
    }
    // Ended (or ends within 20 s), its output all read.
    bool ended()
    {
        const bool done = QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, 20000);
        out += process.readAllStandardOutput();
        return done;
    }
    int value(const char* key) const
    {
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith(QByteArray(key) + '='))
                return line.mid(static_cast<int>(qstrlen(key)) + 1).toInt();
        return -1;
    }
    ~Sim()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

}  // namespace

class NetWindowTest : public QObject {
    Q_OBJECT
private slots:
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

    // Two greens, each with its person: every bowl runs on both at its pace,
    // each waits for the other by name, Space hurries nothing, and both come
    // to the lockstep's state bowl by bowl.
    void twoGreensPlayAWholeMatch()
    {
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
        QCOMPARE(m1.start(ho), std::string());
        QVERIFY(port > 0);
        QCOMPARE(m1.turnLabel->text(), QStringLiteral("Waiting for a player..."));
        net::PeerOptions jo;
        jo.host = false;
        jo.address = QStringLiteral("127.0.0.1");
        jo.port = port;
        jo.code = code.toStdString();
        jo.name = "Bob";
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
                bowlWhenDue(*m, *g, g, *turn);
            }
        });
        driver.start(5);
        QVERIFY(QTest::qWaitFor([&] { return ended1 && ended2; }, 240000));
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
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(sessionFile()); }, 5000));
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
        QVERIFY(QTest::qWaitFor([&] { return form1->replayPanel()->matchOver(); }, 60000));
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
        connect(&driver, &QTimer::timeout, this, [&] { bowlWhenDue(*m, *green, form1, turn); });
        driver.start(5);
        QVERIFY(QTest::qWaitFor([&] { return m->peer()->match()->held() >= 6; }, 60000));
        first->process.kill();
        QVERIFY(first->ended());
        QVERIFY(QTest::qWaitFor([&] { return m->linkLabel->text().contains(QLatin1String("s left")); }, 10000));
        const QString lost = m->linkLabel->text();
        QVERIFY2(lost.startsWith(QLatin1String("The link is lost; waiting for Eve (")), qPrintable(lost));
        QVERIFY(form1->networkOn());

        // The record cannot take the match at its end.
        const QString recordFile = tmp->path() + QStringLiteral("/kestamo/matches.sqlite");
        QVERIFY(QDir().mkpath(recordFile));
        Sim again;
        QVERIFY(again.start({"net", "join", "--session", session}));
        QVERIFY(QTest::qWaitFor([&] { return m->peer()->linkUp() && m->peer()->resumes() >= 1; }, 15000));
        QVERIFY(QTest::qWaitFor([&] { return m->linkLabel->text().isEmpty() || !form1->networkOn(); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return !form1->networkOn(); }, 240000));
        driver.stop();
        QVERIFY2(m->peer()->outcome().kind == net::PeerOutcome::Kind::agreed, m->peer()->outcome().message.c_str());
        QVERIFY(again.ended());
        QCOMPARE(again.process.exitCode(), 0);
        QVERIFY(!m->fault());
        QCOMPARE(again.value("shots1"), green->state().Total1);
        first.reset();

        // The match stays in its session, marked agreed, and is kept at the
        // next start once the record can be written.
        QVERIFY2(QTest::qWaitFor([&] { return boxes.contains(QStringLiteral(" Match Record")); }, 5000),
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
        QVERIFY(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 5000));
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
        QVERIFY(QTest::qWaitFor(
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
        QVERIFY(QTest::qWaitFor([&] { return sim.out.contains("chat Cleo: Hi Simon"); }, 10000));

        // Five lines in ten seconds; the sixth is refused and stays typed.
        for (int i = 2; i <= 6; ++i) {
            QTest::keyClicks(chat->edit, QStringLiteral("line %1").arg(i));
            QTest::keyClick(chat->edit, Qt::Key_Return);
        }
        QVERIFY2(chat->linesLabel->text().contains(QLatin1String("Not sent: At most 5 lines in 10 s")),
                 qPrintable(chat->linesLabel->text()));
        QCOMPARE(chat->edit->text(), QStringLiteral("line 6"));
        QVERIFY(QTest::qWaitFor([&] { return sim.out.contains("chat Cleo: line 5"); }, 10000));

        QTest::keyClick(chat->edit, Qt::Key_Escape);
        QVERIFY(!chat->isOpen());
        QCOMPARE(form1->focusWidget(), static_cast<QWidget*>(green));
        QVERIFY(form1->networkOn());
        // The green's keys again: the person aims and bowls the match out.
        QVERIFY(QTest::qWaitFor([&] { return m->personDue(); }, 30000));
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
                bowlWhenDue(*m, *green, form1, turn);
        });
        driver.start(5);
        QVERIFY(QTest::qWaitFor([&] { return m->peer()->match()->held() >= 4; }, 60000));
        Sim watcher;
        QVERIFY(watcher.start({"net", "watch", "--host", "127.0.0.1", "--port", QString::number(port), "--code", code,
                               "--name", "Wyn", "--chat", "Lovely bowls"}));
        QVERIFY(QTest::qWaitFor([&] { return m->peer()->watchers() == 1; }, 10000));
        QVERIFY(form1->networkOn());
        watched = true;
        QVERIFY(QTest::qWaitFor(
            [&] { return m->chat->linesLabel->text().contains(QLatin1String("Wyn (watching): Lovely bowls")); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !form1->networkOn(); }, 240000));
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
        QVERIFY(QTest::qWaitFor([&] { return scout.match() && scout.match()->end() >= 3; }, 60000));
        const int before = scout.match()->held();

        net::NetworkMatch* m = form1->networkMatch();
        int shownAtFirst = -1, endAtFirst = 0;
        connect(m, &net::NetworkMatch::began, this, [&] {
            shownAtFirst = m->shown();
            endAtFirst = m->watcher() ? m->watcher()->match()->end() : 0;
        });
        const QString told = joinThroughTheDialog(host.port, host.code, QStringLiteral("Wyn"), "watchButton");
        QVERIFY2(m->matchShown(), qPrintable(told));
        QVERIFY(m->watcher());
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
        driver.start(5);

        // A player's line reaches the watcher; the watcher's reaches the players.
        QVERIFY(QTest::qWaitFor(
            [&] { return m->chat->linesLabel->text().contains(QLatin1String("Hal: Welcome, watchers")); }, 20000));
        QTest::keyClick(green, Qt::Key_T);
        QVERIFY(m->chat->isOpen());
        QTest::keyClicks(m->chat->edit, QStringLiteral("Fine bowling"));
        QTest::keyClick(m->chat->edit, Qt::Key_Return);
        QTest::keyClick(m->chat->edit, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return host.out.contains("chat Wyn (watching): Fine bowling"); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return joiner.out.contains("chat Wyn (watching): Fine bowling"); }, 10000));

        QVERIFY(QTest::qWaitFor([&] { return !form1->networkOn(); }, 240000));
        QVERIFY(QTest::qWaitFor([&] { return boxes.contains(QStringLiteral(" Network Match")); }, 5000));
        driver.stop();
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
            QVERIFY2(QTest::qWaitFor([&] { return boxes.size() > asked; }, 5000), way);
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
        QVERIFY(host.process.readAllStandardError().contains("Wyn stopped watching"));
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
            QVERIFY(QTest::qWaitFor([&] { return m->shown() > held; }, 20000));
            (gone == QLatin1String("host") ? host : joiner).process.kill();
        }
        QVERIFY(QTest::qWaitFor([&] { return !form1->networkOn(); }, 30000));
        QVERIFY(QTest::qWaitFor([&] { return boxes.contains(QStringLiteral(" Network Match")); }, 5000));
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
        QVERIFY(QTest::qWaitFor([&] { return !form1->findChild<net::NetworkDialog*>() ||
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
        QVERIFY(QTest::qWaitFor([&] { return boxes.size() > asked; }, 5000));
        QVERIFY(form1->networkOn());
        QVERIFY(!form1->ending());

        answer = BoxAnswer::Ok;
        QVERIFY(form1->leaveNetworkMatch());
        QVERIFY(!form1->networkOn());
        QVERIFY(sim.ended());
        QCOMPARE(sim.process.exitCode(), 1);
        const QByteArray said = sim.process.readAllStandardError();
        QVERIFY2(said.contains("The other side stopped the match: the other person left the match"), said.constData());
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
            QVERIFY2(QTest::qWaitFor([&] { return gameOut.contains("hosting "); }, 30000), gameOut.constData());
            const QList<QByteArray> words = gameOut.mid(gameOut.indexOf("hosting ")).split('\n').front().split(' ');
            QCOMPARE(words.size(), 3);
            QVERIFY(other.start({"net", "join", "--host", "127.0.0.1", "--port", QString::fromLatin1(words[1]),
                                 "--code", QString::fromLatin1(words[2]), "--name", "Simon", "--computer", "8",
                                 "--pace", "50", "--data", otherData}));
        }
        // Killed once the session holds five bowls: the middle of the first end.
        QVERIFY(QTest::qWaitFor(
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
        QVERIFY(QTest::qWaitFor([&] { return form1->networkOn() && m->matchShown(); }, 10000));
        QVERIFY(m->shown() >= 5);
        QCOMPARE(m->nameOf(host ? 2 : 1), QStringLiteral("Simon"));
        QVERIFY(QTest::qWaitFor([&] { return m->peer()->linkUp(); }, 20000));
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
        connect(&driver, &QTimer::timeout, this, [&] { bowlWhenDue(*m, *green, form1, turn); });
        driver.start(5);
        QVERIFY(QTest::qWaitFor([&] { return !form1->networkOn(); }, 240000));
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
            {"older than the wait", "", 120000, "cannot be taken up again: the other side waits 90 s at most",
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
            QVERIFY(texts.front().contains(QLatin1String("kept in the match record as abandoned")));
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
                // Off until the person turns it on.
                QVERIFY(!d->watchersBox->isChecked());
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
        connect(&driver, &QTimer::timeout, this, [&] { bowlWhenDue(m, *green, form1, turn); });
        driver.start(5);
        QVERIFY(QTest::qWaitFor([&] { return !form1->networkOn(); }, 240000));
        QVERIFY(QTest::qWaitFor([&] { return boxes.contains(QStringLiteral(" Network Match")); }, 5000));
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
