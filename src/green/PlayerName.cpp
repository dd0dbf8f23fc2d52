#include "green/PlayerName.h"

#include <algorithm>
#include <cstdint>

namespace kestamo::green {

namespace {

// The next code point of valid UTF-8 at `at`, moving past it; -1 when the
// bytes there are not one (cut short, overlong, a surrogate, past U+10FFFF).
std::int32_t nextPoint(std::string_view s, std::size_t& at)
{
    const auto b = static_cast<unsigned char>(s[at]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
        ++at;
        return b;
    }
    if ((b & 0xe0) == 0xc0) {
        len = 2;
        cp = b & 0x1f;
    } else if ((b & 0xf0) == 0xe0) {
        len = 3;
        cp = b & 0x0f;
    } else if ((b & 0xf8) == 0xf0) {
        len = 4;
        cp = b & 0x07;
    } else {
        return -1;
    }
    if (at + len > s.size())
        return -1;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[at + k]);
        if ((c & 0xc0) != 0x80)
            return -1;
        cp = (cp << 6) | (c & 0x3f);
    }
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return -1;
    at += len;
    return static_cast<std::int32_t>(cp);
}

struct Range {
    std::int32_t from;
    std::int32_t to;
};

// Controls, format characters (the bidirectional ones among them, which can
// turn the text around them), line and paragraph separators, private use and
// noncharacters: none shows as itself.
constexpr Range kUnprintable[] = {
    {0x0000, 0x001f},   {0x007f, 0x009f},   {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},
    {0x06dd, 0x06dd},   {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x180e, 0x180e},
    {0x200b, 0x200f},   {0x2028, 0x202e},   {0x2060, 0x206f},   {0xe000, 0xf8ff},   {0xfdd0, 0xfdef},
    {0xfeff, 0xfeff},   {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f},
    {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001}, {0xe0020, 0xe007f}, {0xf0000, 0x10ffff},
};

bool printable(std::int32_t cp)
{
    if ((cp & 0xfffe) == 0xfffe)
        return false;  // the noncharacters at the end of every plane
    for (const Range& r : kUnprintable)
        if (cp >= r.from && cp <= r.to)
            return false;
    return true;
}

// The space separators.
bool space(std::int32_t cp)
{
    return cp == 0x20 || cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x202f ||
           cp == 0x205f || cp == 0x3000;
}

}  // namespace

bool goodName(std::string_view utf8, int most)
{
    int count = 0;
    std::int32_t last = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::int32_t cp = nextPoint(utf8, at);
        if (cp < 0 || !printable(cp) || (count == 0 && space(cp)) || ++count > most)
            return false;
        last = cp;
    }
    return count > 0 && !space(last);
}

std::string trimmedName(std::string_view utf8)
{
    std::size_t from = utf8.size(), to = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const std::int32_t cp = nextPoint(utf8, at);
        if (cp < 0)
            return std::string(utf8);  // not text: left for goodName to refuse
        if (!space(cp)) {
            from = std::min(from, start);
            to = at;
        }
    }
    return from < to ? std::string(utf8.substr(from, to - from)) : std::string();
}

std::string nameRuleWords(int most)
{
    return "1 to " + std::to_string(most) +
           " printable characters, without a space at either end or any control or bidirectional character";
}

}  // namespace kestamo::green
