#pragma once
// What is drawn with the text so that it reads on any photo: an outline or a
// soft shadow in a colour of its own under the glyphs, and the opacity of the
// box behind them; and the coverage mask that the shadow is blurred in.

#include "engine/drawing/GlyphPainter.h"
#include "engine/drawing/TextEffectKind.h"

#include <cstdint>
#include <vector>

namespace vellumark {

// Widths beyond this are drawn at this width: wider rims are no longer
// an outline, and it keeps every size in range.
inline constexpr int32_t kLargestEffectWidth = 1000;

struct TextEffects {
    TextEffect kind = TextEffect::None;
    // A resolved colour value (red + 256 * green + 65536 * blue).
    uint32_t color = 0x000000;
    // Pixels; an effect of width 0 or less is not drawn.
    int32_t width = 2;
    // Per cent, cut to 0..100; 100 is the solid box.
    int32_t boxOpacity = 100;
};

// The width the effect is drawn with: 0 for none, at most kLargestEffectWidth.
int32_t DrawnEffectWidth(const TextEffects& effects);

// The box at its opacity over [x0, x1) x [y0, y1), cut at the picture's edges;
// a solid box takes exactly the pixels of GlyphPainter::FillRect.
void FillBox(
    GlyphPainter& painter, const Bitmap& target, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t opacity);

// Coverage in a rectangle of picture pixels (which may reach past the
// picture's edges); spans painted into it combine like overlapping glyphs.
class CoverageMask {
public:
    CoverageMask(int64_t left, int64_t top, int64_t right, int64_t bottom);

    int64_t Left() const { return left_; }
    int64_t Top() const { return top_; }
    int64_t Right() const { return left_ + width_; }
    int64_t Bottom() const { return top_ + height_; }

    // Picture coordinates; the span must lie inside the mask.
    void BlendSpan(int x, int y, int len, uint8_t coverage);
    // Three box passes each way whose radii add up to radius: close to a
    // Gaussian blur that spreads the coverage by radius pixels.
    void Blur(int32_t radius);
    // Paints the mask's coverage in the painter's colour, cut at the picture.
    void PaintOnto(GlyphPainter& painter, const Bitmap& target) const;

private:
    int64_t left_, top_;
    int width_, height_;
    std::vector<uint8_t> coverage_;
};

} // namespace vellumark
