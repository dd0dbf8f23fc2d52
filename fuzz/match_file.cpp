// The match file (.kestamo-match): read whole or refused with its line; an
// accepted file written again reads back the same, and its replay on the
// rules reaches every digest it keeps or is refused with a reason.
#include <charconv>

#include "FuzzCheck.h"
#include "green/MatchState.h"
#include "replay/MatchFile.h"
#include "replay/Replay.h"

namespace kestamo::fuzz {

namespace {

// "line N: why", N from 1 to one past the last line (the file ends there).
void checkRefusal(const std::string& error, std::string_view bytes) {
    constexpr std::string_view head = "line ";
    FUZZ_EXPECT(error.compare(0, head.size(), head) == 0, "a refusal names no line: " + error);
    int n = 0;
    const char* first = error.data() + head.size();
    const char* last = error.data() + error.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    const std::size_t lines = splitLines(bytes).size();
    FUZZ_EXPECT(ec == std::errc{} && n >= 1 && static_cast<std::size_t>(n) <= lines + 1,
                "a refusal names no line of the file: " + error);
    const std::string_view why(end, static_cast<std::size_t>(last - end));
    FUZZ_EXPECT(why.size() > 2 && why.substr(0, 2) == ": ", "a refusal gives no reason: " + error);
}

}  // namespace

void checkMatchFile(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    const replay::MatchFileRead read = replay::readMatchText(bytes);
    if (!read.log) {
        checkRefusal(read.error, bytes);
        return;
    }
    FUZZ_EXPECT(read.error.empty(), "an accepted file came with an error: " + read.error);
    const replay::MatchLog& log = *read.log;

    // Written through the game's own save, loaded back: the same log, and
    // the text it writes is the one it was read from.
    store::DataStore& ds = scratch("match");
    const std::string path = ds.full(std::string("fuzz") + replay::kMatchFileSuffix).string();
    const std::string saved = replay::saveMatchFile(path, log);
    FUZZ_EXPECT(saved.empty(), "saving an accepted file failed: " + saved);
    const replay::MatchFileRead again = replay::loadMatchFile(path);
    FUZZ_EXPECT(again.log.has_value(), "a written file is refused: " + again.error);
    FUZZ_EXPECT(*again.log == log, "a written file reads back different");
    const std::string text = replay::writeMatchText(log);
    FUZZ_EXPECT(fileBytes(ds, std::string("fuzz") + replay::kMatchFileSuffix) == text,
                "the saved file is not the written text");
    FUZZ_EXPECT(replay::writeMatchText(*again.log) == text, "writing a log read back changes its text");

    std::size_t kept = 0;
    for (const auto& e : log.ends)
        kept += e.digest.empty() ? 0 : 1;
    const bool finished = !log.ends.back().digest.empty();

    green::MatchState s;
    const replay::ReplayResult r = replay::replayMatch(log, s);
    if (r.fault) {
        FUZZ_EXPECT(!r.fault->reason.empty(), "a replay stopped without a reason");
        FUZZ_EXPECT(r.fault->end >= 1 && static_cast<std::size_t>(r.fault->end) <= log.ends.size() + 1,
                    "a replay stopped outside the file's ends: " + r.fault->text());
        FUZZ_EXPECT(r.ends.size() < log.ends.size() || !finished,
                    "a replay checked every end and was still refused: " + r.fault->text());
        return;
    }
    // Not refused: every delivery bowled and every kept digest met, no more.
    FUZZ_EXPECT(r.ends.size() == kept, std::to_string(r.ends.size()) + " ends replayed of " +
                                           std::to_string(kept) + " kept");
    FUZZ_EXPECT(r.completed == finished, r.completed ? "a replay won a match the file leaves unfinished"
                                                     : "a replay left unfinished a match the file closes");
    int total1 = 0, total2 = 0;
    for (const auto& e : r.ends) {
        total1 += e.shots1;
        total2 += e.shots2;
    }
    FUZZ_EXPECT(total1 == r.total1 && total2 == r.total2, "the totals are not the ends' shots added");
    const int shots = log.settings.shotsToWin;
    FUZZ_EXPECT(r.completed == (r.total1 >= shots || r.total2 >= shots),
                std::to_string(r.total1) + "-" + std::to_string(r.total2) + " to " + std::to_string(shots) +
                    (r.completed ? " counted a win" : " counted no win"));
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkMatchFile)
