/*
 * Shrinks a piece of a full-size picture by averaging squares of its pixels and writes the result
 * into a smaller preview, whose other pixels stay as they were.
 */
#include "engine/run/ReducedPreview.h"

#include <algorithm>

namespace vellumark {

void PutPartReduced(Bitmap& preview, const BlocksPart& part, unsigned reduction)
{
    const Bitmap& from = part.picture;
    // The preview is written at three bytes a pixel, and a reduction of 0 would divide by zero
    // below.
    if (from.Empty() || preview.Layout() != PixelLayout::Rgb24 || reduction == 0)
        return;
    const int64_t step = reduction;
    // The preview pixels whose full-size square lies in the part, cut at the
    // picture's right and bottom edges.
    const int64_t x0 = (part.left + step - 1) / step;
    const int64_t y0 = (part.top + step - 1) / step;
    // At reduction 8, a part 20 wide at left 16 gives x from 2 up to 5, and pixel 4 averages the 4
    // columns left.
    const int64_t x1 = std::min<int64_t>((part.left + from.Width() + step - 1) / step, preview.Width());
    const int64_t y1 = std::min<int64_t>((part.top + from.Height() + step - 1) / step, preview.Height());
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t top = y * step - part.top;
        const int64_t down = std::min<int64_t>(step, from.Height() - top);
        uint8_t* out = preview.Row(static_cast<int>(y));
        for (int64_t x = x0; x < x1; ++x) {
            const int64_t left = x * step - part.left;
            const int64_t across = std::min<int64_t>(step, from.Width() - left);
            unsigned sum[3] = {};
            for (int64_t dy = 0; dy < down; ++dy) {
                const uint8_t* p = from.Row(static_cast<int>(top + dy)) + 3 * left;
                for (int64_t dx = 0; dx < across; ++dx, p += 3)
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
            }
            // At least 1, as every square starts inside the part. Half of it rounds to nearest: 10
            // over 4 gives 3.
            const auto count = static_cast<unsigned>(down * across);
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
}

} // namespace vellumark
