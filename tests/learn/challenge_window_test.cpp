// Challenges through the main window: one failed, tried again and won by
// keys with the deliveries the search found, its stars kept in the match
// record, and the next group opened once the first is won.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "green/Green.h"
#include "learn/ChallengePanel.h"
#include "learn/ChallengeSolve.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/Windows.h"
#include "record/MatchDatabase.h"
#include "record/RecordModule.h"
#include "startup/Form1.h"
#include "store/AppData.h"
#include "store/DataStore.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;

class ChallengeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        setDataFolder(tmp->path().toStdString() + "/");
        boxes.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            boxes << title + QStringLiteral(": ") + text;
            return BoxAnswer::Ok;
        });
        form1 = new Form1();
        form1->load();
        dataStore().rewrite(store::kHints, {"End"});
        form1->show();
        form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1));
        green = form1->green();
        green->setRunPace(0);
    }

    void cleanup()
    {
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
    }

    void failedThenWonThenTheNextGroupOpens()
    {
        QVERIFY(form1->mnuFileChallenges->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_K));
        form1->mnuFileChallenges->trigger();
        ChallengePanel* panel = form1->challengePanel();
        QVERIFY(panel->isVisible());
        QVERIFY(form1->width() <= 1024 && form1->height() <= 768);
        QVERIFY(panel->geometry().right() < form1->width() && panel->geometry().bottom() < form1->height());
        // Group 2 is locked at first.
        QVERIFY(!panel->choose(QStringLiteral("trail")));
        QVERIFY(!(panel->list->item(3)->flags() & Qt::ItemIsEnabled));

        QVERIFY(panel->choose(QStringLiteral("draw-jack")));
        panel->tryButton->click();
        QVERIFY(green->state().soloEnd);
        // Two bowls too short to stay in play: no star.
        bowl({1, 15});
        bowl({1, -15});
        QVERIFY(waitJudged(panel));
        QVERIFY2(panel->status->text().startsWith(QStringLiteral("\u2606\u2606\u2606")),
                 qPrintable(panel->status->text()));

        // Try Again with what the search found: three stars.
        panel->againButton->click();
        const learn::Challenge& c = *learn::findChallenge("draw-jack");
        const auto found = learn::solve(c);
        QVERIFY(found);
        for (const learn::Shot& shot : *found)
            bowl(shot);
        QVERIFY(waitJudged(panel));
        QVERIFY2(panel->status->text().startsWith(QStringLiteral("\u2605\u2605\u2605")),
                 qPrintable(panel->status->text()));

        // The rest of the group by Next, each won the same way.
        for (const char* id : {"draw-round", "draw-hands"}) {
            panel->nextButton->click();
            QCOMPARE(panel->attempt().challenge()->id, std::string(id));
            const auto shots = learn::solve(*panel->attempt().challenge());
            QVERIFY(shots);
            for (const learn::Shot& shot : *shots)
                bowl(shot);
            QVERIFY(waitJudged(panel));
        }
        QVERIFY2(panel->status->text().contains(QStringLiteral("Weight is open")), qPrintable(panel->status->text()));
        QVERIFY(boxes.isEmpty());

        // Kept in the record: the failed try counted, the best stars kept.
        QString error;
        const auto rows = record::MatchDatabase(record::matchRecordPath(dataStore().root())).readChallenges(&error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), std::size_t(3));
        QCOMPARE((*rows)[0].id, std::string("draw-hands"));
        QCOMPARE((*rows)[1].id, std::string("draw-jack"));
        QCOMPARE((*rows)[1].stars, 3);
        QCOMPARE((*rows)[1].tries, 2);

        // Leaving and coming back reads them again; the next group is open.
        QTest::keyClick(form1, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(!green->state().soloEnd);
        form1->mnuFileChallenges->trigger();
        QVERIFY(panel->choose(QStringLiteral("trail")));
        QVERIFY(panel->list->item(1)->text().startsWith(QStringLiteral("\u2605\u2605\u2605")));
        panel->end();
    }

private:
    // A delivery by the keys: the line moved, Return, the meter at the
    // weight, Return.
    void bowl(const learn::Shot& shot)
    {
        const green::MatchState& s = green->state();
        QVERIFY(kestamo::test::waitFor(
            [&] { return s.Pass == 2 && !green->running() && s.Busy == 0 && s.lineShown; }, 10000));
        for (int i = 0; i < std::abs(shot.aim) / green::kAimStep; ++i)
            QTest::keyClick(green, shot.aim < 0 ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(s.lineFarX - green::lineNearX(s.Rink), shot.aim);
        QTest::keyClick(green, Qt::Key_Return);
        AnimatedPicture* meter = green->Power[s.Rink - 1];
        meter->setRunning(false);
        meter->setFrame(shot.weight);
        QTest::keyClick(green, Qt::Key_Return);
        QVERIFY(green->running() || s.Busy == 0);
    }

    bool waitJudged(ChallengePanel* panel)
    {
        return kestamo::test::waitFor(
            [&] {
                const QString text = panel->status->text();
                return !green->running() && green->state().Pass == 10 &&
                       (text.startsWith(QChar(0x2605)) || text.startsWith(QChar(0x2606)));
            },
            20000);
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
    ChallengeWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "challenge_window_test.moc"
