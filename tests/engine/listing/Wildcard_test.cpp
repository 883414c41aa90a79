#include "engine/listing/Wildcard.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace vellumark;

TEST(Wildcard, MatchesWithoutRegardToCaseInEveryScript)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // clang-format off
    const Case cases[] = {
        {"*.jpg", "a.jpg", true},
        {"*.jpg", "A.JPG", true},
        {"*.jpg", "c.Jpg", true},
        {"*.jpg", "a.jpeg", false},
        {"*.jpg", "a.jpg.txt", false},
        {"*.jpg", ".jpg", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a\xC3\xA9" "c", true}, // "?" takes a whole UTF-8 character
        {"a??c", "a\xC3\xA9" "c", false},
        {"a?c", "a\xFF" "c", true}, // or one byte that is not UTF-8
        {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
        {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", true}, // "É" and "é"
        {"\xD0\x90*.jpg", "\xD0\xB0\xD0\xB1.jpg", true}, // Cyrillic "А" and "а"
        {"\xD0\x90*.jpg", "\xD0\xB1.jpg", false},
        {"*.JPG", "\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.jpg", true},
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3.jpg", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82.jpg", true}, // final sigma
        {"e*", "\xC3\xA9.jpg", false}, // accents count
        {"k*", "\xE2\x84\xAA.jpg", true}, // the Kelvin sign folds to "k"
        {"STRASSE.jpg", "stra\xC3\x9F" "e.jpg", true}, // "ß" folds to "ss"
        {"stra\xC3\x9F" "e.jpg", "STRASSE.JPG", true},
        {"\xE1\xBA\x9E*", "\xC3\x9F.jpg", true}, // capital "ẞ"
        {"stra?e.jpg", "stra\xC3\x9F" "e.jpg", true}, // "?" takes the one "ß"
        {"stra??e.jpg", "stra\xC3\x9F" "e.jpg", false},
        {"*SSE.jpg", "stra\xC3\x9F" "e.jpg", true},
        {"*SE.jpg", "stra\xC3\x9F" "e.jpg", false}, // and is never split
        {"stras*", "stra\xC3\x9F" "e.jpg", false},
        {"\xFF*", "\xFF.jpg", true},
        {"\xFF*", "\xFE.jpg", false},
        {"\xC3*", "\xC3\x83.jpg", false}, // a loose byte is not the start of "Ã"
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*x*", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaay", false},
        {"**", "", true},
        {"*.*", "README", true}, // "*.*" means every file
        {"a.*", "a", true},
        {"a.*", "ab", false},
        {"a.*", "a.b.c", true},
        {"what?.jpg", "what?.jpg", true},
        {"r1.jpg", "R1.JPG", true},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(Wildcard, SplitsMaskAtSemicolons)
{
    EXPECT_EQ(SplitMask("*.jpg;*.JPG"), (std::vector<std::string_view> {"*.jpg", "*.JPG"}));
    EXPECT_EQ(SplitMask(";*.jpg;;"), (std::vector<std::string_view> {"*.jpg"}));
    EXPECT_TRUE(SplitMask("").empty());
}
