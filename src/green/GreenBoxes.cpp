// Where a box stands while a match lies on the green: the player wants to
// see the head that decided the end, so the box keeps off it.
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <tuple>
#include <vector>

#include "green/Green.h"
#include "green/HeadRules.h"
#include "green/HeadView.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

namespace kestamo {

namespace {
// Room kept between a box and what it keeps clear of.
constexpr int kGap = 4;
// Candidate places are tried on a grid this fine.
constexpr int kStep = 4;

long long areaOf(const QRect& r)
{
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}
}  // namespace

void Green::offerBoxPlace()
{
    const QWidget* w = window();
    if (w == boxWindow_)
        return;
    MessageBox::setPlacer(boxWindow_, {});
    boxWindow_ = w;
    MessageBox::setPlacer(boxWindow_, [this](QSize frame) { return boxPlace(frame); });
}

std::optional<QPoint> Green::boxPlace(QSize frame) const
{
    const green::MatchState& s = state_;
    const int rink = s.Rink;
    if (!isVisible() || !s.rinkShown || rink < 1 || rink > 4)
        return std::nullopt;
    const QScreen* shown = screen();
    if (!shown)
        return std::nullopt;

    // On the screen, in this green's coordinates moved there.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const auto onScreen = [&](const QRect& r) { return r.translated(origin); };
    const auto stripOf = [&](int r) {
        const green::head::Area a = green::head::rinkStrip(r);
        return QRect(px(a.left), 0, px(a.width), height());
    };

    std::vector<QRect> keepClear{onScreen(stripOf(rink))};
    const std::size_t k = static_cast<std::size_t>(rink - 1);
    const std::vector<const QWidget*> rinkControls{Text.made(2 * k), Text.made(2 * k + 1), Who.made(2 * k),
                                                   Who.made(2 * k + 1), Char.made(2 * k), Char.made(2 * k + 1),
                                                   Power.made(k), Mat.made(k), Textabcd.made(k),
                                                   turnFrame_, positionBoxes_[0], positionBoxes_[1],
                                                   straightHint_};
    for (const QWidget* c : rinkControls)
        if (c && c->isVisible())
            keepClear.push_back(onScreen(c->geometry()));
    bool headShown = headView_ && headView_->isVisible();
    if (headShown)
        keepClear.push_back(onScreen(headView_->geometry()));
    for (QRect& r : keepClear)
        r.adjust(-kGap, -kGap, kGap, kGap);

    // Aimed at the middle of the widest run of rinks not in use.
    const int panelRink = headShown ? green::head::panelRink(rink) : 0;
    QRect widest;
    QRect run;
    for (int r = 1; r <= 5; ++r) {
        if (r <= 4 && r != rink && r != panelRink) {
            run = run.isNull() ? stripOf(r) : run.united(stripOf(r));
            continue;
        }
        if (run.width() > widest.width())
            widest = run;
        run = QRect();
    }
    const QRect home = onScreen(rect());
    const QPoint aim = widest.isNull() ? home.center() : onScreen(widest).center();

    // The place keeping clear of most, then lying most on the green, then
    // nearest the aim; all of the box on the screen.
    const QRect within = shown->availableGeometry();
    std::optional<QPoint> best;
    long long bestCover = 0;
    long long bestOff = 0;
    long long bestFar = 0;
    for (int y = within.top(); y + frame.height() <= within.bottom() + 1; y += kStep) {
        for (int x = within.left(); x + frame.width() <= within.right() + 1; x += kStep) {
            const QRect box(QPoint(x, y), frame);
            long long cover = 0;
            for (const QRect& r : keepClear)
                cover += areaOf(box.intersected(r));
            const long long off = areaOf(box) - areaOf(box.intersected(home));
            const QPoint d = box.center() - aim;
            const long long far = static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
            if (!best || std::tie(cover, off, far) < std::tie(bestCover, bestOff, bestFar)) {
                best = box.topLeft();
                bestCover = cover;
                bestOff = off;
                bestFar = far;
            }
        }
    }
    return best;
}

}  // namespace kestamo
