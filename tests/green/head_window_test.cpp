// The head up close: a known head laid on the rules and the panel's picture
// of it, where the panel stands, and what it does while bowls run. The same
// cases run at twice the size (Large Window) with QT_SCALE_FACTOR=2.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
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
            if (!QTest::qWaitFor([&] {
                    if (g.running())
                        during = head->pictures();
                    return !g.running() && g.state().Busy == 0;
                }, 20000))
                return -1;
            return during - before;
        };

        // Paced, so that the panel is drawn between the steps.
        g.setRunPace(0.2);
        QCOMPARE(run(12, -120), 0);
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

QTEST_MAIN(HeadWindowTest)
#include "head_window_test.moc"
