// The history (data003) and every page of the honour board made from it.
#include "FuzzCheck.h"
#include "screens/HonourBoard.h"
#include "store/Career.h"

namespace kestamo::fuzz {

namespace {

// The board's picture in twips (617 x 391 pixels at 15 twips a pixel).
constexpr int kBoardWidth = 9255;
// Every placed text must have x in [0, kBoardWidth) and y in [0, kBoardHeight).
constexpr int kBoardHeight = 5865;

// A row holds the year and six levels, each with at most a champion beside it.
constexpr std::size_t kMostItemsPerPage = honour::kSeasonsPerPage * 2 * 7;

}  // namespace

void checkHistory(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    store::DataStore& ds = scratch();
    putFile(ds, store::kHistory, bytes);

    const auto history = store::readHistory(ds);
    FUZZ_EXPECT(fileBytes(ds, store::kHistory) == bytes, "reading the history changed it");

    const auto lines = splitLines(bytes);
    // The expectation requires a closing "End" even for an empty file, so the history holds at
    // least one entry and `kept` below cannot wrap below zero.
    FUZZ_EXPECT(!history.empty() && history.back() == "End", "the history does not end with its End");
    const std::size_t kept = history.size() - 1;
    FUZZ_EXPECT(kept <= lines.size(), "the history holds more lines than the file");
    // The kept lines must be a prefix of the file's lines, and none of them may itself be "End".
    for (std::size_t i = 0; i < kept; ++i)
        FUZZ_EXPECT(history[i] == lines[i] && history[i] != "End",
                    "history line " + std::to_string(i + 1) + " is not the file's");

    honour::Paging paging;
    paging.open(history);
    const int seasons = paging.seasons();
    FUZZ_EXPECT(seasons >= 0 && seasons <= static_cast<int>(kept), "counted more seasons than lines");
    // The empty body steps back until back() reports no earlier page, so the walk below starts at
    // the first page whatever page open() chose.
    while (paging.back()) {
    }
    FUZZ_EXPECT(paging.pageStart() == 0, "paging back stops short of the first page");

    int pages = 0;
    for (;;) {
        ++pages;
        const int start = paging.pageStart();
        // Every page must start on a multiple of kSeasonsPerPage, and only the first page may
        // start at or past the season count, as it does at 0 when there are no seasons.
        FUZZ_EXPECT(start % honour::kSeasonsPerPage == 0 && (start == 0 || start < seasons),
                    "page start " + std::to_string(start) + " for " + std::to_string(seasons) + " seasons");
        const auto items = honour::pageItems(history, start);
        FUZZ_EXPECT(items.size() <= kMostItemsPerPage, std::to_string(items.size()) + " texts on one page");
        for (const auto& item : items) {
            // A text inside the board with non-empty text goes straight on; the report string is
            // built only for a bad item.
            if (item.x >= 0 && item.x < kBoardWidth && item.y >= 0 && item.y < kBoardHeight && !item.text.empty())
                continue;
            // Appended: GCC 12 warns falsely on "literal" + std::string.
            std::string where(1, '"');
            where.append(item.text.substr(0, 20)).append("\" at ").append(std::to_string(item.x));
            where.append(",").append(std::to_string(item.y)).append(" on the page from season ");
            where.append(std::to_string(start));
            FUZZ_EXPECT(item.x >= 0 && item.x < kBoardWidth && item.y >= 0 && item.y < kBoardHeight,
                        "text off the board: " + where);
            FUZZ_EXPECT(!item.text.empty(), "an empty text placed: " + where);
        }
        // The walk ends when forward() refuses, so `pages` counts each page visited from the
        // first.
        if (!paging.forward()) break;
    }
    // The expected count is seasons divided by kSeasonsPerPage, rounded up, with one page even for
    // zero seasons; with P seasons per page, 2P+1 seasons give three pages.
    const int expected = seasons == 0 ? 1 : (seasons + honour::kSeasonsPerPage - 1) / honour::kSeasonsPerPage;
    FUZZ_EXPECT(pages == expected, std::to_string(pages) + " pages for " + std::to_string(seasons) + " seasons");
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkHistory)
