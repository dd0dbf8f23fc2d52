// Watching a match again on the green: a match played in the window is
// logged bowl by bowl and replays to the same state; the replay's keys;
// what it refuses; match files opened from the File menu.
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPointer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

#include "friendly/FriendlyRules.h"
#include "green/BowlRun.h"
#include "green/Green.h"
#include "green/Match.h"
#include "net/protocol/Lockstep.h"
#include "net/protocol/NetRecord.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/Pictures.h"
#include "platform/Windows.h"
#include "practice/PracticePanel.h"
#include "record/MatchDatabase.h"
#include "record/MatchRecordWindow.h"
#include "replay/ComputerLog.h"
#include "replay/GreenLog.h"
#include "replay/MatchFile.h"
#include "replay/Replay.h"
#include "replay/ReplayPanel.h"
#include "startup/Form1.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "../support/Driving.h"
#include "../support/KeptMatches.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using kestamo::testing::homeIn;
using kestamo::testing::openMainWindow;
using kestamo::testing::towardsTheJack;

namespace {

// Every file under a folder with its bytes: what a replay must leave alone.
std::map<QString, QByteArray> filesUnder(const QString& root)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            out[f.fileName()] = f.readAll();
    }
    return out;
}

replay::MatchLog computerMatch(green::Format format, int shots, std::uint32_t seed)
{
    opponent::GameOptions o;
    o.code1 = 3;
    o.code2 = 9;
    o.shots = shots;
    o.format = format;
    Random rng(seed);
    replay::MatchLog log;
    replay::playLoggedComputerGame(o, rng, log);
    return log;
}

// The rules' state at the start of end `end` of a log, as a replay reaches it.
std::string stateAtEnd(const replay::MatchLog& log, int end)
{
    green::MatchState s;
    replay::Replayer r(log);
    r.start(s);
    while (!r.done() && r.end() < end) {
        const auto d = r.deliver(s);
        if (!d)
            break;
        green::BowlRun run(s, *d, r.random());
        run.runToEnd();
        if (!r.settle(s))
            break;
    }
    return replay::canonicalState(s);
}

// The waits the green gives the steps of bowl `bowl` (from 1) of a log when
// a person watches it played live, at `pace` (1 the pace of play).
std::vector<double> liveWaits(const replay::MatchLog& log, int bowl, double pace)
{
    green::MatchState s;
    replay::Replayer r(log);
    r.start(s);
    std::vector<double> waits;
    for (int k = 1; k <= bowl; ++k) {
        const auto d = r.deliver(s);
        if (!d)
            return {};
        s.Play = 2;  // two people: every run is paced
        green::BowlRun run(s, *d, r.random());
        s.Play = 0;
        if (k == bowl) {
            waits.push_back(run.delay() * 1000.0 * pace);
            while (run.step())
                waits.push_back(run.delay() * 1000.0 * pace);
        } else {
            run.runToEnd();
        }
        if (!r.settle(s))
            return {};
    }
    return waits;
}

// The log cut after `bowls` deliveries, as a match abandoned there keeps it.
replay::MatchLog cutAfter(replay::MatchLog log, std::size_t bowls)
{
    log.deliveries.resize(bowls);
    const auto ends = static_cast<std::size_t>(log.deliveries.back().end);
    log.ends.resize(ends);
    log.ends.back().digest.clear();
    return log;
}

}  // namespace

class ReplayWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        homeIn(*tmp);
        boxes.clear();
        texts.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            boxes << title;
            texts << text;
            // No second friendly match.
            return title.contains(QLatin1String("Friendly")) ? BoxAnswer::Cancel : BoxAnswer::Ok;
        });
        form1 = openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1));
        green = form1->green();
        green->setRunPace(0);
        green->random().seed(11);
    }

    void cleanup()
    {
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
        FileChooser::setAnswerer({});
    }

    void aMatchPlayedOnTheGreenReplaysToTheSameStateAndWritesNothing()
    {
        replay::GreenLog logger(*green);
        form1->playFriendly({7, 3, true, green::Format::pairs});
        playToTheEnd();
        const std::string played = replay::canonicalState(green->state());
        const int total1 = green->state().Total1;
        const int total2 = green->state().Total2;
        const auto ends = green->state().endShots;
        const auto log = logger.logOf(green->matchSerial());
        QVERIFY(log.has_value());
        QCOMPARE(log->settings.format, green::Format::pairs);
        QCOMPARE(log->ends.size(), ends.size());

        // On the rules alone.
        green::MatchState rules;
        const replay::ReplayResult result = replay::replayMatch(*log, rules);
        QVERIFY2(!result.fault, result.fault ? result.fault->text().c_str() : "");
        QVERIFY(result.completed);
        QCOMPARE(result.total1, total1);
        QCOMPARE(result.total2, total2);
        QCOMPARE(result.ends, ends);

        // And on the green, with no box and no file touched.
        const auto files = filesUnder(tmp->path());
        const int boxesBefore = static_cast<int>(boxes.size());
        QVERIFY(form1->watchReplay(*log, QStringLiteral("Me v B2")));
        replay::ReplayPanel* panel = form1->replayPanel();
        QVERIFY(panel->isVisible());
        panel->setSpeed(8);
        green->setRunPace(0);
        QVERIFY(kestamo::test::waitFor([&] { return panel->matchOver(); }, 60000));
        QVERIFY(!panel->fault());
        QCOMPARE(replay::canonicalState(green->state()), played);
        QCOMPARE(green->state().endShots, ends);
        QCOMPARE(boxes.size(), boxesBefore);
        QVERIFY(panel->endLabel->text().contains(QStringLiteral("%1 - %2").arg(total1).arg(total2)));
        // Over: nothing left to pause, and no next end.
        QVERIFY(!panel->pauseButton->isEnabled());
        QVERIFY(!panel->nextButton->isEnabled());

        // Escape ends it and leaves the green empty.
        QTest::keyClick(form1, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(!form1->replayOn());
        QVERIFY(!green::matchInProgress(green->state()));
        QCOMPARE(green->state().Total1 + green->state().Total2, 0);
        QVERIFY(filesUnder(tmp->path()) == files);
        // The next command after a replay works: a friendly match starts.
        QVERIFY(form1->friendlyAllowed());
        form1->playFriendly({7, 1, true, green::Format::singles});
        QVERIFY(form1->friendlyOn());
    }

    // A friendly, a two-person and a watched match played in the windows:
    // each is kept with its log, which replays to the kept score and ends.
    void everyModeIsKeptWithItsLog()
    {
        form1->playFriendly({7, 2, true, green::Format::pairs});
        playToTheEnd();

        Form2* f2 = windows().form2;
        f2->play3->click();
        f2->Text1->setText(QStringLiteral("2"));
        QTimer closer;
        testing::quitTournamentWhenShown(closer);
        testing::pressNew(f2);
        QCOMPARE(green->state().Play, 2);
        playToTheEnd();
        QVERIFY(kestamo::test::waitFor([] { return !windows().form4->isVisible(); }, 5000));
        closer.stop();

        // No one plays: the season's first match is watched, then its window
        // is put away once the match has handed back.
        f2 = windows().form2;
        f2->play1->click();
        f2->Text1->setText(QStringLiteral("2"));
        green->setComputerPace(1);
        const int completed = static_cast<int>(boxes.count(QStringLiteral("  Game Completed...")));
        bool watching = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            Form4* f4 = windows().form4;
            if (!f4 || !f4->isVisible() || QApplication::activeModalWidget() != f4)
                return;
            for (QTimer* t : {&f4->Timer1, &f4->Timer2, &f4->Timer3})
                if (t->isActive())
                    return;
            if (boxes.count(QStringLiteral("  Game Completed...")) > completed) {
                f4->hide();
                driver.stop();
            } else if (!watching) {
                watching = true;
                f4->Watch->click();
            }
        });
        driver.start(20);
        testing::pressNew(f2);
        QVERIFY(kestamo::test::waitFor([&] { return !driver.isActive(); }, 120000));

        const testing::KeptLogs kept =
            testing::replayKeptMatches(tmp->path() + QStringLiteral("/kestamo/matches.sqlite"));
        QVERIFY2(kept.fault.isEmpty(), qPrintable(kept.fault));
        QCOMPARE(kept.without, 0);
        QCOMPARE(kept.modes, (std::set<std::string>{"friendly", "two-person", "watched"}));

        // Each side is kept with whether a person or the computer played it,
        // so that a file of the match tells them apart.
        record::MatchDatabase db(tmp->path() + QStringLiteral("/kestamo/matches.sqlite"));
        QString error;
        const auto rows = db.readAll(&error);
        QVERIFY2(rows, qPrintable(error));
        for (const record::MatchRow& row : *rows) {
            std::string text;
            QVERIFY2(db.readLog(row.id, &text, &error), qPrintable(error));
            const auto read = replay::readMatchText(text);
            QVERIFY(read.log);
            const std::array<bool, 2> computer = replay::computerSidesOf(*read.log);
            const std::array<bool, 2> expected = row.mode == record::Mode::TwoPerson ? std::array{false, false}
                                                 : row.mode == record::Mode::Friendly ? std::array{false, true}
                                                                                      : std::array{true, true};
            QVERIFY2(computer == expected, record::modeName(row.mode).data());
        }
    }

    // From History > Match Record...: Export Match... writes a file that
    // opens again to the same match; Watch Replay plays it on the green.
    void theMatchRecordExportsAndWatchesAKeptMatch()
    {
        form1->playFriendly({7, 2, true, green::Format::singles});
        playToTheEnd();
        const int total1 = green->state().Total1;
        const int total2 = green->state().Total2;
        QString saved = tmp->filePath(QStringLiteral("shared"));
        QString suggested;
        FileChooser::setAnswerer([&](FileChoice kind, const QString&, const QString& name) {
            suggested = name;
            return kind == FileChoice::Save ? saved : QString();
        });

        QDialog* window = form1->openMatchRecord();
        QVERIFY(window);
        auto* exportButton = window->findChild<QPushButton*>(QStringLiteral("exportButton"));
        auto* watchButton = window->findChild<QPushButton*>(QStringLiteral("watchButton"));
        QVERIFY(exportButton && watchButton);
        QVERIFY(exportButton->isEnabled());
        const int boxesBefore = static_cast<int>(boxes.size());
        exportButton->click();
        QVERIFY(suggested.endsWith(QStringLiteral(".kestamo-match")));
        QVERIFY(suggested.contains(QStringLiteral("Me-v-B2")));
        saved += QStringLiteral(".kestamo-match");  // the suffix a bare name is given
        // It says where the file went.
        QCOMPARE(boxes.size(), boxesBefore + 1);
        QCOMPARE(boxes.back(), QStringLiteral(" Export Match"));
        QVERIFY2(texts.back().contains(saved), qPrintable(texts.back()));
        const replay::MatchFileRead read = replay::loadMatchFile(saved.toStdString());
        QVERIFY2(read.log.has_value(), read.error.c_str());
        green::MatchState rules;
        const auto result = replay::replayMatch(*read.log, rules);
        QVERIFY(!result.fault);
        QCOMPARE(result.total1, total1);
        QCOMPARE(result.total2, total2);
        QVERIFY(window->isVisible());

        QPointer<QDialog> open(window);
        watchButton->click();
        QVERIFY(kestamo::test::waitFor([&] { return !open || !open->isVisible(); }, 5000));
        QVERIFY(form1->replayOn());
        QCOMPARE(form1->replayPanel()->endShown(), 1);
        QCOMPARE(green->state().Total1 + green->state().Total2, 0);
    }

    // At 1x each run is shown step by step with the waits a person watching
    // it live sees; 8x gives the same steps an eighth of each wait.
    void aReplayRunsEachBowlAtThePaceOfPlay()
    {
        const kestamo::test::RealPace realPace;
        const replay::MatchLog log = computerMatch(green::Format::singles, 3, 4);
        const std::vector<double> first = liveWaits(log, 1, 1.0);
        const std::vector<double> second = liveWaits(log, 2, 1.0 / 8);
        QVERIFY(first.size() > 100 && second.size() > 100);
        QVERIFY(form1->watchReplay(log, QStringLiteral("paced")));
        replay::ReplayPanel* panel = form1->replayPanel();
        QCOMPARE(panel->speed(), 1);
        QVERIFY(kestamo::test::waitFor([&] { return green->running(); }, 5000));
        QVERIFY(kestamo::test::waitFor([&] { return !green->running(); }, 30000));
        QCOMPARE(green->runWaits().size(), first.size());
        QVERIFY(green->runWaits() == first);

        QTest::keyClick(form1, Qt::Key_8);
        QVERIFY(kestamo::test::waitFor([&] { return green->running(); }, 5000));
        QVERIFY(kestamo::test::waitFor([&] { return !green->running(); }, 30000));
        QCOMPARE(green->runWaits().size(), second.size());
        QVERIFY(green->runWaits() == second);
        panel->end();
        // What the replay set goes with it: a watched match runs as before.
        QCOMPARE(green->runPace(), 0.0);
    }

    // The names the log holds, and a badge only on a side the computer played:
    // from the record, which knows who played; from a file, by the log's codes.
    void aReplayNamesItsSidesAndBadgesOnlyTheComputer()
    {
        replay::MatchLog log = computerMatch(green::Format::singles, 3, 4);
        green::MatchState rules;
        const replay::ReplayResult result = replay::replayMatch(log, rules);
        QVERIFY(result.completed);
        // As a network match keeps it: both sides people, codes that only fill the log.
        log.settings.side1.code = 1;
        log.settings.side1.name = "Alice";
        log.settings.side2.code = 1;
        log.settings.side2.name = "<b>Bob</b>";
        record::MatchRow row;
        row.finishedAt = "2026-03-04T05:06:07Z";
        row.mode = record::Mode::Network;
        row.name1 = "Alice";
        row.name2 = "<b>Bob</b>";
        row.code1 = green::kPersonCode;
        row.code2 = 0;
        row.rink = log.settings.rink;
        row.shotsToWin = log.settings.shotsToWin;
        row.shots1 = result.total1;
        row.shots2 = result.total2;
        row.ends = result.ends;
        row.format = log.settings.format;
        row.agreement = "agreed";
        row.log = replay::writeMatchText(log);
        QDir().mkpath(tmp->path() + QStringLiteral("/kestamo"));
        QString error;
        QVERIFY2(record::MatchDatabase(tmp->path() + QStringLiteral("/kestamo/matches.sqlite")).write(row, &error),
                 qPrintable(error));

        const auto badges = [this] {
            const int rink = green->state().Rink;
            std::array<bool, 2> shown{};
            for (std::size_t side = 0; side < 2; ++side)
                shown[side] = !green->Who[2 * static_cast<std::size_t>(rink - 1) + side]->pixmap().isNull();
            return shown;
        };
        QDialog* window = form1->openMatchRecord();
        QVERIFY(window);
        QPointer<QDialog> open(window);
        window->findChild<QPushButton*>(QStringLiteral("watchButton"))->click();
        QVERIFY(kestamo::test::waitFor([&] { return !open || !open->isVisible(); }, 5000));
        QVERIFY(form1->replayOn());
        replay::ReplayPanel* panel = form1->replayPanel();
        QCOMPARE(panel->sideNames[0]->text(), QStringLiteral("Alice"));
        QCOMPARE(panel->sideNames[1]->text(), QStringLiteral("<b>Bob</b>"));
        QCOMPARE(panel->sideNames[1]->textFormat(), Qt::PlainText);
        // The head up close's legend names the sides as the log does.
        QCOMPARE(green->sideName(1), QStringLiteral("Alice"));
        QCOMPARE(green->sideName(2), QStringLiteral("<b>Bob</b>"));
        QVERIFY(badges() == (std::array<bool, 2>{false, false}));
        if (!qEnvironmentVariableIsEmpty("KESTAMO_SHOTS"))
            form1->grab().save(qEnvironmentVariable("KESTAMO_SHOTS") + QStringLiteral("/replay-network-names.png"));
        panel->end();

        // A network match kept now says so in its log, which a file takes along.
        net::MatchSetup setup;
        setup.name1 = "Alice";
        setup.name2 = "Bob";
        net::Lockstep played(setup, 7);
        for (int k = 0; k < 3; ++k)
            played.play(played.next({20, 15}));
        const auto networkRow = net::recordRowOf(played, 2, "abandoned", "2026-03-04T05:06:07Z");
        QVERIFY(networkRow);
        const auto networkLog = replay::readMatchText(networkRow->log).log;
        QVERIFY(networkLog);
        QVERIFY(replay::computerSidesOf(*networkLog) == (std::array<bool, 2>{false, false}));

        // A file: a person's code is a person, any other the computer's grade.
        log.settings.side1.code = green::kPersonCode;
        log.settings.side1.name = "Me";
        log.settings.side2.code = 3;
        log.settings.side2.name = "A2";
        const QString file = tmp->filePath(QStringLiteral("friendly.kestamo-match"));
        QVERIFY(replay::saveMatchFile(file.toStdString(), log).empty());
        FileChooser::setAnswerer([&file](FileChoice, const QString&, const QString&) { return file; });
        form1->mnuFileOpenMatch->trigger();
        QVERIFY(form1->replayOn());
        QCOMPARE(panel->sideNames[0]->text(), QStringLiteral("Me"));
        QCOMPARE(panel->sideNames[1]->text(), QStringLiteral("A2"));
        QVERIFY(badges() == (std::array<bool, 2>{false, true}));
        const int rink = green->state().Rink;
        QCOMPARE(green->Who[2 * static_cast<std::size_t>(rink - 1) + 1]->pixmap().toImage(),
                 Pictures::get(QStringLiteral("A2")).toImage());
    }

    // A match abandoned part-way replays to where its log stops and says so;
    // a changed one stops at the bowl that does not play out, in a bowler's
    // words. Either way nothing is left to pause or to skip to.
    void aReplayThatStopsShortSaysWhy()
    {
        const replay::MatchLog whole = computerMatch(green::Format::singles, 5, 21);
        QVERIFY(whole.ends.size() >= 2);
        struct Case {
            const char* name;
            replay::MatchLog log;
            bool logEnds;
            QString says;
        };
        replay::MatchLog changed = whole;
        changed.deliveries[3].draws.push_back(7);
        const Case cases[] = {
            {"abandoned in end 1", cutAfter(whole, 3), true, QStringLiteral("not played to the end")},
            {"abandoned in end 2", cutAfter(whole, 10), true, QStringLiteral("not played to the end")},
            {"changed", changed, false,
             QStringLiteral("This match file was changed or damaged: bowl 4 of end 1 does not play out as it was "
                            "recorded.")},
        };
        for (const Case& c : cases) {
            const int boxesBefore = static_cast<int>(boxes.size());
            QVERIFY(form1->watchReplay(c.log, QStringLiteral("cut"), std::nullopt, true));
            replay::ReplayPanel* panel = form1->replayPanel();
            panel->setSpeed(8);
            green->setRunPace(0);
            QVERIFY2(kestamo::test::waitFor([&] { return panel->matchOver(); }, 60000), c.name);
            QCOMPARE(panel->logEnded(), c.logEnds);
            QVERIFY2(!panel->pauseButton->isEnabled(), c.name);
            QVERIFY2(!panel->nextButton->isEnabled(), c.name);
            if (!qEnvironmentVariableIsEmpty("KESTAMO_SHOTS"))
                form1->grab().save(qEnvironmentVariable("KESTAMO_SHOTS") + QStringLiteral("/replay-%1.png")
                                                                              .arg(QString::fromLatin1(c.name).replace(' ', '-')));
            if (c.logEnds) {
                QCOMPARE(boxes.size(), boxesBefore);
                QVERIFY2(panel->noteLabel->isVisible() && panel->noteLabel->text().contains(c.says),
                         qPrintable(panel->noteLabel->text()));
                QVERIFY2(panel->endLabel->text().startsWith(QStringLiteral("Stopped")),
                         qPrintable(panel->endLabel->text()));
            } else {
                QCOMPARE(boxes.size(), boxesBefore + 1);
                QCOMPARE(texts.back(), c.says);
                for (const char* word : {"rules", "draws", "digest"})
                    QVERIFY2(!texts.back().contains(QLatin1String(word)), word);
            }
            // Space does nothing once it has stopped.
            QTest::keyClick(form1, Qt::Key_Space);
            QVERIFY(!panel->paused());
            // Back to the last end it played, which it plays again.
            panel->previousButton->click();
            QVERIFY(!panel->matchOver());
            QVERIFY(panel->pauseButton->isEnabled());
            panel->end();
        }
    }

    void aReplayIsRefusedWhileAMatchOrPracticeIsOn()
    {
        const replay::MatchLog log = computerMatch(green::Format::singles, 3, 4);
        form1->playFriendly({7, 5, true, green::Format::singles});
        QVERIFY(green::matchInProgress(green->state()));
        QVERIFY(!form1->watchReplay(log, QStringLiteral("x")));
        QCOMPARE(boxes.count(QStringLiteral(" Replay")), 1);
        QVERIFY(form1->friendlyOn());

        form1->practicePanel()->open(1);
        QVERIFY(form1->practicePanel()->isOn());
        QVERIFY(!form1->watchReplay(log, QStringLiteral("x")));
        QCOMPARE(boxes.count(QStringLiteral(" Replay")), 2);
        QVERIFY(form1->practicePanel()->isOn());
        form1->practicePanel()->end();

        // A replay gives way to a match started from the menus.
        QVERIFY(form1->watchReplay(log, QStringLiteral("x")));
        QVERIFY(form1->friendlyAllowed());
        form1->playFriendly({7, 5, true, green::Format::singles});
        QVERIFY(!form1->replayOn());
        QVERIFY(form1->friendlyOn());
        QVERIFY(green::matchInProgress(green->state()));
    }

    void pauseSpeedAndEndsFollowTheKeys()
    {
        const replay::MatchLog log = computerMatch(green::Format::fours, 9, 21);
        QVERIFY(log.ends.size() >= 3);
        QVERIFY(form1->watchReplay(log, QStringLiteral("fours")));
        replay::ReplayPanel* panel = form1->replayPanel();
        QCOMPARE(panel->endShown(), 1);
        // Whose turn is framed for the computer's side as it was in play.
        QVERIFY(green->turnFrame()->isVisibleTo(green));
        QCOMPARE(replay::canonicalState(green->state()), stateAtEnd(log, 1));

        for (const auto& [key, times] : {std::pair{Qt::Key_2, 2}, {Qt::Key_8, 8}, {Qt::Key_4, 4}, {Qt::Key_1, 1}}) {
            QTest::keyClick(form1, key);
            QCOMPARE(panel->speed(), times);
            QCOMPARE(green->runPace(), 1.0 / times);
        }

        // Paused, nothing moves however long it waits.
        green->setRunPace(0);
        QTest::keyClick(form1, Qt::Key_8);
        QVERIFY(kestamo::test::waitFor([&] { return green->state().Bowl >= 3; }, 20000));
        QTest::keyClick(form1, Qt::Key_Space);
        QVERIFY(panel->paused());
        const std::string held = replay::canonicalState(green->state());
        QTest::qWait(600);
        QCOMPARE(replay::canonicalState(green->state()), held);
        QTest::keyClick(form1, Qt::Key_Space);
        QVERIFY(!panel->paused());
        QVERIFY(kestamo::test::waitFor([&] { return replay::canonicalState(green->state()) != held; }, 20000));

        QTest::keyClick(form1, Qt::Key_PageDown);
        QCOMPARE(panel->endShown(), 2);
        QCOMPARE(replay::canonicalState(green->state()), stateAtEnd(log, 2));
        QVERIFY(panel->endLabel->text().startsWith(QStringLiteral("End 2 of")));
        QTest::keyClick(form1, Qt::Key_PageDown);
        QCOMPARE(panel->endShown(), 3);
        QTest::keyClick(form1, Qt::Key_PageUp);
        QCOMPARE(panel->endShown(), 2);
        QCOMPARE(replay::canonicalState(green->state()), stateAtEnd(log, 2));
        // Nobody thinks for the computer in a replay, and the arrows aim nothing.
        QCOMPARE(green->state().CpuTurn, 0);
        const int line = green->state().lineFarX;
        QTest::keyClick(form1, Qt::Key_Left);
        QCOMPARE(green->state().lineFarX, line);

        // To the finish by the Next End button, then closed by its own button.
        for (int guard = 0; guard < 100 && !panel->matchOver(); ++guard)
            panel->nextButton->click();
        QVERIFY(panel->matchOver());
        green::MatchState rules;
        const auto result = replay::replayMatch(log, rules);
        QCOMPARE(green->state().Total1, result.total1);
        QCOMPARE(green->state().Total2, result.total2);
        panel->closeButton->click();
        QVERIFY(!form1->replayOn());
        QVERIFY(!green->turnFrame()->isVisibleTo(green));
        QVERIFY(!green::matchInProgress(green->state()));
    }

    void matchFilesAreOpenedFromTheFileMenuOrRefusedWithOneMessage()
    {
        const replay::MatchLog log = computerMatch(green::Format::triples, 3, 8);
        const QString good = tmp->filePath(QStringLiteral("good.kestamo-match"));
        QVERIFY(replay::saveMatchFile(good.toStdString(), log).empty());
        std::string text = replay::writeMatchText(log);
        const QString bad = tmp->filePath(QStringLiteral("cut.kestamo-match"));
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromStdString(text.substr(0, text.size() / 2)));
        }
        QString chosen;
        FileChooser::setAnswerer([&chosen](FileChoice kind, const QString&, const QString&) {
            return kind == FileChoice::Open ? chosen : QString();
        });

        chosen = bad;
        form1->mnuFileOpenMatch->trigger();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front(), QStringLiteral(" Open Match File"));
        QVERIFY(texts.front().contains(bad));
        QVERIFY(texts.front().contains(QStringLiteral("line")));
        QVERIFY(!form1->replayOn());

        chosen.clear();  // cancelled: nothing at all
        form1->mnuFileOpenMatch->trigger();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(!form1->replayOn());

        chosen = good;
        form1->mnuFileOpenMatch->trigger();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(form1->replayOn());
        QVERIFY(form1->replayPanel()->titleLabel->text().contains(QStringLiteral("good.kestamo-match")));
        QCOMPARE(green->state().format, green::Format::triples);
    }

private:
    void playToTheEnd()
    {
        const green::MatchState& s = green->state();
        const int completed = boxes.count(QStringLiteral("  Game Completed..."));
        for (int guard = 0; guard < 300; ++guard) {
            (void)kestamo::test::waitFor([&] {
                return boxes.count(QStringLiteral("  Game Completed...")) > completed || green::sideToBowl(s) != 0;
            }, 20000);
            if (boxes.count(QStringLiteral("  Game Completed...")) > completed)
                return;
            QVERIFY(green::sideToBowl(s) != 0);
            const int aside = (guard % 5 - 2) * 60;
            const auto d = towardsTheJack(s, aside);
            QVERIFY(d.has_value());
            green->startRun(*d, aside);
            QVERIFY(kestamo::test::waitFor([&] { return !green->running(); }, 10000));
        }
        QFAIL("the match did not end");
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    Green* green = nullptr;
    QStringList boxes;
    QStringList texts;
};

QTEST_MAIN(ReplayWindowTest)
#include "replay_window_test.moc"
