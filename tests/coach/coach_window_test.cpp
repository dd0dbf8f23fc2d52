// Learn to Bowl through the main window, by keys: played to the end, left
// half-way by Escape with the next command working, and offered once at the
// first start. Nothing is written to the career files.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "coach/Coach.h"
#include "coach/CoachAdvice.h"
#include "coach/CoachPanel.h"
#include "coach/Lesson.h"
#include "friendly/FriendlyRules.h"
#include "green/Green.h"
#include "green/Match.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "practice/PracticePanel.h"
#include "practice/PracticeRules.h"
#include "startup/Form1.h"
#include "screens/Form7.h"
#include "startup/Form8.h"
#include "store/AppData.h"
#include "store/DataStore.h"
#include "store/Settings.h"
#include "platform/Windows.h"
#include "../support/DataFiles.h"
#include "../support/Driving.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using kestamo::test::waitFor;
using kestamo::testing::dataFiles;

namespace {

// The career files and the first-run marker, as bytes.
std::map<std::string, std::string> careerFiles()
{
    auto files = dataFiles();
    QFile marker(QString::fromStdString(dataStore().full(store::kMarker)));
    if (marker.open(QIODevice::ReadOnly))
        files[store::kMarker] = marker.readAll().toStdString();
    return files;
}

}  // namespace

class CoachWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        // The data folder here; the preferences stay where main put them.
        qputenv("XDG_DATA_HOME", tmp->path().toLocal8Bit());
        setDataFolder(tmp->path().toStdString() + "/kestamo/");
        boxes.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString&, BoxButtons) {
            boxes << title;
            return BoxAnswer::Ok;
        });
        // Qt reads the preferences' folder once a run (main sets it): each
        // case starts never asked.
        preferences().remove(QStringLiteral("coach/offerAnswered"));
    }

    void cleanup()
    {
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
        releaseDataFolder();
    }

    // Every step by real keys: Return, the arrows, the meter; four coached
    // bowls, each followed by its advice; the end against the weakest
    // computer player with the same advice after each of the person's
    // bowls; the last words; Return leaves an empty green and untouched files.
    void learnToBowlPlayedToTheEndByKeys()
    {
        openMain();
        dataStore().rewrite(store::kMarker, {});
        const auto before = careerFiles();
        const green::MatchState& s = green->state();
        const int play = s.Play, total3 = s.Total3, lab2 = s.Lab2;

        form1->mnuHelpLearn->trigger();
        QVERIFY(form1->coachOn());
        Coach* coach = form1->coach();
        const coach::Lesson* lesson = coach->lesson();
        QVERIFY(coach->panel()->isVisible());
        QVERIFY(s.soloEnd);
        QCOMPARE(s.Rink, Coach::kRink);
        QCOMPARE(lesson->step(), coach::Step::matAndJack);
        checkPanel("the rink");
        shot("learn-rink");

        // A key the step does not name does nothing.
        const int straight = s.lineFarX;
        press(Qt::Key_Left);
        QCOMPARE(s.lineFarX, straight);
        press(Qt::Key_Return);
        QCOMPARE(lesson->step(), coach::Step::aim);
        checkPanel("aim");
        press(Qt::Key_Return);
        QCOMPARE(s.Pass, 2);  // no meter yet
        for (int i = 0; i < coach::kWideEnough; ++i) {
            QCOMPARE(lesson->step(), coach::Step::aim);
            press(Qt::Key_Left);
        }
        QCOMPARE(lesson->step(), coach::Step::weight);
        checkPanel("weight");
        shot("learn-weight");

        watchAdvice(coach);
        for (int b = 1; b <= coach::kCoachedBowls; ++b) {
            bowlByKeys(b == 1 ? 0 : 10, b % 2 ? Qt::Key_Left : Qt::Key_Right, b - 2);
            QVERIFY(waitFor([&] { return lesson->coachedBowls() == b; }, 10000));
            checkPanel(QStringLiteral("after coached bowl %1").arg(b));
            if (b == 1)
                shot("learn-advice");
        }
        QCOMPARE(advised, coach::kCoachedBowls);
        QVERIFY(mismatches.isEmpty());
        QCOMPARE(lesson->step(), coach::Step::matchAhead);
        press(Qt::Key_Left);
        press(Qt::Key_Return);

        QCOMPARE(lesson->step(), coach::Step::match);
        QCOMPARE(s.AI2, friendly::opponents().front().code);
        QCOMPARE(s.Total3, 1);
        QVERIFY(!s.soloEnd);
        int bowled = 0;
        while (lesson->step() == coach::Step::match) {
            QVERIFY(waitFor([&] {
                return lesson->step() != coach::Step::match ||
                       (s.Pass == 2 && !green->running() && s.Busy == 0 && green::personDue(s));
            }, 30000));
            if (lesson->step() != coach::Step::match)
                break;
            QVERIFY(coach->panel()->text->text().contains(QStringLiteral("Set the line")));
            checkPanel(QStringLiteral("match bowl %1").arg(bowled + 1));
            if (bowled == 2)
                shot("learn-match");
            bowlByKeys(12, bowled % 2 ? Qt::Key_Left : Qt::Key_Right, 0);
            ++bowled;
            QVERIFY(bowled <= 40);
        }
        QVERIFY(bowled >= 4);
        QCOMPARE(advised, coach::kCoachedBowls + bowled);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
        QCOMPARE(lesson->step(), coach::Step::done);
        QVERIFY(boxes.contains(QStringLiteral("  Game Completed...")));
        QVERIFY(!boxes.contains(QStringLiteral(" Match Record")));
        QVERIFY(coach->panel()->text->text().contains(QString::fromStdString(coach::Lesson::readyLine())));
        checkPanel("done");
        // The commands it names are the main window's own.
        QCOMPARE(form1->mnuFilePractice->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(form1->mnuFileFriendly->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        shot("learn-done");

        press(Qt::Key_Return);
        QVERIFY(!form1->coachOn());
        QVERIFY(!coach->panel()->isVisible());
        QVERIFY(!s.rinkShown);
        QVERIFY(!green->onKey);
        QCOMPARE(s.Play, play);
        QCOMPARE(s.Total3, total3);
        QCOMPARE(s.Lab2, lab2);
        QVERIFY(careerFiles() == before);
        QVERIFY(!QFile::exists(tmp->path() + QStringLiteral("/kestamo/matches.sqlite")));
    }

    // Escape at any point: in the coached bowls, or in the end against the
    // computer with its bowl on the way. The green is left empty, the
    // computer bowls no more, and the next command (Practice, by its
    // shortcut) takes the keys as usual.
    void leftHalfWayByEscape_data()
    {
        QTest::addColumn<bool>("inTheMatch");
        QTest::newRow("after two coached bowls") << false;
        QTest::newRow("in the end against the computer") << true;
    }
    void leftHalfWayByEscape()
    {
        QFETCH(bool, inTheMatch);
        openMain();
        const auto before = careerFiles();
        const green::MatchState& s = green->state();
        form1->mnuHelpLearn->trigger();
        const coach::Lesson* lesson = form1->coach()->lesson();
        press(Qt::Key_Return);
        for (int i = 0; i < coach::kWideEnough; ++i)
            press(Qt::Key_Right);
        const int coached = inTheMatch ? coach::kCoachedBowls : 2;
        for (int b = 1; b <= coached; ++b) {
            bowlByKeys(b == 1 ? 0 : 9, Qt::Key_Right, 0);
            QVERIFY(waitFor([&] { return lesson->coachedBowls() == b; }, 10000));
        }
        if (inTheMatch) {
            press(Qt::Key_Return);
            QCOMPARE(lesson->step(), coach::Step::match);
            bowlByKeys(11, Qt::Key_Left, 0);
            // The computer's turn is on its way.
            QVERIFY(waitFor([&] { return green::computerDue(s) || green->running(); }, 10000));
        } else {
            QCOMPARE(lesson->step(), coach::Step::bowling);
        }
        press(Qt::Key_Escape);
        QVERIFY(!form1->coachOn());
        QVERIFY(!form1->coach()->panel()->isVisible());
        QVERIFY(!s.rinkShown);
        QVERIFY(!green->running());
        QTest::qWait(100);
        QVERIFY(!green->running());
        QVERIFY(!s.rinkShown);
        QVERIFY(careerFiles() == before);

        press(Qt::Key_P, Qt::ControlModifier);
        PracticePanel* practice = form1->practicePanel();
        QVERIFY(practice->isVisible());
        QVERIFY(practice::inPractice(s));
        bowlByKeys(10, Qt::Key_Left, 0);
        QVERIFY(waitFor([&] { return practice::deliveredCount(s) == 1 && !green->running(); }, 10000));
        QCOMPARE(practice->distances->count(), 1);
        press(Qt::Key_Escape);
        QVERIFY(!practice->isVisible());
        QVERIFY(careerFiles() == before);
    }

    // The first start's own screens as they were, then one box; its answer
    // kept, so neither the next start nor a start that finds the data gone
    // asks again.
    void offeredOnceAfterTheFirstStartsScreens()
    {
        const QString data = tmp->path() + QStringLiteral("/kestamo/");
        QStringList offers;
        MessageBox::setAnswerer([&](const QString& title, const QString&, BoxButtons buttons) {
            boxes << title;
            if (title == QStringLiteral(" Learn to Bowl")) {
                offers << title;
                return buttons == BoxButtons::OkCancel ? BoxAnswer::Ok : BoxAnswer::Cancel;
            }
            return BoxAnswer::Ok;
        });
        {
            Form8 form8;
            QVERIFY(form8.load());
            form1 = windows().form1;
            QVERIFY(form8.firstRun);
            QCOMPARE(offers.size(), 1);
            // Last, after the screen advice, which is still the first box.
            QCOMPARE(boxes.size(), 2);
            QCOMPARE(boxes.last(), QStringLiteral(" Learn to Bowl"));
            QVERIFY(windows().form7 && !windows().form7->isVisible());
            // OK: the lesson starts once events run.
            QVERIFY(waitFor([&] { return form1->coachOn(); }, 5000));
            QVERIFY(form1->coach()->panel()->isVisible());
            QCOMPARE(form1->coach()->lesson()->step(), coach::Step::matAndJack);
            checkWindowsFit();
        }
        QCOMPARE(preferences().value(QStringLiteral("coach/offerAnswered")).toString(), QStringLiteral("now"));
        const auto again = [&] {
            delete form1;
            form1 = nullptr;
            windows() = Windows{};
            releaseDataFolder();
            boxes.clear();
            Form8 form8;
            const bool loaded = form8.load();
            form1 = windows().form1;
            return loaded;
        };
        // A returning player with no hint due.
        dataStore().rewrite(store::kHints, {"End"});
        QVERIFY(again());
        QCOMPARE(offers.size(), 1);
        QTest::qWait(50);
        QVERIFY(!form1->coachOn());
        // The marker and the data folder gone: a first start again, but asked already.
        QVERIFY(QFile::remove(data + QStringLiteral("kest.txt")));
        QVERIFY(QDir(data + QStringLiteral("Data")).removeRecursively());
        QVERIFY(again());
        QCOMPARE(offers.size(), 1);
        QVERIFY(!boxes.isEmpty());  // the screen advice, as at any start without data
    }

    // Cancel is an answer too: no lesson, and no box the next time.
    void cancelledOfferIsNotAskedAgain()
    {
        int offers = 0;
        MessageBox::setAnswerer([&](const QString& title, const QString&, BoxButtons) {
            if (title == QStringLiteral(" Learn to Bowl")) {
                ++offers;
                return BoxAnswer::Cancel;
            }
            return BoxAnswer::Ok;
        });
        Form8 form8;
        QVERIFY(form8.load());
        form1 = windows().form1;
        QCOMPARE(offers, 1);
        QTest::qWait(50);
        QVERIFY(!form1->coachOn());
        form1->offerLearning();
        QCOMPARE(offers, 1);
    }

private:
    static QSettings preferences()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kestamo"),
                         QStringLiteral("kestamo"));
    }

    void openMain()
    {
        form1 = testing::openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1));
        green = form1->green();
        green->setRunPace(0);
        green->random().seed(11);
        advised = 0;
        mismatches.clear();
    }

    // A key as the keyboard sends it: to the active window, through its
    // shortcuts and the event filter, to the focused control.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(form1->windowHandle(), static_cast<Qt::Key>(key), mods);
        QCoreApplication::processEvents();
    }

    // The person's next bowl: the line moved `steps` presses, the meter run
    // to the jack's weight and `weightOff` more, sent.
    void bowlByKeys(int steps, Qt::Key side, int weightOff)
    {
        const green::MatchState& s = green->state();
        QVERIFY(waitFor([&] { return s.Pass == 2 && !green->running() && s.Busy == 0 && green::personDue(s); },
                        10000));
        for (int i = 0; i < steps; ++i)
            press(side);
        press(Qt::Key_Return);
        QCOMPARE(s.Pass, 1);
        // Return held down repeats: the meter runs on.
        QVERIFY(waitFor([&] { return green->Power[s.Rink - 1]->frame() >= 1; }, 10000));
        QTest::simulateEvent(form1->windowHandle(), true, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCOMPARE(s.Pass, 1);
        QVERIFY(!green->running());
        const int weight = testing::weightForTheJack(s) + weightOff;
        QVERIFY(waitFor([&] { return green->Power[s.Rink - 1]->frame() >= weight; }, 10000));
        press(Qt::Key_Return);
        QVERIFY(waitFor([&] { return !green->running(); }, 10000));
    }

    // Once the coach has read each of the person's bowls at rest, its panel
    // holds the rules' sentence for where that bowl lies.
    void watchAdvice(Coach* coach)
    {
        connect(green, &Green::bowlLeaving, this, [this] {
            const green::MatchState& s = green->state();
            box = green::boxOfSlot(s.Bowl, s.First);
            person = s.soloEnd || green::playerOfBox(box) == 1;
        });
        connect(green, &Green::runCounted, this, [this, coach] {
            if (!person || !coach->isOn())
                return;
            const green::MatchState& s = green->state();
            coach::Rest rest{s.bowl(box), s.jack, 0, 0, s.Rink};
            for (const auto& path : green->paths())
                if (path.piece == box) {
                    rest.lastLeft = path.points.back().left;
                    rest.lastTop = path.points.back().top;
                }
            const QString advice = QString::fromStdString(coach::adviceFor(rest));
            ++advised;
            if (!coach->panel()->text->text().contains(advice))
                mismatches << advice + QStringLiteral(" not in: ") + coach->panel()->text->text();
        });
    }

    // The panel lies inside the main window, clear of the banner, and its
    // lines fit it.
    void checkPanel(const QString& when)
    {
        CoachPanel* panel = form1->coach()->panel();
        QVERIFY2(panel->isVisible(), qPrintable(when));
        QVERIFY2(QRect(QPoint(0, 0), panel->parentWidget()->size()).contains(panel->geometry()), qPrintable(when));
        QLabel* text = panel->text;
        QVERIFY2(text->heightForWidth(text->width()) <= text->height(),
                 qPrintable(QStringLiteral("%1: %2 px of text in %3").arg(when).arg(text->heightForWidth(text->width())).arg(text->height())));
        checkWindowsFit();
    }

    // For a look by eye: KESTAMO_SHOTS names a folder.
    void shot(const char* name)
    {
        if (qEnvironmentVariableIsSet("KESTAMO_SHOTS"))
            form1->grab().save(qEnvironmentVariable("KESTAMO_SHOTS") + QLatin1Char('/') + QLatin1String(name) +
                               QStringLiteral(".png"));
    }

    void checkWindowsFit()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                QVERIFY2(w->frameGeometry().width() <= 1024 && w->frameGeometry().height() <= 768,
                         qPrintable(w->objectName() + QLatin1Char(' ') + w->metaObject()->className()));
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    Green* green = nullptr;
    QStringList boxes;
    green::BowlBox box = green::bowl1a;
    bool person = true;
    int advised = 0;
    QStringList mismatches;
};

int main(int argc, char** argv)
{
    // The preferences are the test's own, never the machine's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    CoachWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "coach_window_test.moc"
