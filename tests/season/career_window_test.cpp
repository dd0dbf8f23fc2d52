// A one-player career through the windows: a season from NEW to Season Over,
// Quit & Save and LOAD after a restart, LOAD while playing, the Delete loop,
// leaving during a match, and a damaged saved position.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "green/Green.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/TransparentImage.h"
#include "screens/HonourBoard.h"
#include "season/Form4.h"
#include "season/SeasonRules.h"
#include "setup/Form2.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/Career.h"
#include "store/Settings.h"
#include "../support/Driving.h"
#include "../support/KeptMatches.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using Lines = std::vector<std::string>;

class CareerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        setDataFolder(tmp->path().toStdString() + "/");
        asked.clear();
        answers.clear();
        onAsked = {};
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            asked << title;
            texts << text;
            if (onAsked)
                onAsked(title);
            if (!answers.isEmpty())
                return answers.takeFirst() ? BoxAnswer::Ok : BoxAnswer::Cancel;
            return BoxAnswer::Ok;
        });
        seasonOver = celebrated = stopped = shownOnce = holdPersonsMatch = false;
        stopAt = 99;
        atStop = {};
        atFirstDraw = {};
        loadedShown = {};
        seasonRecordBeforeArchive.clear();
        clubRecord.clear();
        texts.clear();
        start();
        driver.disconnect();
        connect(&driver, &QTimer::timeout, this, &CareerWindowTest::drive);
        driver.start(2);
    }

    void cleanup()
    {
        driver.stop();
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
    }

    // NEW with one player, the person's own matches bowled by keys, every
    // other match skipped or watched, NEXT after each title, until Season Over
    // (OK): the history gains exactly the season record, and the honour board
    // counts the season.
    void oneSeasonFromNewToSeasonOver()
    {
        pressInsideSetup(form2()->Picture17);
        QVERIFY(kestamo::test::waitFor([&] { return seasonOver; }, 180000));
        QVERIFY(kestamo::test::waitFor([&] { return !form4()->isVisible(); }, 5000));
        QVERIFY(asked.contains(QStringLiteral("Season Over")));

        const Lines history = dataStore().read(store::kHistory);
        Lines expected = seasonRecordBeforeArchive;
        expected.push_back("End");
        QVERIFY(history == expected);
        // The Club final's records name its two finalists.
        QVERIFY(std::search(history.begin(), history.end(), clubRecord.begin(), clubRecord.end()) != history.end());
        QCOMPARE(honour::countSeasons(history), 1);
        QVERIFY(celebrated);
        QVERIFY(!form1->green()->state().rinkShown);

        // The person's matches, bowled by keys, are kept with their logs.
        const testing::KeptLogs kept = testing::replayKeptMatches(
            QString::fromStdString((dataStore().root() / "matches.sqlite").string()));
        QVERIFY2(kept.fault.isEmpty(), qPrintable(kept.fault));
        QVERIFY(kept.modes.count("career") == 1);
        QCOMPARE(kept.without, 0);
    }

    // Quit & Save at the Club draw, a restart, LOAD: the same draw comes back,
    // labels, bracket and captions alike, at the same match.
    void quitAndSaveThenLoadAfterARestart()
    {
        Shown before;
        int game = 0;
        stopAt = 2;  // after the person's first match
        atStop = [&] {
            before = shown();
            game = form4()->Game;
            answers = {true};  // Quit & Save: OK
            form4()->Quit->click();
        };
        pressInsideSetup(form2()->Picture17);
        QVERIFY(kestamo::test::waitFor([&] { return stopped; }, 60000));
        QVERIFY(kestamo::test::waitFor([&] { return !form4()->isVisible(); }, 5000));
        QVERIFY(asked.contains(QStringLiteral("Quit & Save")));
        QVERIFY(dataStore().exists(store::kPosition));
        QCOMPARE(dataStore().read(store::kPosition).at(0), std::to_string(game));

        store::flagAtExit(dataStore());
        restart();
        stopped = shownOnce = false;
        stopAt = 0;  // look at the first draw shown, then close it
        atStop = {};
        pressInsideSetup(form2()->Picture18);
        QVERIFY(shownOnce);
        QCOMPARE(loadedGame, game);
        QCOMPARE(loadedShown.labels, before.labels);
        QCOMPARE(loadedShown.boxes, before.boxes);
        QCOMPARE(loadedShown.titles, before.titles);
        QVERIFY(dataStore().exists(store::kPosition));  // LOAD only reads it
    }

    // LOAD during the person's own match asks first. Cancel changes no file;
    // OK spends the position, cancels the season into the history and starts
    // a new season on an empty green.
    void loadWhilePlaying_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void loadWhilePlaying()
    {
        QFETCH(bool, ok);
        store::DataStore& ds = dataStore();
        ds.rewrite(store::kHistory, {"2020", "Champion", "Me", "F", "End"});
        holdPersonsMatch = true;
        pressInsideSetup(form2()->Picture17);
        QVERIFY(kestamo::test::waitFor([&] { return form4()->Ply == 1 && form1->green()->state().rinkShown; }, 10000));
        const Lines record = ds.read(store::kSeason);
        const Lines history = ds.read(store::kHistory);
        ds.rewrite(store::kPosition, Lines(40, "1"));

        answers = {ok};
        stopAt = 1;  // the new season's draw, if there is one
        stopped = shownOnce = false;
        if (!ok)
            QTimer::singleShot(500, form2(), [this] { form2()->hide(); });
        pressInsideSetup(form2()->Picture18);
        QCOMPARE(texts.contains(QStringLiteral("Loading a game in Player'1' mode\nwhile playing will Delete all of your\n"
                                               "previous Season Data!!\n\n                  Proceed?")),
                 true);
        if (!ok) {
            QVERIFY(ds.read(store::kSeason) == record);
            QVERIFY(ds.read(store::kHistory) == history);
            QVERIFY(ds.exists(store::kPosition));
            QVERIFY(form1->green()->state().rinkShown);
            return;
        }
        QVERIFY(!ds.exists(store::kPosition));
        Lines expected = {"2020", "Champion", "Me", "F"};
        expected.insert(expected.end(), record.begin(), record.end() - 1);
        for (const char* line : {"Season Cancel", "F", "End"})
            expected.push_back(line);
        QVERIFY(ds.read(store::kHistory) == expected);
        // The new season opened the next year.
        QCOMPARE(ds.read(store::kSeason).size(), std::size_t(2));
        QVERIFY(stopped);
        QCOMPARE(int(form4()->Game), 1);
    }

    // Season Over, Cancel, Cancel (back to Season Over), Cancel, OK: the season
    // goes into the history as cancelled and the record keeps its year.
    void deleteLoopsWithSeasonOverUntilOk()
    {
        atFirstDraw = [this] {
            answers = {false, false, false, true};
            form4()->Timer4.setInterval(0);
            form4()->Timer4.start();
        };
        pressInsideSetup(form2()->Picture17);
        QCOMPARE(asked.mid(asked.size() - 4),
                 (QStringList{"Season Over", "Delete", "Season Over", "Delete"}));
        const Lines history = dataStore().read(store::kHistory);
        QVERIFY(history.size() >= 4);
        QCOMPARE(history[history.size() - 3], std::string("Season Cancel"));
        QCOMPARE(dataStore().read(store::kSeason).size(), std::size_t(2));
        QCOMPARE(form4()->Teama, std::int16_t(100));
    }

    // Leaving during the person's match asks "Quit Game": Cancel goes on with
    // the match; OK cancels the season and the program really ends.
    void quitGameDuringAMatchEndsTheProgram()
    {
        holdPersonsMatch = true;
        pressInsideSetup(form2()->Picture17);
        QVERIFY(kestamo::test::waitFor([&] { return form4()->Into == 2 && form1->green()->state().rinkShown; }, 10000));
        dataStore().rewrite(store::kPosition, Lines(40, "1"));

        answers = {false};
        form1->quitProcedure();
        QCOMPARE(asked.last(), QStringLiteral("Quit Game"));
        QVERIFY(form1->green()->state().rinkShown);
        QVERIFY(dataStore().exists(store::kPosition));

        answers = {true};
        QTimer::singleShot(0, form1->mnuFileExit, &QAction::trigger);
        bool watchdog = false;
        QTimer::singleShot(10000, this, [&] { watchdog = true; QCoreApplication::exit(7); });
        const int rc = QCoreApplication::exec();
        QVERIFY(!watchdog);
        QCOMPARE(rc, 0);
        QCOMPARE(asked.last(), QStringLiteral("Quit Game"));
        QVERIFY(!dataStore().exists(store::kPosition));
        const Lines history = dataStore().read(store::kHistory);
        QCOMPARE(history[history.size() - 3], std::string("Season Cancel"));
        QVERIFY(dataStore().read(store::kFlag) == Lines{"Yes"});
    }

    // A saved position no season can hold (here entry a holds the new-season
    // mark) is refused with the file and the line named. Cancel leaves every
    // file as it is; OK sets it aside as data001.bad, cancels its season into
    // the history, so its titles stay on the board, and starts the next one.
    void damagedPositionCanBeSetAside_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void damagedPositionCanBeSetAside()
    {
        QFETCH(bool, ok);
        store::DataStore& ds = dataStore();
        const Lines record{"2024", "Club Singles Champion", "Me", "F"};
        const Lines history{"2023", "F", "End"};
        ds.rewrite(store::kSeason, record);
        ds.rewrite(store::kHistory, history);
        Lines position{"2", "ME", "AS", "A3", "A2", "AL", "BS", "B3", "B2"};
        for (const char* v : {"8", "1", "2", "3", "4", "5", "6", "7", "100", "1", "2", "3", "4", "5", "6", "7",
                              "8", "1", "2", "3", "4", "5", "6", "7", "99", "98", "97", "96", "95", "94", "93"})
            position.push_back(v);
        QCOMPARE(int(position.size()), store::kPositionLines);
        ds.rewrite(store::kPosition, position);

        answers = {ok};
        stopAt = 1;  // close the new season's first draw
        if (!ok)
            QTimer::singleShot(500, form2(), [this] { form2()->hide(); });
        pressInsideSetup(form2()->Picture18);
        QCOMPARE(asked.first(), QStringLiteral("Load"));
        QVERIFY(texts.first().contains(QStringLiteral("data001")));
        QVERIFY(texts.first().contains(QStringLiteral("line 18")));
        QVERIFY(texts.first().contains(QStringLiteral("data001.bad")));
        if (!ok) {
            QVERIFY(ds.read(store::kPosition) == position);
            QVERIFY(ds.read(store::kSeason) == record);
            QVERIFY(ds.read(store::kHistory) == history);
            QVERIFY(!ds.exists(store::kPositionSetAside));
            QVERIFY(!shownOnce);
            QVERIFY(form4()->Q != 3);
            return;
        }
        QVERIFY(!ds.exists(store::kPosition));
        QVERIFY(ds.read(store::kPositionSetAside) == position);
        QVERIFY(ds.read(store::kHistory) ==
                (Lines{"2023", "F", "2024", "Club Singles Champion", "Me", "Season Cancel", "F", "End"}));
        QVERIFY(ds.read(store::kSeason) == (Lines{"2025", "F"}));
        QVERIFY(shownOnce);
        QCOMPARE(loadedGame, 1);
    }

    // A write that fails in a closing dialog keeps the season: the player is
    // told which file and why, nothing is reset, and the same dialog asks
    // again; answered again once the store works, it does what it says once.
    void failedWriteInAClosingDialogKeepsTheSeason_data()
    {
        QTest::addColumn<bool>("seasonOver");
        QTest::newRow("Season Over, archive") << true;
        QTest::newRow("Quit & Save, position") << false;
    }
    void failedWriteInAClosingDialogKeepsTheSeason()
    {
        QFETCH(bool, seasonOver);
        store::DataStore& ds = dataStore();
        ds.rewrite(store::kHistory, {"2020", "F", "End"});
        const char* failing = seasonOver ? store::kHistory : store::kPosition;
        const QString dialog = seasonOver ? QStringLiteral("Season Over") : QStringLiteral("Quit & Save");
        int failures = 0;
        ds.setAfterTemporaryWritten([&failures, failing](const std::string& rel) {
            if (rel == failing && failures++ == 0)
                throw store::StoreError(std::string("Cannot replace \"") + rel + "\": No space left on device");
        });
        Lines recordAtFailure, historyAtFailure;
        std::int16_t teamaAtFailure = 0;
        bool quitEnabledAtFailure = true;
        onAsked = [&](const QString& title) {
            if (title != QStringLiteral("Kestamo data"))
                return;
            recordAtFailure = dataStore().read(store::kSeason);
            historyAtFailure = dataStore().read(store::kHistory);
            teamaAtFailure = form4()->Teama;
            quitEnabledAtFailure = form4()->Quit->isEnabled();
        };
        Lines recordBefore;
        int gameBefore = 0;
        atFirstDraw = [&] {
            answers = {true, true, true};
            recordBefore = dataStore().read(store::kSeason);
            gameBefore = form4()->Game;
            if (seasonOver) {
                form4()->Timer4.setInterval(0);
                form4()->Timer4.start();
            } else {
                form4()->Quit->click();
            }
        };
        pressInsideSetup(form2()->Picture17);
        ds.setAfterTemporaryWritten({});
        onAsked = {};

        const int first = int(asked.indexOf(dialog));
        QVERIFY(first >= 0);
        QCOMPARE(asked.mid(first), (QStringList{dialog, QStringLiteral("Kestamo data"), dialog}));
        const QString reason = texts[first + 1];
        QVERIFY(reason.contains(QLatin1String(failing + 5)));  // the file's own name
        QVERIFY(reason.contains(QStringLiteral("No space left on device")));
        // Nothing was reset or written when the write failed.
        QVERIFY(recordAtFailure == recordBefore);
        QVERIFY(historyAtFailure == (Lines{"2020", "F", "End"}));
        QVERIFY(teamaAtFailure != season::kNewSeasonMark);
        // The second answer did it, once.
        QCOMPARE(failures, 2);
        if (seasonOver) {
            Lines expected{"2020", "F"};
            expected.insert(expected.end(), recordBefore.begin(), recordBefore.end());
            expected.push_back("End");
            QVERIFY(ds.read(store::kHistory) == expected);
        } else {
            QCOMPARE(ds.read(store::kPosition).at(0), std::to_string(gameBefore));
            QVERIFY(ds.read(store::kHistory) == (Lines{"2020", "F", "End"}));
        }
        QCOMPARE(form4()->Teama, std::int16_t(season::kNewSeasonMark));
        QVERIFY(!form4()->isVisible());
        Q_UNUSED(quitEnabledAtFailure);
    }

    // The tournament window keeps the number of people its season began
    // with: ticking another count in Game Setup during the person's match
    // changes neither what Quit Game nor what LOAD asks.
    void thePlayerCountIsTheSeasons()
    {
        holdPersonsMatch = true;
        pressInsideSetup(form2()->Picture17);
        QVERIFY(kestamo::test::waitFor([&] { return form4()->Into == 2 && form1->green()->state().rinkShown; }, 10000));
        const Lines record = dataStore().read(store::kSeason);

        form2()->play1->click();  // nobody plays, from now on
        QCOMPARE(form2()->Play, 0);
        answers = {false};
        const auto before = asked.size();
        form1->quitProcedure();
        QCOMPARE(asked.mid(before), QStringList{QStringLiteral("Quit Game")});
        QVERIFY(!form1->ending());
        QVERIFY(form1->green()->state().rinkShown);

        // Back to one player: LOAD asks before it would cancel the season.
        form2()->play2->click();
        answers = {false};
        QTimer::singleShot(500, form2(), [this] { form2()->hide(); });
        QTimer::singleShot(0, form2()->Picture18, &QAbstractButton::click);
        form2()->exec();
        QCOMPARE(asked.last(), QStringLiteral("New Game"));
        QVERIFY(dataStore().read(store::kSeason) == record);
        QVERIFY(!dataStore().exists(store::kHistory));
        QVERIFY(form1->green()->state().rinkShown);
    }

    // LOAD is for one player only, and needs a career.
    void loadRefusals()
    {
        form2()->play1->click();
        form2()->Picture18->click();
        QCOMPARE(asked.last(), QStringLiteral("Load game ..."));
        QCOMPARE(texts.last(), QStringLiteral("Load game in Player1 mode only"));
        form2()->play2->click();
        form2()->Text1->setText(QStringLiteral("3"));
        form2()->Picture18->click();
        QCOMPARE(asked.last(), QStringLiteral("Load"));
        QCOMPARE(texts.last(), QStringLiteral("No Career Data to Load!!"));
        QCOMPARE(dataStore().read(store::kSettings).at(11), std::string("3"));
    }

private:
    struct Shown {
        QStringList labels;
        QList<qint64> boxes;
        QStringList titles;
    };

    Form2* form2() const { return windows().form2; }
    Form4* form4() const { return windows().form4; }

    Shown shown() const
    {
        Shown s;
        for (QLabel* l : form4()->Label)
            s.labels << l->text();
        for (QLabel* b : form4()->Picture)
            s.boxes << b->pixmap().cacheKey();
        s.titles = {form4()->windowTitle(), form1->windowTitle()};
        return s;
    }

    void start()
    {
        form1 = new Form1();
        form1->load();
        store::DataStore& ds = dataStore();
        ds.unlock(store::kHints);
        ds.rewrite(store::kHints, {"End"});
        form1->green()->setRunPace(0);
        form1->green()->random().seed(21);
    }

    void restart()
    {
        delete form1;
        windows() = Windows{};
        start();
    }

    // Presses NEW or LOAD with one player while Game Setup is up; the driver
    // plays the tournament window like a player meanwhile.
    void pressInsideSetup(QAbstractButton* button)
    {
        Form2* f = form2();
        f->play2->click();
        f->Text1->setText(QStringLiteral("1"));
        form1->green()->setSettings(1, 1, 1, 1, 5);
        QTimer::singleShot(0, button, &QAbstractButton::click);
        QTimer::singleShot(150000, f, [f] { f->hide(); });
        f->exec();
    }

    void drive()
    {
        Form4* f4 = form4();
        Green* g = form1 ? form1->green() : nullptr;
        if (!f4 || !g)
            return;
        green::MatchState& s = g->state();
        bool busy = false;
        for (QTimer* t : {&f4->Timer1, &f4->Timer2, &f4->Timer3, &f4->Timer4, &f4->Timer5, &f4->Timer6,
                          &f4->Timer7, &f4->Timer8})
            busy |= t->isActive();
        const bool atDraw = f4->isVisible() && QApplication::activeModalWidget() == f4 && !busy;
        if (atDraw && f4->Game >= 1) {
            if (!shownOnce) {
                shownOnce = true;
                loadedShown = shown();
                loadedGame = f4->Game;
                if (atFirstDraw) {
                    auto step = std::move(atFirstDraw);
                    atFirstDraw = {};
                    step();
                    return;
                }
            }
            if (f4->Game >= stopAt && !stopped) {
                stopped = true;
                if (atStop)
                    atStop();
                else
                    f4->hide();
                return;
            }
            if (stopped)
                return;
            if (!f4->Quit->isEnabled())
                return;  // Season Over is on its way
            if (f4->Q == 2) {
                // The confetti falls before NEXT is pressed.
                if (f4->Con->picture().isNull())
                    return;
                celebrated = true;
                if (f4->Game == 35)
                    seasonRecordBeforeArchive = dataStore().read(store::kSeason);
                if (f4->Game == 8) {
                    const season::TournamentState& t = f4->state;
                    const int winner = t.bracket[season::oo];
                    const int loser = winner == t.bracket[season::mm] ? t.bracket[season::nn] : t.bracket[season::mm];
                    const auto lines = season::titleRecordLines(7, winner, loser, true, 1);
                    clubRecord = lines;
                }
                f4->Quit->click();
                return;
            }
            const auto kind = season::matchKindOf(f4->state, 1);
            if (kind == season::MatchKind::PersonsOwn) {
                f4->Playy->click();
                return;
            }
            const auto before = asked.size();
            f4->Skip->click();
            if (asked.size() != before)
                f4->Watch->click();
            return;
        }
        // Season Over comes while the window waits: note the record it archives.
        if (f4->Timer4.isActive() && seasonRecordBeforeArchive.empty())
            seasonRecordBeforeArchive = dataStore().read(store::kSeason);
        if (asked.contains(QStringLiteral("Season Over")) && !f4->isVisible())
            seasonOver = true;
        // The person's turn on the green.
        if (holdPersonsMatch || f4->isVisible() || !s.rinkShown || !green::personDue(s) || s.Lgth1 != 0 ||
            g->running() || s.Busy != 0)
            return;
        if (s.Pass == 2 && s.lineFarX == green::lineNearX(s.Rink)) {
            for (int i = 0; i < 14; ++i)
                QTest::keyClick(g, Qt::Key_Left);
            QTest::keyClick(g, Qt::Key_Return);
        } else if (s.Pass == 1 && g->Power[s.Rink - 1]->frame() >= testing::weightForTheJack(s)) {
            QTest::keyClick(g, Qt::Key_Return);
        }
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    QTimer driver;
    std::function<void()> atStop;
    std::function<void()> atFirstDraw;
    std::function<void(const QString&)> onAsked;
    int loadedGame = 0;
    QStringList asked;
    QStringList texts;
    QList<bool> answers;
    bool seasonOver = false;
    bool celebrated = false;
    bool stopped = false;
    bool shownOnce = false;
    bool holdPersonsMatch = false;
    int stopAt = 99;
    Shown loadedShown;
    Lines seasonRecordBeforeArchive;
    std::vector<std::string> clubRecord;
};

QTEST_MAIN(CareerWindowTest)
#include "career_window_test.moc"
