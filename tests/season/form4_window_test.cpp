// The tournament window driven through its buttons, the way a player does it,
// checked against the season rules at every step.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "green/Green.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "screens/Form7.h"
#include "season/Form4.h"
#include "season/SeasonRules.h"
#include "platform/TransparentImage.h"
#include "setup/Form2.h"
#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/Career.h"
#include "store/Settings.h"
#include "../support/Driving.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;

class Form4WindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        setDataFolder(tmp->path().toStdString() + "/");
        messages.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString&, BoxButtons) {
            messages << title;
            return BoxAnswer::Ok;
        });
        form1 = new Form1();
        form1->load();
        // No hint screens in the way.
        store::DataStore& ds = dataStore();
        ds.unlock(store::kHints);
        ds.rewrite(store::kHints, {"End"});
    }

    void cleanup()
    {
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
    }

    // A zero-player season: Skip where the rules allow it, Watch where they do
    // not, NEXT after each title, until entry a is beaten from the District on
    // (Skip, Watch and Play disabled) or the World title is won. Whenever the
    // window waits for the player its bracket and captions are the rules' own.
    void zeroPlayerSeasonClimbsThroughTheButtons()
    {
        Form2* form2 = windows().form2;
        Form4* form4 = windows().form4;
        Green* g = form1->green();
        form2->play1->click();  // no person
        QCOMPARE(form2->Play, 0);
        g->setSettings(0, 1, 1, 1, 5);
        g->random().seed(5);

        int skips = 0, watches = 0, nexts = 0, mismatches = 0;
        int endGame = 0;
        bool endEntryAIn = true;
        QStringList endTitles;
        std::array<bool, 4> endButtons{};
        bool over = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (over || !form4->isVisible() || QApplication::activeModalWidget() != form4)
                return;
            for (QTimer* t : {&form4->Timer1, &form4->Timer2, &form4->Timer3})
                if (t->isActive())
                    return;
            // What the window shows is what the rules say, in the layout of
            // the level being played: while a title is celebrated that is
            // still the level of the final just won.
            season::TournamentState shown = form4->state;
            if (shown.Q == 2)
                shown.Game = static_cast<std::int16_t>(shown.Game - 1);
            mismatches += bracketMismatches(*form4, shown);
            if (!form4->Skip->isEnabled() || form4->Game == 35) {
                // What the end looks like, then Quit: it closes the window,
                // which unwinds the modal showings back to the test.
                over = true;
                endGame = form4->Game;
                endTitles = {form4->windowTitle(), form1->windowTitle()};
                endEntryAIn = season::entryAStillIn(form4->state);
                endButtons = {form4->Skip->isEnabled(), form4->Watch->isEnabled(), form4->Playy->isEnabled(),
                              form4->Quit->isEnabled()};
                form4->Quit->click();
                return;
            }
            if (form4->Q == 2) {
                // The winner of the final stands in the winner's box.
                const auto winner = season::bracketBitmap(shown, 15, 0);
                if (!winner || form4->Picture[14]->pixmap().cacheKey() !=
                                   Pictures::get(QString::number(*winner)).cacheKey())
                    ++mismatches;
                ++nexts;
                form4->Quit->click();
                return;
            }
            const auto before = messages.size();
            const int game = form4->Game;
            form4->Skip->click();
            if (messages.size() == before) {
                ++skips;
                return;
            }
            QCOMPARE(messages.last(), QStringLiteral("Skip"));
            QCOMPARE(int(form4->Game), game);
            ++watches;
            form4->Watch->click();
        });
        driver.start(5);
        QTimer::singleShot(0, form4, [form4] {
            form4->Teama = 100;
            form4->startSeasonFor(0);
            form4->exec();
        });
        QVERIFY(kestamo::test::waitFor([&] { return over; }, 240000));
        driver.stop();

        QCOMPARE(mismatches, 0);
        QVERIFY(skips > 0);
        QVERIFY(nexts >= 1);  // the Club final is always celebrated
        if (endGame == 35) {
            QCOMPARE(endTitles, (QStringList{QStringLiteral("  World Singles Champion"),
                                             QStringLiteral(" Kestamo - World Singles Champion")}));
        } else {
            // Entry a was beaten from the District on: only Quit is left.
            QVERIFY(endGame > 8);
            QVERIFY(!endEntryAIn);
            QVERIFY((endButtons == std::array<bool, 4>{false, false, false, true}));
        }
        qInfo("season ended at match %d: %d skipped, %d watched, %d titles", endGame, skips, watches, nexts);
        // Quit closed the window and emptied the green; no career file was touched.
        QTRY_VERIFY(!form4->isVisible());
        QCOMPARE(form4->Teama, std::int16_t(100));
        QVERIFY(!g->state().rinkShown);
        QVERIFY(!dataStore().exists(store::kSeason));
        QVERIFY(!dataStore().exists(store::kHistory));
    }

    // One person: the Club draw puts the person in entry a with the face; Play
    // sets the match up on one rink with the person's figure; the test bowls by
    // keys; the result comes back to the window and moves the bracket.
    void personsOwnMatchByKeysComesBackToTheDraw()
    {
        Form2* form2 = windows().form2;
        Form4* form4 = windows().form4;
        Green* g = form1->green();
        form2->play2->click();  // one person
        QCOMPARE(form2->Play, 1);
        g->setSettings(1, 1, 1, 4, 6);
        g->setRunPace(0);
        g->random().seed(11);

        bool drawChecked = false, setUpChecked = false, backChecked = false, done = false;
        int presses = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            green::MatchState& s = g->state();
            const bool atDraw = form4->isVisible() && QApplication::activeModalWidget() == form4 &&
                                !form4->Timer1.isActive() && !form4->Timer2.isActive();
            if (atDraw && !drawChecked) {
                drawChecked = true;
                QCOMPARE(form4->Label[0]->text(), QStringLiteral("ME"));
                QCOMPARE(form4->Picture[0]->pixmap().cacheKey(), Pictures::get(QStringLiteral("10")).cacheKey());
                QCOMPARE(form4->windowTitle(), QStringLiteral("  Club Singles"));
                QCOMPARE(form1->windowTitle(), QStringLiteral(" Kestamo - Club Singles"));
                form4->Playy->click();
                return;
            }
            if (drawChecked && !setUpChecked && !form4->isVisible() && s.rinkShown) {
                setUpChecked = true;
                QCOMPARE(form4->Into, 2);
                QCOMPARE(form4->Ply, 1);
                for (int k = 0; k < 4; ++k) {
                    const bool mine = k == s.Rink - 1;
                    QCOMPARE(g->Jack[k]->isVisible(), mine);
                    QCOMPARE(g->Mat[k]->isVisible(), mine);
                    QCOMPARE(g->Power[k]->isVisible(), mine);
                    QCOMPARE(g->Char[2 * k]->isVisible(), mine);
                    QCOMPARE(g->Who[2 * k + 1]->isVisible(), mine);
                }
                for (QLabel* bowl : g->bowls)
                    QVERIFY(bowl->isVisible());
                QCOMPARE(s.AI1, 8);
                QCOMPARE(g->Who[2 * (s.Rink - 1)]->pixmap().cacheKey(), Pictures::get(QStringLiteral("ME")).cacheKey());
                return;
            }
            if (setUpChecked && !backChecked && atDraw) {
                backChecked = true;
                QCOMPARE(int(form4->Game), 2);
                const int winner = s.Total1 > s.Total2 ? 8 : form4->Teamb;
                QCOMPARE(int(form4->state.Teamii()), winner);
                QCOMPARE(form4->Picture[8]->pixmap().cacheKey(),
                         Pictures::get(QString::number(winner == 8 ? 10 : winner)).cacheKey());
                QCOMPARE(form4->Into, 1);
                QCOMPARE(form4->Ply, 0);
                form4->Quit->click();  // Quit & Save, answered OK
                return;
            }
            if (backChecked && !form4->isVisible()) {
                done = true;
                return;
            }
            // The person's turn: aim left, start the meter, stop it at a good weight.
            if (setUpChecked && !backChecked && green::personDue(s) && s.Lgth1 == 0 && !g->running() && s.Busy == 0) {
                if (s.Pass == 2 && s.lineFarX == green::lineNearX(s.Rink)) {
                    for (int i = 0; i < 14; ++i)
                        QTest::keyClick(g, Qt::Key_Left);
                    QTest::keyClick(g, Qt::Key_Return);
                } else if (s.Pass == 1 && g->Power[s.Rink - 1]->frame() >= testing::weightForTheJack(s)) {
                    QTest::keyClick(g, Qt::Key_Return);
                    ++presses;
                }
            }
        });
        driver.start(2);
        QTimer::singleShot(0, form4, [form4] {
            for (int i = 0; i < 8; ++i)
                form4->state.tokens[i] = std::int16_t(100 - i);
            form4->startSeasonFor(1);
            form4->exec();
        });
        QVERIFY(kestamo::test::waitFor([&] { return done; }, 120000));
        driver.stop();
        QVERIFY(drawChecked && setUpChecked && backChecked);
        QVERIFY(presses >= 1);
        QVERIFY(messages.contains(QStringLiteral("  Game Completed...")));
        QVERIFY(messages.contains(QStringLiteral("Quit & Save")));
        // The position was saved at match 2 and the green emptied.
        QCOMPARE(dataStore().read(store::kPosition).at(0), std::string("2"));
        QVERIFY(!g->state().rinkShown);
    }

    // A watched match is still bowling when Game Setup starts a new season
    // with nobody playing: the match must stop with the hand-over, so the new
    // draw runs to its Club final with no "Game Completed" over it, NEXT
    // works, and nothing of the window runs once it has gone.
    void newSeasonOverAWatchedMatchLeavesItNothing()
    {
        Form2* form2 = windows().form2;
        Form4* form4 = windows().form4;
        Green* g = form1->green();
        form2->play1->click();  // no person
        form2->Text1->setText(QStringLiteral("1"));
        g->setSettings(0, 1, 1, 1, 5);
        g->random().seed(3);
        // One bowl at a time, so the test can step in between bowls.
        g->setComputerPace(50);

        // A match that ends while the draw is showing is not the draw's.
        int completedOverTheDraw = 0;
        MessageBox::setAnswerer([&](const QString& title, const QString&, BoxButtons) {
            messages << title;
            if (title == QStringLiteral("  Game Completed...") && form4->isVisible())
                ++completedOverTheDraw;
            return BoxAnswer::Ok;
        });
        enum class Stage { FirstDraw, Watching, SetupOpen, NewSeason, Final, Done } stage = Stage::FirstDraw;
        int mismatches = 0, drawnSerial = 0;
        QElapsedTimer lookedAtDraw;
        bool nextShown = false, nextWorked = false, confettiRan = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool atDraw = form4->isVisible() && modal == form4 && !form4->Timer1.isActive() &&
                                !form4->Timer2.isActive() && !form4->Timer3.isActive();
            switch (stage) {
            case Stage::FirstDraw:
                if (!atDraw)
                    return;
                // Watch whatever match comes first.
                stage = Stage::Watching;
                form4->Watch->click();
                return;
            case Stage::Watching: {
                // Between two bowls of the watched match, open Game Setup.
                if (form4->isVisible() || !g->state().rinkShown || g->running() || g->state().Bowl < 3)
                    return;
                stage = Stage::SetupOpen;
                drawnSerial = g->matchSerial();
                QTimer::singleShot(0, form1, [this] { form1->mnuFileNewGame->trigger(); });
                return;
            }
            case Stage::SetupOpen:
                if (modal != form2)
                    return;
                stage = Stage::NewSeason;
                // NEW, still with nobody playing; it opens the draw modally,
                // so not from inside this timer.
                QTimer::singleShot(0, form2->Picture17, &QAbstractButton::click);
                return;
            case Stage::NewSeason: {
                if (!atDraw || form4->Game < 1)
                    return;
                // A player looks at the new draw for a while: long enough for
                // the old match to have ended, had it gone on.
                if (!lookedAtDraw.isValid())
                    lookedAtDraw.start();
                if (lookedAtDraw.elapsed() < 3000)
                    return;
                if (form4->Q == 2) {
                    stage = Stage::Final;
                    return;
                }
                const auto before = messages.size();
                form4->Skip->click();
                if (messages.size() != before)
                    form4->Watch->click();
                return;
            }
            case Stage::Final: {
                if (!atDraw)
                    return;
                if (!form4->Con->picture().isNull())
                    confettiRan = true;
                if (!confettiRan || !form4->Timer9.isActive())
                    return;
                // The Club final's bracket, as the rules draw it at the final.
                season::TournamentState shown = form4->state;
                shown.Game = static_cast<std::int16_t>(shown.Game - 1);
                mismatches += bracketMismatches(*form4, shown);
                nextShown = form4->Quit->picture().cacheKey() == Pictures::get(QStringLiteral("NEXT")).cacheKey();
                form4->Quit->click();  // NEXT
                nextWorked = form4->Q == 1 && !form4->Timer9.isActive() && form4->Timer1.isActive();
                stage = Stage::Done;
                QTimer::singleShot(50, form4, [form4] { form4->Quit->click(); });
                return;
            }
            case Stage::Done:
                return;
            }
        });
        driver.start(2);
        QTimer::singleShot(0, form4, [form4] {
            form4->Teama = 100;
            form4->startSeasonFor(0);
            form4->exec();
        });
        QVERIFY(kestamo::test::waitFor([&] { return stage == Stage::Done && !form4->isVisible() &&
                                              !QApplication::activeModalWidget(); }, 240000));
        driver.stop();

        QCOMPARE(completedOverTheDraw, 0);
        QCOMPARE(int(form4->Game), 8);
        QCOMPARE(mismatches, 0);
        QVERIFY(nextShown);
        QVERIFY(nextWorked);
        QCOMPARE(int(form4->Q), 1);
        // The watched match was stopped by the hand-over and never came back.
        QVERIFY(g->matchSerial() != drawnSerial);
        QVERIFY(!g->running());
        for (QTimer* t : {&g->Timer1, &g->Timer2, &g->Timer3, &g->Timer4})
            QVERIFY(!t->isActive());
        // A hidden tournament window runs nothing.
        for (QTimer* t : {&form4->Timer1, &form4->Timer2, &form4->Timer3, &form4->Timer4, &form4->Timer5,
                          &form4->Timer6, &form4->Timer7, &form4->Timer8, &form4->Timer9})
            QVERIFY(!t->isActive());
        QTest::qWait(300);
        QVERIFY(!form4->isVisible());
        QCOMPARE(completedOverTheDraw, 0);
    }

    // Wherever the main window stands, the tournament window opens over its
    // centre, every time it is shown.
    void opensCentredOverTheMainWindow()
    {
        Form4* form4 = windows().form4;
        form1->show();
        for (const QPoint at : {QPoint(40, 30), QPoint(300, 180)}) {
            form1->move(at);
            form4->show();
            QVERIFY(QTest::qWaitForWindowExposed(form4));
            QCOMPARE(form4->frameGeometry().center(), form1->frameGeometry().center());
            form4->hide();
        }
    }

private:
    // Boxes of the bracket that do not show what the rules draw for `shown`
    // with nobody playing.
    static int bracketMismatches(const Form4& form4, const season::TournamentState& shown)
    {
        int mismatches = 0;
        for (int box = 1; box <= 15; ++box) {
            const auto bitmap = season::bracketBitmap(shown, box, 0);
            if (bitmap && form4.Picture[box - 1]->pixmap().cacheKey() !=
                              Pictures::get(QString::number(*bitmap)).cacheKey())
                ++mismatches;
        }
        return mismatches;
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    QStringList messages;
};

QTEST_MAIN(Form4WindowTest)
#include "form4_window_test.moc"
