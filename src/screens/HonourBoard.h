#pragma once
// The honour board's pages: where each text of the history file lands on the
// board, fifty seasons a page, and the paging between pages.
#include <string>
#include <vector>

namespace kestamo::honour {

// All positions in twips.
inline constexpr int kSeasonsPerPage = 50;
inline constexpr int kRowStep = 200;
inline constexpr int kFirstRowTop = 600;
inline constexpr int kLastLeftTop = 5600;   // 26 rows in the left half
inline constexpr int kLastRightTop = 5200;  // 24 rows in the right half
inline constexpr int kChampionShift = 345;
inline constexpr int kCancelShift = 690;

struct Item {
    int x = 0;
    int y = 0;
    std::string text;
    bool operator==(const Item&) const = default;
};

// Seasons in the history: lines "F" before the first "End".
int countSeasons(const std::vector<std::string>& history);

// Seasons before the newest page: 0 for up to 50, 50 for 51..100, and so on.
int newestPageStart(int seasons);

// What the page that begins after `pageStart` seasons prints. `history` holds
// the file's lines up to its "End"; empty when there is no history file.
std::vector<Item> pageItems(const std::vector<std::string>& history, int pageStart);

// Counted afresh at each opening, which shows the newest page.
class Paging {
public:
    void open(const std::vector<std::string>& history);

    // Each returns true when the page changed.
    bool back();
    bool forward();

    int seasons() const { return seasons_; }
    int pageStart() const { return pageStart_; }

private:
    int seasons_ = 0;
    int pageStart_ = 0;
};

}  // namespace kestamo::honour
