/*
 * Checks that a colour is matched to the nearest palette entry.
 */
#include "engine/drawing/GlyphPainter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vellumark {
namespace {

constexpr uint32_t kRed = 0x0000FF;

TEST(NearestPaletteIndex, SquaredDistanceLowestIndexOnTies)
{
    const std::vector<PaletteEntry> palette = {
        {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {10, 10, 10}, {0, 0, 250}, {0, 0, 250}};
    EXPECT_EQ(NearestPaletteIndex(palette, kRed), 2);
    // Entries 4 and 5 are the same blue, 5 * 5 = 25 away, so the first of them is taken.
    EXPECT_EQ(NearestPaletteIndex(palette, 0xFF0000), 4);
    EXPECT_EQ(NearestPaletteIndex(palette, 0x060606), 3);
    EXPECT_EQ(NearestPaletteIndex(palette, 0x050505), 0); // equally far from 0 and 3
    EXPECT_EQ(NearestPaletteIndex(palette, 0xC0C0C0), 1);
}

} // namespace
} // namespace vellumark
