/*
 * gtest cases pin two start-up rules that run without a window. screenAdvice turns a screen size
 * into the advice box's title and lines. chooseDataPrefix turns an XDG_DATA_HOME value and a home
 * folder into the data folder, an error, or a note that the folder moved. DataPrefixTest gives
 * every prefix test a fresh folder under the system temp directory, with a "home" folder inside
 * it, and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../store/Unprivileged.h"
#include "store/DataPrefix.h"
#include "startup/ScreenAdvice.h"

using namespace kestamo;
namespace fs = std::filesystem;

TEST(ScreenAdvice, ShortOrLongBySize)
{
    struct Case { int w, h; bool isShort; };
    // The table pins the boundary. A width of 800 or a height of 600 gives the short advice even
    // when the other side is large, while 1024x768, 1920x1080 and 799x601 get the long advice.
    const Case cases[] = {{800, 600, true}, {800, 1024, true}, {1920, 600, true},
                          {1024, 768, false}, {1920, 1080, false}, {799, 601, false}};
    for (const auto& c : cases) {
        const ScreenAdvice a = screenAdvice(c.w, c.h);
        EXPECT_EQ(a.title == "  Important!!", c.isShort) << c.w << "x" << c.h;
        // The short advice has 3 lines and the long one has 9.
        EXPECT_EQ(a.lines.size(), c.isShort ? 3u : 9u) << c.w << "x" << c.h;
        // rfind with position 0 tests whether the line starts with this text. In both advices, the
        // last three lines are the part about errors.
        EXPECT_EQ(a.lines[a.lines.size() - 3].rfind("If you receive any errors while", 0), 0u);
        EXPECT_EQ(a.lines.back(), "and read the 'ErrorSolutions' text file.");
    }
}

TEST(ScreenAdvice, LongAdviceNamesTheSizeInItsTitle)
{
    const ScreenAdvice a = screenAdvice(1024, 768);
    // The long title shows the size as width*height, so 1024x768 becomes "(1024*768)".
    EXPECT_EQ(a.title, "  Your current settings (1024*768)");
    EXPECT_EQ(a.lines[0], "Kestamo has been designed to run with (800*600) Screen");
    EXPECT_EQ(a.lines[2], "");
    EXPECT_EQ(a.lines[3], "To Set: Right Click on desktop, Active desktop, Customize");
    EXPECT_EQ(a.lines[5], "");
}

class DataPrefixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps runs of this program apart. Anything left from an
        // earlier run is removed first.
        tmp = fs::temp_directory_path() / ("kestamo-prefix-" + std::to_string(::getpid()));
        fs::remove_all(tmp);
        fs::create_directories(tmp / "home");
    }
    void TearDown() override
    {
        // The error_code form keeps TearDown from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    fs::path tmp;
};

TEST_F(DataPrefixTest, XdgDataHomeWins)
{
    const auto p = chooseDataPrefix((tmp / "xdg").c_str(), (tmp / "home").c_str());
    // The empty last part gives the folder a trailing separator, which is the form
    // chooseDataPrefix returns.
    EXPECT_EQ(p.folder, tmp / "xdg" / "kestamo" / "");
    EXPECT_TRUE(p.error.empty());
    EXPECT_TRUE(fs::is_directory(p.folder));
}

TEST_F(DataPrefixTest, WithoutXdgTheUsualShareFolder)
{
    // A null, empty or relative XDG_DATA_HOME is each passed over in favour of
    // home/.local/share/kestamo/.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        const auto p = chooseDataPrefix(xdg, (tmp / "home").c_str());
        EXPECT_EQ(p.folder, tmp / "home" / ".local" / "share" / "kestamo" / "");
        EXPECT_TRUE(p.error.empty());
    }
}

TEST_F(DataPrefixTest, UnwritableXdgFallsBackToDotKestamo)
{
    // A plain file where the folder should go cannot become a folder, even for root.
    std::ofstream(tmp / "ro") << "x";
    const auto p = chooseDataPrefix((tmp / "ro").c_str(), (tmp / "home").c_str());
    // The fallback is home/.kestamo/, and choosing it leaves error empty.
    EXPECT_EQ(p.folder, tmp / "home" / ".kestamo" / "");
    EXPECT_TRUE(p.error.empty());
    // The player is told which folder failed and which one is used instead.
    EXPECT_NE(p.moved.find((tmp / "ro" / "kestamo").string()), std::string::npos) << p.moved;
    EXPECT_NE(p.moved.find((tmp / "home" / ".kestamo").string()), std::string::npos) << p.moved;
}

TEST_F(DataPrefixTest, ReadOnlyFolderWithAWritableDataFolderIsKept)
{
    struct Case {
        const char* what;
        mode_t dataMode;
        fs::path expected;
        bool moved;
    };
    // kept is the XDG data folder with a Data folder holding data004. The test makes kept
    // read-only, and the Data folder read-only or not, depending on the case.
    const fs::path kept = tmp / "xdg" / "kestamo";
    const Case cases[] = {
        {"Data writable: the career stays where it is", 0755, kept / "", false},
        {"Data read-only too: elsewhere, and the player is told", 0555, tmp / "home" / ".kestamo" / "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(tmp / "home" / ".kestamo");
        fs::create_directories(kept / "Data");
        std::ofstream(kept / "Data" / "data004") << "True\r\n";
        // The lambda runs as an unprivileged user, since root ignores permission bits. It restores
        // the modes before returning so TearDown can remove the folders. Its result is folder,
        // error and moved, joined by newlines.
        const auto result = kestamo::testing::runUnprivileged(tmp, [&] {
            ::chmod((kept / "Data").c_str(), c.dataMode);
            ::chmod(kept.c_str(), 0555);
            const auto p = chooseDataPrefix((tmp / "xdg").c_str(), (tmp / "home").c_str());
            ::chmod(kept.c_str(), 0755);
            ::chmod((kept / "Data").c_str(), 0755);
            return p.folder.string() + "\n" + p.error + "\n" + p.moved;
        });
        // Where no unprivileged run is possible, the test is skipped rather than failed.
        if (!result.ran) GTEST_SKIP() << "cannot run as an unprivileged user: " << result.why;
        // The result is split at its first two newlines. The middle field, the error, must be
        // empty in both cases.
        const auto firstBreak = result.result.find('\n');
        const auto secondBreak = result.result.find('\n', firstBreak + 1);
        ASSERT_NE(secondBreak, std::string::npos) << result.result;
        EXPECT_EQ(result.result.substr(0, firstBreak), c.expected.string());
        EXPECT_EQ(result.result.substr(firstBreak + 1, secondBreak - firstBreak - 1), "");
        const std::string moved = result.result.substr(secondBreak + 1);
        // A note about the move is written only when the folder really moved. When it does, it
        // names both folders.
        EXPECT_EQ(!moved.empty(), c.moved) << moved;
        if (c.moved) {
            EXPECT_NE(moved.find(kept.string()), std::string::npos) << moved;
            EXPECT_NE(moved.find((tmp / "home" / ".kestamo").string()), std::string::npos) << moved;
        }
        // Probing whether Data is writable leaves no test file behind.
        EXPECT_FALSE(fs::exists(kept / "Data" / ".kestamo-write-test"));
    }
}

TEST_F(DataPrefixTest, NothingUsableIsReportedWithTheFolder)
{
    // A file where the folder should be cannot be made a folder, even by root.
    std::ofstream(tmp / "blocker") << "x";
    // With home also a plain file, no fallback can be made. So there is an error and no note about
    // a move.
    std::ofstream(tmp / "home2") << "x";
    const auto p = chooseDataPrefix((tmp / "blocker").c_str(), (tmp / "home2").c_str());
    EXPECT_FALSE(p.error.empty());
    EXPECT_TRUE(p.moved.empty());
    // Without a home there is no folder at all, never one under the working folder.
    const auto none = chooseDataPrefix(nullptr, nullptr);
    EXPECT_TRUE(none.folder.empty()) << none.folder;
    EXPECT_FALSE(none.error.empty());
    // The error names the XDG folder that failed, blocker/kestamo.
    EXPECT_NE(p.error.find((tmp / "blocker" / "kestamo").string()), std::string::npos) << p.error;
}
