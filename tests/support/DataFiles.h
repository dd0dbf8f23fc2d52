#pragma once
// The game's six data files as bytes, for tests that show a feature leaves
// them as they were.
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "store/AppData.h"
#include "store/DataStore.h"

namespace kestamo::testing {

// Every data file's bytes; a missing file is absent from the map.
inline std::map<std::string, std::string> dataFiles()
{
    static const char* const kDataFiles[] = {store::kFlag,    store::kPosition, store::kSeason,
                                             store::kHistory, store::kSettings, store::kHints};
    std::map<std::string, std::string> files;
    for (const char* rel : kDataFiles) {
        std::ifstream in(dataStore().full(rel), std::ios::binary);
        if (in)
            files[rel] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

}  // namespace kestamo::testing
