#include "green/HeadRules.h"

#include <algorithm>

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

int panelRink(int matchRink)
{
    return matchRink <= 2 ? matchRink + 1 : matchRink - 1;
}

}  // namespace kestamo::green::head
