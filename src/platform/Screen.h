#pragma once
#include <QSize>

namespace kestamo {

// The primary screen's size in pixels (800 x 600 when there is no screen).
QSize primaryScreenSize();

}  // namespace kestamo
