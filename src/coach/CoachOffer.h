#pragma once
// Learn to Bowl offered once, after the first start's own screens; the
// answer is kept with the player's preferences, so the box never comes again.
class QWidget;

namespace kestamo::coach {

// Asks unless asked before; true when the player wants to learn now.
bool offerToLearn(QWidget* owner);
bool offerAnswered();

}  // namespace kestamo::coach
