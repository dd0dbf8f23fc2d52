// A friendly match through the main window: played to its end against NT,
// kept in the match record, the career files untouched; a damaged record
// stops neither this match nor the next. The Statistics window opens on it.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QXYSeries>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "friendly/FriendlyDialog.h"
#include "friendly/FriendlyRules.h"
#include "practice/PracticePanel.h"
#include "green/Green.h"
#include "green/Match.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "record/RecordModule.h"
#include "record/StatisticsWindow.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/DataStore.h"
#include "../support/DamagedRecord.h"
#include "../support/DataFiles.h"
#include "../support/Driving.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;

extern "C" const record::RecordEntry* kestamoRecordEntry();
using kestamo::testing::dataFiles;
using kestamo::testing::homeIn;
using kestamo::testing::openMainWindow;
using kestamo::testing::pressNew;
using kestamo::testing::quitTournamentWhenShown;
using kestamo::testing::towardsTheJack;

class FriendlyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        homeIn(*tmp);
        boxes.clear();
        again = 0;
        MessageBox::setAnswerer([this](const QString& title, const QString&, BoxButtons) {
            boxes << title;
            if (title.contains(QLatin1String("Friendly")))
                return again-- > 0 ? BoxAnswer::Ok : BoxAnswer::Cancel;
            return BoxAnswer::Ok;
        });
        form1 = openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1));
        green = form1->green();
        green->setRunPace(0);
        green->random().seed(5);
    }

    void cleanup()
    {
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        MessageBox::setAnswerer({});
        record::offerLinkedRecordEntry(kestamoRecordEntry());
    }

    void friendlyMatchAgainstNtIsRecordedAndTouchesNoCareerFile()
    {
        QVERIFY(form1->friendlyAllowed());
        const auto before = dataFiles();
        form1->playFriendly({12, 1, true});
        QVERIFY(form1->friendlyOn());
        const green::MatchState& s = green->state();
        QCOMPARE(s.AI1, 8);
        QCOMPARE(s.AI2, 12);
        QCOMPARE(s.Play, 1);
        QVERIFY(!form1->friendlyAllowed());
        playToTheEnd();
        QCOMPARE(boxes.count(QStringLiteral("  Game Completed...")), 1);
        QCOMPARE(boxes.count(QStringLiteral(" Friendly Match")), 1);
        QCOMPARE(boxes.count(QStringLiteral(" Match Record")), 0);
        QVERIFY(form1->friendlyAllowed());
        QCOMPARE(dataFiles(), before);

        const QString path = tmp->path() + QStringLiteral("/kestamo/matches.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT mode, level IS NULL, name1, name2, code1, code2, rink, shots_to_win,"
                                          " interact, shots1, shots2, ends FROM matches")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("friendly"));
            QCOMPARE(q.value(1).toInt(), 1);
            QCOMPARE(q.value(3).toString(), QStringLiteral("NT"));
            QCOMPARE(q.value(4).toInt(), 8);
            QCOMPARE(q.value(5).toInt(), 12);
            QCOMPARE(q.value(6).toInt(), s.Rink);
            QCOMPARE(q.value(7).toInt(), 1);
            QCOMPARE(q.value(8).toInt(), 1);
            QCOMPARE(q.value(9).toInt(), s.Total1);
            QCOMPARE(q.value(10).toInt(), s.Total2);
            QCOMPARE(q.value(11).toInt(), static_cast<int>(s.endShots.size()));
            QVERIFY(!q.next());
            QVERIFY(q.exec(QStringLiteral("SELECT sum(shots1), sum(shots2) FROM ends")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), s.Total1);
            QCOMPARE(q.value(1).toInt(), s.Total2);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));

        // The Statistics window shows it; a grab of it for a look.
        auto* stats = qobject_cast<StatisticsWindow*>(form1->openStatistics());
        QVERIFY(stats);
        QVERIFY(QTest::qWaitForWindowExposed(stats));
        QVERIFY(stats->summary->text().contains(QLatin1String("1 match kept")));
        QString error;
        const QString csv = tmp->path() + QStringLiteral("/out.csv");
        QVERIFY(stats->saveCsv(csv, &error));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().count('\n'), 2);
        const QByteArray shots = qgetenv("KESTAMO_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(shots));
            stats->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/statistics-offscreen.png"));
        }
        stats->close();
    }

    // A damaged record: one message at the first end, play goes on through
    // another match, the file is as it was.
    void damagedRecordGivesOneMessageAndPlayGoesOn()
    {
        const QString path = tmp->path() + QStringLiteral("/kestamo/matches.sqlite");
        QDir().mkpath(tmp->path() + QStringLiteral("/kestamo"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("damaged\n").repeated(200));
        }
        again = 1;
        form1->playFriendly({12, 1, false});
        playToTheEnd();
        QVERIFY(kestamo::test::waitFor([&] { return form1->friendlyOn() && green->state().Total1 == 0 &&
                                             green->state().Total2 == 0; }, 5000));
        playToTheEnd();
        QCOMPARE(boxes.count(QStringLiteral("  Game Completed...")), 2);
        QCOMPARE(boxes.count(QStringLiteral(" Match Record")), 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("damaged\n").repeated(200));
    }

    // Two people at one keyboard: NEW in Game Setup, both sides bowled to
    // the end; the match is kept as 'two-person' with its ends, and the
    // tournament window it hands back to is closed as a player would.
    void twoPersonMatchIsRecorded()
    {
        const auto before = dataFiles();
        Form2* f2 = windows().form2;
        f2->play3->click();
        f2->Text1->setText(QStringLiteral("2"));
        QTimer closer;
        quitTournamentWhenShown(closer);
        pressNew(f2);
        const green::MatchState& s = green->state();
        QCOMPARE(s.Play, 2);
        playToTheEnd();
        QVERIFY(kestamo::test::waitFor([] { return !windows().form4->isVisible(); }, 5000));
        closer.stop();
        QCOMPARE(boxes.count(QStringLiteral(" Match Record")), 0);
        // NEW saved the settings; no career file was touched.
        const auto after = dataFiles();
        for (const char* rel : {store::kFlag, store::kPosition, store::kSeason, store::kHistory})
            QVERIFY(before.count(rel) == after.count(rel) && (!before.count(rel) || before.at(rel) == after.at(rel)));

        const QString path = tmp->path() + QStringLiteral("/kestamo/matches.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check2"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT mode, level IS NULL, code1, code2, shots_to_win, shots1, shots2,"
                                          " ends, id FROM matches")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("two-person"));
            QCOMPARE(q.value(1).toInt(), 1);
            QCOMPARE(q.value(4).toInt(), 2);
            const int shots1 = q.value(5).toInt(), shots2 = q.value(6).toInt(), ends = q.value(7).toInt();
            QVERIFY(std::max(shots1, shots2) >= 2);
            QVERIFY(!q.next());
            QVERIFY(q.exec(QStringLiteral("SELECT count(*), sum(shots1), sum(shots2) FROM ends")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), ends);
            QCOMPARE(q.value(1).toInt(), shots1);
            QCOMPARE(q.value(2).toInt(), shots2);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check2"));
    }

    // Without the record module (the test carries its own, so it is taken
    // away): the match is played to its end with one message naming the
    // missing module, and the statistics say why they cannot open.
    void withoutTheRecordModulePlayGoesOnAndStatisticsSayWhy()
    {
        QStringList texts;
        MessageBox::setAnswerer([&](const QString& title, const QString& text, BoxButtons) {
            boxes << title;
            texts << text;
            return BoxAnswer::Cancel;
        });
        record::offerLinkedRecordEntry(nullptr);
        form1->playFriendly({12, 1, false});
        playToTheEnd();
        QVERIFY(!form1->openStatistics());
        record::offerLinkedRecordEntry(kestamoRecordEntry());

        QCOMPARE(boxes.count(QStringLiteral("  Game Completed...")), 1);
        QCOMPARE(boxes.count(QStringLiteral(" Match Record")), 1);
        QCOMPARE(boxes.count(QStringLiteral(" Statistics")), 1);
        for (const QString& text : texts.filter(QStringLiteral("kestamo-record.so")))
            QVERIFY2(text.contains(QCoreApplication::applicationDirPath()), qPrintable(text));
        QCOMPARE(texts.filter(QStringLiteral("kestamo-record.so")).size(), 2);
        QVERIFY(!QFile::exists(tmp->path() + QStringLiteral("/kestamo/matches.sqlite")));
    }

    // The game fell back to a folder of its own: the record is kept there,
    // beside the files it locks, and nowhere else.
    void theRecordIsKeptInTheDataFolderTheGameUses()
    {
        const QString fallback = tmp->path() + QStringLiteral("/home/.kestamo/");
        QVERIFY(QDir().mkpath(fallback));
        setDataFolder(fallback.toStdString());
        form1->playFriendly({12, 1, false});
        playToTheEnd();
        QCOMPARE(boxes.count(QStringLiteral(" Match Record")), 0);
        QVERIFY(QFile::exists(fallback + QStringLiteral("matches.sqlite")));
        QVERIFY(!QFile::exists(tmp->path() + QStringLiteral("/kestamo/matches.sqlite")));
        auto* stats = qobject_cast<StatisticsWindow*>(form1->openStatistics());
        QVERIFY(stats);
        QVERIFY2(stats->summary->text().startsWith(QLatin1String("1 match kept")), qPrintable(stats->summary->text()));
        stats->close();
    }

    // The game said its data folder cannot be used and nothing will be
    // saved: no match is written anywhere, no folder made for it, and the
    // statistics say why they are empty.
    void nothingIsRecordedWhenTheDataFolderCannotBeUsed()
    {
        const QString elsewhere = tmp->path() + QStringLiteral("/xdg");
        qputenv("XDG_DATA_HOME", elsewhere.toLocal8Bit());
        setDataFolderBroken(true);
        form1->playFriendly({12, 1, false});
        playToTheEnd();
        QCOMPARE(boxes.count(QStringLiteral("  Game Completed...")), 1);
        QCOMPARE(boxes.count(QStringLiteral(" Match Record")), 0);
        QVERIFY(!QFile::exists(tmp->path() + QStringLiteral("/kestamo/matches.sqlite")));
        QVERIFY(!QFileInfo::exists(elsewhere));
        auto* stats = qobject_cast<StatisticsWindow*>(form1->openStatistics());
        QVERIFY(stats);
        QVERIFY2(stats->summary->text().contains(QLatin1String("no matches are kept")),
                 qPrintable(stats->summary->text()));
        stats->close();
        QVERIFY(!QFileInfo::exists(elsewhere));
    }

    // A record damaged in its middle: the statistics show none of it, and
    // say once which file and why.
    void aDamagedRecordShowsNoPartOfItself()
    {
        const QString path = tmp->path() + QStringLiteral("/kestamo/matches.sqlite");
        QString error;
        QVERIFY2(kestamo::testing::writeDamagedRecord(path, 3001, &error), qPrintable(error));
        auto* stats = qobject_cast<StatisticsWindow*>(form1->openStatistics());
        QVERIFY(stats);
        QVERIFY(QTest::qWaitForWindowExposed(stats));
        const QString text = stats->summary->text();
        QCOMPARE(text.count(path), 1);
        QVERIFY2(text.contains(QLatin1String("malformed")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("kept")), qPrintable(text));
        QCOMPARE(boxes.count(QStringLiteral(" Statistics")), 0);
        for (QChartView* view : {stats->results, stats->margins, stats->perEnd}) {
            int points = 0;
            for (QAbstractSeries* series : view->chart()->series()) {
                if (auto* xy = qobject_cast<QXYSeries*>(series))
                    points += xy->count();
                if (auto* bars = qobject_cast<QBarSeries*>(series))
                    for (QBarSet* set : bars->barSets())
                        for (int i = 0; i < set->count(); ++i)
                            points += set->at(i) != 0 ? 1 : 0;
            }
            QCOMPARE(points, 0);
        }
        stats->close();
    }

    // The commands follow the game, shortcuts included, whenever the File
    // menu was last opened: off while a match is on (the menu opened during
    // it), on once it is over, where Practice and then Friendly Match each
    // clear the finished match from the green; off again while the
    // tournament window is up.
    void commandsFollowTheGameThroughTheirShortcuts()
    {
        int dialogs = 0;
        QTimer dialogCloser;
        connect(&dialogCloser, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<FriendlyDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                d->reject();
            }
        });
        dialogCloser.start(20);
        const auto press = [this](Qt::Key key) {
            form1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form1));
            QTest::keyClick(form1, key, Qt::ControlModifier);
            QTest::qWait(100);  // time for a dialog to have been opened and closed
        };

        form1->playFriendly({12, 1, true});
        QVERIFY(kestamo::test::waitFor([&] { return green->state().Shotz == 1; }, 5000));
        QMenu* file = form1->menuBar()->actions().first()->menu();
        QVERIFY(file);
        file->popup(form1->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        file->hide();
        press(Qt::Key_P);
        press(Qt::Key_F);
        QVERIFY(!practice::inPractice(green->state()));
        QCOMPARE(dialogs, 0);
        QVERIFY(form1->friendlyOn());

        playToTheEnd();
        QVERIFY(!green::gameOn(green->state()));
        QVERIFY(green->state().rinkShown);  // the last end still lies there
        press(Qt::Key_P);
        QVERIFY(practice::inPractice(green->state()));
        QVERIFY(form1->practicePanel()->isVisible());
        const green::MatchState& s = green->state();
        for (int b = 0; b < green::kMaxBowls; ++b) {
            const green::Piece& p = s.bowl(static_cast<green::BowlBox>(b));
            QVERIFY2(!p.visible || p.top == green::kWaitingTop, qPrintable(QString::number(b)));
        }
        for (int b = 0; b < green::kMaxBowls; ++b) {
            const QLabel* label = green->bowlLabel(static_cast<green::BowlBox>(b));
            QVERIFY(!label->isVisible() || label->y() == px(green::kWaitingTop));
        }
        QCOMPARE(green->Text[2 * (s.Rink - 1)]->text(), QString());

        // Practice ends by its key; the friendly match is the second command.
        QTest::keyClick(green, Qt::Key_Escape);
        QVERIFY(!practice::inPractice(green->state()));
        press(Qt::Key_F);
        QCOMPARE(dialogs, 1);

        // The tournament window up keeps both off; down, they are back.
        Form4* form4 = windows().form4;
        form4->show();
        QVERIFY(!form1->mnuFilePractice->isEnabled());
        QVERIFY(!form1->mnuFileFriendly->isEnabled());
        form4->hide();
        QVERIFY(form1->mnuFilePractice->isEnabled());
        QVERIFY(form1->mnuFileFriendly->isEnabled());
        dialogCloser.stop();
    }

    // The next match shows no shots from its first frame, not the last
    // match's total, before anything is laid out or bowled.
    void aNewMatchShowsNoShotsBeforeItsFirstBowl()
    {
        form1->playFriendly({12, 2, true});
        playToTheEnd();
        const green::MatchState& s = green->state();
        QVERIFY(std::max(s.Total1, s.Total2) >= 2);
        form1->playFriendly({12, 2, true});
        QCOMPARE(s.Shotz, 2);  // set up, not yet laid out
        const QString none = QString::fromStdString(green::scoreText(0, 0));
        for (int side = 0; side < 2; ++side) {
            const QLineEdit* box = green->Text[2 * (s.Rink - 1) + side];
            QVERIFY(box->isVisible());
            QCOMPARE(box->text(), none);
        }
        QVERIFY(!green->grab().isNull());
        QVERIFY(kestamo::test::waitFor([&] { return s.Shotz == 1; }, 5000));
        QCOMPARE(green->Text[2 * (s.Rink - 1)]->text(), none);
    }

    // The dialog: weakest first, each with its strength; a new player's
    // first choice is the weakest at 7 shots; the last choice is kept; it
    // opens over the middle of the main window and fits a 1024 x 768 screen.
    void friendlyDialogOffersTheWeakestFirstAndKeepsTheLastChoice()
    {
        QRect shown;
        int firstCode = 0, firstShots = 0;
        QStringList rows;
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, [&] {
            auto* d = qobject_cast<FriendlyDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            chooser.stop();
            shown = d->frameGeometry();
            firstCode = d->choices().code;
            firstShots = d->shots->value();
            for (int i = 0; i < d->players->count(); ++i)
                rows << d->players->item(i)->text();
            d->players->setCurrentRow(3);
            d->shots->setValue(4);
            d->accept();
        });
        chooser.start(20);
        form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1));
        QTest::keyClick(form1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(kestamo::test::waitFor([&] { return !shown.isNull(); }, 5000));

        QCOMPARE(firstCode, 7);
        QCOMPARE(firstShots, 7);
        QCOMPARE(rows.size(), 11);
        int last = 0;
        for (const QString& row : rows) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("strength (\\d+)")).match(row);
            QVERIFY2(m.hasMatch(), qPrintable(row));
            QVERIFY2(m.captured(1).toInt() > last, qPrintable(rows.join(QLatin1Char('/'))));
            last = m.captured(1).toInt();
        }
        QVERIFY(rows.first().startsWith(QLatin1String("B2")));
        QVERIFY(rows.last().startsWith(QLatin1String("NT")));
        // Centred on the green under the menu bar, which stays in sight.
        const QWidget* area = form1->centralWidget();
        const QRect greenArea(area->mapToGlobal(QPoint(0, 0)), area->size());
        const QRect menus(form1->menuBar()->mapToGlobal(QPoint(0, 0)), form1->menuBar()->size());
        const QString where = QStringLiteral("dialog %1,%2 %3x%4, green %5,%6 %7x%8")
                                  .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                  .arg(greenArea.x()).arg(greenArea.y()).arg(greenArea.width()).arg(greenArea.height());
        QVERIFY2((shown.center() - greenArea.center()).manhattanLength() <= 2, qPrintable(where));
        QVERIFY2(!shown.intersects(menus), qPrintable(where));
        QVERIFY2(qAbs(shown.center().x() - form1->frameGeometry().center().x()) <= 2, qPrintable(where));
        QVERIFY(shown.width() <= 1024 && shown.height() <= 768);
        // The match is the one chosen, and the next dialog starts from it.
        QCOMPARE(green->state().AI2, friendly::opponents()[3].code);
        QCOMPARE(green->state().Total3, 4);
        FriendlyDialog again(form1);
        QCOMPARE(again.choices().code, friendly::opponents()[3].code);
        QCOMPARE(again.shots->value(), 4);
    }

private:
    // The person bowls straight at the jack's length; the computer bowls for
    // itself; until a side reaches the shots to win.
    void playToTheEnd()
    {
        const green::MatchState& s = green->state();
        const int completed = boxes.count(QStringLiteral("  Game Completed..."));
        for (int guard = 0; guard < 200; ++guard) {
            if (boxes.count(QStringLiteral("  Game Completed...")) > completed)
                return;
            // Whichever comes first; the checks below say which it was.
            (void)kestamo::test::waitFor([&] {
                return boxes.count(QStringLiteral("  Game Completed...")) > completed ||
                       (green::sideToBowl(s) != 0);
            }, 20000);
            if (boxes.count(QStringLiteral("  Game Completed...")) > completed)
                return;
            QVERIFY(green::sideToBowl(s) != 0);
            // A little to either side by turns, so a head forms and someone scores.
            const int aside = (guard % 5 - 2) * 60;
            const auto d = towardsTheJack(s, aside);
            QVERIFY(d.has_value());
            green->startRun(*d, aside);
            QVERIFY(kestamo::test::waitFor([&] { return !green->running(); }, 10000));
        }
        QFAIL(qPrintable(QStringLiteral("the match did not end: ") + boxes.join(QLatin1Char(','))));
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    Green* green = nullptr;
    QStringList boxes;
    int again = 0;
};

QTEST_MAIN(FriendlyWindowTest)
#include "friendly_window_test.moc"
