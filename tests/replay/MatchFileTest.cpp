// The match file is read whole or refused whole, with the first bad line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "opponent/GameSimulator.h"
#include "platform/Random.h"
#include "replay/ComputerLog.h"
#include "replay/MatchFile.h"

namespace {

using namespace kestamo;

std::string sampleText()
{
    Random rng(21);
    replay::MatchLog log;
    opponent::GameOptions o;
    o.format = green::Format::triples;
    o.shots = 5;
    replay::playLoggedComputerGame(o, rng, log);
    return replay::writeMatchText(log);
}

// Where line n (from 1) starts.
std::size_t lineStart(const std::string& text, int n)
{
    // For n equal to 1 the loop does not run, and 0 is returned as the start of the first line.
    std::size_t at = 0;
    for (int i = 1; i < n; ++i)
        at = text.find('\n', at) + 1;
    return at;
}

// Keeps everything from the newline that ends line n onward. So `with` must not carry its own
// newline, and line n must end in '\n'.
std::string replaceLine(const std::string& text, int n, const std::string& with)
{
    const std::size_t a = lineStart(text, n);
    return text.substr(0, a) + with + text.substr(text.find('\n', a));
}

TEST(MatchFile, RoundTripsAndAcceptsCrLf)
{
    const std::string text = sampleText();
    // The result holds an optional log and an error text. The error text is the one streamed when
    // the check fails.
    const auto read = replay::readMatchText(text);
    ASSERT_TRUE(read.log) << read.error;
    EXPECT_EQ(replay::writeMatchText(*read.log), text);
    std::string crlf;
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto again = replay::readMatchText(crlf);
    ASSERT_TRUE(again.log) << again.error;
    EXPECT_EQ(*again.log, *read.log);
}

TEST(MatchFile, RefusesADamagedTruncatedForeignOrNewerFileNamingTheLine)
{
    const std::string text = sampleText();
    // The sample ends with a newline, so this count is also the number of the last line.
    // lineStart(text, lines) relies on that.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const int firstBowl = 10;  // after the header and "end 1 jack"
    ASSERT_EQ(text.substr(lineStart(text, firstBowl), 7), "bowl 1 ");
    const std::string lastLine = text.substr(lineStart(text, lines));
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // the start of the message
    };
    const Case cases[] = {
        {"empty", "", "line 1: "},
        {"foreign", "PK\x03\x04 something else\n", "line 1: not a Kestamo match file"},
        {"newer", replaceLine(text, 1, "kestamo-match 2"), "line 1: version 2 is newer"},
        {"bad format", replaceLine(text, 2, "format quads"), "line 2: "},
        {"shots out of range", replaceLine(text, 3, "shots 26"), "line 3: "},
        {"rink", replaceLine(text, 5, "rink 0"), "line 5: "},
        {"name with a tab", replaceLine(text, 7, "side 1 code 12 colour 1 name A\tB"), "line 7: "},
        {"letter in a weight", replaceLine(text, firstBowl, "bowl 1 1 2 3x 0 draws"), "line 10: "},
        {"slot skipped", replaceLine(text, firstBowl + 1, "bowl 1 3 1 30 0 draws"), "line 11: "},
        {"weight off the meter", replaceLine(text, firstBowl, "bowl 1 1 2 51 0 draws"), "line 10: "},
        {"an aim no player sets", replaceLine(text, firstBowl, "bowl 1 1 2 30 1156 draws"), "line 10: "},
        {"an aim far off", replaceLine(text, firstBowl, "bowl 1 1 2 30 -5000 draws"), "line 10: "},
        {"digest too short", replaceLine(text, firstBowl + 18, "digest 1 abc"), "line 28: "},
        {"unknown line", replaceLine(text, firstBowl + 2, "bonus 1"), "line 12: "},
        {"cut mid-line", text.substr(0, lineStart(text, 20) + 6), "line 20: "},
        {"cut at a line", text.substr(0, lineStart(text, 20)), "line 20: "},
        {"close lost", text.substr(0, lineStart(text, lines)), "line " + std::to_string(lines) + ": "},
        {"close wrong", replaceLine(text, lines, "close 1 1"), "line " + std::to_string(lines) + ": "},
        {"text after close", text + "bowl 9 9 9 9 9 draws\n", "line " + std::to_string(lines + 1) + ": "},
    };
    ASSERT_EQ(text.substr(lineStart(text, firstBowl + 18), 9), "digest 1 ");
    for (const Case& c : cases) {
        const auto read = replay::readMatchText(c.text);
        EXPECT_FALSE(read.log) << c.what;
        // rfind(prefix, 0) can only match at position 0, so a result of 0 means the error starts
        // with the expected prefix.
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.what << ": " << read.error;
    }
}

// A side's name is UTF-8 under the one name rule; a file of ASCII names,
// as every file was before, reads as it did.
TEST(MatchFile, NamesInAnyScriptUnderTheNameRule)
{
    const std::string text = sampleText();
    ASSERT_EQ(text.substr(lineStart(text, 7), 7), "side 1 ");
    struct Case {
        std::string name;
        bool good;
    };
    // Forty x's pass and forty-one fail. A double space inside a name is kept, but a trailing
    // space is refused. So are U+202E, a direction override, and a lone byte that is not valid
    // UTF-8.
    const std::vector<Case> cases{
        {"Zo\xc3\xab", true},
        {"Jos\xc3\xa9 Mar\xc3\xad" "a", true},
        {std::string(40, 'x'), true},
        {"Ann  Lee", true},
        {std::string(41, 'x'), false},
        {"Bob ", false},
        {"Ann\xe2\x80\xae" "eL", false},
        {"Zo\xeb", false},
    };
    for (const Case& c : cases) {
        const std::string named = replaceLine(text, 7, "side 1 code 12 colour 1 name " + c.name);
        const auto read = replay::readMatchText(named);
        EXPECT_EQ(read.log.has_value(), c.good) << c.name << ": " << read.error;
        if (read.log) {
            // An accepted name is kept byte for byte, and writing the log gives back the same
            // text.
            EXPECT_EQ(read.log->settings.side1.name, c.name);
            EXPECT_EQ(replay::writeMatchText(*read.log), named);
        } else {
            EXPECT_EQ(read.error.rfind("line 7: the name must be 1 to 40 printable characters", 0), 0u) << read.error;
        }
    }
}

TEST(MatchFile, SavesThroughATemporaryAndNamesTheFileItRefuses)
{
    // Named after the process id, so runs going at once do not share a folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kestamo-match-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string text = sampleText();
    const auto log = replay::readMatchText(text).log;
    ASSERT_TRUE(log);
    const std::string path = (dir / "a.kestamo-match").string();
    // An empty string means the save succeeded. Otherwise it holds the reason.
    EXPECT_EQ(replay::saveMatchFile(path, *log), "");
    // The temporary that the save goes through must not be left behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    const auto back = replay::loadMatchFile(path);
    ASSERT_TRUE(back.log) << back.error;
    EXPECT_EQ(*back.log, *log);

    // Half the file overwrites the saved one. Loading it must fail, with the error led by the
    // file's path.
    std::ofstream(path, std::ios::trunc) << text.substr(0, text.size() / 2);
    const auto cut = replay::loadMatchFile(path);
    EXPECT_FALSE(cut.log);
    EXPECT_EQ(cut.error.rfind(path + ": line ", 0), 0u) << cut.error;
    // A path through folders that do not exist cannot be saved, and gives a non-empty reason.
    EXPECT_NE(replay::saveMatchFile((dir / "no" / "such" / "b").string(), *log), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
