// A stamp's layer: its coverage told from a drawing over black and white,
// and its laying on a picture moved, turned, at an opacity and repeated.

#include "engine/drawing/StampLayer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vellumark;

namespace {

// A layer of w x h pixels of one premultiplied colour and coverage.
StampLayer Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    StampLayer layer(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = layer.Pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    return layer;
}

Bitmap Gray(int w, int h, uint8_t value)
{
    Bitmap b;
    b.Reset(w, h, PixelLayout::Rgb24);
    for (int y = 0; y < h; ++y)
        std::memset(b.Row(y), value, static_cast<size_t>(w) * 3);
    return b;
}

LayerPlacement At(double x, double y)
{
    LayerPlacement p;
    p.anchorX = x;
    p.anchorY = y;
    return p;
}

int Changed(const Bitmap& a, uint8_t background)
{
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width() * 3; x += 3)
            n += a.Row(y)[x] != background || a.Row(y)[x + 1] != background || a.Row(y)[x + 2] != background;
    return n;
}

} // namespace

TEST(StampLayer, CoverageAndColourFromTheDrawingOverBlackAndWhite)
{
    // A quarter-covered red pixel and a solid blue one, drawn as a renderer blends.
    const StampLayer layer = StampLayer::FromDrawing(2, 1, [](Bitmap& b) {
        uint8_t* p = b.Row(0);
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>((p[i] * 191 + (i == 0 ? 255 : 0) * 64 + 127) / 255);
        p[3] = 0, p[4] = 0, p[5] = 255;
    });
    const uint8_t* quarter = layer.Pixel(0, 0);
    EXPECT_NEAR(quarter[3], 64, 1);
    EXPECT_NEAR(quarter[0], 64, 1);
    EXPECT_EQ(quarter[1], 0);
    const uint8_t* solid = layer.Pixel(1, 0);
    EXPECT_EQ(solid[3], 255);
    EXPECT_EQ(solid[2], 255);
    EXPECT_EQ(solid[0], 0);
    // The border stays clear.
    EXPECT_EQ(layer.Pixel(-1, 0)[3], 0);
    EXPECT_EQ(layer.Pixel(2, 0)[3], 0);
}

TEST(LayLayer, OpacityBlendsTheLayerOverThePicture)
{
    const struct {
        uint8_t colour, coverage; // premultiplied
        int32_t opacity;
        uint8_t background, expected;
    } cases[] = {
        {255, 255, 100, 0, 255},
        {255, 255, 50, 0, 127},
        {255, 255, 50, 200, 228},
        {0, 255, 50, 200, 100},
        {128, 128, 100, 100, 178}, // half-covered white over 100
        {128, 128, 50, 100, 139},
        {255, 255, 0, 77, 77},
        {255, 255, -20, 77, 77}, // below 0 is 0
        {255, 255, 180, 77, 255}, // above 100 is 100
        {0, 0, 100, 90, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.colour) << "/" << int(c.coverage) << " at " << c.opacity << "% over "
                                        << int(c.background));
        Bitmap picture = Gray(4, 4, c.background);
        LayerPlacement p = At(1, 1);
        p.opacity = c.opacity;
        LayLayer(picture, 0, 0, Solid(2, 2, c.colour, c.colour, c.colour, c.coverage), p, 4, 4);
        EXPECT_NEAR(picture.Row(1)[3], c.expected, 1);
        EXPECT_NEAR(picture.Row(2)[6], c.expected, 1);
        EXPECT_EQ(picture.Row(0)[0], c.background);
        EXPECT_EQ(picture.Row(3)[9], c.background);
    }
}

TEST(LayLayer, QuarterTurnsMoveEachPixelWholeAboutTheAnchor)
{
    // A 3 x 1 bar whose first pixel is red, turned about that pixel's centre.
    StampLayer bar = Solid(3, 1, 0, 0, 255, 255);
    bar.Pixel(0, 0)[0] = 255, bar.Pixel(0, 0)[2] = 0;
    const struct {
        double degrees;
        int redX, redY; // the red pixel
        int endX, endY; // the far end
    } cases[] = {
        {0, 5, 5, 7, 5},
        {360, 5, 5, 7, 5},
        {90, 5, 5, 5, 3}, // counter-clockwise: the bar points up
        {-270, 5, 5, 5, 3},
        {180, 5, 5, 3, 5},
        {270, 5, 5, 5, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        Bitmap picture = Gray(11, 11, 0);
        LayerPlacement p = At(5.5, 5.5);
        p.layerAnchorX = 0.5;
        p.layerAnchorY = 0.5;
        p.degrees = c.degrees;
        LayLayer(picture, 0, 0, bar, p, 11, 11);
        EXPECT_EQ(Changed(picture, 0), 3);
        // Colour values: red in the lowest byte, blue in the highest.
        EXPECT_EQ(picture.PixelColor(c.endX, c.endY), 0xFF0000u);
        EXPECT_EQ(picture.PixelColor(c.redX, c.redY), 0x0000FFu) << "red";
    }
}

TEST(LayLayer, AnyTurnStaysInsideItsBoundsAndAPartGetsTheWholesPixels)
{
    const StampLayer layer = Solid(20, 6, 200, 100, 50, 255);
    for (const double degrees : {0.0, 17.0, 45.0, 90.0, 133.5, 200.0, -30.0}) {
        for (const bool tiled : {false, true}) {
            SCOPED_TRACE(testing::Message() << degrees << (tiled ? " tiled" : ""));
            LayerPlacement p = At(40.5, 30);
            p.layerAnchorX = 10;
            p.layerAnchorY = 3;
            p.degrees = degrees;
            p.tiled = tiled;
            p.periodX = 30;
            p.periodY = 12;
            Bitmap whole = Gray(80, 60, 0);
            LayLayer(whole, 0, 0, layer, p, 80, 60);
            const PixelBounds bounds = LayerBounds(layer, p, 80, 60);
            int outside = 0, changed = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 80; ++x) {
                    if (whole.PixelColor(x, y) == 0)
                        continue;
                    ++changed;
                    outside += x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom;
                }
            EXPECT_EQ(outside, 0);
            // Turned, the bar covers about its area; repeated, many times that.
            EXPECT_GT(changed, tiled ? 4 * 120 : 100);
            EXPECT_LT(changed, tiled ? 80 * 60 : 200);
            // Any part of the picture gets the very pixels the whole got there.
            Bitmap part = Gray(33, 21, 0);
            LayLayer(part, 23, 17, layer, p, 80, 60);
            for (int y = 0; y < 21; ++y)
                ASSERT_EQ(std::memcmp(part.Row(y), whole.Row(17 + y) + 23 * 3, 33 * 3), 0) << "row " << y;
        }
    }
}

TEST(LayLayer, ARepeatPutsACopyEveryPeriodAlongItsAxes)
{
    const StampLayer dot = Solid(2, 2, 255, 255, 255, 255);
    LayerPlacement p = At(11, 11);
    p.layerAnchorX = 1;
    p.layerAnchorY = 1;
    p.tiled = true;
    p.periodX = 8;
    p.periodY = 5;
    Bitmap picture = Gray(40, 30, 0);
    LayLayer(picture, 0, 0, dot, p, 40, 30);
    // Copies at 10 + 8 i across and 10 + 5 j down, the first reaching the edges.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inCopy = (x - 10 + 80) % 8 < 2 && (y - 10 + 50) % 5 < 2;
            ASSERT_EQ(picture.PixelColor(x, y) != 0, inCopy) << x << "," << y;
        }
    EXPECT_EQ(LayerBounds(dot, p, 40, 30).right, 40);
    // Without the repeat only the one copy, and nothing at all at no opacity.
    p.tiled = false;
    Bitmap once = Gray(40, 30, 0);
    LayLayer(once, 0, 0, dot, p, 40, 30);
    EXPECT_EQ(Changed(once, 0), 4);
    p.opacity = 0;
    EXPECT_TRUE(LayerBounds(dot, p, 40, 30).Empty());
}
