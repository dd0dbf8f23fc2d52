#pragma once
// The match file (.kestamo-match): a match log as versioned text, one fact a
// line (the README describes it). A file is read whole or refused whole, with
// the first place that is wrong.
#include <optional>
#include <string>
#include <string_view>

#include "replay/MatchLog.h"

namespace kestamo::replay {

inline constexpr int kMatchFileVersion = 1;
inline constexpr const char* kMatchFileSuffix = ".kestamo-match";

std::string writeMatchText(const MatchLog& log);

struct MatchFileRead {
    std::optional<MatchLog> log;  // set only when the whole file was right
    std::string error;            // "line N: ..." otherwise
};
MatchFileRead readMatchText(std::string_view text);

// The text through a temporary beside the file and a rename, so a failed
// write leaves no half file. Returns an empty string or why it failed.
std::string saveMatchFile(const std::string& path, const MatchLog& log);
// A file read and checked; the error names the file and the place.
MatchFileRead loadMatchFile(const std::string& path);

}  // namespace kestamo::replay
