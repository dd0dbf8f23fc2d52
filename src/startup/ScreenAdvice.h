#pragma once
#include <string>
#include <vector>

namespace kestamo {

struct ScreenAdvice {
    std::string title;
    std::vector<std::string> lines;
};

// The advice given while there is no data folder yet, by the screen's size in pixels.
ScreenAdvice screenAdvice(int width, int height);

}  // namespace kestamo
