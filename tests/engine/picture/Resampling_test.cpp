#include "engine/picture/Resampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace vellumark {
namespace {

Bitmap Picture(int width, int height, const std::function<uint8_t(double x, double y)>& value, bool indexed = false)
{
    Bitmap picture;
    picture.Reset(width, height, indexed ? PixelLayout::Indexed8 : PixelLayout::Rgb24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            // The value at the pixel's centre, in units of the picture's size.
            const uint8_t v = value((x + 0.5) / width, (y + 0.5) / height);
            if (indexed) {
                row[x] = v;
            } else {
                row[x * 3] = v;
                row[x * 3 + 1] = static_cast<uint8_t>(255 - v);
                row[x * 3 + 2] = v / 2;
            }
        }
    }
    return picture;
}

uint8_t Ramp(double x, double y) { return static_cast<uint8_t>(std::lround(40 + 150 * x + 50 * y)); }

TEST(Resampling, SmoothGradientStaysWithinAStepOfTheExactOne)
{
    // Downscales by large and odd factors, upscaling too, both layouts: a
    // linear ramp sampled at the new pixels' centres is what a sound filter
    // gives away from the edges, and near them too as the edges repeat.
    struct Case {
        int fromW, fromH, toW, toH;
        bool indexed;
    };
    for (const Case c : {Case {600, 400, 205, 137, false}, Case {600, 400, 97, 61, true},
             Case {301, 299, 300, 150, false}, Case {64, 48, 128, 96, true}}) {
        const Bitmap source = Picture(c.fromW, c.fromH, Ramp, c.indexed);
        Bitmap result;
        ResampleLanczos3(source, c.toW, c.toH, result);
        ASSERT_EQ(result.Width(), c.toW);
        ASSERT_EQ(result.Height(), c.toH);
        ASSERT_EQ(result.Layout(), source.Layout());
        int worst = 0;
        for (int y = 0; y < c.toH; ++y) {
            for (int x = 0; x < c.toW; ++x) {
                const int exact = Ramp((x + 0.5) / c.toW, (y + 0.5) / c.toH);
                const int got = c.indexed ? result.Row(y)[x] : result.Row(y)[x * 3];
                // Within a few pixels of an edge the ramp bends, as the edge pixels repeat.
                const bool inner = x > 3 && y > 3 && x < c.toW - 4 && y < c.toH - 4;
                worst = std::max(worst, inner ? std::abs(got - exact) : 0);
                ASSERT_LE(std::abs(got - exact), 4) << x << "," << y;
            }
        }
        EXPECT_LE(worst, 1) << c.fromW << "x" << c.fromH << " to " << c.toW << "x" << c.toH;
    }
}

TEST(Resampling, StepEdgeRingsLittleAndFlatAreasStayFlat)
{
    // A hard step from 50 to 200: Lanczos-3 overshoots a little by nature
    // (about 10 per cent at most); more would be a fault of the weights.
    const Bitmap source = Picture(900, 30, [](double x, double) { return static_cast<uint8_t>(x < 0.5 ? 50 : 200); });
    Bitmap result;
    ResampleLanczos3(source, 313, 10, result);
    int lowest = 255, highest = 0;
    for (int x = 0; x < result.Width(); ++x) {
        const int v = result.Row(5)[x * 3];
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        // Far from the step both sides are exactly flat.
        if (x < 140) {
            EXPECT_EQ(v, 50) << x;
        }
        if (x > 173) {
            EXPECT_EQ(v, 200) << x;
        }
    }
    EXPECT_GE(lowest, 50 - 15);
    EXPECT_LE(highest, 200 + 15);
    // Monotone enough to be a step: the middle lies between the two levels.
    EXPECT_NEAR(result.Row(5)[156 * 3], 125, 40);
}

TEST(Resampling, FineDetailBelowTheNewResolutionDoesNotAlias)
{
    // Stripes one pixel wide, far finer than the result can hold: a filter
    // widened by the scale averages them to an even gray, where one that is
    // not would leave bands of its own.
    Bitmap stripes;
    stripes.Reset(990, 40, PixelLayout::Indexed8);
    for (int y = 0; y < stripes.Height(); ++y)
        for (int x = 0; x < stripes.Width(); ++x)
            stripes.Row(y)[x] = static_cast<uint8_t>((x + y) % 2 == 0 ? 255 : 0);
    Bitmap result;
    ResampleLanczos3(stripes, 300, 12, result);
    for (int y = 0; y < result.Height(); ++y)
        for (int x = 0; x < result.Width(); ++x)
            ASSERT_NEAR(result.Row(y)[x], 128, 6) << x << "," << y;
}

TEST(Resampling, OnePixelSourcesAndTargets)
{
    const Bitmap line = Picture(
        500, 1, [](double x, double) { return static_cast<uint8_t>(x * 255); }, true);
    Bitmap result;
    ResampleLanczos3(line, 50, 1, result);
    ASSERT_EQ(result.Width(), 50);
    ASSERT_EQ(result.Height(), 1);
    // Still a ramp, rising from one end to the other.
    EXPECT_LT(result.Row(0)[0], 10);
    EXPECT_GT(result.Row(0)[49], 245);
    ResampleLanczos3(line, 1, 1, result);
    EXPECT_NEAR(result.Row(0)[0], 127, 3);
    const Bitmap dot = Picture(1, 1, [](double, double) { return uint8_t {77}; });
    ResampleLanczos3(dot, 3, 2, result);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(result.Row(y)[x * 3], 77);
}

TEST(Resampling, IndexedKeepsItsPalette)
{
    Bitmap source = Picture(40, 40, Ramp, true);
    std::vector<PaletteEntry> ramp(256);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    source.SetPalette(ramp);
    Bitmap result;
    ResampleLanczos3(source, 10, 10, result);
    EXPECT_EQ(result.Palette(), ramp);
}

} // namespace
} // namespace vellumark

namespace vellumark {
namespace {

// Filled row by row as a decoder fills it, the streamed result is the
// whole-picture filter's, byte for byte, at each scale; abandoned half way,
// it stops without waiting for the rest.
TEST(StreamedResampling, GivesTheWholePicturesPixelsAsRowsArrive)
{
    struct Case {
        int fromW, fromH, toW, toH;
        bool indexed;
    };
    for (const Case c : {Case {640, 480, 203, 150, false}, Case {300, 200, 299, 199, true},
             Case {100, 1000, 17, 170, false}, Case {50, 40, 70, 60, true}}) {
        const Bitmap whole = Picture(c.fromW, c.fromH, Ramp, c.indexed);
        Bitmap expected;
        ResampleLanczos3(whole, c.toW, c.toH, expected);
        Bitmap filling;
        filling.Reset(c.fromW, c.fromH, whole.Layout());
        Bitmap result;
        StreamedResampling streamed(filling, c.toW, c.toH, result);
        for (int y = 0; y < c.fromH; ++y) {
            std::memcpy(filling.Row(y), whole.Row(y), whole.Stride());
            if (y % 7 == 6)
                streamed.RowsReady(y + 1);
        }
        streamed.Finish();
        ASSERT_EQ(result.Width(), c.toW);
        ASSERT_EQ(result.Height(), c.toH);
        for (int y = 0; y < c.toH; ++y)
            ASSERT_EQ(0, std::memcmp(result.Row(y), expected.Row(y), expected.Stride())) << y;
    }
    Bitmap filling;
    filling.Reset(400, 400, PixelLayout::Rgb24);
    Bitmap result;
    StreamedResampling abandoned(filling, 100, 100, result);
    abandoned.RowsReady(100);
    abandoned.Abandon();
}

} // namespace
} // namespace vellumark
