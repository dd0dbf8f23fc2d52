// The season record (data002): its lines up to the first "F".
#include "FuzzCheck.h"
#include "store/Career.h"

namespace kestamo::fuzz {

void checkSeasonRecord(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    store::DataStore& ds = scratch();
    putFile(ds, store::kSeason, bytes);

    // Reading must not change the file.
    const auto record = store::readSeasonRecord(ds);
    FUZZ_EXPECT(fileBytes(ds, store::kSeason) == bytes, "reading the season record changed it");

    const auto lines = splitLines(bytes);
    // The expectation requires a closing "F" even for an empty file, so `kept` below is at least
    // zero and cannot wrap.
    FUZZ_EXPECT(!record.empty() && record.back() == "F", "the record does not end with its F");
    const std::size_t kept = record.size() - 1;
    FUZZ_EXPECT(kept <= lines.size(), "the record holds more lines than the file");
    for (std::size_t i = 0; i < kept; ++i) {
        FUZZ_EXPECT(record[i] == lines[i], "record line " + std::to_string(i + 1) + " differs from the file's");
        FUZZ_EXPECT(record[i] != "F", "the record goes on past its first F");
    }
    // Together with the loop, the kept lines must be exactly the file's lines before its first
    // "F", or all of them when no line is "F"; for example, lines A, F, B keep only A.
    FUZZ_EXPECT(kept == lines.size() || lines[kept] == "F", "the record stops before the file's first F");
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkSeasonRecord)
