// Pairs, triples and fours through the windows: Game Setup's format choice
// beside its untouched controls, a pairs game between two people played to
// its end, a watched fours match, and a career that stays singles.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "friendly/FriendlyDialog.h"
#include "green/Green.h"
#include "green/Match.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Preferences.h"
#include "platform/Twips.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/DataStore.h"
#include "../support/Driving.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using namespace kestamo::testing;

class TeamWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        homeIn(*tmp);
        boxes.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString&, BoxButtons) {
            boxes << title;
            // The hand-back empties the green after this box.
            if (title == QLatin1String("  Game Completed...") && green)
                endsAtGameOver = green->state().endShots;
            return BoxAnswer::Ok;
        });
        startGame();
    }

    void cleanup()
    {
        drawDriver.stop();
        drawDriver.disconnect();
        stopGame();
        MessageBox::setAnswerer({});
    }

    void gameSetupKeepsItsControlsAndRemembersTheFormat()
    {
        Form2* f2 = windows().form2;
        QCOMPARE(f2->FormatBox->currentIndex(), 0);
        QCOMPARE(f2->FormatBox->currentText(), QStringLiteral("Singles"));
        QCOMPARE(f2->FormatBox->count(), 4);
        QCOMPARE(f2->FormatBox->itemText(3), QStringLiteral("Fours"));
        // The original controls where they always were, the choice below them all.
        QCOMPARE(f2->Picture17->geometry(), QRect(px(500), px(2750), px(1200), px(315)));
        QCOMPARE(f2->Picture18->geometry(), QRect(px(1680), px(2750), px(1200), px(315)));
        QCOMPARE(f2->Text1->geometry(), QRect(px(2085), px(1860), px(675), px(300)));
        QCOMPARE(f2->play1->geometry(), QRect(px(2085), px(1420), px(200), px(285)));
        QCOMPARE(f2->Check2->geometry(), QRect(px(2565), px(2380), px(200), px(285)));
        int lowestOriginal = 0;
        for (QWidget* w : f2->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w != f2->FormatBox && w != f2->FormatLabel && w != f2->Line4)
                lowestOriginal = std::max(lowestOriginal, w->geometry().bottom());
        QVERIFY(lowestOriginal < 210);
        QVERIFY(f2->FormatBox->geometry().top() >= 210);
        QVERIFY(f2->FormatBox->geometry().bottom() < f2->height());
        QVERIFY(f2->FormatLabel->geometry().bottom() < f2->height());

        f2->FormatBox->setCurrentIndex(3);
        QCOMPARE(preferences::gameFormat(), 3);
        // The next start shows it again; the game's data files know nothing of it.
        stopGame();
        startGame();
        QCOMPARE(windows().form2->FormatBox->currentIndex(), 3);
        for (const std::string& line : dataStore().read(store::kSettings))
            QVERIFY(line.find("Fours") == std::string::npos && line.find("fours") == std::string::npos);
    }

    // NEW for two people in pairs with two shots to win: every end takes
    // sixteen bowls, the sides alternating, each side's lead four first; the
    // position boxes say who is due; the game ends as any game does.
    void pairsGameBetweenTwoPeopleIsPlayedToItsEnd()
    {
        Form2* f2 = windows().form2;
        f2->FormatBox->setCurrentIndex(1);
        f2->play3->click();
        f2->Text1->setText(QStringLiteral("2"));
        green->random().seed(3);
        QTimer closer;
        quitTournamentWhenShown(closer);
        pressNew(f2);
        const green::MatchState& s = green->state();
        QCOMPARE(s.Play, 2);
        QCOMPARE(s.format, green::Format::pairs);
        QVERIFY(kestamo::test::waitFor([&] { return green::sideToBowl(s) != 0; }, 5000));

        // Both waiting rows on the match rink, eight bowls each.
        int shown = 0;
        for (int b = 0; b < green::kMaxBowls; ++b) {
            const auto box = static_cast<green::BowlBox>(b);
            QLabel* label = green->bowlLabel(box);
            const bool inPlay = green::boxInPlay(green::Format::pairs, box);
            QCOMPARE(label->isVisibleTo(green), inPlay);
            if (inPlay) {
                ++shown;
                QCOMPARE(label->y(), px(green::kWaitingTop));
                QVERIFY(!green::offRink(s.Rink, label->x() * 15));
            }
        }
        QCOMPARE(shown, 16);
        for (QLabel* box : green->positionBoxes()) {
            QVERIFY(box && box->isVisibleTo(green));
            QCOMPARE(box->text(), QStringLiteral("Lead"));
        }
        grab(QStringLiteral("pairs-start.png"));

        QStringList order;  // "side:position" of every delivery of the first end
        int firstEndSide = 0;
        const int ends = playToTheEnd([&](int side) {
            if (s.endShots.empty() && s.Total1 + s.Total2 == 0) {
                if (order.isEmpty())
                    firstEndSide = side;
                order << QStringLiteral("%1:%2").arg(side).arg(green->positionBoxes()[side - 1]->text());
            }
            if (s.Bowl == 12)
                grab(QStringLiteral("pairs-head.png"));
        });
        QVERIFY(ends > 0);
        QStringList want;
        for (int slot = 1; slot <= 16; ++slot) {
            const int side = slot % 2 == 1 ? firstEndSide : 3 - firstEndSide;
            want << QStringLiteral("%1:%2").arg(side).arg(slot <= 8 ? QStringLiteral("Lead") : QStringLiteral("Skip"));
        }
        QCOMPARE(order, want);
        int total1 = 0, total2 = 0;
        for (const green::EndShots& e : endsAtGameOver) {
            QVERIFY(e.shots1 + e.shots2 <= 8 && (e.shots1 == 0 || e.shots2 == 0));
            total1 += e.shots1;
            total2 += e.shots2;
        }
        QVERIFY(std::max(total1, total2) >= 2);
        // A person plays: the end's message after every end, the game's once.
        QCOMPARE(boxes.count(QStringLiteral("  End Completed...")), ends);
        QCOMPARE(boxes.count(QStringLiteral("  Game Completed...")), 1);
        grab(QStringLiteral("pairs-over.png"));
        QVERIFY(kestamo::test::waitFor([] { return !windows().form4->isVisible(); }, 5000));
        closer.stop();
    }

    // No players and fours chosen: the season's watched match is a fours
    // match; a career started afterwards plays singles.
    void watchedMatchIsFoursAndTheCareerStaysSingles()
    {
        Form2* f2 = windows().form2;
        f2->FormatBox->setCurrentIndex(3);
        f2->play1->click();
        f2->Text1->setText(QStringLiteral("3"));
        green->random().seed(8);
        QSize setupUnder;
        bool watched = false;
        pressAtTheDraw(f2, /*play=*/false, [&] {
            watched = true;
            // Game Setup under the tournament window shows nothing around it.
            setupUnder = windows().form2->isVisible() ? windows().form2->size() : QSize();
        });
        const green::MatchState& s = green->state();
        QVERIFY(kestamo::test::waitFor([&] { return watched && s.rinkShown && s.Shotz != 2; }, 10000));
        QCOMPARE(s.Play, 0);
        QCOMPARE(s.format, green::Format::fours);
        QCOMPARE(setupUnder, windows().form4->size());
        QCOMPARE(green->positionBoxes()[0]->text(), QStringLiteral("Lead"));
        // The first end: sixteen computer bowls, each in its own box.
        QVERIFY(kestamo::test::waitFor([&] { return s.Bowl == 16 && s.Busy == 1; }, 60000));
        grab(QStringLiteral("fours-head.png"));
        QVERIFY(kestamo::test::waitFor([&] { return !s.endShots.empty(); }, 60000));
        QVERIFY(s.endShots.front().shots1 + s.endShots.front().shots2 <= 8);
        drawDriver.stop();
        QCOMPARE(boxes.count(QStringLiteral("  End Completed...")), 0);

        // A new career for one person: its matches are singles whatever is chosen.
        stopGame();
        startGame();
        QCOMPARE(windows().form2->FormatBox->currentIndex(), 3);
        Form2* again = windows().form2;
        again->play2->click();
        bool played = false;
        pressAtTheDraw(again, /*play=*/true, [&] { played = true; });
        QVERIFY(kestamo::test::waitFor([&] { return played && green->state().rinkShown; }, 10000));
        drawDriver.stop();
        QCOMPARE(green->state().Play, 1);
        QCOMPARE(green->state().format, green::Format::singles);
        for (QLabel* box : green->positionBoxes())
            QVERIFY(!box || !box->isVisibleTo(green));
        for (int b = green::kBowls; b < green::kMaxBowls; ++b)
            QVERIFY(!green->bowlLabel(static_cast<green::BowlBox>(b))->isVisibleTo(green));
    }

    // A watched season plays the format it started with, whatever Game
    // Setup's box says by the time one of its matches is set up.
    void aWatchedSeasonKeepsTheFormatItStartedWith()
    {
        Form2* f2 = windows().form2;
        f2->FormatBox->setCurrentIndex(3);
        f2->play1->click();
        f2->Text1->setText(QStringLiteral("3"));
        bool watched = false;
        pressAtTheDraw(f2, /*play=*/false, [&] {
            watched = true;
            f2->FormatBox->setCurrentIndex(1);
        });
        const green::MatchState& s = green->state();
        QVERIFY(kestamo::test::waitFor([&] { return watched && s.rinkShown; }, 10000));
        drawDriver.stop();
        QCOMPARE(s.Play, 0);
        QCOMPARE(s.format, green::Format::fours);
    }

    // One person in a friendly triples match: the person's side bowls nine
    // an end; the dialog remembers the format.
    void friendlyMatchInTriples()
    {
        FriendlyDialog dialog(form1);
        QCOMPARE(dialog.format->currentIndex(), 0);
        dialog.format->setCurrentIndex(2);
        QCOMPARE(dialog.choices().format, green::Format::triples);
        FriendlyDialog::save(dialog.choices());
        QCOMPARE(FriendlyDialog::saved().format, green::Format::triples);

        form1->playFriendly(dialog.choices());
        const green::MatchState& s = green->state();
        QCOMPARE(s.format, green::Format::triples);
        QVERIFY(kestamo::test::waitFor([&] { return s.rinkShown && s.Shotz != 2; }, 5000));
        int waiting[2] = {0, 0};
        for (int b = 0; b < green::kMaxBowls; ++b) {
            const auto box = static_cast<green::BowlBox>(b);
            if (green->bowlLabel(box)->isVisibleTo(green) && s.bowl(box).top == green::kWaitingTop)
                ++waiting[green::playerOfBox(box) - 1];
        }
        // The computer may already have bowled its lead's first.
        QCOMPARE(waiting[0] + waiting[1] >= 17, true);
        QVERIFY(waiting[0] <= 9 && waiting[1] <= 9);
    }

private:
    // NEW in Game Setup; at the tournament window's draw, once, `seen` and then
    // Play (or Watch where Play is not for this match), or Watch first.
    template <typename Seen>
    void pressAtTheDraw(Form2* setup, bool play, Seen seen)
    {
        drawDriver.disconnect();
        bool pressed = false;
        connect(&drawDriver, &QTimer::timeout, this, [this, play, seen, pressed]() mutable {
            Form4* f4 = windows().form4;
            if (pressed || !f4 || !f4->isVisible() || QApplication::activeModalWidget() != f4)
                return;
            for (QTimer* t : {&f4->Timer1, &f4->Timer2, &f4->Timer3})
                if (t->isActive())
                    return;
            pressed = true;
            seen();
            PictureButton* first = play ? f4->Playy : f4->Watch;
            (first->isEnabled() ? first : (play ? f4->Watch : f4->Playy))->click();
        });
        drawDriver.start(20);
        pressNew(setup);
    }

    void startGame()
    {
        form1 = openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form1));
        green = form1->green();
        green->setRunPace(0);
        green->setComputerPace(1);
    }

    void stopGame()
    {
        delete form1;
        form1 = nullptr;
        green = nullptr;
        windows() = Windows{};
    }

    void grab(const QString& name)
    {
        const QByteArray shots = qgetenv("KESTAMO_SHOTS");
        if (shots.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(shots));
        form1->grab().save(QString::fromLocal8Bit(shots) + QLatin1Char('/') + name);
    }

    // Both people bowl near the jack's length, a little aside by turns, until
    // the game is over. `due` sees the side about to bowl. Returns the ends.
    template <typename Due>
    int playToTheEnd(Due due)
    {
        const green::MatchState& s = green->state();
        for (int guard = 0; guard < 400; ++guard) {
            if (boxes.count(QStringLiteral("  Game Completed...")) > 0)
                return static_cast<int>(endsAtGameOver.size());
            (void)kestamo::test::waitFor([&] {
                return boxes.count(QStringLiteral("  Game Completed...")) > 0 || green::sideToBowl(s) != 0;
            }, 20000);
            if (boxes.count(QStringLiteral("  Game Completed...")) > 0)
                return static_cast<int>(endsAtGameOver.size());
            const int side = green::sideToBowl(s);
            if (side == 0) {
                qWarning("nobody may bowl at slot %d; boxes: %s", s.Bowl, qPrintable(boxes.join(QLatin1Char(','))));
                return -1;
            }
            due(side);
            const int aside = (guard % 7 - 3) * 45;
            const auto d = towardsTheJack(s, aside);
            if (!d)
                return -1;
            green->startRun(*d, aside);
            if (!kestamo::test::waitFor([&] { return !green->running(); }, 10000))
                return -1;
        }
        return -1;
    }

    std::unique_ptr<QTemporaryDir> tmp;
    Form1* form1 = nullptr;
    Green* green = nullptr;
    QStringList boxes;
    std::vector<green::EndShots> endsAtGameOver;
    QTimer drawDriver;
};

QTEST_MAIN(TeamWindowTest)
#include "team_window_test.moc"
