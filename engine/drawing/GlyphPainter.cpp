/*
 * Paints one fixed colour onto a bitmap, as clipped rectangles or as coverage spans blended with
 * what is already there. In 24-bit pictures each channel is blended in place. In indexed pictures
 * the blend is computed from palette colours and mapped back to the nearest entry, and the results
 * are cached per painter. The cache depends on the colour and the palette, so the palette must not
 * change while a painter is in use.
 */
#include "engine/drawing/GlyphPainter.h"

#include <algorithm>
#include <climits>

namespace vellumark {

namespace {

// Adding 127 rounds the division to nearest. Over 200, under 100 at coverage 128: (25600 + 12700 +
// 127) / 255 gives 150.
uint8_t Blend(uint8_t over, uint8_t under, unsigned coverage)
{
    return static_cast<uint8_t>((over * coverage + under * (255u - coverage) + 127u) / 255u);
}

// Red sits in the low byte, the order NearestPaletteIndex and the constructor unpack.
uint32_t ColorOf(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (static_cast<uint32_t>(b) << 16); }

} // namespace

int NearestPaletteIndex(const std::vector<PaletteEntry>& palette, uint32_t color)
{
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    int best = 0;
    int bestDistance = INT_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        // At most 3 * 255 * 255 = 195075, well within int.
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

GlyphPainter::GlyphPainter(Bitmap& target, uint32_t color)
    : target_(target), red_(color & 0xFF), green_((color >> 8) & 0xFF), blue_((color >> 16) & 0xFF)
{
    // Spans are painted from inside FreeType's callbacks, where nothing may
    // throw: the pixels become the target's own here, before any span.
    target_.Detach();
    if (target_.Layout() == PixelLayout::Indexed8) {
        solidIndex_ = NearestPaletteIndex(target_.Palette(), ColorOf(red_, green_, blue_));
        // Allocated in full here so that IndexFor never has to allocate during a span. Entries are
        // 16 bits wide because all of 0 to 255 are valid indices and -1 needs room beside them.
        blendedIndex_.assign(256 * 256, -1);
    }
}

void GlyphPainter::FillRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    // Clipping happens in 64 bits, before any narrowing to int, so corners far outside the picture
    // are cut correctly.
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, target_.Width());
    y1 = std::min<int64_t>(y1, target_.Height());
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* row = target_.Row(static_cast<int>(y));
        if (target_.Layout() == PixelLayout::Indexed8) {
            std::fill(row + x0, row + x1, static_cast<uint8_t>(solidIndex_));
            continue;
        }
        for (uint8_t* p = row + x0 * 3; p < row + x1 * 3; p += 3) {
            p[0] = red_;
            p[1] = green_;
            p[2] = blue_;
        }
    }
}

void GlyphPainter::BlendSpan(int x, int y, int len, uint8_t coverage)
{
    if (coverage == 0 || len <= 0)
        return;
    uint8_t* row = target_.Row(y);
    if (target_.Layout() == PixelLayout::Indexed8) {
        for (uint8_t* p = row + x; p < row + x + len; ++p)
            *p = IndexFor(*p, coverage);
        return;
    }
    uint8_t* p = row + static_cast<size_t>(x) * 3;
    uint8_t* end = p + static_cast<size_t>(len) * 3;
    // Full coverage replaces the pixel, as Blend would, without the arithmetic.
    if (coverage == 255) {
        for (; p < end; p += 3) {
            p[0] = red_;
            p[1] = green_;
            p[2] = blue_;
        }
        return;
    }
    for (; p < end; p += 3) {
        p[0] = Blend(red_, p[0], coverage);
        p[1] = Blend(green_, p[1], coverage);
        p[2] = Blend(blue_, p[2], coverage);
    }
}

uint8_t GlyphPainter::IndexFor(uint8_t pixelIndex, uint8_t coverage)
{
    if (coverage == 255)
        return static_cast<uint8_t>(solidIndex_);
    // One row of 256 coverages per palette index: index 3 at coverage 128 is entry 896. The
    // reference lets the result be stored straight into the table.
    int16_t& known = blendedIndex_[pixelIndex * 256 + coverage];
    if (known < 0) {
        const std::vector<PaletteEntry>& palette = target_.Palette();
        // An index past the palette's end shows as black, as Bitmap::PixelColor has it.
        const PaletteEntry under = pixelIndex < palette.size() ? palette[pixelIndex] : PaletteEntry {};
        known = static_cast<int16_t>(NearestPaletteIndex(palette,
            ColorOf(Blend(red_, under.red, coverage), Blend(green_, under.green, coverage),
                Blend(blue_, under.blue, coverage))));
    }
    return static_cast<uint8_t>(known);
}

} // namespace vellumark
