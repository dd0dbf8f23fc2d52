#pragma once
// Window positions are kept in twips, 15 to a pixel.

namespace kestamo {

constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips) { return twips / kTwipsPerPixel; }

}  // namespace kestamo
