// The settings file (data004): the scene and the last Game Setup choices.
#include "FuzzCheck.h"
#include "store/Settings.h"

namespace kestamo::fuzz {

// Writes the fuzz input as the settings file in a scratch store, reads the scene and the setup
// choices back, then checks both against its own line-by-line reading of the same bytes.
void checkSettings(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    store::DataStore& ds = scratch();
    putFile(ds, store::kSettings, bytes);

    const int scene = store::readScene(ds);
    const store::SetupChoices choices = store::readSetup(ds);
    // The readers must leave the file byte for byte as it was written.
    FUZZ_EXPECT(fileBytes(ds, store::kSettings) == bytes, "reading the settings changed them");

    FUZZ_EXPECT(scene >= 1 && scene <= 6, "scene " + std::to_string(scene));
    const auto lines = splitLines(bytes);
    int firstTrue = 1;
    for (std::size_t i = 0; i < lines.size() && i < 6; ++i) {
        if (lines[i] == "True") {
            firstTrue = static_cast<int>(i) + 1;
            break;
        }
    }
    FUZZ_EXPECT(scene == firstTrue, "scene " + std::to_string(scene) + " is not the first True");

    for (int box : {choices.play1, choices.play2, choices.play3, choices.check1, choices.check2})
        FUZZ_EXPECT(box == 0 || box == 1, "a box value of " + std::to_string(box));
    // A default-built SetupChoices gives the values expected when the file has too few lines to
    // supply the names or shots.
    const store::SetupChoices defaults;
    FUZZ_EXPECT(choices.name1 == (lines.size() >= 7 ? lines[6] : defaults.name1), "side 1's colour is not line 7");
    FUZZ_EXPECT(choices.name2 == (lines.size() >= 8 ? lines[7] : defaults.name2), "side 2's colour is not line 8");
    FUZZ_EXPECT(choices.shots == (lines.size() >= 12 ? lines[11] : defaults.shots), "the shots are not line 12");
}

}  // namespace kestamo::fuzz

KESTAMO_FUZZ_ENTRY(kestamo::fuzz::checkSettings)
