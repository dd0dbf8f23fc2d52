// The game's way to the match record: nothing of Qt SQL or Qt Charts until a
// match is kept, then the module beside the program does the work. Built
// beside the program, as the game finds its modules there.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/MessageBox.h"
#include "platform/Module.h"
#include "platform/SoundModule.h"
#include "record/RecordModule.h"
#include "../support/SampleMatch.h"

using namespace kestamo;

namespace {

// Reads /proc/self/maps, the kernel's list of files mapped into this process, and looks for
// `library` as a plain substring. So "libQt6Sql" matches whatever version suffix the file carries.
// If the file cannot be opened, the answer is false.
bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// A finished match whose numbers agree: shots1 reaches shotsToWin at 4, and the ends 1-0, 0-1 and
// 3-0 add up to 4 for and 1 against, matching shots1 and shots2.
record::MatchRow sampleRow()
{
    record::MatchRow r = kestamo::testing::friendlyAgainstNT();
    r.rink = 2;
    r.shotsToWin = 4;
    r.shots1 = 4;
    r.shots2 = 1;
    r.ends = {{1, 0}, {0, 1}, {3, 0}};
    return r;
}

}  // namespace

class RecordModuleTest : public QObject {
    Q_OBJECT
private slots:
    // QTEST_MAIN runs the private slots in the order they are declared. This slot is first, so the
    // checks that nothing is mapped happen before any record call in this process.
    void matchesAreKeptAndShownThroughTheModule()
    {
        QVERIFY(!mapped("libQt6Sql"));
        QVERIFY(!mapped("libQt6Charts"));

        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/matches.sqlite");
        QStringList reports;
        // Every message the recorder reports lands in `reports`. The same list is shared with the
        // broken recorder further down.
        record::MatchRecorder recorder(path, [&reports](const QString& m) { reports << m; });
        QVERIFY(recorder.record(sampleRow()));
        QVERIFY(recorder.record(sampleRow()));
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char('\n'))));
        // The first successful record is what pulls in the module, and Qt SQL with it. Qt Charts
        // is left for later, after the statistics window has been shown.
        QVERIFY(mapped("kestamo-record.so"));
        QVERIFY(mapped("libQt6Sql"));

        QString problem;
        // On failure, recordEntry leaves its reason in `problem`, so each check prints that
        // reason.
        const record::RecordEntry* entry = record::recordEntry(&problem);
        QVERIFY2(entry, qPrintable(problem));
        std::vector<record::MatchRow> rows;
        QVERIFY2(entry->readAll(path, &rows, &problem), qPrintable(problem));
        // Two writes of the same sample give two rows. rows[1] is the second write, checked on the
        // fields sampleRow set.
        QCOMPARE(rows.size(), std::size_t{2});
        QCOMPARE(rows[1].name2, std::string("NT"));
        QCOMPARE(rows[1].shots1, 4);
        QCOMPARE(rows[1].ends.size(), std::size_t{3});

        // The dialog belongs to the test, which deletes it. Its class name shows that the window
        // came from the module.
        QDialog* stats = entry->newStatistics(rows, {}, QString(), 0, nullptr);
        QCOMPARE(stats->metaObject()->className(), "kestamo::StatisticsWindow");
        stats->show();
        QVERIFY(QTest::qWaitForWindowExposed(stats));
        // Qt Charts is expected in the process only once a statistics window is on screen.
        QVERIFY(mapped("libQt6Charts"));
        delete stats;

        // A match with its log: listed without it, read by its id, watched
        // from the Match Record window the module makes.
        record::MatchRow logged = sampleRow();
        // The third row carries a log. readAll reports hasLog but leaves the text empty, and the
        // text is fetched separately by the row's id.
        logged.log = "kestamo-match 1\n";
        QVERIFY(recorder.record(logged));
        QVERIFY2(entry->readAll(path, &rows, &problem), qPrintable(problem));
        QCOMPARE(rows.size(), std::size_t{3});
        QVERIFY(rows[2].hasLog && rows[2].log.empty());
        std::string text;
        QVERIFY2(entry->readLog(path, rows[2].id, &text, &problem), qPrintable(problem));
        QCOMPARE(text, logged.log);
        // rows[0] was written without a log, so reading its log must fail.
        QVERIFY(!entry->readLog(path, rows[0].id, &text, &problem));
        long long watched = 0;
        // Only the first of the two callbacks is given. It stores the id of the row it is handed.
        QDialog* list = entry->newMatchRecord(
            rows, QString(), {[&watched](const record::MatchRow& r) { watched = r.id; }, {}}, nullptr);
        QCOMPARE(list->metaObject()->className(), "kestamo::MatchRecordWindow");
        QCOMPARE(list->windowTitle(), QStringLiteral(" Match Record"));
        // The test expects the window to hand the button's click rows[2], the only row with a log.
        for (QPushButton* b : list->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Watch Replay"))
                b->click();
        QCOMPARE(watched, rows[2].id);
        delete list;

        // A file that cannot be written is reported once, through the module too.
        QFile blocker(tmp.path() + QStringLiteral("/file"));
        // A plain file named "file" means "file/matches.sqlite" cannot be created, because one of
        // its folders is a regular file.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        record::MatchRecorder broken(tmp.path() + QStringLiteral("/file/matches.sqlite"),
                                     [&reports](const QString& m) { reports << m; });
        QVERIFY(!broken.record(sampleRow()));
        QVERIFY(!broken.record(sampleRow()));
        // The first recorder added nothing, as checked earlier. Two failing writes leaving one
        // report therefore means the failure is reported once, not on every write.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QLatin1String("/file/matches.sqlite")), qPrintable(reports[0]));
    }

    // The module shows its boxes through the program's one MessageBox, so an
    // answerer the program installs answers them too.
    void theModulesBoxesGoThroughTheProgramsMessageBox()
    {
        QString problem;
        const record::RecordEntry* entry = record::recordEntry(&problem);
        QVERIFY2(entry, qPrintable(problem));
        QStringList answered;
        // Instead of drawing a box, the answerer records its title and answers Ok.
        MessageBox::setAnswerer([&answered](const QString& title, const QString&, BoxButtons) {
            answered << title;
            return BoxAnswer::Ok;
        });
        QTemporaryDir tmp;
        // The folder does not exist, so the CSV write fails and the module has to show an error
        // box.
        const QString unwritable = tmp.path() + QStringLiteral("/no such folder/matches.csv");
        int ownBoxes = 0;
        int retyped = 0;
        QTimer driver;
        // Every 20 ms this polls the active modal widget. A file dialog is given the unwritable
        // path and accepted. Any QMessageBox that reaches the screen is counted and closed,
        // because that would mean the module drew a box itself instead of going through
        // MessageBox.
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // The dialog may still be loading its folder, which can put
                // its default name back: accept only a choice that held.
                auto* typed = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                // At most 50 retypes, about a second at 20 ms, so a dialog that never keeps the
                // name is still accepted rather than stalling the test.
                if (typed && typed->text() != unwritable && ++retyped < 50)
                    typed->setText(unwritable);
                else
                    QMetaObject::invokeMethod(files, "accept");
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ++ownBoxes;
                box->accept();
            }
        });
        // The timer starts before the click because the click blocks inside the file dialog's own
        // event loop. That loop is where the timer fires.
        driver.start(20);

        QDialog* stats = entry->newStatistics({sampleRow()}, {}, QString(), 0, nullptr);
        stats->show();
        QPushButton* save = nullptr;
        for (QPushButton* b : stats->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Save as CSV..."))
                save = b;
        QVERIFY(save);
        save->click();
        driver.stop();
        delete stats;
        // Cleared so the answerer, which appends to a local list, does not outlive this test.
        MessageBox::setAnswerer({});

        QCOMPARE(ownBoxes, 0);
        // Exactly one box went through the answerer, the save failure's, and none was drawn
        // directly.
        QCOMPARE(answered, QStringList{QStringLiteral(" Save as CSV")});
    }

    void aMissingModuleIsNamedWithWhereItWasLookedFor()
    {
        QString why;
        // The message for a missing module names every place that was searched: the program's own
        // folder and a path ending in /kestamo/kestamo-none.so.
        QVERIFY(!moduleSymbol("kestamo-none.so", record::kRecordStampName, record::kRecordStamp, "anything", &why));
        QVERIFY2(why.contains(QCoreApplication::applicationDirPath() + QStringLiteral("/kestamo-none.so")),
                 qPrintable(why));
        QVERIFY2(why.contains(QLatin1String("/kestamo/kestamo-none.so")), qPrintable(why));

        // This build's modules answer with this build's stamp.
        why.clear();
        // Both of this build's modules are found and their stamps accepted. `why` only gains text
        // if one of them fails.
        QVERIFY2(moduleSymbol(soundmodule::kFileName, soundmodule::kStampName, soundmodule::kStamp,
                              soundmodule::kOutputPresent, &why),
                 qPrintable(why));
        QVERIFY2(moduleSymbol(record::kRecordModuleFile, record::kRecordStampName, record::kRecordStamp,
                              record::kRecordEntryName, &why),
                 qPrintable(why));

        why.clear();
        // The module is found and its stamp matches, but the symbol is not there. The refusal
        // still names that symbol.
        QVERIFY(!moduleSymbol(record::kRecordModuleFile, record::kRecordStampName, record::kRecordStamp, "noSuchEntry",
                              &why));
        QVERIFY2(why.contains(QLatin1String("noSuchEntry")), qPrintable(why));
    }
};

// Builds the application object the widget tests need, then runs the slots in declaration order.
QTEST_MAIN(RecordModuleTest)
#include "record_module_test.moc"
