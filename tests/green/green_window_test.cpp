// The green played by two people with the keys alone.
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include "green/Colours.h"
#include "green/Green.h"
#include "green/GreenOverlay.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "../support/TestPace.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using namespace kestamo::green;

namespace {

struct Box {
    QString title;
    QString text;
};

// One delivery: arrow presses (negative: Left) and the weight to stop the meter at.
struct Bowl {
    int arrows;
    int weight;
};

}  // namespace

class GreenWindowTest : public QObject {
    Q_OBJECT

private:
    std::vector<Box> boxes_;

    void SetUp()
    {
        boxes_.clear();
        MessageBox::setAnswerer([this](const QString& title, const QString& text, BoxButtons) {
            boxes_.push_back({title, text});
            return BoxAnswer::Ok;
        });
    }

    // Grabs the green to a picture when KESTAMO_GREEN_SHOTS names a folder.
    static void shot(Green& g, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KESTAMO_GREEN_SHOTS");
        if (!dir.isEmpty())
            g.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // Two people on rink 2, the jack 2600 down, player 1 opening.
    static void startTwoPersonMatch(Green& g, int total3, std::uint64_t seed)
    {
        g.setSettings(2, 1, total3, 4, 6);
        g.random().seed(seed);
        g.setRunPace(0);
        g.prepareMatch(2, jackHome(2), 1, 2600, 1, 2);
        g.dressFigure(1, QStringLiteral("AniGIF1"), QStringLiteral("AS"));
        g.dressFigure(2, QStringLiteral("AniGIF2"), QStringLiteral("A3"));
        g.activateMatch();
    }

    // Aims with the arrows and bowls with two presses of Return, by keys alone;
    // returns the weight the meter stopped at.
    static int bowlByKeys(Green& g, const Bowl& b)
    {
        const int rink = g.state().Rink;
        AnimatedPicture* meter = g.Power[rink - 1];
        for (int i = 0; i < std::abs(b.arrows); ++i)
            QTest::keyClick(&g, b.arrows < 0 ? Qt::Key_Left : Qt::Key_Right);
        QTest::keyClick(&g, Qt::Key_Return);
        if (!meter->running())
            return -1;
        if (!kestamo::test::waitFor([&] { return meter->frame() >= b.weight; }, 15000))
            return -1;
        QTest::keyClick(&g, Qt::Key_Return);
        return meter->frame();
    }

    // The same delivery on a copy of the match, without the window.
    static void mirrorBowl(MatchState& m, Random& rng, int weight, int farX)
    {
        const auto d = deliveryValues(weight, farX, lineNearX(m.Rink));
        QVERIFY(d.has_value());
        BowlRun run(m, *d, rng);
        run.runToEnd();
        measureShots(m);
        afterBowl(m, rng);
    }

    static void compareBowls(const Green& g, const MatchState& m)
    {
        for (int b = 0; b < kBowls; ++b) {
            const Piece& want = m.bowls[b];
            QCOMPARE(g.state().bowls[b], want);
            const QLabel* label = g.bowls[b];
            QCOMPARE(label->isVisible(), want.visible);
            if (want.visible)
                QCOMPARE(label->pos(), QPoint(px(want.left), px(want.top)));
        }
    }

private slots:
    void initTestCase() { kestamo::test::useWindowTestPace(); }

    // A rink's controls are made when first asked for, yet lie as if made
    // with the green: mats, aim boxes, meters, score boxes and badges (the
    // turn frame between the first box and its badge), figures, then the
    // figure templates and the jacks.
    void rinkControlsMadeLateKeepTheirPlaceInTheStack()
    {
        Green g;
        QVERIFY(!g.Text.made(0) && !g.Text.made(5));
        QVERIFY(g.Text[5] != nullptr);  // makes rink 3
        QVERIFY(g.Mat.made(2) && !g.Mat.made(0));
        QVERIFY(g.Mat[0] != nullptr);   // then rink 1
        const QObjectList kids = g.children();
        const auto at = [&kids](const QObject* w) { return kids.indexOf(const_cast<QObject*>(w)); };
        const std::vector<const QWidget*> order{
            g.Mat[0], g.Mat[2], g.Textabcd[0], g.Textabcd[2], g.Power[0], g.Power[2], g.Text[0],
            g.turnFrame(), g.Who[0], g.Text[1], g.Who[1], g.Text[4], g.Who[4], g.Text[5], g.Who[5],
            g.Char[0], g.Char[1], g.Char[4], g.Char[5], g.templates.value(QStringLiteral("AniGIF1")), g.Jack[0]};
        for (std::size_t i = 1; i < order.size(); ++i)
            QVERIFY2(at(order[i - 1]) < at(order[i]), qPrintable(order[i]->objectName()));
        QVERIFY(!g.Text.made(2) && !g.Power.made(3));
    }

    void init() { SetUp(); }
    void cleanup() { MessageBox::setAnswerer({}); }

    void layoutShowsOnlyTheMatchRink()
    {
        Green g;
        g.show();
        g.setSettings(2, 1, 7, 4, 6);
        g.prepareMatch(3, jackHome(3), 2, 2000, 1, 2);
        QCOMPARE(g.state().Shotz, 2);
        g.activateMatch();
        QCOMPARE(g.state().Shotz, 1);
        for (int k = 0; k < 4; ++k) {
            const bool mine = k == 2;
            QCOMPARE(g.Jack[k]->isVisible(), mine);
            QCOMPARE(g.Mat[k]->isVisible(), mine);
            QCOMPARE(g.Power[k]->isVisible(), mine);
            QCOMPARE(g.Textabcd[k]->isVisible(), mine);
            QCOMPARE(g.Line[k].Visible, mine);
            for (int side = 0; side < 2; ++side) {
                QCOMPARE(g.Text[2 * k + side]->isVisible(), mine);
                QCOMPARE(g.Char[2 * k + side]->isVisible(), mine);
                QCOMPARE(g.Who[2 * k + side]->isVisible(), mine);
            }
        }
        QCOMPARE(g.Text[4]->text(), QStringLiteral("     0|00"));
        QCOMPARE(g.Textabcd[2]->text(), QStringLiteral("00"));
        QCOMPARE(g.Jack[2]->pos(), QPoint(px(5865), px(2000)));
        QCOMPARE(g.Mat[2]->geometry(), QRect(px(5820), px(6540), px(135), px(195)));
        QCOMPARE(g.Power[2]->geometry(), QRect(px(5130), px(5500), 102, 10));
        QCOMPARE(g.Text[5]->geometry(), QRect(px(6210), px(6200), px(810), px(330)));
        QCOMPARE(g.Who[5]->geometry(), QRect(px(6680), px(6040), px(345), px(165)));
        const int lefts[] = {5655, 5505, 5355, 5205, 6045, 6195, 6345, 6495};
        for (int b = 0; b < kBowls; ++b) {
            QVERIFY(g.bowls[b]->isVisible());
            QCOMPARE(g.bowls[b]->pos(), QPoint(px(lefts[b]), px(kWaitingTop)));
        }
        QCOMPARE(g.Text[0]->focusPolicy(), Qt::NoFocus);
        QCOMPARE(g.Textabcd[0]->focusPolicy(), Qt::NoFocus);

        g.clearGreen();
        for (QWidget* w : g.findChildren<QWidget*>())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    // Each rink's jack label carries its own picture: matches on every rink in
    // one run, then a later match on a rink used before, show the rink's jack.
    void everyRinkShowsItsJack()
    {
        Green g;
        g.show();
        g.setSettings(2, 1, 7, 4, 6);
        for (const int rink : {4, 1, 2, 3, 2, 4}) {
            g.prepareMatch(rink, jackHome(rink), 1, 2000 + 100 * rink, 1, 2);
            g.activateMatch();
            for (int k = 0; k < 4; ++k) {
                const bool mine = k == rink - 1;
                QCOMPARE(g.Jack[k]->isVisible(), mine);
                if (mine) {
                    QVERIFY2(!g.Jack[k]->pixmap().isNull(), qPrintable(QString::number(rink)));
                    QCOMPARE(g.Jack[k]->pos(), QPoint(px(jackHome(rink)), px(2000 + 100 * rink)));
                }
            }
            g.clearGreen();
        }
    }

    void activationLaysOutAPreparedMatch()
    {
        QWidget window;
        auto* g = new Green(&window);
        window.show();
        g->setSettings(2, 1, 7, 4, 6);
        g->prepareMatch(1, jackHome(1), 1, 3000, 1, 2);
        g->state().Total1 = 5;  // left over from an earlier game
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(g->state().Shotz, 1);
        QCOMPARE(g->state().Total1, 0);
        QCOMPARE(g->Text[0]->text(), QStringLiteral("     0|00"));
    }

    void aimKeysShowTheBowlDueAndTheAimText()
    {
        Green g;
        g.show();
        startTwoPersonMatch(g, 7, 1);
        QLabel* due = g.bowls[bowl1a];
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&g, Qt::Key_Left);
        QCOMPARE(g.Textabcd[1]->text(), QStringLiteral("05"));
        QCOMPARE(g.Line[1].X1, lineNearX(2) - 75);
        QCOMPARE(due->pos(), QPoint(px(g.state().MatLeft), px(g.state().MatTop)));
        QCOMPARE(g.state().bowl(bowl1a).sprite, std::string("REDL1"));
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&g, Qt::Key_Right);
        QCOMPARE(g.Textabcd[1]->text(), QStringLiteral("00"));
        QCOMPARE(due->pos(), QPoint(px(waitingLeft(bowl1a, jackHome(2))), px(kWaitingTop)));
        // Straight: Return does not start the meter.
        QTest::keyClick(&g, Qt::Key_Return);
        QVERIFY(!g.Power[1]->running());
        QTest::keyClick(&g, Qt::Key_Right);
        QCOMPARE(g.state().bowl(bowl1a).sprite, std::string("REDR1"));
        // A press on the meter acts as Return.
        emit g.Power[1]->pressed();
        QVERIFY(g.Power[1]->running());
        QCOMPARE(g.state().Pass, 1);
    }

    void twoPeoplePlayAWholeEndByKeys()
    {
        Green g;
        g.show();
        startTwoPersonMatch(g, 7, 42);
        QCOMPARE(g.Power[1]->frameCount(), 51);
        shot(g, QStringLiteral("end-before"));

        MatchState mirror = g.state();
        Random mirrorRng(42);
        QSignalSpy running(&g, &Green::runningChanged);

        const Bowl plan[8] = {{-14, 29}, {14, 29}, {-13, 28}, {15, 30},
                              {-14, 30}, {14, 28}, {-12, 29}, {13, 29}};
        for (int slot = 1; slot <= 8; ++slot) {
            QCOMPARE(g.state().Bowl, slot);
            const int farX = lineNearX(2) + plan[slot - 1].arrows * 15;
            const int weight = bowlByKeys(g, plan[slot - 1]);
            QVERIFY2(weight >= plan[slot - 1].weight, "the meter did not run");
            QCOMPARE(g.Power[1]->frame(), weight);
            if (slot == 8) {
                // The eighth bowl settles for 1.5 s; keys are refused meanwhile.
                QTRY_VERIFY_WITH_TIMEOUT(!g.running(), 5000);
                QVERIFY(g.Timer2.isActive());
                const MatchState settling = g.state();
                QTest::keyClick(&g, Qt::Key_Left);
                QTest::keyClick(&g, Qt::Key_Return);
                QCOMPARE(g.state().bowls, settling.bowls);
                QCOMPARE(g.state().Ang4, settling.Ang4);
                QVERIFY(!g.Power[1]->running());
                QVERIFY(boxes_.empty());
                QTRY_VERIFY_WITH_TIMEOUT(!g.Timer2.isActive(), 5000);
            }
            QTRY_COMPARE_WITH_TIMEOUT(g.state().Busy, 0, 5000);

            const int shotsBefore1 = mirror.Total1;
            const int shotsBefore2 = mirror.Total2;
            mirrorBowl(mirror, mirrorRng, weight, farX);
            if (slot < 8) {
                compareBowls(g, mirror);
                QCOMPARE(g.state().Shot1, mirror.Shot1);
                QCOMPARE(g.state().Shot2, mirror.Shot2);
                QCOMPARE(g.Text[2]->text(), QString::fromStdString(scoreText(mirror.Shot1, 0)));
                QCOMPARE(g.Text[3]->text(), QString::fromStdString(scoreText(mirror.Shot2, 0)));
            } else {
                QVERIFY(mirror.Total1 + mirror.Total2 > shotsBefore1 + shotsBefore2);
            }
            if (slot == 4)
                shot(g, QStringLiteral("end-middle"));
        }
        QCOMPARE(running.count(), 16);

        // One box: the end is over, and its shots went to the totals.
        QCOMPARE(int(boxes_.size()), 1);
        QCOMPARE(boxes_[0].title, QStringLiteral("  End Completed..."));
        QCOMPARE(boxes_[0].text, QStringLiteral("This end has now been completed!!"));
        const MatchState& s = g.state();
        QCOMPARE(s.Total1, mirror.Total1);
        QCOMPARE(s.Total2, mirror.Total2);
        QVERIFY((s.Total1 > 0) != (s.Total2 > 0));
        QCOMPARE(s.First, s.Total1 > 0 ? 1 : 2);
        QCOMPARE(s.Bowl, 1);
        QCOMPARE(g.Text[2]->text(), QString::fromStdString(scoreText(0, s.Total1)));
        QCOMPARE(g.Text[3]->text(), QString::fromStdString(scoreText(0, s.Total2)));
        compareBowls(g, mirror);
        QCOMPARE(s.jack.top, mirror.Jackz);
        QVERIFY(s.Jackz >= 1320 && s.Jackz <= 3899);
        QCOMPARE(g.Power[1]->frame(), 0);
        QVERIFY(g.Line[1].Visible);
        shot(g, QStringLiteral("end-after"));

        // The winner of the end opens the next one: their bowl comes to the mat.
        QTest::keyClick(&g, Qt::Key_Left);
        const BowlBox opener = s.First == 1 ? bowl1a : bowl2a;
        QCOMPARE(g.bowls[opener]->pos(), QPoint(px(s.MatLeft), px(s.MatTop)));
    }

    // Rings stand exactly on the bowls the last count gave, and nowhere else.
    static void checkRings(const Green& g)
    {
        const MatchState& s = g.state();
        int shown = 0;
        for (int b = 0; b < kBowls; ++b) {
            const QWidget* ring = g.shotRings()[b];
            const bool want = s.holdsShot[b] && s.bowls[b].visible;
            QCOMPARE(ring->isVisible(), want);
            if (!want)
                continue;
            ++shown;
            const QPointF bowlCentre = QRectF(g.bowls[b]->geometry()).center();
            const QPointF ringCentre = QRectF(ring->geometry()).center();
            QVERIFY(std::abs(bowlCentre.x() - ringCentre.x()) <= 1.0);
            QVERIFY(std::abs(bowlCentre.y() - ringCentre.y()) <= 1.0);
        }
        QCOMPARE(shown, s.Shot1 + s.Shot2);
    }

    // The frame surrounds the score box of the side to bowl, in its colour.
    static void checkFrameOn(const Green& g, int side)
    {
        const MatchState& s = g.state();
        const QWidget* frame = g.turnFrame();
        QVERIFY(frame->isVisible());
        const QLineEdit* box = g.Text[2 * (s.Rink - 1) + side - 1];
        QVERIFY(frame->geometry().contains(box->geometry()));
        const QLineEdit* other = g.Text[2 * (s.Rink - 1) + 2 - side];
        QVERIFY(!frame->geometry().intersects(other->geometry()));
        // Its colour is the colour of the side's bowls, seen in the picture.
        const QImage picture = const_cast<QWidget*>(frame)->grab().toImage();
        const BowlColour* colour = bowlColour(colourOf(s, side));
        QCOMPARE(picture.pixelColor(picture.width() / 2, 2).rgb() & 0xFFFFFF, colour->rgb);
    }

    void turnFrameAndShotRingsFollowThePlay()
    {
        Green g;
        g.show();
        startTwoPersonMatch(g, 7, 42);
        const int rink = g.state().Rink;
        AnimatedPicture* meter = g.Power[rink - 1];

        const Bowl plan[8] = {{-14, 29}, {14, 29}, {-13, 28}, {15, 30},
                              {-14, 30}, {14, 28}, {-12, 29}, {13, 29}};
        // One end and the first bowl of the next, whose opener is the winner.
        for (int n = 1; n <= 9; ++n) {
            const MatchState& s = g.state();
            const int side = ownerOfSlot(s.Bowl, s.First);
            checkFrameOn(g, side);
            if (n == 1)
                QVERIFY(std::none_of(g.shotRings().begin(), g.shotRings().end(),
                                     [](const QWidget* r) { return r->isVisible(); }));
            if (n == 2)
                shot(g, QStringLiteral("turn-side-2"));
            if (n == 3)
                shot(g, QStringLiteral("turn-side-1"));
            if (n == 9) {
                QCOMPARE(s.Bowl, 1);
                QCOMPARE(side, s.First);
                // The bowls went back: nothing holds shot in the waiting row,
                // though Shot1 and Shot2 keep the end just played.
                QVERIFY(std::none_of(g.shotRings().begin(), g.shotRings().end(),
                                     [](const QWidget* r) { return r->isVisible(); }));
                break;
            }

            const Bowl& b = plan[n - 1];
            for (int i = 0; i < std::abs(b.arrows); ++i)
                QTest::keyClick(&g, b.arrows < 0 ? Qt::Key_Left : Qt::Key_Right);
            QTest::keyClick(&g, Qt::Key_Return);
            QVERIFY(meter->running());
            checkFrameOn(g, side);  // the meter runs: still this side's turn
            meter->setFrame(b.weight);
            QTest::keyClick(&g, Qt::Key_Return);
            QVERIFY(g.running());
            QVERIFY(!g.turnFrame()->isVisible());
            QVERIFY(std::none_of(g.shotRings().begin(), g.shotRings().end(),
                                 [](const QWidget* r) { return r->isVisible(); }));

            QTRY_VERIFY_WITH_TIMEOUT(!g.running(), 5000);
            if (n < 8) {
                QTRY_COMPARE_WITH_TIMEOUT(g.state().Busy, 0, 5000);
                checkRings(g);
                if (n == 7)
                    shot(g, QStringLiteral("shot-rings"));
            } else {
                // The head stays marked while the eighth bowl settles.
                QVERIFY(g.Timer2.isActive());
                QVERIFY(!g.turnFrame()->isVisible());
                checkRings(g);
                QTRY_COMPARE_WITH_TIMEOUT(g.state().Busy, 0, 5000);
            }
        }
        QCOMPARE(int(boxes_.size()), 1);

        // A head where one side holds three: three rings, one on each.
        MatchState& s = g.state();
        const int below[8] = {900, 150, 1000, 400, 1100, 650, 1200, 1400};
        for (int slot = 1; slot <= 8; ++slot) {
            Piece& p = s.bowls[boxOfSlot(slot, s.First)];
            const int side = slot % 2 == 1 ? -1 : 1;
            p.left = s.jack.left - 15 + side * (slot * 45);
            p.top = s.jack.top - 22 + below[slot - 1];
            p.visible = true;
        }
        s.Bowl = 8;
        measureShots(s);
        QCOMPARE(s.Shot1 + s.Shot2, 3);
        g.syncView();
        checkRings(g);
        shot(g, QStringLiteral("head-three-shots"));
        s.Bowl = 1;
        s.holdsShot.fill(false);
        g.syncView();

        // Turned off, the green is the original one: no frame, no rings.
        g.setShowWhoseTurn(false);
        QVERIFY(!g.turnFrame()->isVisible());
        s.holdsShot[bowl1a] = true;
        g.setShowShotBowls(false);
        g.syncView();
        QVERIFY(std::none_of(g.shotRings().begin(), g.shotRings().end(),
                             [](const QWidget* r) { return r->isVisible(); }));
        g.setShowWhoseTurn(true);
        checkFrameOn(g, s.First);
    }

    void oneShotToWinCompletesTheGame()
    {
        Green g;
        g.show();
        startTwoPersonMatch(g, 1, 5);
        QSignalSpy completed(&g, &Green::gameCompleted);
        // One bowl to the jack, the rest short.
        const Bowl plan[8] = {{-14, 29}, {14, 2}, {-13, 3}, {15, 2}, {-14, 3}, {14, 2}, {-12, 2}, {13, 3}};
        for (const Bowl& b : plan) {
            QVERIFY(bowlByKeys(g, b) > 0);
            QTRY_COMPARE_WITH_TIMEOUT(g.state().Busy, 0, 5000);
        }
        QCOMPARE(completed.count(), 1);
        QCOMPARE(int(boxes_.size()), 2);
        QCOMPARE(boxes_[0].title, QStringLiteral("  End Completed..."));
        QCOMPARE(boxes_[1].title, QStringLiteral("  Game Completed..."));
        QCOMPARE(boxes_[1].text, QStringLiteral("This game has now been completed!!"));
        QCOMPARE(g.state().Total1, 1);
        QCOMPARE(g.state().Total2, 0);
        // The green stays as the game left it: the bowl near the jack still lies there.
        QVERIFY(g.state().bowl(bowl1a).top < 5500);
        QVERIFY(!g.Timer1.isActive());

        // Won, it takes no more bowls: the arrows, Return and the meter change nothing.
        const MatchState won = g.state();
        QSignalSpy leaving(&g, &Green::bowlLeaving);
        for (const auto key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Return, Qt::Key_Right, Qt::Key_Return})
            QTest::keyClick(&g, key);
        emit g.Power[1]->pressed();
        QVERIFY(!g.Power[1]->running());
        QCOMPARE(g.Power[1]->frame(), 0);
        QCOMPARE(g.state().lineFarX, won.lineFarX);
        QCOMPARE(g.state().Ang4, won.Ang4);
        QCOMPARE(g.state().Pass, won.Pass);
        QCOMPARE(g.state().bowl(bowl1a), won.bowl(bowl1a));
        QCOMPARE(g.Textabcd[1]->text(), QStringLiteral("00"));
        QTest::qWait(50);
        QVERIFY(!g.running());
        QCOMPARE(leaving.count(), 0);
    }

    // A side dressed without a badge (a person in a network match) shows
    // none, and no picture is looked for under an empty name.
    void aSideWithoutABadgeAsksForNoPicture()
    {
        static QStringList said;
        said.clear();
        const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                                  const QString& text) { said << text; });
        Green g;
        g.show();
        startTwoPersonMatch(g, 7, 1);
        g.dressFigure(1, QStringLiteral("AniGIFMe"), QString());
        g.dressFigure(2, QStringLiteral("AniGIFMe"), QStringLiteral("ME"));
        g.grab();
        qInstallMessageHandler(before);
        QVERIFY2(said.filter(QStringLiteral("pictures")).isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        QVERIFY(g.Who[2]->pixmap().isNull());
        QVERIFY(!g.Who[3]->pixmap().isNull());
    }

    // A Return refused for a straight line says why beside the aim box,
    // on every rink within the green, until the aim moves; not at all
    // without Show Whose Turn, as in the original.
    void refusedStraightReturnSaysWhy()
    {
        for (int rink = 1; rink <= 4; ++rink) {
            Green g;
            g.show();
            g.setSettings(2, 1, 7, 4, 6);
            g.setRunPace(0);
            g.prepareMatch(rink, jackHome(rink), 1, 2600, 1, 2);
            g.activateMatch();
            const auto hint = [&g] { return g.findChild<QLabel*>(QStringLiteral("StraightHint")); };
            const auto hintShown = [&] { return hint() && hint()->isVisible(); };
            QVERIFY(!hintShown());
            QTest::keyClick(&g, Qt::Key_Return);
            QVERIFY(!g.Power[rink - 1]->running());
            QVERIFY(hintShown());
            QCOMPARE(hint()->text(), QStringLiteral("Aim left or right first: a bowl can't be sent dead straight"));
            const QRect aim = g.Textabcd[rink - 1]->geometry();
            QVERIFY(g.rect().contains(hint()->geometry()));
            QVERIFY(!hint()->geometry().intersects(aim));
            QVERIFY(qAbs(hint()->geometry().center().y() - aim.center().y()) <= 1);
            shot(g, QStringLiteral("straight-hint-%1").arg(rink));
            // The aim moves: gone, and back to straight it stays gone.
            QTest::keyClick(&g, Qt::Key_Left);
            QVERIFY(!hintShown());
            QTest::keyClick(&g, Qt::Key_Right);
            QVERIFY(!hintShown());
            // Without Show Whose Turn a refused Return shows nothing.
            g.setShowWhoseTurn(false);
            QTest::keyClick(&g, Qt::Key_Return);
            QVERIFY(!hintShown());
            g.setShowWhoseTurn(true);
            QVERIFY(hintShown());
            // Off straight, Return starts the meter and no line shows.
            QTest::keyClick(&g, Qt::Key_Right);
            QTest::keyClick(&g, Qt::Key_Return);
            QVERIFY(g.Power[rink - 1]->running());
            QVERIFY(!hintShown());
        }
    }

    // A new match shows no shots while it waits to be laid out, not the
    // totals of the match before it.
    void aNewMatchShowsNoShotsBeforeItIsLaidOut()
    {
        Green g;
        g.show();
        startTwoPersonMatch(g, 1, 5);
        const Bowl plan[8] = {{-14, 29}, {14, 2}, {-13, 3}, {15, 2}, {-14, 3}, {14, 2}, {-12, 2}, {13, 3}};
        for (const Bowl& b : plan) {
            QVERIFY(bowlByKeys(g, b) > 0);
            QTRY_COMPARE_WITH_TIMEOUT(g.state().Busy, 0, 5000);
        }
        QVERIFY(!gameOn(g.state()));
        QCOMPARE(g.Text[2]->text(), QString::fromStdString(scoreText(0, 1)));
        // A watched match next, on the same rink: side 1 had won 1.
        g.setSettings(0, 1, 7, 4, 6);
        g.prepareMatch(2, jackHome(2), 2, 3000, 3, 4);
        for (int i : {2, 3})
            QCOMPARE(g.Text[i]->text(), QString::fromStdString(scoreText(0, 0)));
    }

    // An end of no match, as practice lays one out: the person bowls all
    // eight by keys, every path stays, nothing is counted or announced, the
    // end then lies as it came to rest, and an installed overlay draws on the turf.
    void aSoloEndStaysWithEveryPathAndItsOverlay()
    {
        struct Marker : GreenOverlay {
            void paint(QPainter& p, const Green&) const override { p.fillRect(QRect(4, 4, 6, 6), Qt::magenta); }
        };
        Green g;
        g.show();
        g.setShowPaths(true);
        g.setOverlay(std::make_shared<Marker>());
        g.random().seed(11);
        g.setRunPace(0);
        QSignalSpy rested(&g, &Green::bowlRested);
        g.layOutEnd([](MatchState& s) {
            s.Play = 1;
            s.Total3 = 7;
            prepareMatch(s, 3, jackHome(3), 1, 2600, 8, 3);
            s.soloEnd = true;
            layOutMatch(s);
        });
        QCOMPARE(g.grab().toImage().pixelColor(6, 6), QColor(Qt::magenta));
        const auto noRings = [&g] {
            return std::none_of(g.shotRings().begin(), g.shotRings().end(),
                                [](const QWidget* r) { return r->isVisible(); });
        };

        const Bowl plan[8] = {{-14, 29}, {14, 29}, {-13, 28}, {15, 30},
                              {-14, 30}, {14, 28}, {-12, 29}, {13, 29}};
        for (int n = 1; n <= 8; ++n) {
            QVERIFY2(bowlByKeys(g, plan[n - 1]) > 0, qPrintable(QString::number(n)));
            QTRY_VERIFY_WITH_TIMEOUT(!g.running() && g.state().Busy == 0, 5000);
            QCOMPARE(rested.count(), n);
            QVERIFY(noRings());
            QCOMPARE(g.Text[4]->text(), QString());
            QCOMPARE(g.Text[5]->text(), QString());
        }
        const MatchState& s = g.state();
        QVERIFY(boxes_.empty());
        QCOMPARE(s.Pass, 10);
        QVERIFY(!g.Line[2].Visible);
        for (int b = 0; b < kBowls; ++b) {
            if (!s.bowls[b].visible)
                continue;
            const bool traced = std::any_of(g.paths().begin(), g.paths().end(),
                                            [b](const Green::TracedPath& t) { return t.piece == b; });
            QVERIFY2(traced, qPrintable(QString::number(b)));
        }
        // Nothing more to bowl: the end lies as it is.
        const auto bowls = s.bowls;
        QTest::keyClick(&g, Qt::Key_Return);
        QVERIFY(!g.Power[2]->running());
        QVERIFY(!g.running());
        QCOMPARE(s.bowls, bowls);
        shot(g, QStringLiteral("solo-end"));
    }

    void realPaceRunsFromTheTimer()
    {
        const kestamo::test::RealPace realPace;
        Green g;
        g.show();
        startTwoPersonMatch(g, 7, 3);
        g.setRunPace(1);
        QTest::keyClick(&g, Qt::Key_Left);
        QTest::keyClick(&g, Qt::Key_Left);
        QTest::keyClick(&g, Qt::Key_Return);
        QVERIFY(kestamo::test::waitFor([&] { return g.Power[1]->frame() >= 29; }, 10000));
        QElapsedTimer release;
        release.start();
        QTest::keyClick(&g, Qt::Key_Return);
        // The press only starts the run; the steps come from the timer.
        QVERIFY(g.running());
        QCOMPARE(g.state().Pass, 10);
        QVERIFY(!g.Line[1].Visible);
        QTest::qWait(2500);
        shot(g, QStringLiteral("run-during"));
        QTRY_VERIFY_WITH_TIMEOUT(!g.running(), 20000);
        // The run's own length is reported, never asserted: it depends on the machine.
        qInfo("a full run at the real pace took %lld ms from release to rest", release.elapsed());
        QTRY_COMPARE_WITH_TIMEOUT(g.state().Busy, 0, 5000);
        QCOMPARE(g.state().Bowl, 2);
        shot(g, QStringLiteral("run-after"));
    }
};

QTEST_MAIN(GreenWindowTest)
#include "green_window_test.moc"
