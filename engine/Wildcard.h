#pragma once
// Wildcard patterns of the file list's mask: "*" is any run of characters,
// "?" is any one character (one UTF-8 sequence, or one byte where the bytes
// are not valid UTF-8). Letters match without regard to ASCII case; all other
// bytes must be equal.

#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

// True when the text holds "*" or "?".
bool HasWildcard(std::string_view text);

// A pattern ending in ".*" also matches the name without that ending, so
// "*.*" matches every name, as users of the file search expect ("*.*" means
// all files, "a.*" matches "a").
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The ";"-separated patterns of a mask, empty ones left out.
std::vector<std::string_view> SplitMask(std::string_view mask);

} // namespace vellumark
