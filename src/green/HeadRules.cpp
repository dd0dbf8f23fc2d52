#include "green/HeadRules.h"

#include <algorithm>

#include "green/Players.h"

namespace kestamo::green::head {

namespace {
// The strings between the rinks, and the turf's edges at the banks, as the
// green's picture draws them (pixels times 15).
constexpr int kTurfLeft = 120;
constexpr int kStrings[] = {2430, 4740, 7050};
constexpr int kTurfRight = 9345;
constexpr int kPixel = 15;
}  // namespace

Area rinkStrip(int rink)
{
    rink = std::clamp(rink, 1, 4);
    const int left = rink == 1 ? kTurfLeft : kStrings[rink - 2];
    const int right = rink == 4 ? kTurfRight : kStrings[rink - 1];
    return {left, kShownTop, right - left, kTurfBottom - kShownTop};
}

Area viewAround(int rink, const Piece& jack)
{
    const Area strip = rinkStrip(rink);
    // On whole pixels of the green, so that each is drawn as a square of the
    // same size; the strip's edges lie on whole pixels too.
    const auto wholePixel = [](int twips) {
        const int half = kPixel / 2;
        return (twips >= 0 ? twips + half : twips - half) / kPixel * kPixel;
    };
    const int left = wholePixel(jack.left + kJackSize / 2 - kViewWidth / 2);
    const int top = wholePixel(jack.top + kJackSize / 2 - kViewHeight / 2);
    return {std::clamp(left, strip.left, strip.right() - kViewWidth),
            std::clamp(top, strip.top, strip.bottom() - kViewHeight), kViewWidth, kViewHeight};
}

bool inView(const Area& view, const Piece& p, int width, int height)
{
    return p.visible && view.overlaps({p.left, p.top, width, height});
}

Shown showBowl(const Area& view, const Piece& p, int width, int height)
{
    Shown out;
    if (!p.visible)
        return out;
    const Area bowl{p.left, p.top, width, height};
    const bool wholly = bowl.left >= view.left && bowl.right() <= view.right() && bowl.top >= view.top &&
                        bowl.bottom() <= view.bottom();
    if (wholly) {
        out.whole = true;
        return out;
    }
    const int cx = p.left + width / 2;
    const int cy = p.top + height / 2;
    const bool level = cy >= view.top && cy <= view.bottom();
    if (!view.overlaps(bowl) && !level)
        return out;
    out.arrow = true;
    // The edge the centre lies beyond, or, for a centre inside, the edge it is nearest.
    if (cx < view.left || cx > view.right() || cy < view.top || cy > view.bottom()) {
        out.edge = cx < view.left ? Edge::left : cx > view.right() ? Edge::right : cy < view.top ? Edge::top : Edge::bottom;
    } else {
        const int gaps[] = {cx - view.left, view.right() - cx, cy - view.top, view.bottom() - cy};
        out.edge = static_cast<Edge>(std::min_element(std::begin(gaps), std::end(gaps)) - std::begin(gaps));
    }
    const bool side = out.edge == Edge::left || out.edge == Edge::right;
    out.x = out.edge == Edge::left    ? view.left
            : out.edge == Edge::right ? view.right()
                                      : std::clamp(cx, view.left + kArrowInset, view.right() - kArrowInset);
    out.y = side ? std::clamp(cy, view.top + kArrowInset, view.bottom() - kArrowInset)
                 : out.edge == Edge::top ? view.top : view.bottom();
    return out;
}

std::string sideName(const MatchState& s, int side)
{
    if (s.soloEnd)
        return std::string(kPersonName);
    if (s.Play == 2)
        return side == 1 ? "Player 1" : "Player 2";
    if (s.Play == 1 && side == 1 && s.AI1 == kPersonCode)
        return std::string(kPersonName);
    return std::string(gradeName(side == 1 ? s.AI1 : s.AI2));
}

int panelRink(int matchRink)
{
    return matchRink <= 2 ? matchRink + 1 : matchRink - 1;
}

}  // namespace kestamo::green::head
