/*
 * Drives the hint and about window Form7 and the honour board Form5 as real widgets, each test in
 * a fresh temporary data folder with every hint enabled. init builds Form1, Form4, Form7 and
 * Form5, records Form4 in the shared windows() registry and replaces message boxes with an
 * answerer that logs each box and answers Ok, so tests can require that no box, or exactly one,
 * appeared. cleanup deletes the forms, Form1 last, then resets the registry and the answerer. The
 * Form7 tests check what it prints and where, and what closing writes back to the hint list; the
 * Form5 tests check paging and where history is printed.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "platform/MessageBox.h"
#include "platform/TransparentImage.h"
#include "platform/Twips.h"
#include "screens/Form5.h"
#include "screens/Form7.h"
#include "season/Form4.h"
#include "platform/PictureButton.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/DataStore.h"

using namespace kestamo;
using Lines = std::vector<std::string>;
// Lets Lines be a QTest column type, as the closing and empty-board tables use it.
Q_DECLARE_METATYPE(Lines)

namespace {

// Every hint number, then End; the closing tests show that a ticked hint loses its number from
// this list.
const Lines kAllHints{"1", "2", "3", "4", "End"};

// Each season is the smallest Club final block; extraBlocks follow those seasons, before End.
Lines history(int seasons, const Lines& extraBlocks = {})
{
    Lines lines;
    for (int i = 1; i <= seasons; ++i)
        lines.insert(lines.end(), {std::to_string(2000 + i), "Runner-Up", "A3", "Champion", "AS", "F"});
    lines.insert(lines.end(), extraBlocks.begin(), extraBlocks.end());
    lines.push_back("End");
    return lines;
}

// Joins printed items as {x,y,text} for exact comparisons and failure messages.
QString describe(const QVector<Form5::Printed>& printed)
{
    QStringList parts;
    for (const auto& p : printed)
        parts << QStringLiteral("{%1,%2,%3}").arg(p.x).arg(p.y).arg(p.text);
    return parts.join(QLatin1Char(' '));
}

bool shows(const Form5& board, int x, int y, const QString& text)
{
    // True only on an exact match of x, y and text.
    for (const auto& p : board.printed()) {
        if (p.x == x && p.y == y && p.text == text)
            return true;
    }
    return false;
}

}  // namespace

class ScreensTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new temporary folder for each test, so a hint list or a blocking folder left by one
        // test never reaches the next; replacing the unique_ptr deletes the previous
        // QTemporaryDir, which removes its folder.
        tmp = std::make_unique<QTemporaryDir>();
        setDataFolder(tmp->path().toStdString() + "/");
        dataStore().createFolder();
        dataStore().rewrite(store::kHints, kAllHints);
        boxes.clear();
        // Every message box is logged as title|text and answered Ok without showing anything.
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            boxes << title + "|" + text;
            return BoxAnswer::Ok;
        });
        form1 = new Form1;
        form4 = new Form4;
        // The green hint's text follows form4->Rink, as greenHintNamesTheRinkOfTheMatch shows, so
        // Form4 is registered before Form7 is built.
        windows().form4 = form4;
        form7 = new Form7(form1);
        form5 = new Form5(form1);
    }

    void cleanup()
    {
        delete form5;
        delete form7;
        delete form4;
        delete form1;
        // Resetting the registry leaves it no pointer to the deleted Form4 for the next test.
        windows() = Windows{};
        MessageBox::setAnswerer({});
    }

    void hintScreensPrintEveryLineInsideTheWindow_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Row tops step by 200, with a 300 step where the text leaves a gap, as from 650 to 950 in
        // the welcome hint.
        QTest::newRow("welcome") << 1 << QList<int>{250, 450, 650, 950, 1150, 1350, 1550, 1750, 2050, 2250}
                                 << "Welcome to Kestamo. You will notice a few of these screens around the green. Make"
                                 << "in the top menu. Your History is also recorded. View HonorBoards by clicking History.";
        QTest::newRow("game setup") << 2 << QList<int>{250, 450, 750, 950, 1150, 1350, 1550, 1850, 2050, 2250}
                                    << "Welcome to Kestamo. On the upcoming screen you will be able to start a New Career"
                                    << "not updated), Choose 1 for you to get involved, or Choose 2 for challenging a friend.";
        QTest::newRow("tournament") << 3 << QList<int>{250, 450, 650, 950, 1150, 1450, 1650, 1850, 2050, 2250}
                                    << "Welcome to Kestamo. On the upcoming screen you will see a group of players drawn"
                                    << "History. Skip/Watch will work the same way. *Skip is a random result based on skill.";
        QTest::newRow("green") << 4 << QList<int>{250, 450, 650, 850, 1150, 1350, 1550, 1750, 2050, 2250}
                               << "Welcome to Kestamo. Ok,you're finally here on the green, and the Green Director has"
                               << "Length. *Bowls will appear to sit on one another, and the first there will likely hold shot.";
    }

    void hintScreensPrintEveryLineInsideTheWindow()
    {
        QFETCH(int, view);
        QFETCH(QList<int>, tops);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // A fixed Rink keeps the green hint's text the same for every row.
        form4->Rink = 4;
        form7->View = view;
        form7->show();

        QCOMPARE(form7->windowTitle(),
                 QStringLiteral(" Hints & Tips - Refer to 'Menu Help Contents' for more detailed overview"));
        QVERIFY(form7->Check1->isVisible());
        QVERIFY(!form7->Check1->isChecked());
        QVERIFY(!form7->Pic->isVisible());
        QCOMPARE(form7->size(), QSize(453, 211));

        const auto& printed = form7->printed();
        QCOMPARE(printed.size(), tops.size());
        // Each line must fit: its left edge plus its width in the regular print font can't pass
        // the window's width.
        const QFontMetrics fm(form7->printFont(false));
        for (int i = 0; i < printed.size(); ++i) {
            QCOMPARE(printed[i].x, 360);
            QCOMPARE(printed[i].y, tops[i]);
            QVERIFY(!printed[i].bold);
            QVERIFY2(px(printed[i].x) + fm.horizontalAdvance(printed[i].text) <= form7->width(),
                     qPrintable(printed[i].text));
            QVERIFY2(fm.height() <= px(200), "rows are 200 twips apart");
        }
        QCOMPARE(printed.front().text, first);
        QCOMPARE(printed.back().text, last);

        // The check box and Close1 share a row and must neither overlap nor be cut.
        QVERIFY(form7->Check1->geometry().right() < form7->Close1->geometry().left());
        QVERIFY(form7->Check1->sizeHint().width() <= form7->Check1->width());
        QVERIFY(form7->Close1->geometry().bottom() < form7->height());
    }

    void greenHintNamesTheRinkOfTheMatch()
    {
        form4->Rink = 2;
        form7->View = 4;
        form7->show();
        // The rink number appears in the second line, at y 450.
        QCOMPARE(form7->printed().at(1).y, 450);
        QCOMPARE(form7->printed().at(1).text,
                 QStringLiteral("chosen Rink 2 to play this match on. A bowling green is never 100% perfect, although"));
    }

    void aboutBoxShowsIconNameAndVersionWithoutTheCheckBox()
    {
        form7->View = 5;
        form7->show();
        QCOMPARE(form7->windowTitle(), QStringLiteral(" About Kestamo"));
        QVERIFY(!form7->Check1->isVisible());
        QVERIFY(form7->Pic->isVisible());
        QCOMPARE(form7->Pic->pos(), QPoint(px(360), px(250)));

        const auto& printed = form7->printed();
        QCOMPARE(printed.size(), 9);
        const QList<int> tops{300, 560, 900, 1100, 1300, 1600, 1800, 2100, 2300};
        for (int i = 0; i < printed.size(); ++i) {
            QCOMPARE(printed[i].x, 1160);
            QCOMPARE(printed[i].y, tops[i]);
            // Only the first two lines are bold, and each line is measured in the font it was
            // printed in.
            QCOMPARE(printed[i].bold, i < 2);
            const QFontMetrics fm(form7->printFont(printed[i].bold));
            QVERIFY2(px(printed[i].x) + fm.horizontalAdvance(printed[i].text) <= form7->width(),
                     qPrintable(printed[i].text));
            QVERIFY(!printed[i].text.isEmpty());
        }
        QCOMPARE(printed[0].text, QStringLiteral("Kestamo"));
        QCOMPARE(printed[1].text, QStringLiteral("Version 3.0"));
        QCOMPARE(printed[2].text,
                 QStringLiteral("App Description:  Take to the rinks in this Pc Lawn Bowls game, and strive"));
        // The icon sits left of the texts.
        QVERIFY(form7->Pic->geometry().right() < px(1160));

        // Showing a hint afterwards brings the check box back and hides the icon.
        form7->closingStep();
        form7->View = 2;
        form7->show();
        QVERIFY(form7->Check1->isVisible());
        QVERIFY(!form7->Pic->isVisible());
        // Hint 2 prints 10 lines, as in the game setup row above.
        QCOMPARE(form7->printed().size(), 10);
    }

    void closingRecordsTheChoiceAndHandsBack_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("how");
        QTest::addColumn<Lines>("before");
        QTest::addColumn<Lines>("after");
        QTest::addColumn<bool>("mainShown");
        // A ticked hint loses its number, an unticked one keeps it, and the about box (view 5)
        // never changes the list even when ticked; only hint 1 and the about box bring Form1 up.
        // The last row shows that lines after End are dropped even when no number is removed.
        QTest::newRow("hint 3 ticked, Close1") << 3 << true << "Close1" << kAllHints << Lines{"1", "2", "4", "End"} << false;
        QTest::newRow("hint 3 unticked, Close1") << 3 << false << "Close1" << kAllHints << kAllHints << false;
        QTest::newRow("hint 3 ticked, close box") << 3 << true << "close box" << kAllHints << Lines{"1", "2", "4", "End"} << false;
        QTest::newRow("hint 2 ticked, Escape") << 2 << true << "Escape" << Lines{"2", "3", "End"} << Lines{"3", "End"} << false;
        QTest::newRow("hint 1 ticked shows the main window") << 1 << true << "Close1" << kAllHints << Lines{"2", "3", "4", "End"} << true;
        QTest::newRow("hint 4, the last one on") << 4 << true << "close box" << Lines{"4", "End"} << Lines{"End"} << false;
        QTest::newRow("about box ticked behind the scenes") << 5 << true << "Close1" << kAllHints << kAllHints << true;
        QTest::newRow("lines after End are dropped") << 2 << false << "Close1" << Lines{"1", "End", "3"} << Lines{"1", "End"} << false;
    }

    void closingRecordsTheChoiceAndHandsBack()
    {
        QFETCH(int, view);
        QFETCH(bool, ticked);
        QFETCH(QString, how);
        QFETCH(Lines, before);
        QFETCH(Lines, after);
        QFETCH(bool, mainShown);
        dataStore().rewrite(store::kHints, before);

        form7->View = view;
        form7->show();
        // Ticked after show, since each showing starts unticked.
        form7->Check1->setChecked(ticked);
        if (how == QLatin1String("Close1"))
            QTest::mouseClick(form7->Close1, Qt::LeftButton);
        else if (how == QLatin1String("close box"))
            form7->close();
        else
            QTest::keyClick(form7, Qt::Key_Escape);

        // The step runs from Timer1, after the click's handler has returned.
        QVERIFY(form7->isVisible());
        QVERIFY(form7->Timer1.isActive());
        // QTRY_VERIFY keeps the event loop running until Timer1 fires and hides the window, or
        // QtTest's timeout passes.
        QTRY_VERIFY(!form7->isVisible());
        QVERIFY(!form7->Timer1.isActive());
        QCOMPARE(form7->View, 0);
        QVERIFY(dataStore().read(store::kHints) == after);
        QCOMPARE(form1->isVisible(), mainShown);
        QVERIFY(boxes.isEmpty());
        // data0050 is the temporary the safe replace writes through, as the failing-write test
        // shows; none may be left behind.
        QVERIFY(!std::filesystem::exists(dataStore().full("Data/data0050")));
    }

    void eachShowingStartsUnticked()
    {
        form7->View = 3;
        form7->show();
        form7->Check1->setChecked(true);
        form7->closingStep();
        form7->View = 4;
        form7->show();
        QVERIFY(!form7->Check1->isChecked());
    }

    void closeEndsTheModalShowing()
    {
        form7->View = 2;
        bool sawIt = false;
        // A zero-delay timer runs inside exec's event loop, after Form7 has become the modal
        // widget.
        QTimer::singleShot(0, this, [&] {
            sawIt = QApplication::activeModalWidget() == form7;
            QTest::mouseClick(form7->Close1, Qt::LeftButton);
        });
        form7->exec();  // returns only once the window is hidden
        QVERIFY(sawIt);
        QVERIFY(!form7->isVisible());
        QCOMPARE(form7->View, 0);
    }

    void hintListThatCannotBeWrittenIsReportedAndTheWindowStillCloses()
    {
        // A folder in the temporary's place makes the safe replace fail.
        std::filesystem::create_directory(dataStore().full("Data/data0050"));
        form7->View = 3;
        form7->show();
        form7->Check1->setChecked(true);
        form7->closingStep();
        // Exactly one box reports the failed write, yet the window closes, View is reset and the
        // hint list is unchanged.
        QCOMPARE(boxes.size(), 1);
        QVERIFY(!form7->isVisible());
        QCOMPARE(form7->View, 0);
        QVERIFY(dataStore().read(store::kHints) == kAllHints);
    }

    void emptyBoards_data()
    {
        // When false, no history file is written at all.
        QTest::addColumn<bool>("file");
        QTest::addColumn<Lines>("lines");
        QTest::newRow("no history file") << false << Lines{};
        QTest::newRow("only End") << true << Lines{"End"};
    }

    void emptyBoards()
    {
        QFETCH(bool, file);
        QFETCH(Lines, lines);
        if (file)
            dataStore().rewrite(store::kHistory, lines);
        form5->show();
        QVERIFY(form5->printed().isEmpty());
        QTest::mouseClick(form5->Back, Qt::LeftButton);
        QTest::mouseClick(form5->Forward, Qt::LeftButton);
        QVERIFY(form5->printed().isEmpty());
        QCOMPARE(form5->paging().pageStart(), 0);
        QVERIFY(boxes.isEmpty());
    }

    void boardPagesFiftySeasonsAtATime()
    {
        // 51 seasons make two pages.
        dataStore().rewrite(store::kHistory, history(51));
        form5->show();
        QCOMPARE(form5->size(), QSize(617, 391));

        // Newest page first: the 51st season alone, top row of the left half.
        QCOMPARE(describe(form5->printed()), QStringLiteral("{50,600,2051} {510,600,A3} {855,600,AS}"));

        QTest::mouseClick(form5->Back, Qt::LeftButton);
        // The first page holds 50 seasons of three items each.
        QCOMPARE(form5->printed().size(), 150);
        QVERIFY(shows(*form5, 50, 600, "2001"));
        QVERIFY(shows(*form5, 50, 5600, "2026"));
        QVERIFY(shows(*form5, 4650, 600, "2027"));
        QVERIFY(shows(*form5, 4650, 5200, "2050"));
        QVERIFY(!shows(*form5, 50, 600, "2051"));
        // Back on the first page does nothing, so 2001 is still shown.
        QTest::mouseClick(form5->Back, Qt::LeftButton);
        QVERIFY(shows(*form5, 50, 600, "2001"));

        QTest::mouseClick(form5->Forward, Qt::LeftButton);
        QCOMPARE(describe(form5->printed()), QStringLiteral("{50,600,2051} {510,600,A3} {855,600,AS}"));
        // Forward on the newest page stays there, still 3 items.
        QTest::mouseClick(form5->Forward, Qt::LeftButton);
        QCOMPARE(form5->printed().size(), 3);

        // Every opening starts again on the newest page.
        QTest::mouseClick(form5->Back, Qt::LeftButton);
        QTest::mouseClick(form5->Close1, Qt::LeftButton);
        QVERIFY(!form5->isVisible());
        form5->show();
        QCOMPARE(form5->printed().size(), 3);
        QCOMPARE(form5->paging().pageStart(), 50);
    }

    void boardPrintsCancelledSeasonsWhereTheyBelong()
    {
        // 26 full seasons fill the left half; the cancelled ones come after
        // them in the right half too.
        const Lines cancelled{
            "1990", "Season Cancel", "F",                                               //
            "1991", "Runner-Up", "Me", "Champion", "AS", "Season Cancel", "F",          //
            "1992", "Runner-Up", "B2", "Champion", "Me", "Champion", "Me", "Champion",  //
            "Me", "Champion", "Me", "Champion", "Me", "Season Cancel", "F"};
        // 32 seasons: the three cancelled ones take left rows 600–1000, 23 of the 26 full seasons
        // fill the left half down to 5600, the other 3 take right rows 600–1000, and the cancelled
        // ones repeat at 1200–1600.
        Lines lines = history(0, cancelled);
        // Drops the first End so the history runs on into the second block list.
        lines.pop_back();
        const Lines right = history(26, cancelled);
        lines.insert(lines.end(), right.begin(), right.end());
        dataStore().rewrite(store::kHistory, lines);
        form5->show();

        const struct {
            int x;
            int y;
            const char* text;
        } expected[] = {
            // before the Club final
            {50, 600, "1990"}, {510, 600, "Season"}, {1200, 600, "Cancel!"},
            // Club runner-up, then cancelled in the District
            {510, 800, "Me"}, {855, 800, "AS"}, {1200, 800, "Season"}, {1890, 800, "Cancel!"},
            // cancelled in the World slot
            {3615, 1000, "Me"}, {2580, 1000, "Season"}, {3270, 1000, "Cancel!"},
            // and the same in the right half
            {4650, 1200, "1990"}, {5110, 1200, "Season"}, {5800, 1200, "Cancel!"},
            {5110, 1400, "Me"}, {5455, 1400, "AS"}, {5800, 1400, "Season"}, {6490, 1400, "Cancel!"},
            {8215, 1600, "Me"}, {7870, 1600, "Season"}, {8560, 1600, "Cancel!"},
        };
        for (const auto& e : expected)
            QVERIFY2(shows(*form5, e.x, e.y, QString::fromLatin1(e.text)),
                     qPrintable(QStringLiteral("%1 at %2,%3 in %4").arg(e.text).arg(e.x).arg(e.y).arg(describe(form5->printed()))));
    }

    void boardOpensBelowTheMainWindow()
    {
        form1->move(40, 30);
        form1->show();
        form5->show();
        // The board opens at Form1's frame top-left plus a fixed offset.
        QCOMPARE(form5->pos(), form1->frameGeometry().topLeft() + QPoint(px(150), px(1630)));
    }

    void unreadableHistoryIsReportedAndShowsAnEmptyBoard()
    {
        // A folder where the history file belongs cannot be read as one.
        std::filesystem::create_directory(dataStore().full(store::kHistory));
        form5->show();
        // One box reports the unreadable file, and the board prints nothing.
        QCOMPARE(boxes.size(), 1);
        QVERIFY(form5->printed().isEmpty());
    }

private:
    // Holds the data folder for the current test; init replaces it.
    std::unique_ptr<QTemporaryDir> tmp;
    // Each answered message box as title|text, cleared by init.
    QStringList boxes;
    Form1* form1 = nullptr;
    Form4* form4 = nullptr;
    Form5* form5 = nullptr;
    Form7* form7 = nullptr;
};

QTEST_MAIN(ScreensTest)
#include "screens_window_test.moc"
