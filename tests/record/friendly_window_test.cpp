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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "friendly/FriendlyRules.h"
#include "green/Green.h"
#include "green/Match.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "record/RecordModule.h"
#include "record/StatisticsWindow.h"
#include "startup/AppData.h"
#include "startup/Form1.h"
#include "startup/Windows.h"
#include "store/DataStore.h"
#include "../support/DamagedRecord.h"
#include "../support/DataFiles.h"
#include "../support/Driving.h"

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
        QVERIFY(QTest::qWaitFor([&] { return form1->friendlyOn() && green->state().Total1 == 0 &&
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
        QVERIFY(QTest::qWaitFor([] { return !windows().form4->isVisible(); }, 5000));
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
            (void)QTest::qWaitFor([&] {
                return boxes.count(QStringLiteral("  Game Completed...")) > completed ||
                       (green::sideToBowl(s) != 0);
            }, 20000);
            if (boxes.count(QStringLiteral("  Game Completed...")) > completed)
                return;
            QVERIFY(green::sideToBowl(s) != 0);
            // A little to either side by turns, so a head forms and someone scores.
            const auto d = towardsTheJack(s, (guard % 5 - 2) * 60);
            QVERIFY(d.has_value());
            green->startRun(*d);
            QVERIFY(QTest::qWaitFor([&] { return !green->running(); }, 10000));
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
