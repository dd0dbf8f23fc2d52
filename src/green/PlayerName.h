#pragma once
// A person's name as a match keeps and shows it: what the network handshake
// takes, what a match file holds, what a hosted game announces and what the
// windows accept. One rule, so that a name one of them takes the others take
// too, and a match kept under it can always be replayed.
#include <string>
#include <string_view>

namespace kestamo::green {

// Characters of a person's name in a network match.
inline constexpr int kMaxPersonName = 24;
// Characters of a side's name in a match file, which held ASCII names of up
// to 40 before it held any other.
inline constexpr int kMaxSideName = 40;

// UTF-8 of 1 to `most` characters, each printable: no control, format or
// bidirectional character, no line or paragraph separator, nothing of private
// use; and no space at either end (it is trimmed first, see trimmedName).
bool goodName(std::string_view utf8, int most = kMaxPersonName);

// The name without the spaces at either end, as a window or a command line
// takes what a person typed.
std::string trimmedName(std::string_view utf8);

// The rule in words: "1 to 24 printable characters, without ...".
std::string nameRuleWords(int most = kMaxPersonName);

}  // namespace kestamo::green
