#pragma once
// Argument reading shared by the commands.
#include <stdexcept>
#include <string>

// A whole decimal number within low..high and nothing else in the text.
inline bool readInt(const std::string& text, long long low, long long high, long long& out)
{
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size() || v < low || v > high)
            return false;
        out = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
