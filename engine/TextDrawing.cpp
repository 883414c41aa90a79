#include "engine/TextDrawing.h"

#include "engine/Rounding.h"

#include <limits>

namespace vellumark {

int32_t PixelHeightForPoints(int32_t points, int pixelsPerInch)
{
    const long double pixels = static_cast<long double>(points) * pixelsPerInch / 72.0L;
    const int64_t rounded = RoundHalfAwayFromZero(pixels);
    if (rounded > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (rounded < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

struct TextRenderer::Impl {};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

void TextRenderer::Draw(Bitmap&, const TextAttributes&, int32_t, int32_t, std::string_view) {}

TextExtent TextRenderer::Measure(const TextAttributes&, std::string_view)
{
    return {};
}

} // namespace vellumark
