#pragma once
// What every fuzz check shares. Each target's check takes the input bytes
// and aborts on the first broken expectation, so libFuzzer, the replay test
// and a debugger all see the same failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/DataStore.h"

namespace kestamo::fuzz {

using Check = void (*)(const std::uint8_t* data, std::size_t size);

void checkFlag(const std::uint8_t* data, std::size_t size);
void checkPosition(const std::uint8_t* data, std::size_t size);
void checkSeasonRecord(const std::uint8_t* data, std::size_t size);
void checkHistory(const std::uint8_t* data, std::size_t size);
void checkSettings(const std::uint8_t* data, std::size_t size);
void checkHints(const std::uint8_t* data, std::size_t size);
void checkSimArgs(const std::uint8_t* data, std::size_t size);
void checkMatchFile(const std::uint8_t* data, std::size_t size);
void checkNetFrame(const std::uint8_t* data, std::size_t size);
void checkNetMessage(const std::uint8_t* data, std::size_t size);
void checkLobbyGame(const std::uint8_t* data, std::size_t size);

// Named in a failure report; the replay sets it to the file it runs.
void setInputName(std::string name);
[[noreturn]] void violated(const char* expectation, const std::string& detail, const char* file, int line);

// A data folder made on first use, once per process and name, and removed
// at exit: making one per input would cost more than the reads under test.
store::DataStore& scratch(const std::string& name = "data");

// The file holds exactly these bytes afterwards, unlocked or not before.
void putFile(store::DataStore& store, const std::string& rel, std::string_view bytes);
std::string fileBytes(store::DataStore& store, const std::string& rel);

// The layout every data file shares, stated apart from the store: a line
// ends at LF, one CR before it is dropped, and a last line needs no LF.
std::vector<std::string> splitLines(std::string_view bytes);

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace kestamo::fuzz

#define FUZZ_EXPECT(cond, detail) \
    ((cond) ? (void)0 : ::kestamo::fuzz::violated(#cond, (detail), __FILE__, __LINE__))

// The libFuzzer entry exists only in the fuzz build; the replay test calls
// the checks itself.
#ifdef KESTAMO_LIBFUZZER
#define KESTAMO_FUZZ_ENTRY(check)                                                         \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        check(data, size);                                                                \
        return 0;                                                                         \
    }
#else
#define KESTAMO_FUZZ_ENTRY(check)
#endif
