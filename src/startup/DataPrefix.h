#pragma once
// Where the player's data lives: never a system folder, never the program's own.
#include <filesystem>
#include <string>

namespace kestamo {

struct DataPrefix {
    std::filesystem::path folder;  // always ends with a separator
    std::string error;             // empty when the folder exists and can be written
};

// $XDG_DATA_HOME/kestamo/ (or ~/.local/share/kestamo/), else ~/.kestamo/.
// The environment values are passed in so a test can choose them; null means unset.
DataPrefix chooseDataPrefix(const char* xdgDataHome, const char* home);

}  // namespace kestamo
