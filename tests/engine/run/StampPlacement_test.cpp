// The anchor rule, where the text goes for each corner, and the em height as
// a share of the picture's shorter side.

#include "engine/run/StampPlacement.h"

#include <gtest/gtest.h>

#include <climits>

using namespace vellumark;

namespace {

constexpr auto P = OffsetUnitKind::Percent;
constexpr auto X = OffsetUnitKind::Pixels;

struct AnchorCase {
    OffsetUnitKind unit;
    int32_t offsetX, offsetY, width, height;
    TextAnchorPoint expected;
};

} // namespace

TEST(TextAnchor, RoundsEachStepInExtendedPrecisionHalvesToEven)
{
    const auto P = OffsetUnitKind::Percent;
    const auto X = OffsetUnitKind::Pixels;
    const AnchorCase cases[] = {
        // Halves go to even.
        {P, 5, 0, 10, 100, {0, 100}},
        {P, 5, 0, 30, 100, {2, 100}},
        {P, 5, 0, 90, 100, {4, 100}},
        {P, 0, 5, 100, 90, {0, 86}},
        // Extended precision decides near-halves.
        {P, 50, 0, 59, 100, {29, 100}},
        {P, 95, 0, 30, 100, {29, 100}},
        {P, 0, 50, 100, 15, {0, 7}},
        // The defaults.
        {P, 5, 5, 640, 480, {32, 456}},
        {P, 5, 5, 1024, 768, {51, 730}},
        // 100 % up is the top edge; negative offsets leave the picture.
        {P, -10, 100, 200, 300, {-20, 0}},
        // A product beyond 32 bits keeps its low 32 bits.
        {P, 300000000, 0, 1000, 10, {static_cast<int32_t>(3000000000u), 10}},
        // Pixels: straight, with a wrapping subtraction for Y.
        {X, 5, 5, 640, 480, {5, 475}},
        {X, -7, -3, 10, 10, {-7, 13}},
        {X, 0, INT32_MIN, 10, 10, {0, static_cast<int32_t>(10u + 2147483648u)}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offsetX << "," << c.offsetY << " on " << c.width << "x" << c.height);
        EXPECT_EQ(ComputeTextAnchor(c.unit, c.offsetX, c.offsetY, c.width, c.height), c.expected);
    }
}

TEST(PlaceStamp, BottomLeftIsTheAnchorRuleForAnyText)
{
    for (const OffsetUnitKind unit : {P, X})
        for (const int32_t offset : {-30, 0, 5, 50, 95, 100, INT32_MAX})
            for (const auto& [w, h] : {std::pair {640, 480}, {59, 15}, {30, 90}, {1, 1}}) {
                const TextExtent text {123, 40, 9};
                EXPECT_EQ(PlaceStamp(StampCorner::BottomLeft, {unit, offset, offset}, w, h, text),
                    ComputeTextAnchor(unit, offset, offset, w, h));
            }
}

TEST(PlaceStamp, OtherCornersMirrorTheRuleAndKeepTheTextInside)
{
    // A text 100 pixels wide, its cell 20 high (ascent 16, descent 4).
    const TextExtent text {100, 16, 4};
    const struct {
        StampCorner corner;
        StampOffsets offsets;
        int32_t width, height;
        TextAnchorPoint expected;
    } cases[] = {
        // 5 % of 640 x 480 is 32 x 24: the right edge of the text at 640 - 32.
        {StampCorner::BottomRight, {P, 5, 5}, 640, 480, {508, 456}},
        {StampCorner::TopLeft, {P, 5, 5}, 640, 480, {32, 24}},
        {StampCorner::TopRight, {P, 5, 5}, 640, 480, {508, 24}},
        {StampCorner::Center, {P, 0, 0}, 640, 480, {270, 230}},
        // The centre moves right and up by the offsets.
        {StampCorner::Center, {P, 5, 5}, 640, 480, {302, 206}},
        {StampCorner::Center, {X, -10, -7}, 640, 480, {260, 237}},
        {StampCorner::TopRight, {X, 0, 0}, 640, 480, {540, 0}},
        {StampCorner::BottomRight, {X, 10, 20}, 640, 480, {530, 460}},
        // Halves go to even, rounded once: 250 - 100 - 12.5 and 5 % of 50.
        {StampCorner::TopRight, {P, 5, 5}, 250, 50, {138, 2}},
        {StampCorner::TopLeft, {P, 5, 5}, 50, 50, {2, 2}},
        // Extended precision decides near-halves: 50 % of 15 is just above 7.5.
        {StampCorner::TopLeft, {P, 50, 50}, 59, 15, {29, 8}},
        {StampCorner::Center, {P, 0, 0}, 641, 481, {270, 230}},
        {StampCorner::Center, {P, 0, 0}, 643, 483, {272, 232}},
        // A text wider than the picture starts left of it.
        {StampCorner::BottomRight, {X, 0, 0}, 60, 30, {-40, 30}},
        {StampCorner::Center, {X, 0, 0}, 60, 30, {-20, 5}},
        // Beyond 32 bits the low 32 bits are kept, as the anchor does.
        {StampCorner::TopLeft, {X, 0, INT32_MIN}, 10, 10, {0, INT32_MIN}},
        {StampCorner::BottomRight, {X, INT32_MIN, 0}, 100, 10, {static_cast<int32_t>(2147483648u), 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.corner) << ": " << c.offsets.x << "," << c.offsets.y
                                        << " on " << c.width << "x" << c.height);
        EXPECT_EQ(PlaceStamp(c.corner, c.offsets, c.width, c.height, text), c.expected);
    }
}

// Every place of the 3 x 3 grid on one picture and one text: each row and
// column measures as its corner does, the middles centre the text on that
// axis and move it right and up by the offsets.
TEST(PlaceStamp, NinePlacesOfTheGrid)
{
    // 640 x 480, a text 100 wide and 20 high: 540 x 460 of room.
    const TextExtent text {100, 16, 4};
    const struct {
        StampCorner place;
        StampOffsets offsets;
        TextAnchorPoint expected;
    } cases[] = {
        {StampCorner::TopLeft, {X, 10, 20}, {10, 20}},
        {StampCorner::TopCenter, {X, 10, 20}, {280, 20}},
        {StampCorner::TopRight, {X, 10, 20}, {530, 20}},
        {StampCorner::MiddleLeft, {X, 10, 20}, {10, 210}},
        {StampCorner::Center, {X, 10, 20}, {280, 210}},
        {StampCorner::MiddleRight, {X, 10, 20}, {530, 210}},
        {StampCorner::BottomLeft, {X, 10, 20}, {10, 460}},
        {StampCorner::BottomCenter, {X, 10, 20}, {280, 460}},
        {StampCorner::BottomRight, {X, 10, 20}, {530, 460}},
        // Percent: 5 % is 32 x 24; the bottom row measures to the cell's top.
        {StampCorner::TopCenter, {P, 5, 5}, {302, 24}},
        {StampCorner::MiddleLeft, {P, 5, 5}, {32, 206}},
        {StampCorner::MiddleRight, {P, 5, 5}, {508, 206}},
        {StampCorner::BottomCenter, {P, 5, 5}, {302, 456}},
        // Negative offsets move left and down from the middles.
        {StampCorner::BottomCenter, {X, -10, -7}, {260, 487}},
        {StampCorner::MiddleRight, {X, -10, -7}, {550, 237}},
        {StampCorner::TopCenter, {X, 0, 0}, {270, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.place) << ": " << c.offsets.x << "," << c.offsets.y);
        EXPECT_EQ(PlaceStamp(c.place, c.offsets, 640, 480, text), c.expected);
    }
    // Halves to even, rounded once: (641 - 100) / 2, (481 - 20) / 2, (483 - 20) / 2.
    EXPECT_EQ(PlaceStamp(StampCorner::TopCenter, {X, 0, 0}, 641, 480, text), (TextAnchorPoint {270, 0}));
    EXPECT_EQ(PlaceStamp(StampCorner::MiddleLeft, {X, 0, 0}, 640, 481, text), (TextAnchorPoint {0, 230}));
    EXPECT_EQ(PlaceStamp(StampCorner::MiddleLeft, {X, 0, 0}, 640, 483, text), (TextAnchorPoint {0, 232}));
}

TEST(PixelHeightForPercent, ShareOfTheShorterSideHalvesAwayFromZero)
{
    const struct {
        int32_t percent, width, height;
        std::optional<int32_t> pixels;
    } cases[] = {
        // One setting fits portrait and landscape alike.
        {5, 6000, 4000, 200},
        {5, 4000, 6000, 200},
        {5, 640, 480, 24},
        {3, 50, 90, 2}, // 1.5 goes up
        {5, 50, 90, 3}, // 2.5 goes up
        {-5, 50, 90, -3}, // a cell of 2.5 goes to 3, as negative points do
        {-5, 640, 480, -24},
        {100, 300, 200, 200},
        {250, 300, 200, 500},
        // No pixel at all: nothing is drawn, rather than the face's default height.
        {0, 640, 480, std::nullopt},
        {1, 49, 480, std::nullopt}, // 0.49
        {-1, 49, 480, std::nullopt},
        {1, 50, 480, 1}, // 0.5 goes up
        {5, 0, 0, std::nullopt},
        // Cut to 32 bits at the ends.
        {INT32_MAX, 40000, 40000, INT32_MAX},
        {INT32_MIN, 40000, 40000, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelHeightForPercent(c.percent, c.width, c.height), c.pixels)
            << c.percent << " % of " << c.width << "x" << c.height;
}

// Switching the size between points and per cent keeps the text's height on
// the previewed picture, to the nearest whole number.
TEST(SizeUnits, ConvertKeepingThePixelHeight)
{
    const struct {
        int32_t points;
        int pixelsPerInch;
        int32_t width, height;
        std::optional<int32_t> percent;
    } toPercent[] = {
        // 36 pt at 96 dpi is 48 pixels: 10 % of 480, not 36 %.
        {36, 96, 640, 480, 10},
        {36, 96, 480, 640, 10},
        {36, 192, 6000, 4000, 2}, // 96 of 4000 is 2.4 %
        {12, 96, 6000, 4000, 1}, // 16 pixels: less than 1 %, yet drawn
        {-12, 96, 6000, 4000, -1},
        {-36, 96, 640, 480, -10},
        {0, 96, 640, 480, 0},
        {15, 96, 200, 100, 20}, // 20 pixels of 100
        {7, 96, 400, 200, 4}, // 9 pixels: 4.5 % goes to even
        {36, 96, 0, 480, std::nullopt},
        {INT32_MAX, 96, 1, 1, INT32_MAX},
    };
    for (const auto& c : toPercent)
        EXPECT_EQ(PercentForPoints(c.points, c.pixelsPerInch, c.width, c.height), c.percent)
            << c.points << " pt at " << c.pixelsPerInch << " on " << c.width << "x" << c.height;

    const struct {
        int32_t percent;
        int pixelsPerInch;
        int32_t width, height;
        std::optional<int32_t> points;
    } toPoints[] = {
        {10, 96, 640, 480, 36},
        {10, 192, 640, 480, 18},
        {1, 96, 6000, 4000, 30}, // 40 pixels
        {-10, 96, 640, 480, -36},
        {0, 96, 640, 480, 0},
        {1, 96, 60, 40, 0}, // 0.4 pixels draw nothing
        {10, 96, 0, 0, std::nullopt},
        {10, 0, 640, 480, std::nullopt},
    };
    for (const auto& c : toPoints)
        EXPECT_EQ(PointsForPercent(c.percent, c.pixelsPerInch, c.width, c.height), c.points)
            << c.percent << " % at " << c.pixelsPerInch << " on " << c.width << "x" << c.height;
}

TEST(PlaceBox, EachPlaceAlignsTheBoxByItsSizeAndAnchorsAtItsPoint)
{
    // A 40 x 10 box on a 200 x 100 picture, offsets 10 % / 20 % or 6 / 4 pixels.
    const struct {
        StampCorner corner;
        bool pixels;
        int64_t left, top;
        double anchorX, anchorY;
    } cases[] = {
        {StampCorner::BottomLeft, false, 20, 70, 20, 80},
        {StampCorner::BottomRight, false, 140, 70, 180, 80},
        {StampCorner::TopLeft, false, 20, 20, 20, 20},
        {StampCorner::TopRight, false, 140, 20, 180, 20},
        {StampCorner::Center, false, 100, 25, 120, 30}, // right and up
        {StampCorner::TopCenter, false, 100, 20, 120, 20},
        {StampCorner::MiddleLeft, false, 20, 25, 20, 30},
        {StampCorner::MiddleRight, false, 140, 25, 180, 30},
        {StampCorner::BottomCenter, false, 100, 70, 120, 80},
        {StampCorner::BottomLeft, true, 6, 86, 6, 96},
        {StampCorner::TopRight, true, 154, 4, 194, 4},
        {StampCorner::Center, true, 86, 41, 106, 46},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.corner));
        const BoxPlace at = c.pixels ? PlaceBox(c.corner, true, 6, 4, 200, 100, 40, 10)
                                     : PlaceBox(c.corner, false, 10, 20, 200, 100, 40, 10);
        EXPECT_EQ(at.left, c.left);
        EXPECT_EQ(at.top, c.top);
        EXPECT_EQ(at.anchorX, c.anchorX);
        EXPECT_EQ(at.anchorY, c.anchorY);
    }
    // An odd room is split halves to even, and a box far off stays in range.
    EXPECT_EQ(PlaceBox(StampCorner::Center, true, 0, 0, 101, 101, 40, 10).left, 30);
    EXPECT_EQ(PlaceBox(StampCorner::Center, true, 0, 0, 103, 101, 40, 10).left, 32);
    EXPECT_EQ(PlaceBox(StampCorner::TopLeft, true, INT32_MAX, INT32_MIN, 10, 10, 1, 1).top, INT32_MIN);
}
