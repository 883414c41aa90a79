#pragma once
// Where the text goes on a picture and how tall it is drawn: the anchor rule
// from the bottom-left corner, its mirror images for the other corners and
// the centre, and the em height as a share of the picture.

#include "engine/ExtraOptions.h"
#include "engine/StampOptions.h"
#include "engine/TextDrawing.h"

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

// The top-left of the text cell for a corner. BottomLeft is ComputeTextAnchor.
// The right corners measure from the right edge to the text's right edge, the
// top corners from the top edge to the cell's top; Center puts the text's
// centre at the picture's centre moved by the offsets, x rightward and y
// upward. Percent offsets are shares of the width and the height as in the
// anchor rule; each result is rounded once, halves to even, and keeps its low
// 32 bits.
TextAnchorPoint PlaceStamp(
    StampCorner corner, const StampOffsets& offsets, int32_t width, int32_t height, const TextExtent& text);

// The em height for a size in per cent of the picture's shorter side, halves
// away from zero; a negative size gives the cell height, as negative points
// do. nullopt when it comes to no pixel at all: nothing is drawn then.
std::optional<int32_t> PixelHeightForPercent(int32_t percent, int32_t width, int32_t height);

} // namespace vellumark
