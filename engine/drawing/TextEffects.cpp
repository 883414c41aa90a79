/*
 * Blends a translucent box and keeps the mask in which coverage is gathered, blurred and painted.
 * Spans enter a CoverageMask through BlendSpan, Blur spreads them in place, and PaintOnto hands
 * the result to a GlyphPainter. Blur does not enlarge the mask, so its rectangle must already
 * include the blur's reach; coverage spread past its edge is lost.
 */
#include "engine/drawing/TextEffects.h"

#include <algorithm>

namespace vellumark {

int32_t DrawnEffectWidth(const TextEffects& effects)
{
    if (effects.kind == TextEffect::None)
        return 0;
    return std::clamp(effects.width, 0, kLargestEffectWidth);
}

void FillBox(
    GlyphPainter& painter, const Bitmap& target, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t opacity)
{
    if (opacity >= 100) {
        painter.FillRect(x0, y0, x1, y1);
        return;
    }
    // Rounds per cent to 0..255: 50 gives (12750 + 50) / 100 = 128. A negative opacity gives 0,
    // which draws nothing.
    const unsigned coverage = static_cast<unsigned>(std::max(opacity, 0) * 255 + 50) / 100;
    // Cut to the picture while still 64-bit, so that the narrowing to int below keeps the values.
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, target.Width());
    y1 = std::min<int64_t>(y1, target.Height());
    if (coverage == 0 || x0 >= x1 || y0 >= y1)
        return;
    for (int64_t y = y0; y < y1; ++y)
        painter.BlendSpan(
            static_cast<int>(x0), static_cast<int>(y), static_cast<int>(x1 - x0), static_cast<uint8_t>(coverage));
}

// Reversed bounds give a width or height of 0, hence an empty mask.
CoverageMask::CoverageMask(int64_t left, int64_t top, int64_t right, int64_t bottom)
    : left_(left),
      top_(top),
      width_(static_cast<int>(std::max<int64_t>(right - left, 0))),
      height_(static_cast<int>(std::max<int64_t>(bottom - top, 0))),
      coverage_(static_cast<size_t>(width_) * height_, 0)
{
}

void CoverageMask::BlendSpan(int x, int y, int len, uint8_t coverage)
{
    uint8_t* p = coverage_.data() + static_cast<size_t>(y - top_) * width_ + (x - left_);
    // Union of two coverages: where glyphs overlap neither is counted twice.
    for (uint8_t* end = p + len; p < end; ++p)
        *p = static_cast<uint8_t>(std::min(255, *p + coverage - (*p * coverage + 127) / 255));
}

namespace {

// One box pass along a line of n samples stride apart; outside the line is 0.
void BoxPass(uint8_t* line, int n, ptrdiff_t stride, int radius, std::vector<uint8_t>& scratch)
{
    if (radius <= 0 || n <= 0)
        return;
    // Results overwrite the line, yet samples behind i are still to be subtracted, so the sums
    // read from a copy.
    scratch.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        scratch[i] = line[i * stride];
    const unsigned window = 2u * static_cast<unsigned>(radius) + 1u;
    unsigned sum = 0;
    for (int i = 0; i < std::min(radius, n); ++i)
        sum += scratch[i];
    for (int i = 0; i < n; ++i) {
        if (i + radius < n)
            sum += scratch[i + radius];
        if (i - radius - 1 >= 0)
            sum -= scratch[i - radius - 1];
        // Divides by the full window even near the ends, where outside samples count as 0. With
        // radius 1, 0 255 0 becomes 85 85 85.
        line[i * stride] = static_cast<uint8_t>((sum + window / 2) / window);
    }
}

} // namespace

void CoverageMask::Blur(int32_t radius)
{
    std::vector<uint8_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        // The rounding makes the three radii add up: radius 4 gives 1, 1 and 2.
        const int r = (radius + pass) / 3;
        for (int y = 0; y < height_; ++y)
            BoxPass(coverage_.data() + static_cast<size_t>(y) * width_, width_, 1, r, scratch);
        for (int x = 0; x < width_; ++x)
            BoxPass(coverage_.data() + x, height_, width_, r, scratch);
    }
}

void CoverageMask::PaintOnto(GlyphPainter& painter, const Bitmap& target) const
{
    // A mask wholly outside the picture leaves an empty range, and nothing is painted.
    const int64_t x0 = std::max<int64_t>(left_, 0), x1 = std::min<int64_t>(Right(), target.Width());
    const int64_t y0 = std::max<int64_t>(top_, 0), y1 = std::min<int64_t>(Bottom(), target.Height());
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* row = coverage_.data() + static_cast<size_t>(y - top_) * width_ - left_;
        // Runs of one coverage go to the painter as one span.
        for (int64_t x = x0; x < x1;) {
            int64_t end = x + 1;
            while (end < x1 && row[end] == row[x])
                ++end;
            painter.BlendSpan(static_cast<int>(x), static_cast<int>(y), static_cast<int>(end - x), row[x]);
            x = end;
        }
    }
}

} // namespace vellumark
