#pragma once
// Where the player's data lives: never a system folder, never the program's own.
#include <filesystem>
#include <string>

namespace kestamo {

struct DataPrefix {
    std::filesystem::path folder;  // ends with a separator; empty when no home folder is known
    std::string error;             // empty when the folder exists and can be written
    std::string moved;             // which folder failed and which is used instead, when one did
};

// $XDG_DATA_HOME/kestamo/ (or ~/.local/share/kestamo/), else ~/.kestamo/.
// The environment values are passed in so a test can choose them; null means unset.
DataPrefix chooseDataPrefix(const char* xdgDataHome, const char* home);

}  // namespace kestamo
