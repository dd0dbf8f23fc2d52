#pragma once
// One person's seasons written into a data folder by the career files'
// own operations, the ones the tournament window calls.
#include <array>
#include <functional>
#include <optional>

#include "platform/Random.h"
#include "season/Season.h"
#include "store/DataStore.h"

namespace kestamo::season {

// The career files of one data folder as the season's events reach them.
// The first season start writes `currentYear`; later ones count on from the record.
class StoreCareer : public CareerEvents {
public:
    StoreCareer(store::DataStore& store, std::optional<int> currentYear) : store_(store), year_(currentYear) {}

    void seasonStart() override;
    void positionSpend() override;
    void titleRecord(const std::vector<std::string>& lines) override;
    void seasonArchive() override;

private:
    store::DataStore& store_;
    std::optional<int> year_;
};

struct CareerTally {
    int seasons = 0;                     // seasons played to their Season Over
    std::array<int, kLevels> titles{};   // finals the person won, by level
    std::array<int, kLevels> runnersUp{};  // finals the person lost
    int greenRetries = 0;
    bool stuck = false;                  // a season stopped at a match nobody could decide
};

// Plays `seasons` seasons into the folder; stops at a season that cannot be
// finished, which is then left open as an interrupted run would leave it.
// `each` sees every season as it ends. Store failures are thrown as StoreError.
CareerTally playCareer(store::DataStore& store, int seasons, std::optional<int> currentYear, Random& rng,
                       const GreenMatch& green, const std::function<void(const PersonSeason&)>& each = {});

}  // namespace kestamo::season
