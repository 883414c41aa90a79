/*
 * Pins down the order that SortNames and NameLess give to file names under a given locale, and how
 * CollationLocale derives that locale from the environment. Each sorting case lists its names in
 * the expected order, and the test scrambles them, sorts them and compares. Both tests construct a
 * LocaleGuard in each pass before calling the code under test, because the results depend on the
 * locale.
 */
#include "engine/listing/NameCollation.h"

#include "tests/engine/LocaleGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// Takes the list by value because SortNames works in place, so the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    SortNames(names);
    return names;
}

} // namespace

TEST(NameCollation, OrdersNamesOfEveryScriptWithoutRegardToCase)
{
    struct Case {
        const char* locale;
        std::vector<std::string> expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"en_US.UTF-8", {"A.JPG", "a.jpg", "b.jpg", "c.Jpg"}},
        // A name before its longer variants: "." sorts first.
        {"en_US.UTF-8", {"_x.jpg", "a", "A.jpg", "a.jpg", "a b.jpg", "a_New.jpg", "ab.jpg", "b.jpg", "Z.jpg"}},
        {"en_US.UTF-8", {"\xD0\xB0.jpg", "\xD0\x91.jpg", "\xD0\xB2.jpg"}}, // Cyrillic а, Б, в
        {"en_US.UTF-8", {"e.jpg", "Ea.jpg", "\xC3\xA9" "a.jpg", "f.jpg"}}, // e, Ea, éa, f
        {"C.UTF-8", {"\xCE\xAC\xCE\xBB.jpg", "\xCE\x92.jpg", "\xCE\xA9.jpg"}}, // Greek ά, Β, Ω
        // Equal but for case or "ß" against "ss": by their bytes.
        {"de_DE.UTF-8", {"Strasse.jpg", "strasse.jpg", "stra\xC3\x9F" "e.jpg", "strast.jpg"}},
        {"en_US.UTF-8", {"a.jpg", "\xC3\xA4.jpg", "z.jpg"}},
        {"sv_SE.UTF-8", {"a.jpg", "z.jpg", "\xC3\xA4.jpg"}}, // Swedish "ä" follows "z"
        // Bytes that are not UTF-8 come after every script, by their bytes.
        {"en_US.UTF-8", {"b.jpg", "\xD1\x8F.jpg", "\xE6\x88\x91.jpg", "\xFE.jpg", "\xFF.jpg", "\xFF\xFE.jpg"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        LocaleGuard locale(c.locale);
        // Two different starting orders must give one result, so names equal but for case need a
        // fixed tie-break: "a.jpg" before "A.JPG" in the input still ends up after it.
        const std::vector<std::string> reversed(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(Sorted(reversed), c.expected) << c.locale << ": " << c.expected.front();
        std::vector<std::string> rotated = c.expected;
        // Moves the first name to the end; begin() + 1 requires a non-empty list.
        std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
        EXPECT_EQ(Sorted(rotated), c.expected) << c.locale << ": " << c.expected.front();
        EXPECT_TRUE(NameLess(c.expected.front(), c.expected.back()));
        EXPECT_FALSE(NameLess(c.expected.back(), c.expected.front()));
    }
}

TEST(NameCollation, LocaleComesFromTheEnvironment)
{
    struct Case {
        const char* all;
        const char* collate;
        const char* lang;
        const char* locale;
    };
    // The first value that is neither null nor empty decides, in the order all, collate, lang.
    // Encoding and modifier are cut off, so "de_DE.UTF-8@euro" gives "de_DE".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "ru_RU.UTF-8", "ru_RU"},
        {nullptr, "de_DE.UTF-8@euro", "ru_RU.UTF-8", "de_DE"},
        {"sv_SE", "de_DE.UTF-8", "ru_RU.UTF-8", "sv_SE"},
        {"", "", "sv_SE.UTF-8", "sv_SE"},
        {"C.UTF-8", nullptr, "ru_RU.UTF-8", ""},
        {"POSIX", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        LocaleGuard locale(c.all, c.collate, c.lang);
        // Streaming a null char pointer is undefined, hence the "-".
        EXPECT_EQ(CollationLocale(), c.locale) << (c.all ? c.all : "-") << " " << (c.collate ? c.collate : "-");
    }
}
