#pragma once
// Wildcard patterns of the file list's mask: "*" is any run of characters,
// "?" is any one character (one UTF-8 sequence, or one byte where the bytes
// are not valid UTF-8). Letters of every script match without regard to case
// (Unicode case folding, see CaseFolding.h); all other characters must be equal.

#include "base/CaseFolding.h"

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

// A mask made ready for a listing: its patterns folded once, each name folded
// once for all of them.
class WildcardMask {
public:
    explicit WildcardMask(std::string_view mask);

    // How many of the mask's patterns the name matches.
    size_t CountMatches(std::string_view name);

private:
    struct Pattern {
        FoldedText folded;
        bool endsInDotStar;
    };
    std::vector<Pattern> patterns_;
    FoldedText name_;
};

} // namespace vellumark
