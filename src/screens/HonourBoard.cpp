#include "screens/HonourBoard.h"

#include <array>
#include <cstddef>

namespace kestamo::honour {

namespace {

constexpr int kSlots = 7;  // year, then Club to World
constexpr std::array<int, kSlots> kLeftX{50, 510, 1200, 1890, 2580, 3270, 3990};
constexpr std::array<int, kSlots> kRightX{4650, 5110, 5800, 6490, 7180, 7870, 8590};

// A cancellation in the World column would run off the board, so it is
// written further left, over columns that are already filled.
constexpr int kWorldCancelLeft = 2580;
constexpr int kWorldCancelRight = 7870;

// Reads the history line by line; after the first "End" (or past the last
// line) every read gives "End", so a short file simply ends the page.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& lines) : lines_(lines) {}

    const std::string& next() {
        static const std::string end = "End";
        if (ended_ || at_ >= lines_.size()) {
            ended_ = true;
            return end;
        }
        const std::string& line = lines_[at_++];
        if (line == "End") ended_ = true;
        return line;
    }

private:
    const std::vector<std::string>& lines_;
    std::size_t at_ = 0;
    bool ended_ = false;
};

}  // namespace

int countSeasons(const std::vector<std::string>& history) {
    int seasons = 0;
    for (const auto& line : history) {
        if (line == "End") break;
        if (line == "F") ++seasons;
    }
    return seasons;
}

int newestPageStart(int seasons) {
    return seasons > kSeasonsPerPage ? kSeasonsPerPage * ((seasons - 1) / kSeasonsPerPage) : 0;
}

std::vector<Item> pageItems(const std::vector<std::string>& history, int pageStart) {
    std::vector<Item> items;
    if (history.empty()) return items;

    Reader in(history);
    for (int passed = 0; passed < pageStart;) {
        const std::string& line = in.next();
        if (line == "End") break;
        if (line == "F") ++passed;
    }

    int top = kFirstRowTop;
    bool rightHalf = false;
    int slot = 1;
    std::string current;
    bool haveCurrent = false;

    // A damaged block with more records than columns still has its lines
    // read, so the next season lands on its own row; they are not printed.
    const auto print = [&](int x, const std::string& text) {
        if (slot <= kSlots && !text.empty()) items.push_back({x, top, text});
    };
    const auto readName = [&]() -> std::string {
        std::string name = in.next();
        return name == "End" ? std::string() : name;
    };

    for (;;) {
        const int x = slot <= kSlots ? (rightHalf ? kRightX : kLeftX)[slot - 1] : 0;
        if (!haveCurrent) current = in.next();
        haveCurrent = false;

        if (current != "End" && current != "F") {
            if (current == "Season Cancel") {
                int at = x;
                if (at == kLeftX[kSlots - 1]) at = kWorldCancelLeft;
                if (at == kRightX[kSlots - 1]) at = kWorldCancelRight;
                print(at, "Season");
                print(at + kCancelShift, "Cancel!");
            } else if (current == "Runner-Up") {
                print(x, readName());
            } else if (current != "Champion") {
                print(x, current);
            }
            // The Club column holds both finalists.
            if (slot == 2) current = in.next();
            if (current == "Champion") print(x + kChampionShift, readName());
        }
        ++slot;

        if (current == "F") {
            current = in.next();
            haveCurrent = true;
            slot = 1;
            top += kRowStep;
            if (!rightHalf && top > kLastLeftTop) {
                rightHalf = true;
                top = kFirstRowTop;
            } else if (rightHalf && top > kLastRightTop) {
                break;
            }
        }
        if (current == "End") break;
    }
    return items;
}

void Paging::open(const std::vector<std::string>& history) {
    seasons_ = countSeasons(history);
    pageStart_ = newestPageStart(seasons_);
}

bool Paging::back() {
    if (pageStart_ <= 0) return false;
    pageStart_ -= kSeasonsPerPage;
    return true;
}

bool Paging::forward() {
    if (pageStart_ + kSeasonsPerPage >= seasons_) return false;
    pageStart_ += kSeasonsPerPage;
    return true;
}

}  // namespace kestamo::honour
