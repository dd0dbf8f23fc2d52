// Practice through the main window: a round of eight bowled by keys, its
// distances, Again and Escape; and the bowl paths of a two-person match.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "green/Green.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "practice/PracticePanel.h"
#include "green/Metres.h"
#include "practice/PracticeRules.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/DataStore.h"
#include "../support/DataFiles.h"
#include "../support/Driving.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using kestamo::testing::dataFiles;

class PracticeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        setDataFolder(tmp->path().toStdString() + "/");
        boxes.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString&, BoxButtons) {
            boxes << title;
            return BoxAnswer::Ok;
        });
        form1 = new Form1();
        form1->load();
        store::DataStore& ds = dataStore();
        ds.rewrite(store::kHints, {"End"});
        form1->show();
        form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1));
        green = form1->green();
        green->setRunPace(0);
        green->random().seed(17);
    }

    void cleanup()
    {
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
    }

    // Eight bowls by keys at the longest jack: each distance in the panel is
    // the rules' own, the nearest is marked, every bowl's path ends where it
    // rests; R brings everything back with the jack dealt again, Escape leaves
    // an empty green, and no data file has changed.
    void aRoundOfEightThenAgainThenEscape()
    {
        const auto before = dataFiles();
        QVERIFY(before.count(store::kSettings));
        form1->mnuFilePractice->trigger();
        PracticePanel* panel = form1->practicePanel();
        QVERIFY(panel->isVisible());
        QVERIFY(practice::inPractice(green->state()));
        QVERIFY(form1->mnuShowPaths->isChecked());  // on in practice unless turned off

        const int longest = panel->lengthBox->findData(practice::kLengthSteps);
        panel->lengthBox->setCurrentIndex(longest);
        emit panel->lengthBox->activated(longest);
        const green::MatchState& s = green->state();
        Random probe(1);
        QCOMPARE(s.jack.top, practice::jackTopFor(practice::kLengthSteps, probe));

        for (int d = 1; d <= green::kBowls; ++d)
            bowl(d % 2 ? 14 : 12, d % 3 == 0 ? Qt::Key_Right : Qt::Key_Left);
        QVERIFY(kestamo::test::waitFor([&] { return s.Pass == 10 && !green->running() && s.Busy == 0; }, 10000));
        QVERIFY(practice::roundOver(s));
        QVERIFY(boxes.isEmpty());  // no "End Completed" in practice

        QCOMPARE(panel->distances->count(), green::kBowls);
        const auto nearest = green::nearestBowl(s);
        int marked = 0;
        for (int d = 1; d <= green::kBowls; ++d) {
            const green::BowlBox box = practice::boxOfDelivery(d);
            const auto metres = green::metresFromJack(s, box);
            const QString line = panel->distances->item(d - 1)->text();
            const QString expected = QStringLiteral("%1.  ").arg(d) +
                                     (metres ? QString::fromStdString(green::metresText(*metres))
                                             : QStringLiteral("out of play"));
            QVERIFY2(line.startsWith(expected), qPrintable(line + " / " + expected));
            if (line.endsWith(QStringLiteral("\u25c0"))) {
                ++marked;
                QCOMPARE(std::optional<green::BowlBox>(box), nearest);
            }
        }
        QCOMPARE(marked, nearest ? 1 : 0);

        // The last path of each bowl on the green ends where it rests.
        for (int b = 0; b < green::kBowls; ++b) {
            const green::Piece& piece = s.bowls[b];
            if (!piece.visible)
                continue;
            const Green::TracedPath* last = nullptr;
            for (const auto& t : green->paths())
                if (t.piece == b)
                    last = &t;
            QVERIFY2(last, qPrintable(QStringLiteral("bowl %1 has no path").arg(b)));
            QCOMPARE(last->points.back().left, piece.left);
            QCOMPARE(last->points.back().top, piece.top);
        }
        if (qEnvironmentVariableIsSet("KESTAMO_SHOTS"))
            form1->grab().save(qEnvironmentVariable("KESTAMO_SHOTS") + QStringLiteral("/practice-round.png"));

        QTest::keyClick(green, Qt::Key_R);
        QCOMPARE(s.Bowl, 1);
        QVERIFY(practice::inPractice(green->state()));
        for (const green::Piece& b : s.bowls)
            QCOMPARE(b.top, green::kWaitingTop);
        QVERIFY(green->paths().empty());
        QCOMPARE(panel->distances->count(), 0);
        QCOMPARE(s.jack.top, practice::jackTopFor(practice::kLengthSteps, probe));
        // One more bowl goes as the first of the new round.
        bowl(14, Qt::Key_Left);
        QVERIFY(kestamo::test::waitFor([&] { return panel->distances->count() == 1; }, 10000));

        QTest::keyClick(green, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(!practice::inPractice(green->state()));
        QVERIFY(!s.rinkShown);
        QVERIFY(dataFiles() == before);
    }

    // Practice waits for an empty green: not over a match, not while the
    // tournament window is up.
    void practiceNeedsAnEmptyGreen()
    {
        green->setSettings(2, 1, 3, 1, 5);
        green->prepareMatch(2, green::jackHome(2), 1, 2600, 1, 2);
        green->activateMatch();
        form1->mnuFilePractice->trigger();
        QVERIFY(!form1->practicePanel()->isVisible());
        QVERIFY(!practice::inPractice(green->state()));
        QCOMPARE(green->state().Rink, 2);
    }

    // Paths in a two-person match: off until chosen; then each delivered
    // bowl's path shows in its side's colour until the next delivery.
    void pathsShowAndClearInATwoPersonMatch()
    {
        QVERIFY(!form1->mnuShowPaths->isChecked());  // off in matches unless turned on
        form1->mnuShowPaths->trigger();
        QVERIFY(green->showPaths());
        green->setSettings(2, 1, 3, 4, 6);
        green->prepareMatch(2, green::jackHome(2), 1, 2600, 1, 2);
        green->activateMatch();
        const green::MatchState& s = green->state();

        bowl(14, Qt::Key_Left);
        QVERIFY(kestamo::test::waitFor([&] { return !green->running() && s.Busy == 0 && s.Bowl == 2; }, 10000));
        QVERIFY(!green->paths().empty());
        QCOMPARE(green->paths().front().piece, int(green::bowl1a));
        const green::Path first = green->paths().front().points;
        QCOMPARE(first.front().top, s.MatTop);
        QCOMPARE(first.back().left, s.bowl(green::bowl1a).left);
        QCOMPARE(first.back().top, s.bowl(green::bowl1a).top);

        // Drawn in player 1's colour (red) along the way, and gone when off.
        const green::PathPoint mid = first[first.size() / 2];
        const QPoint at(qRound((mid.left + green::kBowlWidth / 2.0) / 15.0),
                        qRound((mid.top + green::kBowlHeight / 2.0) / 15.0));
        const auto reddish = [&] {
            const QImage shot = green->grab().toImage();
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = shot.pixelColor(at + QPoint(dx, 0));
                if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                    return true;
            }
            return false;
        };
        QVERIFY(reddish());
        form1->mnuShowPaths->trigger();
        QVERIFY(!reddish());
        form1->mnuShowPaths->trigger();

        // The next delivery clears the last one's path.
        bowl(12, Qt::Key_Right);
        QVERIFY(kestamo::test::waitFor([&] { return !green->running() && s.Busy == 0 && s.Bowl == 3; }, 10000));
        QVERIFY(!green->paths().empty());
        QCOMPARE(green->paths().front().piece, int(green::bowl2a));
        for (const auto& t : green->paths())
            QVERIFY(t.points != first);
        if (qEnvironmentVariableIsSet("KESTAMO_SHOTS"))
            form1->grab().save(qEnvironmentVariable("KESTAMO_SHOTS") + QStringLiteral("/match-paths.png"));
    }

private:
    // The person's next bowl: the line moved `steps` times, the meter run to
    // a weight for the jack's length, and sent.
    void bowl(int steps, Qt::Key side)
    {
        const green::MatchState& s = green->state();
        QVERIFY(kestamo::test::waitFor(
            [&] { return s.Pass == 2 && !green->running() && s.Busy == 0 && green::personDue(s); }, 10000));
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(green, side);
        QTest::keyClick(green, Qt::Key_Return);
        const int weight = testing::weightForTheJack(s);
        QVERIFY(kestamo::test::waitFor([&] { return green->Power[s.Rink - 1]->frame() >= weight; }, 10000));
        QTest::keyClick(green, Qt::Key_Return);
        QVERIFY(kestamo::test::waitFor([&] { return !green->running(); }, 10000));
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    Green* green = nullptr;
    QStringList boxes;
};

int main(int argc, char** argv)
{
    // The choices are the test's own, never the machine's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    PracticeWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "practice_window_test.moc"
