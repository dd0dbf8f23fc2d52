#pragma once
// Learn to Bowl offered once, after the first start's own screens; the
// answer is kept with the player's preferences, so the box never comes again.
#include <functional>

class QWidget;

namespace kestamo::coach {

// Asks unless asked before, without blocking the window; `learnNow` when
// the player wants to learn now.
void offerToLearn(QWidget* owner, std::function<void()> learnNow);
bool offerAnswered();

}  // namespace kestamo::coach
