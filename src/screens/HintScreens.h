#pragma once
// What the hint window prints: the four hint screens and the about box.
#include <string>
#include <vector>

namespace kestamo::hints {

inline constexpr int kHintX = 360;  // twips, like every position here
inline constexpr int kAboutX = 1160;
inline constexpr int kAbout = 5;

struct Line {
    int x = 0;
    int y = 0;  // top of the text
    std::string text;
    bool bold = false;
    bool operator==(const Line&) const = default;
};

// The lines of screen `view` (1..4 a hint, 5 the about box); nothing for
// any other view. `rink` is the rink of the match, named on the green's hint.
std::vector<Line> screenLines(int view, int rink);

}  // namespace kestamo::hints
