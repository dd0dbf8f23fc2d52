// The hint list (data005): which hint screens are still due.
#include "FuzzCheck.h"
#include "store/Settings.h"

namespace kestamo::fuzz {

void checkHints(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    store::DataStore& ds = scratch();
    putFile(ds, store::kHints, bytes);

    const auto lines = splitLines(bytes);
    // The four hint screens, the about box, and numbers no screen has.
    for (int n = -1; n <= 6; ++n) {
        bool listed = false;
        for (const auto& line : lines) {
            if (line == "End") break;
            if (store::asNumber(line) == n) {
                listed = true;
                break;
            }
        }
        FUZZ_EXPECT(store::hintDue(ds, n) == listed, "hint " + std::to_string(n) + " read wrongly");
    }
    FUZZ_EXPECT(fileBytes(ds, store::kHints) == bytes, "reading the hint list changed it");
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkHints)
