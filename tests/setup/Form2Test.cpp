/*
 * Tests the Game Setup window (Form2) by building the whole main window (Form1) over a fresh
 * temporary data folder for each test, then clicking its swatches, boxes and NEW button. Each test
 * checks three things: the form's own fields, the green's match state, and the files in the data
 * store. init() installs a message-box answerer that records every box and answers Ok. It also
 * starts a 30 ms timer that hides the tournament window or closes hint windows whenever one
 * becomes modal, noting what was on disk at that moment. start() must run before a test touches
 * any form, and pressNewInsideExec() presses NEW while the form runs modally.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include "green/Green.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "screens/Form7.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "green/MatchDraws.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/DataStore.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using Lines = std::vector<std::string>;

namespace {

// kNoHints holds only the "End" marker, so no hint is due; the hint-list rows below show that
// entries after "End" are not honoured either.
const Lines kNoHints = {"End"};
const Lines kAllHints = {"1", "2", "3", "4", "End"};

Lines settings(const Lines& choices)
{
    Lines lines = {"True", "False", "False", "False", "False", "False"};
    lines.insert(lines.end(), choices.begin(), choices.end());
    return lines;
}

// One captured message box, as passed to the answerer.
struct Box {
    QString title;
    QString text;
};

// A seed with which the two-person start draws the given rink.
std::uint64_t seedForRink(int rink)
{
    // Tries seeds 1, 2, 3 and so on until a fresh Random with that seed makes drawMatchStart
    // report the wanted rink; it returns only once such a seed turns up, since the loop has no
    // bound.
    for (std::uint64_t seed = 1;; ++seed) {
        Random r(seed);
        if (green::drawMatchStart(r).rink == rink)
            return seed;
    }
}

}  // namespace

class Form2Test : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function: it clears captured boxes, resets the hint bookkeeping and
    // restarts the shared closer.
    void init()
    {
        boxes.clear();
        // Every box is answered Ok, so confirmations proceed unless a test installs its own
        // answerer, as newCareerIsConfirmed does.
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            boxes.push_back({title, text});
            return BoxAnswer::Ok;
        });
        // NEW and LOAD hand over to the tournament window, which these tests
        // close again unless a test looks at it itself.
        tournamentCloser.disconnect();
        connect(&tournamentCloser, &QTimer::timeout, this, [this] {
            Form4* form4 = windows().form4;
            QWidget* modal = QApplication::activeModalWidget();
            // Acts only while the tournament window is the active modal widget, so the snapshot
            // shows the disk and green as the player would find them when it opens; filesWhenShown
            // keeps the order position, season, history.
            if (form4 && form4->isVisible() && modal == form4) {
                ++tournamentShown;
                filesWhenShown = {dataStore().exists(store::kPosition), dataStore().exists(store::kSeason),
                                  dataStore().exists(store::kHistory)};
                greenEmptyWhenShown = !green()->state().rinkShown;
                form4->hide();
            } else if (closeHints && modal == windows().form7 && windows().form7->isVisible()) {
                hintsShown << windows().form7->View;
                windows().form7->closingStep();
            }
        });
        tournamentShown = 0;
        hintsShown.clear();
        closeHints = true;
        tournamentCloser.start(30);
    }

    // Stops the closer before stop() deletes the windows it inspects, then resets the answerer
    // with an empty function.
    void cleanup()
    {
        tournamentCloser.stop();
        stop();
        MessageBox::setAnswerer({});
    }

    // Accepted texts include both bounds, 1 and 25. Refused ones cover zero, leading zeros ("05"),
    // values above 25, the prompt "1-25" itself, letters, a sign and a leading space.
    void shotsBoxIsJudgedOnNew_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        for (const char* ok : {"1", "9", "10", "19", "20", "25"})
            QTest::newRow(ok) << QString::fromLatin1(ok) << true;
        for (const char* bad : {"0", "00", "05", "26", "30", "99", "100", "1-25", "3a", "a", "-5", " 5"})
            QTest::newRow(qPrintable(QStringLiteral("refused '%1'").arg(QLatin1String(bad))))
                << QString::fromLatin1(bad) << false;
    }

    void shotsBoxIsJudgedOnNew()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        start();
        // Snapshot taken before the press so the refused rows can prove nothing was written.
        const Lines before = dataStore().read(store::kSettings);
        form2()->Text1->setText(text);
        form2()->Picture17->click();
        if (valid) {
            QVERIFY(boxes.empty());
            QCOMPARE(form2()->Pass0, 1);
            QCOMPARE(form2()->Total3, text.toInt());
            QCOMPARE(green()->state().Total3, text.toInt());
            QCOMPARE(dataStore().read(store::kSettings).at(11), text.toStdString());
        } else {
            QCOMPARE(int(boxes.size()), 1);
            QCOMPARE(boxes[0].title, QStringLiteral("Shots to win ..."));
            QCOMPARE(boxes[0].text, QStringLiteral("Enter a value between 1 and 25"));
            QCOMPARE(form2()->Pass0, 0);
            QCOMPARE(form2()->Text1->text(), QStringLiteral("1-25"));
            QVERIFY(dataStore().read(store::kSettings) == before);
        }
    }

    // An emptied shots box shows "0" rather than nothing, and NEW then refuses it like any other
    // out-of-range value.
    void emptiedShotsBoxShowsZero()
    {
        start();
        QLineEdit* box = form2()->Text1;
        box->setText(QStringLiteral("12"));
        box->setFocus();
        // Moves the cursor to the end without selecting, so each Backspace removes the last digit:
        // "12" becomes "1", then "0".
        box->end(false);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("1"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("0"));
        // Typing goes on from a clean box rather than after the "0".
        QTest::keyClicks(box, QStringLiteral("7"));
        QCOMPARE(box->text(), QStringLiteral("7"));
        box->clear();
        QCOMPARE(box->text(), QStringLiteral("0"));
        form2()->Picture17->click();
        QCOMPARE(int(boxes.size()), 1);
        QCOMPARE(form2()->Text1->text(), QStringLiteral("1-25"));
    }

    // Each row gives the settings choices and the Play, Inter, shown texts and colour codes
    // expected after the load.
    void loadRestoresTheSavedChoices_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QStringList>("choices");  // lines 7..14
        QTest::addColumn<int>("play");
        QTest::addColumn<int>("inter");
        QTest::addColumn<QStringList>("shown");    // Label1, Label2, Text1
        QTest::addColumn<int>("lab1");
        QTest::addColumn<int>("lab2");

        // With no file, or with names not in the colour table, the codes keep their design values:
        // Lab1 1 and Lab2 5.
        const QStringList design = {"Black", "Brown", "1-25"};
        QTest::newRow("no file: design values") << false << QStringList() << 1 << 1 << design << 1 << 5;
        // Choice order: player 1 colour name, player 2 colour name, the three player boxes for 0,
        // 1 and 2 players, the shots text, then the YES and NO interaction boxes. For example, "0
        // players, NO" ticks the first player box and the second interaction box, giving Play 0
        // and Inter 2.
        QTest::newRow("default file") << true << QStringList{"Black", "Brown", "0", "1", "0", "1-25", "1", "0"}
                                      << 1 << 1 << design << 1 << 5;
        QTest::newRow("no player box ticked gives 1 player, no interaction box gives YES")
            << true << QStringList{"Red", "Aqua", "0", "0", "0", "12", "0", "0"} << 1 << 1
            << QStringList{"Red", "Aqua", "12"} << 4 << 6;
        QTest::newRow("0 players, NO") << true << QStringList{"Green", "DBlue", "1", "0", "0", "3", "0", "1"} << 0
                                       << 2 << QStringList{"Green", "DBlue", "3"} << 8 << 2;
        QTest::newRow("2 players") << true << QStringList{"Maroon", "Maroon", "0", "0", "1", "25", "1", "0"} << 2
                                   << 1 << QStringList{"Maroon", "Maroon", "25"} << 5 << 5;
        QTest::newRow("several ticked: the last wins")
            << true << QStringList{"Orange", "LBlue", "1", "1", "1", "7", "1", "1"} << 2 << 2
            << QStringList{"Orange", "LBlue", "7"} << 7 << 3;
        // "Purple" and "Brown" are displayed as written while Lab1 and Lab2 stay 1 and 5.
        QTest::newRow("unknown names are shown, codes stay")
            << true << QStringList{"Purple", "Brown", "1", "0", "1", "5", "1", "0"} << 2 << 1
            << QStringList{"Purple", "Brown", "5"} << 1 << 5;
        // Only the two names are present, so the box choices and the shots text fall back to Play
        // 1, Inter 1 and the prompt.
        QTest::newRow("cut short after line 8") << true << QStringList{"Red", "Green"} << 1 << 1
                                                << QStringList{"Red", "Green", "1-25"} << 4 << 8;
        // In this row, lines that are not "1" leave their box unticked, so the defaults hold while
        // the shots text "9" is still shown.
        QTest::newRow("words where boxes belong") << true
                                                  << QStringList{"Red", "Green", "x", "y", "z", "9", "?", "!"}
                                                  << 1 << 1 << QStringList{"Red", "Green", "9"} << 4 << 8;
    }

    // Loads the row's settings through a fresh start. It then checks that each value shows up in
    // the form's fields, in exactly one ticked player box and one interaction box, and in the
    // green's state.
    void loadRestoresTheSavedChoices()
    {
        QFETCH(bool, fileThere);
        QFETCH(QStringList, choices);
        QFETCH(int, play);
        QFETCH(int, inter);
        QFETCH(QStringList, shown);
        QFETCH(int, lab1);
        QFETCH(int, lab2);
        Lines lines;
        for (const QString& c : choices)
            lines.push_back(c.toStdString());
        std::optional<Lines> file;
        // When fileThere is false, start gets nullopt and writes no settings file at all.
        if (fileThere)
            file = settings(lines);
        start(file);

        Form2* f = form2();
        QCOMPARE(f->Play, play);
        QCOMPARE(f->Inter, inter);
        QCOMPARE(f->Lab1, lab1);
        QCOMPARE(f->Lab2, lab2);
        QCOMPARE(f->Label1->text(), shown[0]);
        QCOMPARE(f->Label2->text(), shown[1]);
        QCOMPARE(f->Text1->text(), shown[2]);
        QCOMPARE(f->play1->isChecked(), play == 0);
        QCOMPARE(f->play2->isChecked(), play == 1);
        QCOMPARE(f->play3->isChecked(), play == 2);
        QCOMPARE(f->Check1->isChecked(), inter == 1);
        QCOMPARE(f->Check2->isChecked(), inter == 2);
        // The green plays by the same choices, at full speed when nobody plays.
        const green::MatchState& s = green()->state();
        QCOMPARE(s.Play, play);
        QCOMPARE(s.Inter, inter);
        QCOMPARE(s.Lab1, lab1);
        QCOMPARE(s.Lab2, lab2);
        // Pass is 2 after a load in every row, whatever the choices.
        QCOMPARE(s.Pass, 2);
        // The green's two timers run at interval 0 when nobody plays and at 100 otherwise.
        QCOMPARE(green()->Timer1.interval(), play == 0 ? 0 : 100);
        QCOMPARE(green()->Timer4.interval(), play == 0 ? 0 : 100);
    }

    // Player boxes and interaction boxes each act as a single choice: a click ticks only the
    // clicked box, and clicking the ticked box again keeps it ticked. Each click also updates Play
    // or Inter and the timer pace on the green at once.
    void boxesAreExclusiveChoices()
    {
        start();
        Form2* f = form2();
        struct Step {
            QCheckBox* box;
            int play;
            int pace;
        };
        // Each box appears twice in a row to show a repeated click does not untick it; the pace
        // column follows the 0-versus-100 rule.
        const Step steps[] = {
            {f->play1, 0, 0}, {f->play1, 0, 0}, {f->play3, 2, 100}, {f->play3, 2, 100},
            {f->play2, 1, 100}, {f->play1, 0, 0}, {f->play2, 1, 100},
        };
        for (const Step& st : steps) {
            st.box->click();
            QCOMPARE(f->Play, st.play);
            QCOMPARE(green()->state().Play, st.play);
            for (QCheckBox* b : {f->play1, f->play2, f->play3})
                QCOMPARE(b->isChecked(), b == st.box);
            QCOMPARE(green()->Timer1.interval(), st.pace);
            QCOMPARE(green()->Timer4.interval(), st.pace);
        }
        const struct {
            QCheckBox* box;
            int inter;
        } checks[] = {{f->Check2, 2}, {f->Check2, 2}, {f->Check1, 1}, {f->Check1, 1}, {f->Check2, 2}};
        for (const auto& c : checks) {
            c.box->click();
            QCOMPARE(f->Inter, c.inter);
            QCOMPARE(green()->state().Inter, c.inter);
            QCOMPARE(f->Check1->isChecked(), c.inter == 1);
            QCOMPARE(f->Check2->isChecked(), c.inter == 2);
        }
    }

    // Picture[0..7] are player 1's swatches and Picture[8..15] player 2's. The code is i % 8 + 1,
    // so for example i = 11 gives code 4, "Red", on Lab2 and Label2.
    void swatchesSetCodeAndName()
    {
        start();
        Form2* f = form2();
        const char* names[] = {"Black", "DBlue", "LBlue", "Red", "Maroon", "Aqua", "Orange", "Green"};
        for (int i = 0; i < 16; ++i) {
            const int code = i % 8 + 1;
            f->Picture[std::size_t(i)]->click();
            QLabel* label = i < 8 ? f->Label1 : f->Label2;
            QCOMPARE(i < 8 ? f->Lab1 : f->Lab2, code);
            QCOMPARE(label->text(), QLatin1String(names[code - 1]));
            QCOMPARE(i < 8 ? green()->state().Lab1 : green()->state().Lab2, code);
        }
    }

    // NEW is clicked directly rather than inside exec. The shots text and choices are saved at
    // once, and a second Form2 reads them back from the file.
    void setupSaveWritesFourteenLinesAndTheNextStartRestoresThem()
    {
        start();
        Form2* f = form2();
        form1->setScene(3);
        f->Picture[3]->click();   // player 1 Red
        f->Picture[15]->click();  // player 2 Green
        f->play1->click();
        f->Check2->click();
        f->Text1->setText(QStringLiteral("12"));
        f->Picture17->click();
        QVERIFY(boxes.empty());
        // After setScene(3) only the third leading line is "True". Then come the colour names, the
        // ticked first player box (Play 0), shots "12" and the ticked NO box (Inter 2).
        const Lines expected = {"False", "False", "True", "False", "False", "False", "Red",
                                "Green", "1",     "0",     "0",    "12",    "0",     "1"};
        QVERIFY(dataStore().read(store::kSettings) == expected);
        QCOMPARE(f->Total3, 12);
        // Accepted in a tournament mode: the window waits for the tournament.
        QVERIFY(!dataStore().exists(store::kPosition));
        QVERIFY(!dataStore().exists(store::kSeason));
        QVERIFY(!dataStore().exists(store::kHistory));

        // A second Form2 on the same main window reads the file just written, so the round trip
        // turns "Red" and "Green" back into codes 4 and 8.
        Form2 next(form1);
        next.load();
        QCOMPARE(next.Label1->text(), QStringLiteral("Red"));
        QCOMPARE(next.Label2->text(), QStringLiteral("Green"));
        QCOMPARE(next.Lab1, 4);
        QCOMPARE(next.Lab2, 8);
        QCOMPARE(next.Play, 0);
        QCOMPARE(next.Inter, 2);
        QCOMPARE(next.Text1->text(), QStringLiteral("12"));
    }

    // Hint 3 is due only when "3" appears before "End".
    void tournamentHintCheckFollowsTheHintList_data()
    {
        QTest::addColumn<QStringList>("hints");
        QTest::addColumn<int>("view");
        QTest::newRow("all on") << QStringList{"1", "2", "3", "4", "End"} << 3;
        QTest::newRow("3 off") << QStringList{"1", "2", "4", "End"} << 0;
        QTest::newRow("only 3") << QStringList{"3", "End"} << 3;
        QTest::newRow("3 after End") << QStringList{"End", "3"} << 0;
        QTest::newRow("all off") << QStringList{"End"} << 0;
    }

    // View is preset to 9 so the only way to record 3 is for the hint window to be shown with view
    // 3. The final check proves showing the hint leaves the hints file unchanged.
    void tournamentHintCheckFollowsTheHintList()
    {
        QFETCH(QStringList, hints);
        QFETCH(int, view);
        start();
        Lines lines;
        for (const QString& h : hints)
            lines.push_back(h.toStdString());
        dataStore().rewrite(store::kHints, lines);
        windows().form7->View = 9;
        form2()->Text1->setText(QStringLiteral("5"));
        form2()->Picture17->click();
        QCOMPARE(hintsShown, view == 3 ? QList<int>{3} : QList<int>{});
        QVERIFY(dataStore().read(store::kHints) == lines);
    }

    // One row per rink, 1 to 4.
    void newWithTwoPlayersStartsOneRink_data()
    {
        QTest::addColumn<int>("rink");
        for (int rink = 1; rink <= 4; ++rink)
            QTest::newRow(qPrintable(QStringLiteral("rink %1").arg(rink))) << rink;
    }

    // Two people play, and the green's Random is seeded so the press draws the row's rink. The
    // test then checks the rink's geometry, and that only that rink's widgets are shown. Positions
    // in the match state are 15 times the widgets' pixel positions.
    void newWithTwoPlayersStartsOneRink()
    {
        QFETCH(int, rink);
        start();
        Form2* f = form2();
        f->Picture[3]->click();   // player 1 Red
        f->Picture[15]->click();  // player 2 Green
        f->play3->click();
        f->Text1->setText(QStringLiteral("3"));
        // The seed is set just before NEW so the start drawn by the press uses it.
        green()->random().seed(seedForRink(rink));

        pressNewInsideExec();
        QVERIFY(!f->isVisible());
        QVERIFY(boxes.empty());

        // For rink 3, jackLeft is 1245 + 2310 * 2 = 5865, and the jack widget sits at x = 5865 /
        // 15 = 391.
        const int jackLeft = 1245 + 2310 * (rink - 1);
        QCOMPARE(windows().form4->Rink, rink);
        QCOMPARE(windows().form4->Jack, jackLeft);
        // Jackz is random, but always within 1320..4099.
        QVERIFY(f->Jackz >= 1320 && f->Jackz <= 4099);

        Green* g = green();
        const green::MatchState& s = g->state();
        QCOMPARE(s.AI1, 1);
        QCOMPARE(s.AI2, 2);
        QCOMPARE(s.Bowl, 1);
        QCOMPARE(s.Pass, 2);
        QCOMPARE(s.Total1, 0);
        QCOMPARE(s.Total2, 0);
        QCOMPARE(s.Total3, 3);
        QCOMPARE(s.Play, 2);
        QCOMPARE(s.Jackz, f->Jackz);
        // The aim lines sit 330 either side of 1265 plus the rink offset; for rink 3 that is 5555
        // and 6215.
        QCOMPARE(s.Line2Left, 1265 + 2310 * (rink - 1) - 330);
        QCOMPARE(s.Line2Right, 1265 + 2310 * (rink - 1) + 330);

        // Every widget of the other three rinks stays hidden, and each rink's line has equal X
        // ends, so it is vertical.
        for (int k = 0; k < 4; ++k) {
            const bool mine = k == rink - 1;
            QCOMPARE(g->Jack[k]->isVisibleTo(g), mine);
            QCOMPARE(g->Mat[k]->isVisibleTo(g), mine);
            QCOMPARE(g->Line[k].Visible, mine);
            QCOMPARE(g->Line[k].X1, g->Line[k].X2);
            QCOMPARE(g->Textabcd[k]->isVisibleTo(g), mine);
            QCOMPARE(g->Power[k]->isVisibleTo(g), mine);
            QCOMPARE(g->Power[k]->frame(), 0);
            for (int side = 0; side < 2; ++side) {
                QCOMPARE(g->Text[2 * k + side]->isVisibleTo(g), mine);
                QCOMPARE(g->Char[2 * k + side]->isVisibleTo(g), mine);
                QCOMPARE(g->Who[2 * k + side]->isVisibleTo(g), mine);
            }
        }
        const int k = rink - 1;
        // Integer division turns state units into pixels, e.g. 5865 / 15 = 391.
        QCOMPARE(g->Jack[k]->x(), jackLeft / 15);
        QCOMPARE(g->Jack[k]->y(), f->Jackz / 15);
        // The figures are the two templates, each sitting in its own score box.
        QCOMPARE(g->Char[2 * k]->animation(), g->templates.value("AniGIF1")->animation());
        QCOMPARE(g->Char[2 * k + 1]->animation(), g->templates.value("AniGIF2")->animation());
        for (int side = 0; side < 2; ++side) {
            const QWidget* box = g->Text[2 * k + side];
            // Each figure sits 4 pixels right of the left edge of its own score box.
            QCOMPARE(g->Char[2 * k + side]->x(), box->x() + 4);
        }

        // Player 1's bowls left of the jack's column, player 2's right of it.
        const int lefts[8] = {jackLeft - 210, jackLeft - 360, jackLeft - 510, jackLeft - 660,
                              jackLeft + 180, jackLeft + 330, jackLeft + 480, jackLeft + 630};
        for (int b = 0; b < green::kBowls; ++b) {
            QCOMPARE(s.bowls[b].left, lefts[b]);
            QCOMPARE(s.bowls[b].top, 6660);
            QCOMPARE(s.bowls[b].sprite, std::string(b < 4 ? "REDL2" : "GREENR2"));
            QVERIFY(g->bowls[b]->isVisibleTo(g));
            QCOMPARE(g->bowls[b]->x(), lefts[b] / 15);
            QCOMPARE(g->bowls[b]->y(), 6660 / 15);
        }
        // Fixed numbers for rink 3 cross-check the formula: 5865 - 210 = 5655 and 5865 + 180 =
        // 6045.
        if (rink == 3) {
            const int expected[8] = {5655, 5505, 5355, 5205, 6045, 6195, 6345, 6495};
            for (int b = 0; b < 8; ++b)
                QCOMPARE(s.bowls[b].left, expected[b]);
        }

        // Settings saved, no career file touched.
        QCOMPARE(dataStore().read(store::kSettings).at(10), std::string("1"));
        QVERIFY(!dataStore().exists(store::kPosition));
        QVERIFY(!dataStore().exists(store::kSeason));
        QVERIFY(!dataStore().exists(store::kHistory));
    }

    // The shared closer is told to leave hint windows alone, and this test's own 5 ms poll records
    // the moment hint 3 appears. At that point Game Setup is still visible, and the match is
    // already prepared on the same rink in both the tournament window and the green.
    void twoPlayersSeeHintThreeBeforeTheMatch()
    {
        start(std::nullopt, kAllHints);
        closeHints = false;
        Form2* f = form2();
        f->play3->click();
        f->Text1->setText(QStringLiteral("3"));
        int viewShown = -1;
        bool setupStillOpen = false;
        bool matchReady = false;
        // The poll is local and captured by reference; it stays alive until exec has returned.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            Form7* form7 = windows().form7;
            if (QApplication::activeModalWidget() != form7 || !form7->isVisible())
                return;
            viewShown = form7->View;
            setupStillOpen = f->isVisible();
            matchReady = windows().form4->Rink != 0 && green()->state().Rink == windows().form4->Rink;
            form7->closingStep();
        });
        poll.start(5);
        pressNewInsideExec();
        QCOMPARE(viewShown, 3);
        QVERIFY(setupStillOpen);
        QVERIFY(matchReady);
        QVERIFY(!f->isVisible());
    }

    // NEW for a tournament: hint 3 when due, then the tournament window, and
    // Game Setup hides when it has gone. One player opens a season record.
    void newForTheTournamentHandsOver()
    {
        for (int players : {0, 1}) {
            start(std::nullopt, kAllHints);
            Form2* f = form2();
            (players == 0 ? f->play1 : f->play2)->click();
            f->Text1->setText(QStringLiteral("4"));
            // The counters are shared across loop iterations, so they are reset before each press.
            tournamentShown = 0;
            hintsShown.clear();
            pressNewInsideExec();
            QCOMPARE(hintsShown, QList<int>{3});
            QCOMPARE(tournamentShown, 1);
            QVERIFY(!f->isVisible());
            QCOMPARE(dataStore().read(store::kSettings).at(8 + players), std::string("1"));
            QCOMPARE(dataStore().exists(store::kSeason), players == 1);
            QVERIFY(!dataStore().exists(store::kPosition));
            QVERIFY(!dataStore().exists(store::kHistory));
            // Tears this run's windows down so the next iteration starts on a fresh folder.
            stop();
        }
    }

    // With a career on disk NEW asks first: Cancel touches no career file and
    // opens nothing; OK deletes all three before the tournament window opens
    // on an empty green.
    void newCareerIsConfirmed_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void newCareerIsConfirmed()
    {
        QFETCH(bool, ok);
        start();
        store::DataStore& ds = dataStore();
        ds.rewrite(store::kPosition, Lines(40, "1"));
        ds.rewrite(store::kSeason, Lines{"2025", "Champion", "Me", "F"});
        ds.rewrite(store::kHistory, Lines{"2024", "F", "End"});
        ds.lock(store::kSeason);
        Green* g = green();
        g->setSettings(2, 1, 5, 1, 5);
        g->prepareMatch(2, 3555, 1, 2000, 1, 2);
        g->activateMatch();
        QStringList titles;
        QString asked;
        // Replaces init's answerer so the row decides the answer, while collecting every title and
        // the last text asked.
        MessageBox::setAnswerer([&](const QString& title, const QString& text, BoxButtons) {
            titles << title;
            asked = text;
            return ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
        });
        Form2* f = form2();
        f->play2->click();
        f->Text1->setText(QStringLiteral("6"));
        // The click is queued with no delay, so it runs once exec's event loop has started.
        QTimer::singleShot(0, f->Picture17, &QAbstractButton::click);
        QTimer::singleShot(5000, f, [f] { f->hide(); });
        if (!ok)
            QTimer::singleShot(300, f, [f] { f->hide(); });
        f->exec();
        QCOMPARE(titles, QStringList{QStringLiteral("New Game")});
        QCOMPARE(asked, QStringLiteral("Starting a new game in Player1\nmode will Delete your previous\n"
                                       "Season and Career Data!!\n\n                  Proceed?"));
        QCOMPARE(dataStore().read(store::kSettings).at(11), std::string("6"));
        if (!ok) {
            QCOMPARE(tournamentShown, 0);
            QVERIFY(ds.read(store::kSeason) == (Lines{"2025", "Champion", "Me", "F"}));
            QVERIFY(ds.exists(store::kPosition));
            QVERIFY(ds.read(store::kHistory) == (Lines{"2024", "F", "End"}));
            QVERIFY(g->state().rinkShown);
        } else {
            QCOMPARE(tournamentShown, 1);
            // The old position and history were gone when the window opened; the
            // season record there is the new season's own year and "F".
            QVERIFY(!filesWhenShown[0]);
            QVERIFY(!filesWhenShown[2]);
            QVERIFY(greenEmptyWhenShown);
            // After OK the season file holds two lines, against the four written before the press.
            QCOMPARE(int(ds.read(store::kSeason).size()), 2);
            QVERIFY(!ds.exists(store::kPosition));
            QVERIFY(!ds.exists(store::kHistory));
        }
    }

    // After a two-person start, clearGreen resets Bowl, Shotz, Pass, Lgth1 and both totals to the
    // listed values, and hides every rink's and every player's widgets.
    void clearingEmptiesTheGreen()
    {
        start();
        Form2* f = form2();
        f->play3->click();
        f->Text1->setText(QStringLiteral("3"));
        pressNewInsideExec();
        f->clearGreen();
        Green* g = green();
        const green::MatchState& s = g->state();
        QCOMPARE(s.Bowl, 1);
        QCOMPARE(s.Shotz, 1);
        QCOMPARE(s.Pass, 10);
        QCOMPARE(s.Lgth1, 10);
        QCOMPARE(s.Total1, 0);
        QCOMPARE(s.Total2, 0);
        for (int k = 0; k < 4; ++k) {
            QVERIFY(!g->Jack[k]->isVisibleTo(g));
            QVERIFY(!g->Mat[k]->isVisibleTo(g));
            QVERIFY(!g->Line[k].Visible);
            QVERIFY(!g->Textabcd[k]->isVisibleTo(g));
            QVERIFY(!g->Power[k]->isVisibleTo(g));
        }
        // Two players per rink over four rinks gives eight score boxes, figures and name labels,
        // and there are eight bowls.
        for (int i = 0; i < 8; ++i) {
            QVERIFY(!g->Text[i]->isVisibleTo(g));
            QVERIFY(!g->Char[i]->isVisibleTo(g));
            QVERIFY(!g->Who[i]->isVisibleTo(g));
            QVERIFY(!g->bowls[i]->isVisibleTo(g));
        }
    }

    // A store hook throws after the temporary file is written, so the settings cannot be replaced.
    // The test expects one box carrying the error text, while the match still starts on a rink and
    // Game Setup still hides.
    void unwritableSettingsAreReportedAndTheGameGoesOn()
    {
        start();
        Form2* f = form2();
        f->play3->click();
        f->Text1->setText(QStringLiteral("7"));
        dataStore().setAfterTemporaryWritten(
            [](const std::string& rel) { throw store::StoreError("Cannot replace " + rel + ": disk full"); });
        pressNewInsideExec();
        // The hook is cleared at once so later writes in the test run normally.
        dataStore().setAfterTemporaryWritten({});
        QCOMPARE(int(boxes.size()), 1);
        QVERIFY(boxes[0].text.contains(QStringLiteral("disk full")));
        QCOMPARE(f->Total3, 7);
        QVERIFY(windows().form4->Rink >= 1 && windows().form4->Rink <= 4);
        QVERIFY(!f->isVisible());
    }

    // Typing into the box while it holds the prompt replaces the prompt,
    // however the box took the focus; other texts keep the usual editing.
    void typingReplacesThePrompt_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("how");  // 0 a click in the middle, 1 a click at the end, 2 Tab, 3 other
        QTest::addColumn<QString>("after");
        QTest::newRow("prompt, clicked in the middle") << QStringLiteral("1-25") << 0 << QStringLiteral("1");
        QTest::newRow("prompt, clicked at its end") << QStringLiteral("1-25") << 1 << QStringLiteral("1");
        QTest::newRow("prompt, by Tab") << QStringLiteral("1-25") << 2 << QStringLiteral("1");
        QTest::newRow("prompt, focus given") << QStringLiteral("1-25") << 3 << QStringLiteral("1");
        QTest::newRow("a number, clicked at its end") << QStringLiteral("12") << 1 << QStringLiteral("121");
    }

    // The form must be the active window for real mouse and key events, so activation is retried
    // for up to 5000 ms. Focus is first parked on NEW so the box then gains it by the row's route.
    void typingReplacesThePrompt()
    {
        QFETCH(QString, before);
        QFETCH(int, how);
        QFETCH(QString, after);
        start();
        Form2* f = form2();
        f->show();
        // The main window may take the activation back once; ask again.
        QVERIFY(kestamo::test::waitFor([f] {
            f->activateWindow();
            return QApplication::activeWindow() == f;
        }, 5000));
        QLineEdit* box = f->Text1;
        box->setText(before);
        f->Picture17->setFocus();
        QVERIFY(!box->hasFocus());
        if (how <= 1)
            QTest::mouseClick(box, Qt::LeftButton, {},
                              how == 0 ? box->rect().center() : QPoint(box->width() - 3, box->height() / 2));
        else
            box->setFocus(how == 2 ? Qt::TabFocusReason : Qt::OtherFocusReason);
        QVERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("1"));
        QCOMPARE(box->text(), after);
        f->hide();
    }

private:
    // Looked up each time because start() and stop() replace the window registry.
    Form2* form2() { return windows().form2; }
    Green* green() { return form1->green(); }

    // A fresh data folder, optionally with a settings file, then the main
    // window's load as at the start of a run.
    void start(const std::optional<Lines>& settingsFile = std::nullopt, const Lines& hints = kNoHints)
    {
        // Each start first tears down any earlier windows and folder, so tests never share state.
        stop();
        tmp = std::make_unique<QTemporaryDir>();
        setDataFolder(tmp->path().toStdString());
        store::DataStore& ds = dataStore();
        ds.createFolder();
        if (settingsFile)
            ds.rewrite(store::kSettings, *settingsFile);
        // No welcome hint during the load; the list under test comes after it.
        ds.rewrite(store::kHints, kNoHints);
        // The registry is emptied before the new Form1 so only this load fills it.
        windows() = Windows{};
        form1 = new Form1;
        form1->load();
        // Lets events posted during the load run before the hint list under test is written.
        QCoreApplication::processEvents();
        ds.rewrite(store::kHints, hints);
        QVERIFY(form2());
        green()->setRunPace(0);
    }

    // Deletes the main window (a no-op when it is already null), empties the registry, then
    // removes the temporary folder.
    void stop()
    {
        delete form1;
        form1 = nullptr;
        windows() = Windows{};
        tmp.reset();
    }

    // NEW pressed while Game Setup is up modally, as the player does it.
    void pressNewInsideExec()
    {
        Form2* f = form2();
        QTimer::singleShot(0, f->Picture17, &QAbstractButton::click);
        // Never let a failure hang the run.
        QTimer::singleShot(5000, f, [f] {
            if (f->isVisible())
                f->hide();
        });
        // Blocks in the dialog's event loop until the form is hidden.
        f->exec();
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    // Boxes captured by init's answerer, in the order shown.
    std::vector<Box> boxes;
    QTimer tournamentCloser;
    // How many times the closer found the tournament window modal and hid it.
    int tournamentShown = 0;
    bool closeHints = true;
    // The View of each hint window the closer shut, in order.
    QList<int> hintsShown;
    // Disk state when the tournament window opened, in the order position, season, history.
    std::array<bool, 3> filesWhenShown{};
    bool greenEmptyWhenShown = false;
};

// Runs every private slot in order, each framed by init and cleanup. The moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(Form2Test)
#include "Form2Test.moc"
