// The saved season (data001) as LOAD reads it: refused whole or accepted,
// and an accepted one survives being saved again.
#include "FuzzCheck.h"
#include "season/CareerFiles.h"
#include "store/Career.h"

namespace kestamo::fuzz {

namespace {

// Two positions count as the same when game, labels, teams, tokens and bracket all match; no other
// field is compared.
bool same(const store::SeasonPosition& a, const store::SeasonPosition& b) {
    return a.game == b.game && a.labels == b.labels && a.teams == b.teams && a.tokens == b.tokens &&
           a.bracket == b.bracket;
}

}  // namespace

void checkPosition(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    store::DataStore& ds = scratch();
    putFile(ds, store::kPosition, bytes);

    const season::PositionLoad loaded = season::positionLoad(ds);
    // LOAD must leave the file's bytes untouched, whether it accepts them or refuses them.
    FUZZ_EXPECT(fileBytes(ds, store::kPosition) == bytes, "LOAD changed the saved season");
    if (!loaded.position) {
        FUZZ_EXPECT(!loaded.error.empty(), "a refused season came without a reason");
        return;
    }
    FUZZ_EXPECT(loaded.error.empty(), "an accepted season came with an error: " + loaded.error);

    // A second folder keeps the re-saved position apart from the input file in "data", so the
    // reread sees only what positionSave wrote.
    store::DataStore& again = scratch("saved-again");
    // Scratch folders last for the whole process, so the previous input's save is removed first,
    // and each save starts in a folder with no saved position.
    again.remove(store::kPosition);
    FUZZ_EXPECT(store::positionSave(again, *loaded.position), "a fresh folder refused the save");
    const season::PositionLoad reread = season::positionLoad(again);
    FUZZ_EXPECT(reread.position.has_value(), "an accepted season saved again is refused: " + reread.error);
    // The round trip is judged with `same`, so only the five compared fields must survive the
    // save.
    FUZZ_EXPECT(same(*reread.position, *loaded.position), "an accepted season saved again reads back differently");
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkPosition)
