#include "engine/listing/Wildcard.h"

namespace vellumark {

namespace {

bool IsWildcard(char32_t unit) { return unit == U'*' || unit == U'?'; }

// Greedy matching that backs up to the last "*" only: linear for patterns
// with one star, never exponential. Both are folded; "*" and "?" stand only
// where a character of the name begins, so a letter that folds to two is
// never split.
bool MatchesFolded(std::u32string_view pattern, const FoldedText& name)
{
    const std::u32string& units = name.Units();
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = std::u32string_view::npos;
    size_t starName = 0;
    while (n < units.size()) {
        const bool wildcard = p < pattern.size() && IsWildcard(pattern[p]);
        if (wildcard && pattern[p] == U'*' && name.StartsCharacter(n)) {
            starPattern = ++p;
            starName = n;
        } else if (wildcard && name.StartsCharacter(n)) {
            ++p;
            n = name.NextCharacter(n);
        } else if (!wildcard && p < pattern.size() && pattern[p] == units[n]) {
            ++p;
            ++n;
        } else if (starPattern != std::u32string_view::npos) {
            // Let the last star take one more character and try again.
            starName = name.NextCharacter(starName);
            n = starName;
            p = starPattern;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

bool EndsInDotStar(std::string_view pattern)
{
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
}

bool MatchesPattern(const FoldedText& pattern, bool endsInDotStar, const FoldedText& name)
{
    const std::u32string_view units = pattern.Units();
    if (MatchesFolded(units, name))
        return true;
    // "." and "*" fold to one unit each.
    return endsInDotStar && MatchesFolded(units.substr(0, units.size() - 2), name);
}

} // namespace

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    return MatchesPattern(FoldedText(pattern), EndsInDotStar(pattern), FoldedText(name));
}

std::vector<std::string_view> SplitMask(std::string_view mask)
{
    std::vector<std::string_view> patterns;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string_view::npos)
            end = mask.size();
        if (end > start)
            patterns.push_back(mask.substr(start, end - start));
        start = end + 1;
    }
    return patterns;
}

WildcardMask::WildcardMask(std::string_view mask)
{
    for (std::string_view pattern : SplitMask(mask))
        patterns_.push_back({FoldedText(pattern), EndsInDotStar(pattern)});
}

size_t WildcardMask::CountMatches(std::string_view name)
{
    name_.Assign(name);
    size_t matches = 0;
    for (const Pattern& pattern : patterns_)
        matches += MatchesPattern(pattern.folded, pattern.endsInDotStar, name_) ? 1 : 0;
    return matches;
}

} // namespace vellumark
