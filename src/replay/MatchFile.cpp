/*
 * Turns a match log into line-based text and reads such text back under strict checks.
 * writeMatchText emits a header (magic word and version, format, shots, interact, rink, first, two
 * side lines), then for each end an "end" line, its "bowl" lines and a "digest" line if it has
 * one, and finally a "close" line with the counts. Reader walks the text once, line by line, and
 * stops at the first fault, reporting that line's number. saveMatchFile writes through a ".part"
 * file and a rename; loadMatchFile reads a whole file and puts its path before any error.
 */
#include "replay/MatchFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "green/DeliveryRule.h"
#include "green/Match.h"
#include "green/MatchDraws.h"
#include "green/PlayerName.h"

namespace kestamo::replay {

namespace {

// The first word of the first line; the second word is the version.
constexpr std::string_view kMagic = "kestamo-match";
// The most draws one bowl line may carry.
constexpr std::size_t kMaxDraws = 100000;

// Splits on spaces only: runs of spaces collapse, and leading and trailing spaces give no empty
// words, so "  a  b " gives {"a", "b"}. Tabs stay inside words, and each view points into `line`,
// whose text must outlive them.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be a number in low..high inclusive: "12x" fails because from_chars stops
// early, "+5" fails because from_chars takes no plus sign, and a value too big for int fails with
// result_out_of_range.
std::optional<int> number(std::string_view w, int low, int high)
{
    int v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc{} || end != w.data() + w.size() || v < low || v > high)
        return std::nullopt;
    return v;
}

// Exactly 64 lower-case hex digits, the form sha256Hex writes; upper-case digits are refused.
bool goodDigest(std::string_view d)
{
    if (d.size() != 64)
        return false;
    for (const char c : d)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Reads the lines in order; the first fault stops it.
class Reader {
public:
    // Keeps only a view, so the text must outlive the Reader.
    explicit Reader(std::string_view text) : text_(text) {}

    MatchFileRead read()
    {
        MatchFileRead out;
        MatchLog log;
        // The header is read before the body; on a fault the log is dropped and only "line N:
        // reason" is returned.
        if (!header(log) || !body(log)) {
            out.error = "line " + std::to_string(lineNo_) + ": " + error_;
            return out;
        }
        out.log = std::move(log);
        return out;
    }

private:
    // The next line without its end; false at the end of the text or when
    // the last line was cut off before its line end.
    bool next(std::string_view& line)
    {
        // Counted before anything is checked, so a text that ends too soon is reported at the line
        // after its last one.
        ++lineNo_;
        if (pos_ >= text_.size())
            return bad("the file ends here: it is cut short");
        const std::size_t nl = text_.find('\n', pos_);
        // Every line, the last included, must end in '\n'; writeMatchText always writes one.
        if (nl == std::string_view::npos)
            return bad("the line has no end: the file is cut short");
        line = text_.substr(pos_, nl - pos_);
        // Strips a carriage return, so text with CRLF line ends reads the same.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos_ = nl + 1;
        return true;
    }
    // Returns false so that callers can write `return bad(...)`.
    bool bad(std::string why)
    {
        error_ = std::move(why);
        return false;
    }
    // A line "key value" whose value is a number in a range.
    bool keyNumber(std::string_view key, int low, int high, int& into)
    {
        std::string_view line;
        if (!next(line))
            return false;
        const auto w = words(line);
        if (w.size() != 2 || w[0] != key)
            return bad("expected '" + std::string(key) + "' and a number");
        const auto v = number(w[1], low, high);
        if (!v)
            return bad(std::string(key) + " must be from " + std::to_string(low) + " to " + std::to_string(high));
        into = *v;
        return true;
    }

    bool header(MatchLog& log)
    {
        std::string_view line;
        if (!next(line))
            return false;
        const auto w = words(line);
        if (w.size() != 2 || w[0] != kMagic)
            return bad("not a Kestamo match file");
        // Any version from 1 up to kMatchFileVersion is read; a higher one is refused with both
        // numbers.
        const auto version = number(w[1], 1, 1000000);
        if (!version)
            return bad("the version is not a number");
        if (*version > kMatchFileVersion)
            return bad("version " + std::to_string(*version) + " is newer than this program reads (" +
                       std::to_string(kMatchFileVersion) + ")");
        LogSettings& st = log.settings;

        if (!next(line))
            return false;
        const auto f = words(line);
        const auto format = f.size() == 2 && f[0] == "format" ? green::formatOfWord(f[1]) : std::nullopt;
        if (!format)
            return bad("expected 'format' and singles, pairs, triples or fours");
        st.format = *format;
        if (!keyNumber("shots", 1, 25, st.shotsToWin))
            return false;
        if (!next(line))
            return false;
        const auto i = words(line);
        if (i.size() != 2 || i[0] != "interact" || (i[1] != "yes" && i[1] != "no"))
            return bad("expected 'interact' and yes or no");
        st.interact = i[1] == "yes";
        if (!keyNumber("rink", 1, 4, st.rink) || !keyNumber("first", 1, 2, st.first))
            return false;
        // Side 1 must come before side 2.
        return side(1, st.side1) && side(2, st.side2);
    }

    // "side N code C colour K name NAME", the name to the end of the line.
    bool side(int n, LogSide& into)
    {
        std::string_view line;
        if (!next(line))
            return false;
        // Unlike the other lines, this prefix must match with single spaces, as in "side 1 code 3
        // colour 2 name Ann".
        const std::string head = "side " + std::to_string(n) + " code ";
        if (line.substr(0, head.size()) != head)
            return bad("expected '" + head + "'");
        std::string_view rest = line.substr(head.size());
        // The first " name " ends the code and colour part; the name is everything after it, so it
        // may hold spaces and even " name ".
        const std::size_t nameAt = rest.find(" name ");
        if (nameAt == std::string_view::npos)
            return bad("expected a code, 'colour', a colour and 'name'");
        const auto w = words(rest.substr(0, nameAt));
        const auto code = w.size() == 3 ? number(w[0], 1, 12) : std::nullopt;
        const auto colour = w.size() == 3 && w[1] == "colour" ? number(w[2], 1, 8) : std::nullopt;
        if (!code || !colour)
            return bad("the code must be from 1 to 12 and the colour from 1 to 8");
        // 6 is the length of " name "; any further leading spaces stay in the name and go to
        // goodName.
        const std::string_view name = rest.substr(nameAt + 6);
        if (!green::goodName(name, green::kMaxSideName))
            return bad("the name must be " + green::nameRuleWords(green::kMaxSideName));
        into = {*code, std::string(name), *colour};
        return true;
    }

    bool body(MatchLog& log)
    {
        // The number of bowls a finished end must have in this format.
        const int slots = green::lastSlot(log.settings.format);
        int slot = 0;  // last slot read in the current end
        for (;;) {
            std::string_view line;
            if (!next(line))
                return false;
            const auto w = words(line);
            if (w.empty())
                return bad("an empty line");
            const int ends = static_cast<int>(log.ends.size());
            if (w[0] == "end") {
                // A new end may start only once the previous end has its digest.
                if (ends > 0 && log.ends.back().digest.empty())
                    return bad("end " + std::to_string(ends) + " has no digest before the next end");
                const int low = green::kStartJackLow;
                // The first end allows kStartJackSpan jack tops and later ends kEndJackSpan, each
                // counting up from kStartJackLow; with a low of L and a span of S the range is L
                // to L+S-1.
                const int high = low + (ends == 0 ? green::kStartJackSpan : green::kEndJackSpan) - 1;
                // The end number must be exactly one past the ends read so far, so ends run 1, 2,
                // 3 with no gaps.
                const auto k = w.size() == 4 ? number(w[1], ends + 1, ends + 1) : std::nullopt;
                const auto jack = w.size() == 4 && w[2] == "jack" ? number(w[3], low, high) : std::nullopt;
                if (!k || !jack)
                    return bad("expected 'end " + std::to_string(ends + 1) + " jack' and a jack top from " +
                               std::to_string(low) + " to " + std::to_string(high));
                log.ends.push_back({*jack, {}});
                slot = 0;
            } else if (w[0] == "bowl") {
                // A bowl belongs to the open end: after its "end" line and before its digest.
                if (ends == 0 || !log.ends.back().digest.empty())
                    return bad("a bowl outside an end");
                if (w.size() < 7 || w[6] != "draws")
                    return bad("expected 'bowl', end, slot, side, weight, aim and 'draws'");
                const auto e = number(w[1], ends, ends);
                // Slots must run 1, 2, 3 within an end; slot + 1 > slots refuses one bowl too
                // many, and a non-empty refusal from the delivery rule refuses the weight and aim
                // pair.
                const auto s = number(w[2], slot + 1, slot + 1);
                const auto side = number(w[3], 1, 2);
                const auto weight = number(w[4], green::kMinWeight, green::kMaxWeight);
                const auto aim = number(w[5], -green::kMaxAim, green::kMaxAim);
                if (!e || !s || !side || !weight || !aim || slot + 1 > slots ||
                    !green::deliveryRefusal(*weight, *aim).empty())
                    return bad("bowl " + std::to_string(slot + 1) + " of end " + std::to_string(ends) +
                               " must follow the last, with side 1 or 2, " + green::deliveryRuleWords());
                // Safe to subtract, because at least seven words were checked above; the count
                // left is the number of draws.
                if (w.size() - 7 > kMaxDraws)
                    return bad("too many draws");
                LoggedDelivery d{ends, *s, *side, *weight, *aim, {}};
                for (std::size_t j = 7; j < w.size(); ++j) {
                    const auto v = number(w[j], 0, 1000000);
                    if (!v)
                        return bad("draw " + std::to_string(j - 6) + " is not a whole number");
                    d.draws.push_back(*v);
                }
                log.deliveries.push_back(std::move(d));
                // The slot just read becomes the one the next bowl must follow.
                slot = *s;
            } else if (w[0] == "digest") {
                if (ends == 0 || !log.ends.back().digest.empty())
                    return bad("a digest outside an end");
                if (w.size() != 3 || !number(w[1], ends, ends) || !goodDigest(w[2]))
                    return bad("expected 'digest " + std::to_string(ends) + "' and 64 hex digits");
                // The digest closes the end, so all of its slots must have been bowled.
                if (slot != slots)
                    return bad("end " + std::to_string(ends) + " has " + std::to_string(slot) + " bowls of " +
                               std::to_string(slots));
                log.ends.back().digest = std::string(w[2]);
            } else if (w[0] == "close") {
                const auto d = w.size() == 3 ? number(w[1], 0, 100000000) : std::nullopt;
                const auto e = w.size() == 3 ? number(w[2], 0, 100000000) : std::nullopt;
                // Both counts must equal what was read, which catches a file whose middle lines
                // were lost. The last end may lack its digest, since a match may stop within an
                // end.
                if (!d || !e || *d != static_cast<int>(log.deliveries.size()) || *e != ends)
                    return bad("the file should close with 'close " + std::to_string(log.deliveries.size()) +
                               " " + std::to_string(ends) + "': a part is missing");
                if (ends == 0)
                    return bad("the match has no end");
                // Nothing may follow the close line; the count is raised so that the error names
                // the line after it.
                if (pos_ != text_.size()) {
                    ++lineNo_;
                    return bad("text after the closing line");
                }
                return true;
            } else {
                return bad("unknown line '" + std::string(w[0]) + "'");
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int lineNo_ = 0;
    std::string error_;
};

}  // namespace

// Deliveries are written under each end while their end number matches, so they must be ordered by
// end, as LogRecorder appends them.
std::string writeMatchText(const MatchLog& log)
{
    const LogSettings& st = log.settings;
    std::ostringstream out;
    out << kMagic << ' ' << kMatchFileVersion << '\n'
        << "format " << green::rulesOf(st.format).word << '\n'
        << "shots " << st.shotsToWin << '\n'
        << "interact " << (st.interact ? "yes" : "no") << '\n'
        << "rink " << st.rink << '\n'
        << "first " << st.first << '\n';
    int n = 1;
    for (const LogSide* s : {&st.side1, &st.side2})
        out << "side " << n++ << " code " << s->code << " colour " << s->colour << " name " << s->name << '\n';
    std::size_t d = 0;
    for (std::size_t e = 0; e < log.ends.size(); ++e) {
        const int endNo = static_cast<int>(e) + 1;
        out << "end " << endNo << " jack " << log.ends[e].jackTop << '\n';
        for (; d < log.deliveries.size() && log.deliveries[d].end == endNo; ++d) {
            const LoggedDelivery& b = log.deliveries[d];
            out << "bowl " << b.end << ' ' << b.slot << ' ' << b.side << ' ' << b.weight << ' ' << b.aim
                << " draws";
            for (const int v : b.draws)
                out << ' ' << v;
            out << '\n';
        }
        // An end that was never finished has no digest and so no digest line.
        if (!log.ends[e].digest.empty())
            out << "digest " << endNo << ' ' << log.ends[e].digest << '\n';
    }
    out << "close " << log.deliveries.size() << ' ' << log.ends.size() << '\n';
    return out.str();
}

MatchFileRead readMatchText(std::string_view text)
{
    return Reader(text).read();
}

std::string saveMatchFile(const std::string& path, const MatchLog& log)
{
    // The temporary sits beside the target, so the rename stays on the same file system.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return temp + ": " + std::strerror(errno);
        out << writeMatchText(log);
        // Flushed so that a failed write shows in the stream state before the file is renamed.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return temp + ": the write failed";
        }
    }
    // On failure the temporary is removed and the error names the target path.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        return path + ": " + why;
    }
    // An empty string means success.
    return {};
}

MatchFileRead loadMatchFile(const std::string& path)
{
    MatchFileRead out;
    // Binary mode keeps any carriage returns for the reader to strip.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = path + ": " + std::strerror(errno);
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The read result replaces `out`; an error becomes "path: line N: reason".
    out = readMatchText(text.str());
    if (!out.log)
        out.error = path + ": " + out.error;
    return out;
}

}  // namespace kestamo::replay
