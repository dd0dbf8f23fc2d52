#include "setup/Choices.h"

#include <array>

namespace kestamo::setup {

namespace {

constexpr std::array<const char*, kColours> kNames{"Black", "DBlue", "LBlue", "Red",
                                                   "Maroon", "Aqua", "Orange", "Green"};

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool shotsToWinValid(std::string_view text) {
    if (text.empty() || text.size() > 2) return false;
    if (!digit(text[0]) || text[0] == '0') return false;
    if (text.size() == 1) return true;
    if (!digit(text[1])) return false;
    if (text[0] == '1') return true;
    return text[0] == '2' && text[1] <= '5';
}

const char* colourName(int code) {
    if (code < 1 || code > kColours) return nullptr;
    return kNames[static_cast<std::size_t>(code - 1)];
}

std::optional<int> colourCode(std::string_view name) {
    for (int code = 1; code <= kColours; ++code) {
        if (name == colourName(code)) return code;
    }
    return std::nullopt;
}

}  // namespace kestamo::setup
