/*
 * Turns a place on the grid, two offsets and a size into pixel positions for text and for boxes,
 * and converts text sizes between per cent, points and pixels. PlaceStamp and PlaceBox both split
 * the place into a column and a row with PlaceOnGrid, take the offsets as unrounded pixels from
 * OffsetPixels, and then settle X and Y independently. They differ in the bottom row: the offset
 * leads up to the top of a text's cell but to the bottom edge of a box. No state is kept between
 * calls, and positions stay fractional until one rounding at the end.
 */
#include "engine/run/StampPlacement.h"

#include "base/Rounding.h"

#include <algorithm>
#include <limits>

namespace vellumark {

// A larger offsetY moves the text up: at height 600, an offsetY of 20 gives Y 580 in Pixels and
// 600 - 20 x 6 = 480 in Percent.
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
    // Divides before multiplying, as ComputeTextAnchor does; the other order could put a near-half
    // on the other side.
    const long double q = static_cast<long double>(side) / 100.0L;
    return static_cast<long double>(offset) * q;
}

} // namespace

namespace {

enum class Column { Left, Centre, Right };
enum class Row { Top, Middle, Bottom };

struct GridPlace {
    Column column;
    Row row;
};

GridPlace PlaceOnGrid(StampCorner corner)
{
    switch (corner) {
    case StampCorner::BottomLeft:
        return {Column::Left, Row::Bottom};
    case StampCorner::BottomRight:
        return {Column::Right, Row::Bottom};
    case StampCorner::TopLeft:
        return {Column::Left, Row::Top};
    case StampCorner::TopRight:
        return {Column::Right, Row::Top};
    case StampCorner::Center:
        return {Column::Centre, Row::Middle};
    case StampCorner::TopCenter:
        return {Column::Centre, Row::Top};
    case StampCorner::MiddleLeft:
        return {Column::Left, Row::Middle};
    case StampCorner::MiddleRight:
        return {Column::Right, Row::Middle};
    case StampCorner::BottomCenter:
        return {Column::Centre, Row::Bottom};
    }
    // Reached only by a value outside the enumerators, which is then placed like BottomLeft.
    return {Column::Left, Row::Bottom};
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
    // Negative when the cell is taller than the picture; the middle row then lets it stick out
    // equally above and below, before the offset.
    const long double roomY = static_cast<long double>(int64_t {height} - text.ascent - text.descent);
    const GridPlace place = PlaceOnGrid(corner);
    // Only the other columns and rows replace a coordinate. At width 800, a text 200 wide with an
    // offset of 10 pixels gets X 10 on the left, 600 / 2 + 10 = 310 in the centre and 600 - 10 =
    // 590 on the right.
    TextAnchorPoint at = bottomLeft;
    // The left column and the bottom row are the anchor rule itself.
    if (place.column == Column::Centre)
        at.X = RoundHalfEvenToInt32(roomX / 2.0L + px);
    else if (place.column == Column::Right)
        at.X = RoundHalfEvenToInt32(roomX - px);
    if (place.row == Row::Middle)
        at.Y = RoundHalfEvenToInt32(roomY / 2.0L - py);
    else if (place.row == Row::Top)
        at.Y = RoundHalfEvenToInt32(py);
    return at;
}

BoxPlace PlaceBox(StampCorner corner, bool offsetsInPixels, int32_t offsetX, int32_t offsetY, int32_t width,
    int32_t height, int64_t boxWidth, int64_t boxHeight)
{
    const OffsetUnitKind unit = offsetsInPixels ? OffsetUnitKind::Pixels : OffsetUnitKind::Percent;
    const long double px = OffsetPixels(unit, offsetX, width);
    const long double py = OffsetPixels(unit, offsetY, height);
    const long double roomX = static_cast<long double>(width) - boxWidth;
    const long double roomY = static_cast<long double>(height) - boxHeight;
    const GridPlace place = PlaceOnGrid(corner);
    // Starts as bottom left; fx and fy are the shares of the box's size from its top-left to its
    // anchor, so they must change together with x and y.
    long double x = px, y = roomY - py;
    double fx = 0, fy = 1;
    if (place.column == Column::Centre)
        x = roomX / 2.0L + px, fx = 0.5;
    else if (place.column == Column::Right)
        x = roomX - px, fx = 1;
    if (place.row == Row::Middle)
        y = roomY / 2.0L - py, fy = 0.5;
    else if (place.row == Row::Top)
        y = py, fy = 0;
    // Keeps the casts within 64 bits, and is small enough for a double to hold each whole number
    // up to it exactly.
    constexpr long double kFar = 1e15L;
    BoxPlace at;
    at.left = static_cast<int64_t>(std::clamp(RoundHalfEven(x), -kFar, kFar));
    at.top = static_cast<int64_t>(std::clamp(RoundHalfEven(y), -kFar, kFar));
    // Taken from the rounded top-left, so that the anchor stays on the box. A 200 x 100 box at
    // BottomRight of 800 x 600 with offsets of 10 pixels has its top-left at (590, 490) and its
    // anchor at (790, 590).
    at.anchorX = static_cast<double>(at.left) + fx * static_cast<double>(boxWidth);
    at.anchorY = static_cast<double>(at.top) + fy * static_cast<double>(boxHeight);
    return at;
}

std::optional<int32_t> PixelHeightForPercent(int32_t percent, int32_t width, int32_t height)
{
    const int32_t side = std::max(std::min(width, height), 0);
    const long double pixels = static_cast<long double>(percent) * side / 100.0L;
    const int64_t rounded = RoundHalfAwayFromZero(pixels);
    // Tested after rounding: 1 % of a side of 40 is 0.4 and gives nothing, while 1 % of 50 is 0.5
    // and gives 1.
    if (rounded == 0)
        return std::nullopt;
    return static_cast<int32_t>(
        std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

namespace {

// value rounded to the nearest whole number, halves to even, kept away from 0
// when pixels is not 0 and cut to 32 bits.
int32_t NearestSize(long double value, int64_t pixels)
{
    constexpr long double kLowest = std::numeric_limits<int32_t>::min();
    constexpr long double kHighest = std::numeric_limits<int32_t>::max();
    // Cut while still a long double, since casting a value beyond the integer's range is
    // undefined.
    auto rounded = static_cast<int64_t>(std::clamp(RoundHalfEven(value), kLowest, kHighest));
    if (rounded == 0 && pixels != 0)
        rounded = pixels > 0 ? 1 : -1;
    return static_cast<int32_t>(rounded);
}

int32_t ShorterSide(int32_t width, int32_t height) { return std::max(std::min(width, height), 0); }

} // namespace

std::optional<int32_t> PercentForPoints(int32_t points, int pixelsPerInch, int32_t width, int32_t height)
{
    const int32_t side = ShorterSide(width, height);
    if (side == 0)
        return std::nullopt;
    const int32_t pixels = PixelHeightForPoints(points, pixelsPerInch);
    // Works from the whole pixel height, not from the points: 16 pixels on a side of 600 are 2.67
    // %, so 3.
    return NearestSize(static_cast<long double>(pixels) * 100.0L / side, pixels);
}

std::optional<int32_t> PointsForPercent(int32_t percent, int pixelsPerInch, int32_t width, int32_t height)
{
    if (ShorterSide(width, height) == 0 || pixelsPerInch <= 0)
        return std::nullopt;
    // A percentage that comes to no pixel counts as 0 and so gives 0 points. 5 % of 800 x 600 is
    // 30 pixels, at 96 per inch 22.5 points, which rounds to the even 22.
    const int64_t pixels = PixelHeightForPercent(percent, width, height).value_or(0);
    return NearestSize(static_cast<long double>(pixels) * 72.0L / pixelsPerInch, pixels);
}

} // namespace vellumark
