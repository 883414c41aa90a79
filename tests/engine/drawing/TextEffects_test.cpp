// The outline, the soft shadow and the box's opacity, drawn by the text
// renderer: where each reaches, that the glyphs stay on top, that the
// defaults leave today's pixels, and that the ink bounds hold every change.

#include "engine/drawing/TextDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace vellumark {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;

// Braced effects read in the order kind, colour, width, box opacity in percent; left out, they are
// the defaults.
TextAttributes Attributes(int32_t pixelHeight, TextEffects effects = {})
{
    TextAttributes a;
    a.FontName = "DejaVu Sans";
    a.PixelHeight = pixelHeight;
    a.TextColor = kBlack;
    a.Effects = effects;
    return a;
}

Bitmap White(int width, int height)
{
    Bitmap b;
    b.ResetWhite(width, height);
    return b;
}

bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    // Stride and height are compared first, so memcmp does not read past the smaller picture.
    // Whole strides are compared, which brings the row padding into the result.
    return a.Stride() == b.Stride() && a.Height() == b.Height() &&
        std::memcmp(a.Bits(), b.Bits(), a.Stride() * static_cast<size_t>(a.Height())) == 0;
}

struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN; // inclusive
    int count = 0;
    void Add(int x, int y)
    {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        ++count;
    }
};

// Pixels where two pictures differ.
Box Differences(const Bitmap& a, const Bitmap& b)
{
    // Walks the size of a and reads b at the same places, so b must be at least as large.
    Box box;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelColor(x, y) != b.PixelColor(x, y))
                box.Add(x, y);
    return box;
}

Box PixelsOf(const Bitmap& b, uint32_t color)
{
    Box box;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.PixelColor(x, y) == color)
                box.Add(x, y);
    return box;
}

Bitmap Drawn(const TextAttributes& a, int width, int height, int x, int y, const char* text)
{
    // A new picture and a new renderer for each call, so no cached glyph carries over between
    // drawings.
    Bitmap b = White(width, height);
    TextRenderer renderer;
    renderer.Draw(b, a, x, y, text);
    return b;
}

} // namespace

TEST(TextEffects, TheDefaultsAndEffectsWithoutWidthLeaveThePlainText)
{
    TextAttributes boxed = Attributes(30);
    boxed.Opaque = true;
    boxed.BoxColor = 0x00FFFF;
    const Bitmap plain = Drawn(boxed, 300, 60, 5, 5, "Vellumark");
    // Each entry has one reason to add nothing: no kind despite a width of 6, a width of 0, and a
    // negative width. The opacity of 250 in the last must act as 100, or the box would differ.
    for (const TextEffects effects : {TextEffects {TextEffect::None, kRed, 6, 100},
             TextEffects {TextEffect::Outline, kRed, 0, 100}, TextEffects {TextEffect::Shadow, kRed, -3, 250}}) {
        TextAttributes a = boxed;
        a.Effects = effects;
        EXPECT_TRUE(SamePixels(Drawn(a, 300, 60, 5, 5, "Vellumark"), plain));
    }
}

TEST(TextEffects, OutlineRingsEveryGlyphUnderItsSolidPixels)
{
    const int w = 3;
    const Bitmap plain = Drawn(Attributes(60), 200, 100, 20, 10, "HO");
    const Bitmap outlined = Drawn(Attributes(60, {TextEffect::Outline, kRed, w, 100}), 200, 100, 20, 10, "HO");
    // The glyphs are drawn on top: their solid pixels are the same.
    const Box solid = PixelsOf(plain, kBlack);
    const Box solidOutlined = PixelsOf(outlined, kBlack);
    EXPECT_EQ(solidOutlined.count, solid.count);
    // The rim reaches w pixels beyond the ink on every side, no further.
    const Box ink = Differences(plain, White(200, 100));
    const Box rim = PixelsOf(outlined, kRed);
    ASSERT_GT(rim.count, 0);
    // The tolerance of 1 covers blended pixels at the edge, which are not pure red and so are not
    // in rim. With ink from column 25, the rim may start at 21 to 23.
    EXPECT_NEAR(rim.left, ink.left - w, 1);
    EXPECT_NEAR(rim.right, ink.right + w, 1);
    EXPECT_NEAR(rim.top, ink.top - w, 1);
    EXPECT_NEAR(rim.bottom, ink.bottom + w, 1);
    // The hole of the O keeps white in its middle.
    const Box changed = Differences(outlined, White(200, 100));
    EXPECT_LE(changed.right - changed.left, ink.right - ink.left + 2 * w + 2);
    // The O starts at the anchor plus the advance of H, and half its own advance reaches its
    // middle, where a rim of 3 pixels must not have closed the hole.
    const int oCentreX = 20 + TextRenderer().Measure(Attributes(60), "H").advanceWidth +
        TextRenderer().Measure(Attributes(60), "O").advanceWidth / 2;
    EXPECT_EQ(outlined.PixelColor(oCentreX, (ink.top + ink.bottom) / 2), kWhite);
}

TEST(TextEffects, ShadowLiesDownRightSoftAndUnderTheText)
{
    const int w = 4;
    const int W = 300, H = 240;
    const Bitmap plain = Drawn(Attributes(160), W, H, 20, 10, "H");
    const Bitmap shadowed = Drawn(Attributes(160, {TextEffect::Shadow, kRed, w, 100}), W, H, 20, 10, "H");
    EXPECT_EQ(PixelsOf(shadowed, kBlack).count, PixelsOf(plain, kBlack).count);
    const Box ink = Differences(plain, White(W, H));
    const Box shadow = Differences(shadowed, White(W, H));
    // Moved by w and blurred by w: it reaches 2w beyond the ink right and
    // below, and never left of or above it.
    EXPECT_GE(shadow.left, ink.left);
    EXPECT_GE(shadow.top, ink.top);
    // With w = 4 the shadow shifts by 4 and the blur spreads it 4 more, which gives 8 on the right
    // and below. On the left and above, shift and blur cancel out, so it starts no earlier than
    // the ink.
    EXPECT_NEAR(shadow.right, ink.right + 2 * w, 1);
    EXPECT_NEAR(shadow.bottom, ink.bottom + 2 * w, 1);
    // Nearly solid next to the glyph, fading out to its far edge.
    const int row = ink.bottom - 10;
    const uint32_t near = shadowed.PixelColor(ink.right + 1, row);
    // Red over white lowers the green byte from 255 towards 0 as the shadow gets denser. Below 40
    // means more than about 84 percent cover beside the stem, above 200 less than about 22 percent
    // at the far edge. The row is 10 above the foot, away from the corner's own fading.
    EXPECT_LT((near >> 8) & 0xFF, 40u) << std::hex << near;
    const uint32_t far = shadowed.PixelColor(ink.right + 2 * w - 1, row);
    EXPECT_GT((far >> 8) & 0xFF, 200u) << std::hex << far;
    EXPECT_NE(far, kWhite);
}

TEST(TextEffects, BoxOpacityBlendsTheBoxOverThePicture)
{
    // Black over white leaves 255 * (100 - opacity) / 100, cut to a whole number: 50 gives 127 or
    // 0x7F, 25 gives 191 or 0xBF, 1 gives 252 or 0xFC. 250 acts as 100 and -20 as 0. The text
    // drawn is a space, so no glyph ink disturbs the pixel read.
    const struct {
        int32_t opacity;
        uint32_t boxPixel; // black box over white
    } cases[] = {
        {100, 0x000000},
        {250, 0x000000},
        {50, 0x7F7F7F},
        {25, 0xBFBFBF},
        {1, 0xFCFCFC},
        {0, kWhite},
        {-20, kWhite},
    };
    for (const auto& c : cases) {
        TextAttributes a = Attributes(20, {TextEffect::None, 0, 2, c.opacity});
        a.Opaque = true;
        a.BoxColor = kBlack;
        a.TextColor = kRed;
        const Bitmap b = Drawn(a, 100, 40, 0, 0, " ");
        EXPECT_EQ(b.PixelColor(2, 2), c.boxPixel) << c.opacity;
        EXPECT_EQ(b.PixelColor(60, 30), kWhite) << c.opacity;
    }
}

TEST(TextEffects, InkBoundsHoldEveryPixelTheEffectsChange)
{
    const TextEffects effects[] = {
        {TextEffect::Outline, kRed, 1, 100},
        {TextEffect::Outline, kRed, 7, 100},
        {TextEffect::Shadow, kRed, 1, 100},
        {TextEffect::Shadow, kRed, 9, 100},
        {TextEffect::Shadow, kRed, 2, 40},
        {TextEffect::None, kRed, 2, 30},
        {TextEffect::Outline, kRed, 5000, 100},
    };
    for (const TextEffects& e : effects) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(e.kind) << " width " << e.width);
        TextAttributes a = Attributes(40, e);
        a.Opaque = e.boxOpacity != 100;
        // The anchor sits near the middle of a large picture, so wide effects have room on each
        // side and a change outside the bounds is seen and not cut off.
        const int W = 2600, H = 2200, x = 1200, y = 1000;
        const Bitmap b = Drawn(a, W, H, x, y, "Wg\xc3\xa9");
        const Box changed = Differences(b, White(W, H));
        ASSERT_GT(changed.count, 0);
        const PixelBounds bounds = TextRenderer().InkBounds(a, x, y, "Wg\xc3\xa9");
        EXPECT_GE(changed.left, bounds.left);
        EXPECT_GE(changed.top, bounds.top);
        // The right and bottom of PixelBounds are exclusive while those of Box are inclusive,
        // hence less-than here and greater-or-equal for left and top.
        EXPECT_LT(changed.right, bounds.right);
        EXPECT_LT(changed.bottom, bounds.bottom);
        // The effect changes pixels past the plain text's bounds.
        const PixelBounds plain = TextRenderer().InkBounds(Attributes(40), x, y, "Wg\xc3\xa9");
        // Because plain.right is exclusive, a change at that very column is already one past the
        // plain text. Without an effect nothing has to reach there.
        if (e.kind != TextEffect::None) {
            EXPECT_GE(changed.right, plain.right);
            EXPECT_GE(changed.bottom, plain.bottom);
        }
    }
    // A width beyond the largest is drawn at the largest.
    const Bitmap widest =
        Drawn(Attributes(40, {TextEffect::Outline, kRed, kLargestEffectWidth, 100}), 2600, 2200, 1200, 1000, "Wg");
    // Adding to or doubling INT32_MAX would overflow, so the width has to be limited before it is
    // used in sums.
    EXPECT_TRUE(SamePixels(
        Drawn(Attributes(40, {TextEffect::Outline, kRed, INT32_MAX, 100}), 2600, 2200, 1200, 1000, "Wg"), widest));
}

TEST(TextEffects, CutAtTheEdgesAsTheTextIs)
{
    // Text across the top-left corner and wholly off the picture.
    for (const TextEffect kind : {TextEffect::Outline, TextEffect::Shadow}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const TextAttributes a = Attributes(40, {kind, kRed, 6, 100});
        const Bitmap across = Drawn(a, 60, 40, -15, -20, "Hg");
        EXPECT_GT(Differences(across, White(60, 40)).count, 0);
        // The effect's reach widens the text's bounds, which must not wrap round at the 32-bit
        // limits and bring the text back into view.
        for (const auto& [x, y] : {std::pair {-100000, 10}, {10, 100000}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}})
            EXPECT_TRUE(SamePixels(Drawn(a, 60, 40, x, y, "Hg"), White(60, 40))) << x << "," << y;
    }
}

TEST(TextEffects, IndexedPicturesTakeNearestPaletteEntries)
{
    Bitmap b;
    b.Reset(120, 60, PixelLayout::Indexed8);
    std::vector<PaletteEntry> gray;
    for (int i = 0; i < 236; ++i) {
        const uint8_t g = static_cast<uint8_t>((i * 255 + 117) / 235);
        gray.push_back({g, g, g});
    }
    b.SetPalette(gray);
    for (int y = 0; y < b.Height(); ++y)
        std::memset(b.Row(y), 235, b.Width());
    for (const TextEffect kind : {TextEffect::Outline, TextEffect::Shadow}) {
        // A fresh copy for each kind, so the shadow is not drawn over the outline's result.
        Bitmap target = b;
        TextAttributes a = Attributes(30, {kind, kRed, 3, 100});
        a.Opaque = true;
        a.Effects.boxOpacity = 50;
        a.BoxColor = 0x00FF00;
        TextRenderer().Draw(target, a, 5, 5, "Hi");
        std::vector<bool> used(256, false);
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x)
                used[target.Row(y)[x]] = true;
        int distinct = 0;
        for (int i = 0; i < 256; ++i) {
            distinct += used[i] ? 1 : 0;
            EXPECT_TRUE(!used[i] || i < 236) << i;
        }
        // Red comes out as the gray nearest to it, among the box's and the blends.
        EXPECT_TRUE(used[NearestPaletteIndex(gray, kRed)]);
        // Untouched white, black text and the gray for red account for three entries; a fourth has
        // to come from the half-opaque box or from blending.
        EXPECT_GT(distinct, 3);
    }
}

} // namespace vellumark
