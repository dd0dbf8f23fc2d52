// The head up close: a known head laid on the rules and the panel's picture
// of it, where the panel stands, and what it does while bowls run. The same
// cases run at twice the size (Large Window) with QT_SCALE_FACTOR=2.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QPainter>
#include <QtTest>

#include "GreenFixture.h"
#include "green/Colours.h"
#include "green/Green.h"
#include "green/HeadView.h"
#include "green/Match.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/Timings.h"
#include "platform/Twips.h"
#include "../support/WaitFor.h"

using namespace kestamo;
using namespace kestamo::green;

namespace {

// Offsets of the bowls' centres from the jack's in twips: the sixteen cells
// round a five by five grid, the jack in the middle. Side 1's nearest lie
// 210 either side of it, side 2's nearest 240 in front.
struct Cell {
    int dx;
    int dy;
    int side;
};
constexpr Cell kFoursHead[16] = {
    {-210, -240, 1}, {-105, -240, 2}, {0, -240, 2},  {105, -240, 1}, {210, -240, 2}, {-210, -120, 2},
    {210, -120, 1},  {-210, 0, 1},    {210, 0, 1},   {-210, 120, 2}, {210, 120, 2},  {-210, 240, 1},
    {-105, 240, 1},  {0, 240, 2},     {105, 240, 2}, {210, 240, 1}};

// Colour distance, summed over the channels.
int away(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QColor colourOfCode(int code)
{
    return QColor::fromRgb(bowlColour(code)->rgb);
}

// A panel's picture, read at the panel's own pixels whatever the scale.
struct Picture {
    QImage image;
    double scale = 1;
    QColor at(QPointF p) const { return image.pixelColor((p * scale).toPoint()); }
    // Any pixel within `r` of p that passes.
    template <typename Test>
    bool near(QPointF p, double r, Test test) const
    {
        for (double dy = -r; dy <= r; dy += 0.5)
            for (double dx = -r; dx <= r; dx += 0.5)
                if (test(at(p + QPointF(dx, dy))))
                    return true;
        return false;
    }
};

Picture pictureOf(QWidget* w)
{
    const QPixmap grabbed = w->grab();
    return {grabbed.toImage().convertToFormat(QImage::Format_RGB32), grabbed.devicePixelRatio()};
}

void saveShot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("KESTAMO_HEAD_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace

class HeadWindowTest : public QObject {
    Q_OBJECT

    // A fours match of two people on `rink`, black against maroon, the jack
    // at `jackTop`; every bowl still waiting.
    static void startFours(Green& g, int rink, int jackTop)
    {
        g.setSettings(2, 1, 21, 1, 5);
        g.random().seed(5);
        g.setRunPace(0);
        g.prepareMatch(rink, jackHome(rink), 1, jackTop, 1, 2, Format::fours);
        g.activateMatch();
    }

    // A match of two people in `format` on `rink`, the sides' colours given.
    static void startMatch(Green& g, Format format, int rink, int colour1, int colour2)
    {
        g.setSettings(2, 1, 21, colour1, colour2);
        g.random().seed(5);
        g.setRunPace(0);
        g.prepareMatch(rink, jackHome(rink), 1, 2600, 1, 2, format);
        g.activateMatch();
    }

    // Lays side 1's first bowl and side 2's first at these offsets of their
    // centres from the jack's, the rest still waiting.
    static void layTwo(Green& g, QPoint one, QPoint two)
    {
        g.layOutEnd([&](MatchState& s) {
            const int jx = s.jack.left + kJackSize / 2;
            const int jy = s.jack.top + kJackSize / 2;
            for (const auto& [box, at] : {std::pair{boxOf(1, 0), one}, std::pair{boxOf(2, 0), two}}) {
                Piece& p = s.bowl(box);
                p.left = jx - kBowlWidth / 2 + at.x();
                p.top = jy - kBowlHeight / 2 + at.y();
            }
            s.Bowl = 3;
            measureShots(s);
        });
    }

    // The centre of row i's mark in the legend under the picture.
    static QPointF legendMark(int row)
    {
        return QPointF(HeadView::kFrame + 3 + 6,
                       2 * HeadView::kFrame + HeadView::kPictureHeight + row * (HeadView::kLinesHeight / 2) + 1 + 7);
    }

    // The sixteen bowls of kFoursHead laid round the jack, counted as the
    // rules count them, one of side 2's a toucher.
    static void layFoursHead(Green& g)
    {
        g.layOutEnd([](MatchState& s) {
            int letter[3] = {0, 0, 0};
            const int jx = s.jack.left + kJackSize / 2;  // the half twip goes to the bowls' tops
            const int jy = s.jack.top + kJackSize / 2;
            for (const Cell& c : kFoursHead) {
                Piece& p = s.bowl(boxOf(c.side, letter[c.side]++));
                p.left = jx - kBowlWidth / 2 + c.dx;
                p.top = jy - kBowlHeight / 2 + c.dy;
            }
            s.toucher(boxOf(2, 3)) = 1;
            s.Bowl = endSlots(s);
            measureShots(s);
        });
    }

    // Where a bowl's centre is drawn in the panel: four times its distance
    // from the view's corner, inside the frame.
    static QPointF drawnCentre(const head::Area& view, const Piece& bowl)
    {
        return QPointF(HeadView::kFrame + (bowl.left + kBowlWidth / 2.0 - view.left) * 4.0 / 15.0,
                       HeadView::kFrame + (bowl.top + kBowlHeight / 2.0 - view.top) * 4.0 / 15.0);
    }

private slots:
    void init()
    {
        MessageBox::setAnswerer([](const QString&, const QString&, BoxButtons) { return BoxAnswer::Ok; });
    }
    void cleanup() { MessageBox::setAnswerer({}); }

    // Sixteen bowls of a fours head: each drawn where its place puts it at
    // four times the size, in its side's colour with its side's mark (a dot
    // for side 1, a hollow ring for side 2); the two shot bowls ringed, the
    // toucher chalked, and each side's nearest measured as the rules do.
    void aKnownFoursHeadIsDrawnMagnified()
    {
        Green g;
        g.show();
        startFours(g, 2, 2600);
        HeadView* head = g.headView();
        QVERIFY(head->isHidden());
        head->setOn(true);
        QVERIFY(head->isVisible());
        layFoursHead(g);
        const MatchState& s = g.state();
        QCOMPARE(s.Shot1, 2);
        QCOMPARE(s.Shot2, 0);

        QCOMPARE(head->size(), QSize(148, 276));
        // A change shows at the panel's next frame.
        QTest::qWait(timings::kHeadFrameMs + 20);
        const Picture pic = pictureOf(head);
        saveShot(head, QStringLiteral("fours-head"));
        saveShot(&g, QStringLiteral("fours-green"));
        QCOMPARE(pic.image.size(), head->size() * pic.scale);

        const QColor jackWhite(246, 246, 238);
        // Centred on the jack to a pixel of the green.
        const head::Area view = head->view();
        QVERIFY(std::abs(view.left + view.width / 2.0 - (s.jack.left + kJackSize / 2.0)) <= 7.5);
        QVERIFY(std::abs(view.top + view.height / 2.0 - (s.jack.top + kJackSize / 2.0)) <= 7.5);
        const QPointF jackAt(HeadView::kFrame + (s.jack.left + kJackSize / 2.0 - view.left) * 4.0 / 15.0,
                             HeadView::kFrame + (s.jack.top + kJackSize / 2.0 - view.top) * 4.0 / 15.0);
        QVERIFY(away(pic.at(jackAt), jackWhite) < 40);
        int letter[3] = {0, 0, 0};
        for (const Cell& c : kFoursHead) {
            const BowlBox box = boxOf(c.side, letter[c.side]++);
            const Piece& bowl = s.bowl(box);
            const QPointF centre = drawnCentre(view, bowl);
            const QColor own = colourOfCode(c.side == 1 ? s.Lab1 : s.Lab2);
            const QColor other = colourOfCode(c.side == 1 ? s.Lab2 : s.Lab1);
            const QString where = QStringLiteral("box %1 at %2,%3").arg(int(box)).arg(c.dx).arg(c.dy);
            // The body, between the mark and the outline, 20 x 24 across.
            for (QPointF off : {QPointF(0, 6.5), QPointF(0, -6.5), QPointF(6, 0), QPointF(-6, 0)}) {
                const QColor seen = pic.at(centre + off);
                QVERIFY2(away(seen, own) < 40 && away(seen, own) < away(seen, other),
                         qPrintable(where + QStringLiteral(" shows %1").arg(seen.name())));
            }
            // Turf just outside the bowl's edge, where no shot ring lies.
            if (!s.holds(box))
                QVERIFY2(away(pic.at(centre + QPointF(0, 14)), own) > 60, qPrintable(where));
            // The mark: side 1's dot is pale in the middle, side 2's ring hollow.
            const QColor middle = pic.at(centre);
            if (c.side == 1)
                QVERIFY2(middle.lightness() > 180, qPrintable(where + middle.name()));
            else
                QVERIFY2(away(middle, own) < 40, qPrintable(where + middle.name()));
            // A pale outline inside the dark edge, whatever the colour.
            QVERIFY2(pic.near(centre + QPointF(8, 0), 1.0, [](QColor p) { return p.lightness() > 170; }),
                     qPrintable(where));
            const bool ringed = pic.near(centre + QPointF(0, -15), 1.0, [](QColor p) {
                return p.red() > 200 && p.green() > 180 && p.blue() < 120;
            });
            QCOMPARE(ringed, s.holds(box));
            const bool chalked = pic.near(centre + QPointF(7, -9), 0.5, [](QColor p) {
                return p.red() > 245 && p.green() > 245 && p.blue() > 245;
            });
            QVERIFY2(chalked == (s.toucher(box) == 1), qPrintable(where));
        }
        QVERIFY(s.holds(boxOf(1, 3)) && s.holds(boxOf(1, 4)));

        // 210 twips and 239.5 on a 36 m run of 5660 twips.
        QCOMPARE(head->distanceLines(), QStringList({QStringLiteral("1 m 34 cm"), QStringLiteral("1 m 52 cm")}));
    }

    // On every rink, at the usual size and in Large Window alike: the panel
    // stands on another rink's turf, below the banner, clear of the match
    // rink and its boxes and meter, and does not move with the jack.
    void thePanelNeverLiesOverTheMatchRink()
    {
        for (int rink = 1; rink <= 4; ++rink) {
            Green g;
            g.show();
            startFours(g, rink, 2600);
            HeadView* head = g.headView();
            head->setOn(true);
            const QRect panel = head->geometry();
            const head::Area strip = head::rinkStrip(rink);
            const QRect matchRink(px(strip.left), 0, px(strip.width), g.height());
            QVERIFY2(!panel.intersects(matchRink), qPrintable(QStringLiteral("rink %1").arg(rink)));
            for (const QWidget* w : std::initializer_list<const QWidget*>{
                     g.Text[2 * (rink - 1)], g.Text[2 * rink - 1], g.Who[2 * (rink - 1)], g.Who[2 * rink - 1],
                     g.Power[rink - 1], g.Mat[rink - 1], g.Textabcd[rink - 1]})
                QVERIFY2(!panel.intersects(w->geometry()), qPrintable(w->objectName()));
            QVERIFY(g.rect().contains(panel));
            QVERIFY(panel.top() >= 60);  // the banner covers the green above
            const head::Area host = head::rinkStrip(head::panelRink(rink));
            QVERIFY(panel.left() >= px(host.left) && panel.right() < px(host.right()));

            // The jack driven across its rink and into the ditch: the view
            // follows it and stays on the rink; the panel stands still.
            const int lefts[] = {strip.left, jackHome(rink), strip.right() - kJackSize};
            for (int left : lefts)
                for (int top : {kJackDitchTop, 2600, 4000}) {
                    g.state().jack.left = left;
                    g.state().jack.top = top;
                    g.syncView();
                    QCOMPARE(head->geometry(), panel);
                    const head::Area v = head->view();
                    QVERIFY(v.left >= strip.left && v.right() <= strip.right());
                    QVERIFY(head::inView(v, g.state().jack, kJackSize, kJackSize));
                }
        }
    }

    // The jack in the ditch brings the ditch into the view: the bank shows
    // at the top of the picture where turf showed before.
    void theJackInTheDitchShowsTheDitch()
    {
        Green g;
        g.show();
        startFours(g, 3, 2600);
        HeadView* head = g.headView();
        head->setOn(true);
        const QPointF top(HeadView::kFrame + 40, HeadView::kFrame + 10);
        const auto sandy = [](QColor c) { return c.red() > 170 && c.green() > 160 && c.blue() > 120; };
        QVERIFY(!sandy(pictureOf(head).at(top)));
        g.state().jack.top = kJackDitchTop;
        g.syncView();
        QTest::qWait(timings::kHeadFrameMs + 20);
        QVERIFY(head::showsDitch(head->view()));
        QCOMPARE(head->view().top, head::kShownTop);
        QVERIFY(sandy(pictureOf(head).at(top)));
        // The jack drawn where it lies, in the ditch's band.
        QVERIFY(away(pictureOf(head).at(head->spotOf(g.state().jack.left, g.state().jack.top, kJackSize, kJackSize)
                                            .center()),
                     QColor(246, 246, 238)) < 40);
        saveShot(head, QStringLiteral("ditch"));
    }

    // A bowl that stops short of the view costs the panel no picture while it
    // runs; one that runs into the head is drawn as it goes, and where it rests.
    void runningBowlsAreDrawnOnlyInView()
    {
        Green g;
        g.show();
        startFours(g, 2, 2600);
        HeadView* head = g.headView();
        head->setOn(true);
        QTest::qWait(50);
        const QPoint panel = head->pos();
        // The pictures the panel made while the bowl ran (a copy of the last
        // one when the green is drawn again is none).
        const auto run = [&](int weight, int offset) {
            const int before = head->pictures();
            int during = before;
            g.startRun(testing::aimed(2, weight, offset));
            if (!kestamo::test::waitFor([&] {
                    if (g.running()) {
                        during = head->pictures();
                        // No distance while it runs, not the last one as if it held.
                        if (head->distanceLines() != QStringList({QString(), QString()}))
                            return false;
                    }
                    return !g.running() && g.state().Busy == 0;
                }, 20000))
                return -1;
            return during - before;
        };

        // Paced, so that the panel is drawn between the steps. The one
        // picture is the distances put away as the bowl leaves.
        g.setRunPace(0.2);
        QCOMPARE(run(12, -120), 1);
        QVERIFY(!head::inView(head->view(), g.state().bowl(boxOfSlot(1, 1)), kBowlWidth, kBowlHeight));
        QCOMPARE(head->pos(), panel);

        QVERIFY(run(29, 205) > 0);
        const Piece& rested = g.state().bowl(boxOfSlot(2, 1));
        QVERIFY(head::inView(head->view(), rested, kBowlWidth, kBowlHeight));
        QCOMPARE(head->pos(), panel);
        QTest::qWait(timings::kHeadFrameMs + 20);
        const Picture pic = pictureOf(head);
        const QPointF centre = head->spotOf(rested.left, rested.top, kBowlWidth, kBowlHeight).center();
        QVERIFY(away(pic.at(centre + QPointF(0, 6)), colourOfCode(g.state().Lab2)) < 40);
        QCOMPARE(head->distanceLines().size(), 2);
        QVERIFY(head->distanceLines()[1].endsWith(QStringLiteral(" cm")));
    }

    // Each row of the legend names its side, the mode's names when it gives
    // them; the marks, on the bowls and in the legend, read on every colour:
    // side 1's chalk dot and side 2's chalk ring stand out from the body.
    void theLegendNamesTheSidesAndTheMarksReadOnEveryColour()
    {
        for (int code = 1; code <= 8; ++code) {
            const int other = code % 8 + 1;
            Green g;
            g.show();
            startMatch(g, Format::pairs, 2, code, other);
            HeadView* head = g.headView();
            head->setOn(true);
            layTwo(g, QPoint(-150, 0), QPoint(150, 60));
            QCOMPARE(head->sideNames(), QStringList({QStringLiteral("Player 1"), QStringLiteral("Player 2")}));
            g.setSideNames(QStringLiteral("Alice"), QString());
            QCOMPARE(head->sideNames(), QStringList({QStringLiteral("Alice"), QStringLiteral("Player 2")}));
            QTest::qWait(timings::kHeadFrameMs + 20);
            const Picture pic = pictureOf(head);
            if (code == 1)
                saveShot(head, QStringLiteral("pairs-legend"));
            const QString where = QStringLiteral("colours %1 and %2").arg(code).arg(other);
            const MatchState& s = g.state();
            for (int side = 1; side <= 2; ++side) {
                const QColor body = colourOfCode(side == 1 ? code : other);
                const auto stands = [&](QColor p) { return away(p, body) > 150; };
                const QPointF onBowl = drawnCentre(head->view(), s.bowl(boxOf(side, 0)));
                const QString what = where + QStringLiteral(" side %1").arg(side);
                if (side == 1) {
                    QVERIFY2(stands(pic.at(onBowl)), qPrintable(what + " on the bowl " + pic.at(onBowl).name()));
                    QVERIFY2(stands(pic.at(legendMark(0))),
                             qPrintable(what + " in the legend " + pic.at(legendMark(0)).name()));
                } else {
                    QVERIFY2(pic.near(onBowl + QPointF(4, 0), 1.0, stands), qPrintable(what + " on the bowl"));
                    QVERIFY2(pic.near(legendMark(1) + QPointF(2.6, 0), 1.0, stands),
                             qPrintable(what + " in the legend"));
                    // Hollow: the body shows in the middle.
                    QVERIFY2(away(pic.at(onBowl), body) < 40, qPrintable(what));
                }
            }
        }
    }

    // A bowl level with the head beyond the view's side, and one its edge
    // would cut, show as arrows on that edge in their side's colour; no
    // sliver of a bowl is drawn at the edge.
    void bowlsBesideTheViewShowAsArrows()
    {
        for (const Format format : {Format::pairs, Format::fours}) {
            Green g;
            g.show();
            startMatch(g, format, 3, 4, 8);
            HeadView* head = g.headView();
            head->setOn(true);
            // Side 1's far out to the left, level with the jack; side 2's
            // centre just inside the right edge.
            layTwo(g, QPoint(-700, 30), QPoint(255, -90));
            const head::Area v = head->view();
            const MatchState& s = g.state();
            const head::Shown left = head::showBowl(v, s.bowl(boxOf(1, 0)), kBowlWidth, kBowlHeight);
            const head::Shown right = head::showBowl(v, s.bowl(boxOf(2, 0)), kBowlWidth, kBowlHeight);
            QVERIFY(left.arrow && left.edge == head::Edge::left);
            QVERIFY(right.arrow && right.edge == head::Edge::right);
            QTest::qWait(timings::kHeadFrameMs + 20);
            const Picture pic = pictureOf(head);
            saveShot(head, format == Format::fours ? QStringLiteral("fours-arrows") : QStringLiteral("pairs-arrows"));
            const auto inColour = [&](int code) { return [&, code](QColor p) { return away(p, colourOfCode(code)) < 40; }; };
            const QPointF leftTip = head->spotOf(left.x, left.y, 0, 0).topLeft();
            const QPointF rightTip = head->spotOf(right.x, right.y, 0, 0).topLeft();
            QVERIFY(pic.near(leftTip + QPointF(6, 0), 1.5, inColour(4)));
            QVERIFY(pic.near(rightTip - QPointF(6, 0), 1.5, inColour(8)));
            // Where the cut bowl's body would have shown, above its arrow, turf.
            QVERIFY(!pic.near(rightTip + QPointF(-3, -9), 1.0, inColour(8)));
        }
    }

    // Boxes shown while a match is on stand clear of the match rink and of
    // the head up close, over the rinks not in use, on a 1024 x 768 screen,
    // in singles and fours on every rink.
    void boxesStandClearOfTheMatchRinkAndTheHead()
    {
        MessageBox::setAnswerer({});
        for (const Format format : {Format::singles, Format::fours})
            for (int rink = 1; rink <= 4; ++rink)
                for (const bool headOn : {true, false}) {
                    Green g;
                    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
                    g.move(screen.center() - g.rect().center());
                    g.show();
                    QVERIFY(QTest::qWaitForWindowExposed(&g));
                    startMatch(g, format, rink, 1, 5);
                    g.headView()->setOn(headOn);
                    QRect box;
                    QPixmap boxPicture;
                    QTimer::singleShot(0, &g, [&] {
                        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                            box = shown->frameGeometry();
                            boxPicture = shown->grab();
                            shown->accept();
                        }
                    });
                    MessageBox::show(g.window(), QStringLiteral("  End Completed..."),
                                     QStringLiteral("This end has now been completed!!"));
                    const QString where = QStringLiteral("%1 rink %2 head %3 box %4,%5 %6x%7")
                                              .arg(int(format)).arg(rink).arg(headOn)
                                              .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
                    QVERIFY2(box.isValid(), qPrintable(where));
                    if (!qEnvironmentVariableIsEmpty("KESTAMO_HEAD_SHOTS")) {
                        // The green as the player sees it, the box over it.
                        QPixmap shot = g.grab();
                        QPainter(&shot).drawPixmap(box.topLeft() - g.mapToGlobal(QPoint(0, 0)), boxPicture);
                        shot.save(QDir(qEnvironmentVariable("KESTAMO_HEAD_SHOTS"))
                                      .filePath(QStringLiteral("box-%1-rink%2-head%3.png").arg(int(format)).arg(rink).arg(headOn)));
                    }
                    const head::Area strip = head::rinkStrip(rink);
                    const QRect matchRink(g.mapToGlobal(QPoint(px(strip.left), 0)), QSize(px(strip.width), g.height()));
                    QVERIFY2(!box.intersects(matchRink), qPrintable(where));
                    if (headOn) {
                        const QRect panel(g.mapToGlobal(g.headView()->pos()), g.headView()->size());
                        QVERIFY2(!box.intersects(panel), qPrintable(where));
                    }
                    QVERIFY2(screen.contains(box), qPrintable(where));
                    // On the green wherever it has room.
                    QVERIFY2(QRect(g.mapToGlobal(QPoint(0, 0)), g.size()).contains(box), qPrintable(where));
                }
        MessageBox::setAnswerer([](const QString&, const QString&, BoxButtons) { return BoxAnswer::Ok; });
    }

    // Off, the green is the original one; the panel never takes the keyboard
    // nor a click from the green.
    void offLeavesTheGreenAsItWasAndKeysStayWithTheGreen()
    {
        Green g;
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        startFours(g, 1, 2600);
        HeadView* head = g.headView();
        head->setOn(true);
        g.setFocus();
        // Through the window, which hands the click to what lies under it.
        QTest::mouseClick(g.windowHandle(), Qt::LeftButton, {}, head->geometry().center());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&g));
        const int aim = g.state().Ang4;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(g.state().Ang4 != aim);

        const QImage shown = g.grab().toImage();
        head->setOn(false);
        QVERIFY(head->isHidden());
        const QImage plain = g.grab().toImage();
        QVERIFY(plain != shown);
        // Exactly the green without it: a green that never had it on.
        Green never;
        never.show();
        startFours(never, 1, 2600);
        QTest::keyClick(&never, Qt::Key_Left);
        QCOMPARE(never.grab().toImage(), plain);

        // Nothing on the green, nothing shown even when on.
        head->setOn(true);
        g.clearGreen();
        QVERIFY(head->isHidden());
    }
};

// On the offscreen platform, a 1024 x 768 screen (twice that under
// QT_SCALE_FACTOR=2, so Large Window has the same room).
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && dir.isValid()) {
        const int n = qMax(1, qRound(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble()));
        QFile f(dir.filePath(QStringLiteral("screen.json")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                        .arg(1024 * n)
                        .arg(768 * n)
                        .toUtf8());
            f.close();
            qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + f.fileName()).toUtf8());
        }
    }
    QApplication app(argc, argv);
    HeadWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "head_window_test.moc"
