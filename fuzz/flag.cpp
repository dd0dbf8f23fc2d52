// The season flag (data000) as every start reads it: read, the season-lost
// step, then marked running, in the game's order.
#include "FuzzCheck.h"
#include "season/CareerFiles.h"
#include "store/Career.h"

namespace kestamo::fuzz {

// The store's own line reading must agree with splitLines, so every expectation below that is
// built on `lines` describes what the store itself sees.
void checkFlag(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    store::DataStore& ds = scratch();
    putFile(ds, store::kFlag, bytes);

    const auto lines = splitLines(bytes);
    FUZZ_EXPECT(ds.read(store::kFlag) == lines, "the store splits the lines differently");
    // An empty file has no lines, so its first line counts as empty; that matches neither "Yes"
    // nor "No" and must read as Other.
    const std::string first = lines.empty() ? std::string() : lines.front();

    const store::FlagAtStart flag = store::readFlagAtStart(ds);
    const bool record = ds.exists(store::kSeason);
    // Whenever the season-lost step reports a loss, a season record must already exist; no claim
    // is made when it reports none.
    FUZZ_EXPECT(!season::seasonLostAtStart(ds, flag) || record, "a season was lost without a season record");
    store::markRunning(ds, flag);
    const std::string after = fileBytes(ds, store::kFlag);
    // Only a first line of exactly "Yes" must be rewritten: "Yes\r\nX" gives first line "Yes" and
    // must leave "No\r\n", while "yes" or "Yes " take the other branch.
    if (first == "Yes") {
        FUZZ_EXPECT(flag == store::FlagAtStart::WasYes, "a first line \"Yes\" was not taken as Yes");
        FUZZ_EXPECT(after == "No\r\n", "a Yes flag was not turned into No");
    } else {
        FUZZ_EXPECT(flag == (first == "No" ? store::FlagAtStart::WasNo : store::FlagAtStart::Other),
                    "first line \"" + first + "\" read as the wrong flag");
        // For No and Other flags, markRunning must leave the bytes exactly as putFile wrote them.
        FUZZ_EXPECT(after == bytes, "reading a flag that is not Yes changed it");
    }
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkFlag)
