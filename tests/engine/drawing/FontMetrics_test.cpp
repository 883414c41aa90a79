/*
 * Checks how CellMetricsFor scales a font's design units to whole pixels for a requested height,
 * including heights and metrics at the edge of what can be computed.
 */
#include "engine/drawing/FontMetrics.h"

#include <gtest/gtest.h>

#include <climits>

namespace vellumark {
namespace {

// DejaVu Sans: 2048 units per em, Windows ascent 1901, descent 483.
constexpr DesignMetrics kDejaVuSans {2048, 1901, 483};

TEST(CellMetricsFor, PositiveIsTheEmNegativeTheCellZeroTheDefault)
{
    struct Case {
        int32_t height;
        CellMetrics cell;
    } cases[] = {
        {16, {16, 15, 4}}, // 14.85 and 3.77 rounded
        {13, {13, 12, 3}},
        {-16, {14, 13, 3}}, // em 16 * 2048 / 2384 = 13.7; the cell stays 16
        {-19, {16, 15, 4}},
        {0, {kDefaultEmPixels, 10, 3}},
        {-1, {1, 1, 0}},
        {1, {1, 1, 0}},
        {INT32_MAX, {kLargestEmPixels, 30415, 7728}},
        {INT32_MIN, {kLargestEmPixels, 30415, 7728}},
    };
    // For -19 the em is 19 * 2048 / 2384 = 16.3, so 16, and 15 + 4 fills the cell. INT32_MIN has
    // no positive int32_t counterpart, yet must end at the same limit as INT32_MAX.
    for (const Case& c : cases) {
        const CellMetrics m = CellMetricsFor(c.height, kDejaVuSans);
        EXPECT_EQ(m.em, c.cell.em) << c.height;
        EXPECT_EQ(m.ascent, c.cell.ascent) << c.height;
        EXPECT_EQ(m.descent, c.cell.descent) << c.height;
    }
}

TEST(CellMetricsFor, OddDesignMetricsStillGiveACell)
{
    // All zero leaves nothing to divide by.
    const CellMetrics none = CellMetricsFor(-20, {0, 0, 0});
    EXPECT_EQ(none.ascent + none.descent, 20);
    EXPECT_GT(none.em, 0);
    const CellMetrics negativeDescent = CellMetricsFor(20, {1000, 800, -200});
    EXPECT_EQ(negativeDescent.descent, 0);
    // 20 * 800 / 1000 = 16.
    EXPECT_EQ(negativeDescent.ascent, 16);
}

} // namespace
} // namespace vellumark
