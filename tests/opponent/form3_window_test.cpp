// The computer's delivery chain through the real timers of the green and Form3.
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <vector>

#include "green/Green.h"
#include "opponent/ComputerAim.h"
#include "opponent/Form3.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using namespace kestamo::green;

namespace {

// What a computer bowl looked like when it left the mat.
struct Departure {
    int jackGapUnits;  // the jack's distance in meter units
    int length;        // Lgth1 that Timer4 was asked to show
    int meterFrame;    // what the meter showed as the bowl left
    bool lineShown;
    int lineFarX;
    int cpuX1;
    int cpuX2;
};

}  // namespace

class Form3WindowTest : public QObject {
    Q_OBJECT

private:
    std::vector<QString> titles_;
    std::vector<Departure> departures_;
    int pendingLength_ = -1;
    Departure pending_{};

    // Grabs the green to a picture when KESTAMO_GREEN_SHOTS names a folder.
    static void shot(Green& g, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KESTAMO_GREEN_SHOTS");
        if (!dir.isEmpty())
            g.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // Watches every computer bowl: the line and length just before Timer4 sends
    // it, and the meter as it leaves.
    void watchDepartures(Green& g, Form3& f)
    {
        departures_.clear();
        pendingLength_ = -1;
        g.onTimer4 = [this, &g, &f] {
            const MatchState& s = g.state();
            const AimLine& line = g.Line[static_cast<std::size_t>(s.Rink - 1)];
            pending_ = {cint(s.JackGap / 140.0), s.Lgth1, -1, line.Visible, line.X1,
                        f.cpu.CpuX1, f.cpu.CpuX2};
            pendingLength_ = s.Lgth1;
            f.greenTimer4Tick();
        };
        connect(&g, &Green::runningChanged, this, [this, &g](bool running) {
            if (!running || pendingLength_ < 0)
                return;
            pending_.meterFrame = g.Power[static_cast<std::size_t>(g.state().Rink - 1)]->frame();
            departures_.push_back(pending_);
            pendingLength_ = -1;
        });
    }

    void checkDepartures(bool personWatches)
    {
        for (const Departure& d : departures_) {
            QCOMPARE(d.meterFrame, d.length);
            QVERIFY(d.length - d.jackGapUnits >= 0 && d.length - d.jackGapUnits <= 2);
            if (personWatches) {
                QVERIFY(d.lineShown);
                QCOMPARE(d.lineFarX, d.cpuX1);
            } else {
                QCOMPARE(d.lineFarX, d.cpuX2);
            }
        }
    }

    bool personReady(const Green& g) const
    {
        const MatchState& s = g.state();
        return s.Play == 1 && ownerOfSlot(s.Bowl, s.First) == 1 && s.Pass == 2 && s.Busy == 0 &&
               s.CpuTurn == 0 && s.Lgth1 == 0 && !g.running();
    }

private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        titles_.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString&, BoxButtons) {
            titles_.push_back(title);
            return BoxAnswer::Ok;
        });
    }

    void cleanup() { MessageBox::setAnswerer({}); }

    // One delivery with each tick called by hand: what each stage hands the next.
    void stagesHandOver()
    {
        Green g;
        Form3 f(g);
        g.setSettings(0, 1, 21, 1, 5);
        g.setComputerPace(1);
        g.setRunPace(0);
        g.random().seed(11);
        g.prepareMatch(2, jackHome(2), 2, 2777, 3, 11);
        g.activateMatch();
        MatchState& s = g.state();
        QCOMPARE(s.CpuTurn, 1);

        f.greenTimer1Tick();
        QVERIFY(!g.Timer1.isActive());
        QVERIFY(f.Timer1.isActive());
        QCOMPARE(s.AI, 11);
        QCOMPARE(s.Player2, 11);
        QCOMPARE(s.Lgth1, cint((6640 - 2777) / 140.0));

        f.Timer1Tick();
        QVERIFY(!f.Timer1.isActive());
        QVERIFY(f.Timer2.isActive());
        QCOMPARE(f.JT, 2777);
        QCOMPARE(f.Pass3, 1);
        // Code 11 on the first bowl of an end: 30 to 49.
        QVERIFY(f.Side >= 30 && f.Side <= 49);
        const int shotType = f.Side;

        f.Timer2Tick();
        QVERIFY(!f.Timer2.isActive());
        QVERIFY(g.Timer3.isActive());
        QCOMPARE(f.Pass3, 0);
        QCOMPARE(f.cpu.Side1, shotType);
        QCOMPARE(f.cpu.Side, f.Side);
        QCOMPARE(s.Lgth1, 28 + opponent::extraLength(shotType));

        f.greenTimer3Tick();
        QVERIFY(!g.Timer3.isActive());
        QVERIFY(g.Timer4.isActive());
        QCOMPARE(f.cpu.CpuX2, lineNearX(2));
        // No scatter for code 11, 20 more on the first two bowls, the jack on its line.
        QCOMPARE(std::abs(f.cpu.CpuX1 - f.cpu.CpuX2), f.Side + 20);
        const Piece& due = s.bowl(boxOfSlot(1, 2));
        QCOMPARE(due.left, s.MatLeft);
        QCOMPARE(due.top, s.MatTop);
        QVERIFY(due.sprite.ends_with(f.cpu.CpuX1 < f.cpu.CpuX2 ? "L1" : "R1"));
        // Nobody plays: the line stays straight.
        QCOMPARE(s.lineFarX, lineNearX(2));

        const int length = s.Lgth1;
        QSignalSpy started(&g, &Green::runningChanged);
        f.greenTimer4Tick();
        QVERIFY(!g.Timer4.isActive());
        QCOMPARE(started.count(), 1);
        QCOMPARE(g.Power[1]->frame(), length);
        QCOMPARE(s.Lgth1, 0);
    }

    // The green emptied (a new season) while the computer's stages are queued: the
    // stages left drop the turn, and no bowl runs on the empty green.
    void clearedGreenDropsTheTurn()
    {
        Green g;
        Form3 f(g);
        g.setSettings(0, 1, 21, 1, 5);
        g.setComputerPace(1);
        g.prepareMatch(4, jackHome(4), 1, 2000, 9, 10);
        g.activateMatch();
        f.greenTimer1Tick();
        f.Timer1Tick();
        g.clearGreen();
        QSignalSpy started(&g, &Green::runningChanged);
        f.Timer2Tick();
        f.greenTimer3Tick();
        f.greenTimer4Tick();
        QCOMPARE(started.count(), 0);
        QVERIFY(!g.Timer3.isActive());
        QVERIFY(!g.Timer4.isActive());
        QCOMPARE(g.state().Lgth1, 10);
        QCOMPARE(g.state().Pass, 10);
    }

    void computerGameToThreeShots()
    {
        Green g;
        Form3 f(g);
        watchDepartures(g, f);
        g.setSettings(0, 1, 3, 2, 7);
        g.setComputerPace(1);
        g.setRunPace(0);
        g.random().seed(2024);
        g.prepareMatch(3, jackHome(3), 1, 3100, 12, 8);
        g.activateMatch();
        QSignalSpy completed(&g, &Green::gameCompleted);
        QVERIFY(completed.wait(120000));
        shot(g, QStringLiteral("computer-game-end"));

        const MatchState& s = g.state();
        QVERIFY(std::max(s.Total1, s.Total2) >= 3);
        QVERIFY(std::min(s.Total1, s.Total2) < 3);
        QCOMPARE(titles_, std::vector<QString>{QStringLiteral("  Game Completed...")});
        QVERIFY(!departures_.empty());
        QCOMPARE(static_cast<int>(departures_.size()) % 8, 0);
        checkDepartures(false);
        // Nothing more is due once the game is over.
        QTest::qWait(50);
        QVERIFY(!g.Timer1.isActive());
        QVERIFY(!g.running());
    }

    // The test bowls for the person (code 8, side 1); the computer bowls its four.
    void personAgainstComputerEnd()
    {
        Green g;
        Form3 f(g);
        watchDepartures(g, f);
        g.setSettings(1, 1, 21, 4, 8);
        g.setComputerPace(100);
        g.setRunPace(0);
        g.random().seed(7);
        g.prepareMatch(1, jackHome(1), 1, 2600, 8, 12);
        g.activateMatch();

        std::vector<int> waitingAtEnd;
        bool endSeen = false;
        MessageBox::setAnswerer([&](const QString& title, const QString&, BoxButtons) {
            titles_.push_back(title);
            if (title == QStringLiteral("  End Completed...")) {
                endSeen = true;
                shot(g, QStringLiteral("person-end"));
                for (BowlBox b : {bowl2a, bowl2b, bowl2c, bowl2d})
                    waitingAtEnd.push_back(g.state().bowl(b).top == kWaitingTop);
            }
            return BoxAnswer::Ok;
        });

        const int weights[] = {27, 29, 28, 30};
        int personBowls = 0;
        while (!endSeen) {
            QVERIFY(kestamo::test::waitFor([&] { return endSeen || personReady(g); }, 30000));
            if (endSeen)
                break;
            QVERIFY(personBowls < 4);
            const int slot = g.state().Bowl;
            for (int i = 0; i < 14; ++i)
                QVERIFY(g.handleKey(Qt::Key_Left));
            g.handleKey(Qt::Key_Return);
            AnimatedPicture* meter = g.Power[0];
            QVERIFY(meter->running());
            meter->setFrame(weights[personBowls]);
            g.handleKey(Qt::Key_Return);
            QVERIFY(g.running() || g.state().Bowl != slot);
            ++personBowls;
            if (personBowls == 1)
                shot(g, QStringLiteral("person-first-bowl"));
        }
        QCOMPARE(personBowls, 4);
        QCOMPARE(static_cast<int>(departures_.size()), 4);
        QCOMPARE(waitingAtEnd, (std::vector<int>{0, 0, 0, 0}));
        checkDepartures(true);
        QCOMPARE(titles_, std::vector<QString>{QStringLiteral("  End Completed...")});
        // The next end is under way: slot 1 again, scores carried into the totals.
        QTRY_COMPARE(g.state().Bowl, 1);
        const MatchState& s = g.state();
        if (s.Total1 > 0)
            QCOMPARE(s.First, 1);
        if (s.Total2 > 0)
            QCOMPARE(s.First, 2);
    }

private:
    // Waits in the event loop itself: QTest::qWaitFor sleeps between its looks,
    // which would make every paced step late.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        QTimer beat;
        beat.start(20);
        while (!done()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Where an end of the person's match left everything, and how its runs went.
    struct PlayedEnd {
        std::vector<Piece> rest;  // the eight bowls, then the jack
        std::vector<qint64> computerMs;
        std::vector<int> computerHurriedSteps;
        std::vector<int> personHurriedSteps;
    };

    // The person's match on rink 1 from seed 7, the person's four bowls the
    // same every time. With `hurry`, every run is asked to hurry a little after
    // it starts: the computer's by Space and by a press on the meter in turn,
    // the person's by Space.
    PlayedEnd playEnd(bool hurry, double pace)
    {
        PlayedEnd out;
        Green g;
        Form3 f(g);
        g.show();
        g.setSettings(1, 1, 21, 4, 8);
        g.setComputerPace(1);
        g.setRunPace(pace);
        g.random().seed(7);
        g.prepareMatch(1, jackHome(1), 1, 2600, 8, 12);
        g.activateMatch();

        bool endSeen = false;
        MessageBox::setAnswerer([&](const QString& title, const QString&, BoxButtons) {
            if (title == QStringLiteral("  End Completed...") && !endSeen) {
                endSeen = true;
                out.rest.assign(g.state().bowls.begin(), g.state().bowls.end());
                out.rest.push_back(g.state().jack);
            }
            return BoxAnswer::Ok;
        });

        QElapsedTimer clock;
        bool computersRun = false;
        int computerRuns = 0;
        connect(&g, &Green::runningChanged, &g, [&](bool running) {
            if (running) {
                clock.start();
                computersRun = mayHurry(g.state());
                if (!hurry)
                    return;
                const bool byMeter = computersRun && computerRuns % 2 == 1;
                QTimer::singleShot(20, &g, [&g, byMeter] {
                    if (byMeter)
                        QTest::mouseClick(g.Power[0], Qt::LeftButton);
                    else
                        QTest::keyClick(&g, Qt::Key_Space);
                });
                return;
            }
            if (computersRun) {
                ++computerRuns;
                out.computerMs.push_back(clock.elapsed());
                out.computerHurriedSteps.push_back(g.hurriedSteps());
            } else {
                out.personHurriedSteps.push_back(g.hurriedSteps());
            }
        });

        const int weights[] = {27, 29, 28, 30};
        int personBowls = 0;
        while (!endSeen) {
            if (!waitUntil([&] { return endSeen || personReady(g); }, 120000)) {
                qWarning("the end stalled");
                break;
            }
            if (endSeen || personBowls == 4)
                break;
            for (int i = 0; i < 14 - 3 * personBowls; ++i)
                g.handleKey(Qt::Key_Left);
            g.handleKey(Qt::Key_Return);
            g.Power[0]->setFrame(weights[personBowls]);
            g.handleKey(Qt::Key_Return);
            ++personBowls;
        }
        waitUntil([&] { return endSeen; }, 120000);
        MessageBox::setAnswerer({});
        return out;
    }

private slots:
    void hurriedComputerBowlsRestWhereUnhurriedOnesDo()
    {
        // Paced at a tenth, so that every step still waits.
        const double pace = qEnvironmentVariableIsSet("KESTAMO_HURRY_PACE")
                                ? qEnvironmentVariable("KESTAMO_HURRY_PACE").toDouble()
                                : 0.1;
        const PlayedEnd plain = playEnd(false, pace);
        const PlayedEnd hurried = playEnd(true, pace);

        QCOMPARE(plain.rest.size(), std::size_t(kBowls + 1));
        QCOMPARE(hurried.rest.size(), plain.rest.size());
        for (std::size_t i = 0; i < plain.rest.size(); ++i) {
            QCOMPARE(hurried.rest[i].left, plain.rest[i].left);
            QCOMPARE(hurried.rest[i].top, plain.rest[i].top);
            QCOMPARE(hurried.rest[i].visible, plain.rest[i].visible);
            QCOMPARE(hurried.rest[i].sprite, plain.rest[i].sprite);
        }

        QCOMPARE(plain.computerHurriedSteps, (std::vector<int>{0, 0, 0, 0}));
        QCOMPARE(plain.personHurriedSteps, (std::vector<int>{0, 0, 0, 0}));
        // Space and the meter hurried each computer bowl; the person's never.
        QCOMPARE(hurried.computerHurriedSteps.size(), std::size_t(4));
        for (int steps : hurried.computerHurriedSteps)
            QVERIFY(steps > 0);
        QCOMPARE(hurried.personHurriedSteps, (std::vector<int>{0, 0, 0, 0}));

        // For the record, not a check: how long the computer's bowls took.
        auto list = [](const std::vector<qint64>& ms) {
            QStringList out;
            for (qint64 m : ms)
                out << QString::number(m);
            return out.join(QLatin1Char(' '));
        };
        qInfo("pace %.2f: computer bowls unhurried %s ms, hurried %s ms", pace,
              qPrintable(list(plain.computerMs)), qPrintable(list(hurried.computerMs)));
    }
};

QTEST_MAIN(Form3WindowTest)
#include "form3_window_test.moc"
