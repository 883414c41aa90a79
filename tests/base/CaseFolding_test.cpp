#include "base/CaseFolding.h"

#include <gtest/gtest.h>

using namespace vellumark;

TEST(CaseFolding, EqualNamesInEveryScript)
{
    EXPECT_TRUE(EqualIgnoringCase("R1.JPG", "r1.jpg"));
    EXPECT_TRUE(EqualIgnoringCase("\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.JPG", "\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.jpg"));
    EXPECT_TRUE(EqualIgnoringCase("stra\xC3\x9F"
                                  "e",
        "STRASSE"));
    EXPECT_FALSE(EqualIgnoringCase("\xC3\xA9", "e"));
    EXPECT_FALSE(EqualIgnoringCase("\xFF", "\xFE"));
    EXPECT_FALSE(EqualIgnoringCase("a", "a."));
}
