#include "base/Rounding.h"

#include <gtest/gtest.h>

using namespace vellumark;

TEST(Rounding, HalvesGoToEvenExceptFontHeights)
{
    EXPECT_EQ(RoundHalfEvenToInt32(0.5L), 0);
    EXPECT_EQ(RoundHalfEvenToInt32(1.5L), 2);
    EXPECT_EQ(RoundHalfEvenToInt32(2.5L), 2);
    EXPECT_EQ(RoundHalfEvenToInt32(-2.5L), -2);
    EXPECT_EQ(RoundHalfEvenToInt32(4294967296.0L + 7), 7); // low 32 bits kept
    EXPECT_EQ(RoundHalfAwayFromZero(2.5L), 3);
    EXPECT_EQ(RoundHalfAwayFromZero(-2.5L), -3);
    EXPECT_EQ(RoundHalfAwayFromZero(13.3L), 13);
}
