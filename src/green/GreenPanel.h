#pragma once
// A panel a mode lays on the green (practice's, a replay's): dressed alike,
// and put over the rink farthest from the one in play, so the green keeps its
// rink, its keys and its score boxes in view.
class QFrame;
class QWidget;

namespace kestamo {

void dressGreenPanel(QFrame& panel);
void placeAwayFromRink(QWidget& panel, int rink, int top);

}  // namespace kestamo
