/*
 * Judges the shots box's text and turns colour codes into names and back, both through the green's
 * colour table. colourCode asks colourName for each code from 1 to kColours in turn.
 */
#include "setup/Choices.h"

#include "green/Colours.h"

namespace kestamo::setup {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool shotsToWinValid(std::string_view text) {
    if (text.empty() || text.size() > 2) return false;
    if (!digit(text[0]) || text[0] == '0') return false;
    if (text.size() == 1) return true;
    if (!digit(text[1])) return false;
    // Two digits pass when the first is 1, or when it is 2 and the second is 0 to 5. So "25"
    // passes and "26" does not.
    if (text[0] == '1') return true;
    return text[0] == '2' && text[1] <= '5';
}

const char* colourName(int code) {
    const green::BowlColour* c = green::bowlColour(code);
    // The table's names are literals, so their data ends with a NUL.
    return c ? c->name.data() : nullptr;
}

std::optional<int> colourCode(std::string_view name) {
    for (int code = 1; code <= kColours; ++code) {
        if (name == colourName(code)) return code;
    }
    return std::nullopt;
}

}  // namespace kestamo::setup
