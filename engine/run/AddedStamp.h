#pragma once
// A stamp drawn after the window's own text: a text of one or more lines or
// an image, each with its own place, size, opacity, turn and repeat. None
// are added unless the user adds them.

#include "engine/drawing/TextEffectKind.h"
#include "engine/run/StampCorner.h"

#include <cstdint>
#include <string>

namespace vellumark {

enum class AddedStampKind { Text, Image };

// What the size counts: points at the screen's density, pixels of the
// picture, or per cent of the picture's shorter side; an image's height, or
// for PercentOfWidth its width in per cent of the picture's width.
enum class StampSizeUnit { Points, Pixels, PercentOfShorterSide, PercentOfWidth };

enum class LineAlignment { Left, Center, Right };

struct AddedStamp {
    AddedStampKind kind = AddedStampKind::Text;
    // A text's lines, separated by "\n"; its fields are expanded as the
    // window's text's are.
    std::string text;
    // An image's file: PNG, or SVG.
    std::string imagePath;

    // The place of the grid its box is aligned to, and the offsets inward
    // from it, in per cent of the picture's width and height or in pixels.
    StampCorner place = StampCorner::Center;
    bool offsetsInPixels = false;
    int32_t offsetX = 0;
    int32_t offsetY = 0;

    StampSizeUnit sizeUnit = StampSizeUnit::PercentOfShorterSide;
    int32_t size = 10; // a text's em height, an image's height (or width)
    // 0 to 100 per cent: of the text or image, and of a text's box.
    int32_t opacity = 100;
    int32_t boxOpacity = 100;
    // Degrees, counter-clockwise, about the point of the box on its place.
    int32_t rotation = 0;
    // Repeated across the whole photo with a gap of spacing per cent of the
    // stamp's own width and height between the copies, along its turn.
    bool tiled = false;
    int32_t spacing = 50;

    // A text's typeface, colours (colour values, as the window's), box and
    // outline or shadow, and how its lines align.
    std::string fontName = "DejaVu Sans";
    int32_t textColor = 0xFFFFFF;
    int32_t boxColor = 0x000000;
    bool opaque = false;
    TextEffect effect = TextEffect::None;
    int32_t effectColor = 0x000000;
    int32_t effectWidth = 2;
    LineAlignment alignment = LineAlignment::Left;

    bool operator==(const AddedStamp&) const = default;
};

} // namespace vellumark
