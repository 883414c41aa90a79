#include "engine/StampPlacement.h"

#include "base/Rounding.h"

#include <algorithm>
#include <limits>

namespace vellumark {

TextAnchorPoint ComputeTextAnchor(OffsetUnitKind unit, int32_t offsetX, int32_t offsetY, int32_t width, int32_t height)
{
    if (unit == OffsetUnitKind::Pixels) {
        // A 32-bit subtraction that wraps, as the anchor keeps 32 bits.
        const uint32_t y = static_cast<uint32_t>(height) - static_cast<uint32_t>(offsetY);
        return {offsetX, static_cast<int32_t>(y)};
    }
    // Each operation on its own statement so that every intermediate is an
    // extended value rounded once; near-halves depend on it (59 x 50 % is 29).
    const long double qx = static_cast<long double>(width) / 100.0L;
    const long double px = static_cast<long double>(offsetX) * qx;
    const long double qy = static_cast<long double>(height) / 100.0L;
    const long double py = static_cast<long double>(offsetY) * qy;
    const long double dy = static_cast<long double>(height) - py;
    return {RoundHalfEvenToInt32(px), RoundHalfEvenToInt32(dy)};
}

namespace {

// An offset in pixels, unrounded: a share of the side in Percent units.
long double OffsetPixels(OffsetUnitKind unit, int32_t offset, int32_t side)
{
    if (unit == OffsetUnitKind::Pixels)
        return offset;
    const long double q = static_cast<long double>(side) / 100.0L;
    return static_cast<long double>(offset) * q;
}

} // namespace

TextAnchorPoint PlaceStamp(
    StampCorner corner, const StampOffsets& offsets, int32_t width, int32_t height, const TextExtent& text)
{
    const TextAnchorPoint bottomLeft = ComputeTextAnchor(offsets.unit, offsets.x, offsets.y, width, height);
    const long double px = OffsetPixels(offsets.unit, offsets.x, width);
    const long double py = OffsetPixels(offsets.unit, offsets.y, height);
    // Whole pixels of room beside and below the text, 64-bit so nothing wraps
    // before the final cut to 32 bits.
    const long double roomX = static_cast<long double>(int64_t {width} - text.advanceWidth);
    const long double roomY = static_cast<long double>(int64_t {height} - text.ascent - text.descent);
    switch (corner) {
    case StampCorner::BottomLeft:
        return bottomLeft;
    case StampCorner::BottomRight:
        return {RoundHalfEvenToInt32(roomX - px), bottomLeft.Y};
    case StampCorner::TopLeft:
        return {bottomLeft.X, RoundHalfEvenToInt32(py)};
    case StampCorner::TopRight:
        return {RoundHalfEvenToInt32(roomX - px), RoundHalfEvenToInt32(py)};
    case StampCorner::Center:
        return {RoundHalfEvenToInt32(roomX / 2.0L + px), RoundHalfEvenToInt32(roomY / 2.0L - py)};
    }
    return bottomLeft;
}

std::optional<int32_t> PixelHeightForPercent(int32_t percent, int32_t width, int32_t height)
{
    const int32_t side = std::max(std::min(width, height), 0);
    const long double pixels = static_cast<long double>(percent) * side / 100.0L;
    const int64_t rounded = RoundHalfAwayFromZero(pixels);
    if (rounded == 0)
        return std::nullopt;
    return static_cast<int32_t>(
        std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace vellumark
