/*
 * Checks that a typeface name is cut to 31 characters, counted as whole code points rather than
 * bytes or UTF-16 units.
 */
#include "engine/run/TypefaceName.h"

#include <gtest/gtest.h>

using namespace vellumark;

TEST(TypefaceName, FirstThirtyOneCharactersNeverSplittingOne)
{
    const std::string cyrillic31 = [] {
        std::string s;
        for (int i = 0; i < 31; ++i)
            s += "\xD0\x96"; // Ж, two bytes
        return s;
    }();
    // After 30 letters it is the 31st character and stays whole, although the name then takes 32
    // UTF-16 units.
    const std::string emoji = "\xF0\x9F\x93\xB7"; // one character, two UTF-16 units
    const struct {
        std::string name;
        std::string used;
    } cases[] = {
        {"", ""},
        {"DejaVu Sans", "DejaVu Sans"},
        {std::string(31, 'F'), std::string(31, 'F')},
        {std::string(40, 'F'), std::string(31, 'F')},
        {cyrillic31 + "\xD0\x96", cyrillic31},
        {std::string(30, 'a') + emoji + "b", std::string(30, 'a') + emoji},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsedTypefaceName(c.name), c.used) << c.name;
}
