#pragma once
// The head up close: which part of the green it shows, magnified, on which
// rink's turf it stands, how a bowl shows in it and what its legend calls
// the sides. All places are in twips, as the pieces'.
#include <string>

#include "green/BowlRun.h"
#include "green/MatchState.h"

namespace kestamo::green::head {

// A bowl of 5 x 6 pixels is drawn 20 x 24.
inline constexpr int kMagnification = 4;
// The part of the green shown, 36 x 60 of its pixels: as wide as a rink
// allows, and deep, as a head spreads more along the rink than across it.
inline constexpr int kViewWidth = 540;
inline constexpr int kViewHeight = 900;
// The banner covers the green above this; the turf ends at the bottom.
inline constexpr int kShownTop = 900;
inline constexpr int kTurfBottom = 6885;

struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool overlaps(const Area& o) const
    {
        return left < o.right() && o.left < right() && top < o.bottom() && o.top < bottom();
    }
    bool operator==(const Area&) const = default;
};

// Rink 1..4 between its strings, the outer rinks to the bank, from the top
// shown to the turf's bottom.
Area rinkStrip(int rink);

// Centred on the jack's centre to the nearest pixel of the green, then kept
// on the match rink's strip: a jack in the ditch brings the ditch into view.
Area viewAround(int rink, const Piece& jack);

// The ditch lies in the view.
inline bool showsDitch(const Area& view) { return view.top < kDitchTop; }

// Part of a piece of this size lies in the view.
bool inView(const Area& view, const Piece& p, int width, int height);

// How a bowl shows in the view. Wholly in it, it is drawn where it lies. A
// bowl the view's edge would cut, or one level with the view beside it, is
// drawn as an arrow on the nearest edge pointing to it, so no bowl of the
// head is seen cut in two; any other lies away from the head and is not shown.
enum class Edge { left, right, top, bottom };
struct Shown {
    bool whole = false;
    bool arrow = false;
    Edge edge = Edge::left;
    // The arrow's point on the edge, in twips, between its corners.
    int x = 0;
    int y = 0;
};
Shown showBowl(const Area& view, const Piece& p, int width, int height);
// Room an arrow's point keeps from the view's corners, in twips.
inline constexpr int kArrowInset = 45;

// What the legend calls a side: the person, "Player 1" and "Player 2" for
// two people, a computer player by its grade; the person in practice.
std::string sideName(const MatchState& s, int side);

// The rink whose turf holds the panel: next to the match rink, towards the
// middle of the green, and never the rink practice puts its own panel on.
int panelRink(int matchRink);

}  // namespace kestamo::green::head
