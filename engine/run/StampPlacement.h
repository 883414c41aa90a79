#pragma once
// Where the text goes on a picture and how tall it is drawn: the anchor rule
// from the bottom-left corner, its mirror images for the other places of a
// 3 x 3 grid, and the em height as a share of the picture.

#include "engine/drawing/TextDrawing.h"
#include "engine/run/ExtraOptions.h"
#include "engine/run/StampOptions.h"

#include <cstdint>
#include <optional>

namespace vellumark {

// The top-left of the text cell, in pixels from the picture's top-left.
struct TextAnchorPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TextAnchorPoint&) const = default;
};

// The anchor rule, in 80-bit extended arithmetic rounded after each step.
TextAnchorPoint ComputeTextAnchor(OffsetUnitKind unit, int32_t offsetX, int32_t offsetY, int32_t width, int32_t height);

// The offsets as a load reads them.
struct StampOffsets {
    OffsetUnitKind unit = OffsetUnitKind::Percent;
    int32_t x = 0;
    int32_t y = 0;
};

// The top-left of the text cell for a place of the grid. BottomLeft is
// ComputeTextAnchor. The right column measures from the right edge to the
// text's right edge, the top row from the top edge to the cell's top; the
// centre column puts the text's centre at the picture's middle moved right
// by the X offset, the middle row puts it at the middle moved up by the Y
// offset (Center does both). Percent offsets are shares of the width and the
// height as in the anchor rule; each result is rounded once, halves to even,
// and keeps its low 32 bits.
TextAnchorPoint PlaceStamp(
    StampCorner corner, const StampOffsets& offsets, int32_t width, int32_t height, const TextExtent& text);

// Where an added stamp's box of boxWidth x boxHeight goes: aligned by its own
// size to its place of the grid and moved inward by the offsets (per cent of
// the picture's width and height, or pixels; in the middle row up, in the
// centre column right). The top-left is rounded to whole pixels, halves to
// even; the anchor is the box's point on its place (its corner, the middle
// of its edge or its centre), in picture pixels, that it turns about.
struct BoxPlace {
    int64_t left = 0;
    int64_t top = 0;
    double anchorX = 0;
    double anchorY = 0;
};
BoxPlace PlaceBox(StampCorner corner, bool offsetsInPixels, int32_t offsetX, int32_t offsetY, int32_t width,
    int32_t height, int64_t boxWidth, int64_t boxHeight);

// The em height for a size in per cent of the picture's shorter side, halves
// away from zero; a negative size gives the cell height, as negative points
// do. nullopt when it comes to no pixel at all: nothing is drawn then.
std::optional<int32_t> PixelHeightForPercent(int32_t percent, int32_t width, int32_t height);

// The size box's number for the other unit when "relative size" is switched
// on or off: the whole percentage of the picture's shorter side, or the whole
// number of points at pixelsPerInch, whose pixel height on this picture comes
// nearest to the one the given size has. The sign (a cell height) is kept, a
// size that draws something stays at least 1, and 0 stays 0. nullopt for a
// picture without pixels.
std::optional<int32_t> PercentForPoints(int32_t points, int pixelsPerInch, int32_t width, int32_t height);
std::optional<int32_t> PointsForPercent(int32_t percent, int pixelsPerInch, int32_t width, int32_t height);

} // namespace vellumark
