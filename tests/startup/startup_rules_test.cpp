#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "startup/DataPrefix.h"
#include "startup/ScreenAdvice.h"

using namespace kestamo;
namespace fs = std::filesystem;

TEST(ScreenAdvice, ShortOrLongBySize)
{
    struct Case { int w, h; bool isShort; };
    const Case cases[] = {{800, 600, true}, {800, 1024, true}, {1920, 600, true},
                          {1024, 768, false}, {1920, 1080, false}, {799, 601, false}};
    for (const auto& c : cases) {
        const ScreenAdvice a = screenAdvice(c.w, c.h);
        EXPECT_EQ(a.title == "  Important!!", c.isShort) << c.w << "x" << c.h;
        EXPECT_EQ(a.lines.size(), c.isShort ? 3u : 9u) << c.w << "x" << c.h;
        EXPECT_EQ(a.lines[a.lines.size() - 3].rfind("If you receive any errors while", 0), 0u);
        EXPECT_EQ(a.lines.back(), "and read the 'ErrorSolutions' text file.");
    }
}

TEST(ScreenAdvice, LongAdviceNamesTheSizeInItsTitle)
{
    const ScreenAdvice a = screenAdvice(1024, 768);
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
        tmp = fs::temp_directory_path() / ("kestamo-prefix-" + std::to_string(::getpid()));
        fs::remove_all(tmp);
        fs::create_directories(tmp / "home");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    fs::path tmp;
};

TEST_F(DataPrefixTest, XdgDataHomeWins)
{
    const auto p = chooseDataPrefix((tmp / "xdg").c_str(), (tmp / "home").c_str());
    EXPECT_EQ(p.folder, tmp / "xdg" / "kestamo" / "");
    EXPECT_TRUE(p.error.empty());
    EXPECT_TRUE(fs::is_directory(p.folder));
}

TEST_F(DataPrefixTest, WithoutXdgTheUsualShareFolder)
{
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
    EXPECT_EQ(p.folder, tmp / "home" / ".kestamo" / "");
    EXPECT_TRUE(p.error.empty());
}

TEST_F(DataPrefixTest, NothingUsableIsReportedWithTheFolder)
{
    // A file where the folder should be cannot be made a folder, even by root.
    std::ofstream(tmp / "blocker") << "x";
    std::ofstream(tmp / "home2") << "x";
    const auto p = chooseDataPrefix((tmp / "blocker").c_str(), (tmp / "home2").c_str());
    EXPECT_FALSE(p.error.empty());
    EXPECT_NE(p.error.find((tmp / "blocker" / "kestamo").string()), std::string::npos) << p.error;
}
