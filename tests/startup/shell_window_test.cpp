/*
 * Qt Test cases drive the main window, Form1, through starts, restarts, menus, keys and every exit
 * route, each test on a fresh temporary data folder. init points the data folder at a new
 * QTemporaryDir and installs a message-box answerer that records "title|text" and answers Ok. It
 * also starts a 20 ms timer that records and closes whichever Form7 or Form2 is modal at the time.
 * cleanup undoes all of this: it stops the timer, deletes the window, resets the shared windows()
 * registry and removes the answerer. The tests then check what the window wrote by reading the
 * data files through dataStore().
 */
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "green/Green.h"
#include "green/Match.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "screens/Form7.h"
#include "platform/PictureButton.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/Career.h"
#include "store/Settings.h"

using namespace kestamo;
using Lines = std::vector<std::string>;

// Starts the main window on a data folder, answering every box and closing
// every modal window that opens, and records what was shown.
class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        setDataFolder(tmp->path().toStdString() + "/");
        boxes.clear();
        views.clear();
        // The answerer stands in for the real box, so no box ever blocks a test. Each box is kept
        // as "title|text", which lets a test compare how the text begins.
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            boxes << title + "|" + text;
            return BoxAnswer::Ok;
        });
        // A modal hint screen is recorded and then closed the player's way.
        connect(&closer, &QTimer::timeout, this, [this] {
            // The slot runs from whatever event loop is turning at the time, so it also reaches a
            // modal window that is blocking the test's own call.
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* f7 = qobject_cast<Form7*>(modal)) {
                views << f7->View;
                f7->close();
            } else if (auto* f2 = qobject_cast<Form2*>(modal)) {
                views << 0;  // Game Setup itself
                f2->hide();
            }
        });
        closer.start(20);
    }

    void cleanup()
    {
        closer.stop();
        // init connects a new lambda on every test. Without this disconnect the lambdas would pile
        // up and each modal window would be recorded more than once.
        closer.disconnect();
        delete form1;
        form1 = nullptr;
        // The registry is reset so the next Form1 does not see windows that belonged to the
        // deleted one.
        windows() = Windows{};
        MessageBox::setAnswerer({});
    }

    void firstStartCreatesTheDefaultsAndOpensNoHint()
    {
        start();
        store::DataStore& ds = dataStore();
        QVERIFY(ds.exists(store::kDataFolder));
        // During a run the flag reads "No". A clean exit turns it into "Yes", and the next start
        // reads it to tell a clean exit from an improper one.
        QVERIFY(ds.read(store::kFlag) == Lines{"No"});
        QVERIFY(ds.read(store::kSettings) == store::defaultSettingsLines(1));
        // A first start writes the default hint list but shows no hint and no box.
        QVERIFY(ds.read(store::kHints) == (Lines{"1", "2", "3", "4", "End"}));
        QCOMPARE(form1->checkedScene(), 1);
        QVERIFY(views.isEmpty());
        QVERIFY(boxes.isEmpty());
    }

    void laterStartsAfterACleanExit()
    {
        start();
        // The exit flag is written as a clean exit would write it. So this restart is a normal
        // later start, and it shows hint 1.
        restartAfter(true);
        QVERIFY(dataStore().read(store::kFlag) == Lines{"No"});
        QVERIFY(boxes.isEmpty());
        QCOMPARE(views, QList<int>{1});  // hint 1 at every later start
    }

    void improperExitCancelsTheSeasonOnce()
    {
        struct Case {
            const char* what;
            bool seasonRecord;
        };
        for (const Case c : {Case{"with a season record", true}, Case{"without one", false}}) {
            // Each case gets its own folder and window through cleanup and init. The framework's
            // own cleanup then closes the last init.
            cleanup();
            init();
            start();
            if (c.seasonRecord)
                dataStore().rewrite(store::kSeason, {"2031", "Runner-Up", "A3", "Champion", "Me", "F"});
            restartAfter(false);
            if (c.seasonRecord) {
                QCOMPARE(boxes.size(), 1);
                QVERIFY(boxes[0].startsWith("Season Lost|The improper shutting down of Kestamo\n"
                                            "on it's last run has resulted in the loss of\n"
                                            "all previous Season Data!\n\n"
                                            "Proceed with Career, and New Season!"));
                QCOMPARE(windows().form4->Teama, 100);
                // On cancel, the history gets the six season lines with "Season Cancel" placed
                // before the last one and "End" added. Here that gives "2031", "Runner-Up", "A3",
                // "Champion", "Me", "Season Cancel", "F", "End". The season file keeps only its
                // first and last lines, "2031" and "F".
                QVERIFY(dataStore().read(store::kHistory) ==
                        (Lines{"2031", "Runner-Up", "A3", "Champion", "Me", "Season Cancel", "F", "End"}));
                QVERIFY(dataStore().read(store::kSeason) == (Lines{"2031", "F"}));
            } else {
                QVERIFY2(boxes.isEmpty(), c.what);
                QVERIFY(!dataStore().exists(store::kHistory));
            }
            // In both cases the new run has set the flag to "No" again.
            QVERIFY(dataStore().read(store::kFlag) == Lines{"No"});
        }
    }

    void sceneIsSavedAndRestored()
    {
        start();
        const Lines before = dataStore().read(store::kSettings);
        // Scene entries count from zero, so mnuScene[2] is scene 3. Its flag is the third of the
        // six scene lines at the head of the settings.
        form1->mnuScene[2]->trigger();
        QCOMPARE(form1->checkedScene(), 3);
        const Lines after = dataStore().read(store::kSettings);
        Lines expected{"False", "False", "True", "False", "False", "False"};
        // Only the six scene flags may change: every settings line after them must equal what was
        // there before.
        expected.insert(expected.end(), before.begin() + 6, before.end());
        QVERIFY(after == expected);
        restartAfter(true);
        // After a clean restart the saved scene comes back as the checked menu entry, and it is
        // the only one checked.
        QCOMPARE(form1->checkedScene(), 3);
        QVERIFY(form1->mnuScene[2]->isChecked());
        QVERIFY(!form1->mnuScene[0]->isChecked());
    }

    void turnOnShowsTheGreenHintDuringAMatch()
    {
        start();
        dataStore().rewrite(store::kHints, {"End"});  // stands for hints switched off
        // With Into at 2, Turn On shows hint 4; with Into at 1, it shows hint 1. Each Turn On also
        // writes the full hint list back.
        windows().form4->Into = 2;
        form1->mnuHelpTurnOn->trigger();
        windows().form4->Into = 1;
        form1->mnuHelpTurnOn->trigger();
        QCOMPARE(views, (QList<int>{4, 1}));
        QVERIFY(dataStore().read(store::kHints) == (Lines{"1", "2", "3", "4", "End"}));
    }

    void newGameAndLoadGameOpenGameSetupAfterHint2WhenDue()
    {
        start();
        for (QAction* entry : {form1->mnuFileNewGame, form1->mnuFileLoadGame}) {
            views.clear();
            // With "2" in the hint list, hint 2 comes first and Game Setup (recorded as 0)
            // follows. Without "2", Game Setup opens straight away. Both New Game and Load Game
            // follow this rule.
            dataStore().rewrite(store::kHints, {"1", "2", "3", "4", "End"});
            entry->trigger();
            QCOMPARE(views, (QList<int>{2, 0}));
            views.clear();
            dataStore().rewrite(store::kHints, {"1", "3", "4", "End"});
            entry->trigger();
            QCOMPARE(views, QList<int>{0});
        }
    }

    void helpViewSaysWhereItLookedAndMenusCloseIt()
    {
        start();
        form1->mnuHelpContents->trigger();
        QVERIFY(form1->helpViewOpen());
        // When no help document is found, the view's text names the path it looked for.
        if (!QFile::exists(Form1::helpDocumentPath()))
            QVERIFY(form1->Text9->toPlainText().contains(Form1::helpDocumentPath()));
        QCOMPARE(form1->Text9->geometry(), QRect(6, 68, 616, 358));
        // Choosing a scene closes the help view.
        form1->mnuScene[1]->trigger();
        QVERIFY(!form1->helpViewOpen());
    }

    // Every way of asking to leave runs the quit procedure once and really ends
    // the event loop: the menu's Exit, a close request of the window, and the
    // application being asked to quit (which asks every window to close).
    void everyExitRouteEndsTheEventLoopOnce_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("File > Exit") << 0;
        QTest::newRow("close request") << 1;
        QTest::newRow("application quit") << 2;
    }
    void everyExitRouteEndsTheEventLoopOnce()
    {
        QFETCH(int, route);
        start();
        QSignalSpy quitting(form1, &Form1::quitting);
        // The exit is queued so that it runs inside the event loop that exec starts below.
        QTimer::singleShot(0, form1, [this, route] {
            if (route == 0)
                form1->mnuFileExit->trigger();
            else if (route == 1)
                form1->close();
            else
                QCoreApplication::quit();
        });
        bool watchdogFired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If a route never ends the loop, the watchdog ends it with code 7 after 10 s. The test
        // then fails instead of hanging.
        connect(&watchdog, &QTimer::timeout, this, [&] {
            watchdogFired = true;
            QCoreApplication::exit(7);
        });
        watchdog.start(10000);
        const int rc = QCoreApplication::exec();
        watchdog.stop();
        QVERIFY(!watchdogFired);
        QCOMPARE(rc, 0);
        // A single quitting signal shows the quit procedure ran once. This holds even for an
        // application quit, which asks every window to close.
        QCOMPARE(quitting.count(), 1);
        // A clean exit writes "Yes".
        QVERIFY(dataStore().read(store::kFlag) == Lines{"Yes"});

        // Nothing goes on writing the flag after the end.
        store::DataStore& ds = dataStore();
        // The flag is unlocked and deleted, then 400 ms pass. If anything went on writing it, the
        // file, or the same name with "0" added, would come back.
        ds.unlock(store::kFlag);
        ds.remove(store::kFlag);
        QTest::qWait(400);
        QVERIFY(!ds.exists(store::kFlag));
        QVERIFY(!ds.exists(std::string(store::kFlag) + "0"));
        QCOMPARE(quitting.count(), 1);
        QVERIFY(!form1->Timer5.isActive());
    }

    // The close request itself is refused: the quit procedure decides after it.
    void closeRequestGoesThroughTheQuitProcedure()
    {
        start();
        QCloseEvent ev;
        // A close event is sent straight to the window so the test can see whether it was
        // accepted.
        QApplication::sendEvent(form1, &ev);
        QVERIFY(!ev.isAccepted());
        QVERIFY(form1->isVisible());
        QVERIFY(form1->Timer5.isActive());
        // Timer5 carries the quit procedure on after a refused close. It is stopped here so that
        // procedure does not go on after this test ends.
        form1->Timer5.stop();
    }

    // Left and Right reach the green whichever control has the focus, the
    // help view's text included.
    void arrowsReachTheGreenWithTheHelpViewOpen()
    {
        start();
        Green* g = form1->green();
        g->setSettings(2, 1, 5, 1, 5);
        g->prepareMatch(2, 3555, 1, 2000, 1, 2);
        g->activateMatch();
        form1->mnuHelpContents->trigger();
        QVERIFY(form1->helpViewOpen());
        form1->Text9->setFocus();
        // Each Left moves lineFarX by 15 and shifts Ang4. After two Lefts the value is before - 30
        // with Ang4 at 2. One Right, sent to a different control, brings it back to before - 15.
        const int before = g->state().lineFarX;
        QTest::keyClick(form1->Text9, Qt::Key_Left);
        QTest::keyClick(form1->Text9, Qt::Key_Left);
        QCOMPARE(g->state().lineFarX, before - 30);
        QCOMPARE(g->state().Ang4, 2);
        QTest::keyClick(form1->Command1, Qt::Key_Right);
        QCOMPARE(g->state().lineFarX, before - 15);
    }

    void endOfAGameWithoutCareerClearsTheGreen()
    {
        start();
        // The tournament window is left once by its Quit button and once by Escape.
        for (const bool byEscape : {false, true}) {
            Form4* form4 = windows().form4;
            windows().form2->Play = 2;
            form4->Rink = 3;
            form4->Teama = 5;
            Green* g = form1->green();
            g->prepareMatch(3, 5865, 1, 2000, 1, 2);
            g->activateMatch();
            QVERIFY(g->state().rinkShown);
            // The click is queued before handBack is called. handBack does not return until the
            // window is left, so the click is delivered while it waits.
            QTimer::singleShot(50, form4, [form4, byEscape] {
                if (byEscape)
                    QTest::keyClick(form4, Qt::Key_Escape);
                else
                    form4->Quit->click();
            });
            form4->handBack();
            QVERIFY(!form4->isVisible());
            // A game without a career leaves Q at 1, Rink at 0 and Teama at 100. It also hides the
            // rink and sets Pass and Lgth1 back to 10.
            QCOMPARE(form4->Q, 1);
            QCOMPARE(form4->Rink, 0);
            QCOMPARE(form4->Teama, 100);
            QVERIFY(!g->state().rinkShown);
            QCOMPARE(g->state().Pass, 10);
            QCOMPARE(g->state().Lgth1, 10);
        }
    }

    // A match of two people once won takes no more aim nor Return, and the
    // next command replaces it as usual: practice, then New Game's setup.
    void aWonTwoPersonMatchTakesNoBowlAndGivesWay()
    {
        start();
        windows().form2->Play = 2;
        Green* g = form1->green();
        g->setSettings(2, 1, 1, 1, 5);
        g->setRunPace(0);
        g->prepareMatch(2, 3555, 1, 2000, 1, 2);
        g->activateMatch();
        QSignalSpy completed(g, &Green::gameCompleted);
        // Any end of one shot to win wins the game.
        for (int i = 0; i < 8 && completed.isEmpty(); ++i) {
            const int nearX = green::lineNearX(2);
            g->startRun(*green::deliveryValues(20 + i, nearX + (i % 2 ? 150 : -150), nearX));
            // Each shot must settle fully before the next starts: no run, Busy at 0 and Timer2
            // stopped, within 10 s.
            QTRY_VERIFY_WITH_TIMEOUT(!g->running() && g->state().Busy == 0 && !g->Timer2.isActive(), 10000);
        }
        QCOMPARE(completed.count(), 1);
        QVERIFY(!green::gameOn(g->state()));

        // The won state is kept so the test can check that the keys below change no aim, pass or
        // power meter and let no bowl leave.
        const green::MatchState won = g->state();
        QSignalSpy leaving(g, &Green::bowlLeaving);
        for (const auto key : {Qt::Key_Left, Qt::Key_Return, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return})
            QTest::keyClick(form1, key);
        QCOMPARE(g->state().lineFarX, won.lineFarX);
        QCOMPARE(g->state().Ang4, won.Ang4);
        QCOMPARE(g->state().Pass, won.Pass);
        QVERIFY(!g->Power[1]->running());
        QCOMPARE(leaving.count(), 0);

        QVERIFY(form1->mnuFilePractice->isEnabled());
        // Practice replaces the won match with a solo end, and in that end Left moves the aim
        // again.
        form1->mnuFilePractice->trigger();
        QVERIFY(g->state().soloEnd);
        const int aim = g->state().Ang4;
        QTest::keyClick(form1, Qt::Key_Left);
        QVERIFY(g->state().Ang4 != aim);

        QVERIFY(form1->mnuFileNewGame->isEnabled());
        views.clear();
        form1->mnuFileNewGame->trigger();
        // Game Setup is only recorded by the polling closer, so this check waits for it.
        QTRY_VERIFY(views.contains(0));
    }

    // With no season in memory the tournament window closes on Quit whatever
    // the number of players now chosen, so it never stays open for good.
    void tournamentWindowWithoutASeasonAlwaysCloses()
    {
        start();
        Form4* form4 = windows().form4;
        windows().form2->Play = 1;
        bool closedByQuit = false;
        QTimer::singleShot(50, form4, [form4, &closedByQuit] {
            form4->Quit->click();
            // Visibility is read right after the click. The window is then hidden anyway, so
            // handBack returns even when Quit left it open, and the test fails on closedByQuit
            // rather than hanging.
            closedByQuit = !form4->isVisible();
            form4->hide();
        });
        form4->handBack();
        QVERIFY(closedByQuit);
        QCOMPARE(form4->Teama, 100);
    }

private:
    void start()
    {
        form1 = new Form1();
        form1->load();
    }
    void restartAfter(bool cleanExit)
    {
        // Without this flag write, the next start sees an improper shutdown.
        if (cleanExit)
            store::flagAtExit(dataStore());
        // The registry is reset, as in cleanup, before the new window starts.
        delete form1;
        windows() = Windows{};
        start();
    }

    // Held by pointer so init can replace it on each test. Destroying it removes the folder.
    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    QTimer closer;
    QStringList boxes;
    QList<int> views;
};

QTEST_MAIN(ShellTest)
#include "shell_window_test.moc"
