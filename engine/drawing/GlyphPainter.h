#pragma once
// Putting colour onto a Bitmap for the text: solid rectangles for the opaque
// box and coverage spans for antialiased glyphs. A 24-bit picture takes the
// blended colour; an indexed picture takes the palette entry nearest to it.

#include "engine/picture/Bitmap.h"

#include <cstdint>
#include <vector>

namespace vellumark {

// The palette entry nearest to a colour value by squared RGB distance; the
// lowest index wins a tie. The palette must not be empty.
int NearestPaletteIndex(const std::vector<PaletteEntry>& palette, uint32_t color);

class GlyphPainter {
public:
    // target must hold pixels; an indexed target must have a palette. Throws
    // EOutOfMemory when target shares its pixels and no copy can be had.
    GlyphPainter(Bitmap& target, uint32_t color);

    // Fills [x0, x1) x [y0, y1), cut at the picture's edges.
    void FillRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

    // Covers len pixels of row y from x on with the colour at coverage/255.
    // The span must lie inside the picture.
    void BlendSpan(int x, int y, int len, uint8_t coverage);

private:
    uint8_t IndexFor(uint8_t pixelIndex, uint8_t coverage);

    Bitmap& target_;
    uint8_t red_, green_, blue_;
    int solidIndex_ = 0;
    // Indexed pictures: the resulting entry per (entry under the glyph,
    // coverage), worked out on first use; -1 when not yet known.
    std::vector<int16_t> blendedIndex_;
};

} // namespace vellumark
