/*
 * Checks ResizedSize, which turns a picture's size and a limit on the long edge, the width or the
 * pixel count into the size to resize to. A table of exact results feeds one parameterized test,
 * while a second test sweeps megapixel limits over awkward shapes and checks bounds instead of
 * exact numbers.
 */
#include "engine/picture/ResizeRule.h"

#include <gtest/gtest.h>

namespace vellumark {
namespace {

struct RuleCase {
    const char* what;
    PictureSize upright;
    ResizeLimit limit;
    PictureSize expected;
};

class ResizeRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(ResizeRuleTest, GivesTheSize)
{
    const RuleCase& c = GetParam();
    // The instantiated cases are told apart by index alone, so the description is streamed to name
    // the one that failed.
    EXPECT_EQ(ResizedSize(c.upright, c.limit), c.expected) << c.what;
}

constexpr ResizeLimit Long(int32_t n) { return {ResizeMode::LongEdge, n}; }
constexpr ResizeLimit Wide(int32_t n) { return {ResizeMode::Width, n}; }
constexpr ResizeLimit Mega(int32_t n) { return {ResizeMode::Megapixels, n}; }

// Edge limits round the other edge to the nearest pixel: 4000 * 2048 / 6000 = 1365.33 gives 1365.
// Megapixel results round down: 100000x20 scaled by sqrt(1/2) is 70710.7 by 14.1, expected as
// 70710x14.
INSTANTIATE_TEST_SUITE_P(Cases, ResizeRuleTest,
    testing::Values(RuleCase {"off keeps every size", {6000, 4000}, {ResizeMode::Off, 10}, {6000, 4000}},
        RuleCase {"landscape long edge", {6000, 4000}, Long(2048), {2048, 1365}},
        RuleCase {"portrait long edge is the height", {4000, 6000}, Long(2048), {1365, 2048}},
        RuleCase {"square", {3000, 3000}, Long(1000), {1000, 1000}},
        RuleCase {"already within: never larger", {1600, 1200}, Long(2048), {1600, 1200}},
        RuleCase {"exactly at the limit", {2048, 1000}, Long(2048), {2048, 1000}},
        RuleCase {"odd sizes round to the nearest", {1001, 667}, Long(500), {500, 333}},
        RuleCase {"half rounds up", {1000, 3}, Long(500), {500, 2}},
        RuleCase {"a one-pixel edge stays one", {5000, 1}, Long(100), {100, 1}},
        RuleCase {"a thin edge never reaches 0", {10000, 3}, Long(100), {100, 1}},
        RuleCase {"limit of one pixel", {640, 480}, Long(1), {1, 1}},
        RuleCase {"width of a landscape", {6000, 4000}, Wide(1500), {1500, 1000}},
        RuleCase {"width of a portrait limits the width", {4000, 6000}, Wide(1000), {1000, 1500}},
        RuleCase {"narrow enough already", {800, 6000}, Wide(1000), {800, 6000}},
        RuleCase {"megapixels of a 24 MP photo", {6000, 4000}, Mega(6), {3000, 2000}},
        RuleCase {"megapixels of a portrait", {4000, 6000}, Mega(6), {2000, 3000}},
        RuleCase {"megapixels within", {2000, 1000}, Mega(2), {2000, 1000}},
        RuleCase {"megapixels of a strip", {100000, 20}, Mega(1), {70710, 14}},
        RuleCase {"a limit below 1 changes nothing", {640, 480}, Long(0), {640, 480}},
        RuleCase {"an empty picture stays empty", {0, 0}, Long(10), {0, 0}}));

TEST(ResizeRule, MegapixelsNeverPassTheLimitAndKeepTheShape)
{
    for (const PictureSize size : {PictureSize {6001, 3999}, PictureSize {4321, 4321}, PictureSize {7777, 1234},
             PictureSize {1234, 7777}, PictureSize {5000, 2}, PictureSize {9000000, 2}}) {
        for (int32_t mp = 1; mp <= 12; ++mp) {
            const PictureSize got = ResizedSize(size, Mega(mp));
            // At 1 megapixel 9000000x2 scales to a height of about 0.47, which must still be 1, so
            // the width has to shrink to at most 1000000.
            EXPECT_LE(static_cast<int64_t>(got.width) * got.height, int64_t {mp} * 1000000);
            EXPECT_GE(got.width, 1);
            EXPECT_GE(got.height, 1);
            // Within a pixel of the source's proportions, and not far below
            // the limit when it had to be made smaller.
            if (size.width >= size.height) {
                // The short edge is predicted from the long one; the other way, one pixel of
                // rounding in a height of 2 would shift the width by millions.
                EXPECT_NEAR(static_cast<double>(got.width) * size.height / size.width, got.height, 1.0);
            } else {
                EXPECT_NEAR(static_cast<double>(got.height) * size.width / size.height, got.width, 1.0);
            }
            if (got != size) {
                // Unchanged sizes are skipped because 5000x2 holds just 10000 pixels, far below
                // each limit.
                EXPECT_GT(static_cast<int64_t>(got.width + 2) * (got.height + 2), int64_t {mp} * 1000000);
            }
        }
    }
}

} // namespace
} // namespace vellumark
