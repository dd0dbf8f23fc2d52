#pragma once

class QWidget;

namespace kestamo {

// Raises a window that has just been shown and gives it the keyboard, once
// the show has been handled. Without a window manager nothing else would.
void bringToFront(QWidget* window);

}  // namespace kestamo
