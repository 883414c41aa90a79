#pragma once
// Laying out one line of text: the Unicode bidirectional algorithm (FriBidi)
// orders right-to-left and left-to-right pieces, each piece of one script is
// shaped by HarfBuzz in its own direction, and characters the chosen face
// lacks are taken from a face that has them.

#include "engine/drawing/FontFace.h"

#include <functional>
#include <string_view>
#include <vector>

namespace vellumark {

struct LaidOutGlyph {
    FontFace* face = nullptr;
    uint32_t glyph = 0;
    int64_t x = 0; // origin from the line's start, 1/64 pixels, rightward
    int64_t y = 0; // origin above the baseline, 1/64 pixels
};

struct LineLayout {
    std::vector<LaidOutGlyph> glyphs; // in visual order, left to right
    int64_t advance = 0; // 1/64 pixels
};

// Gives a face that has the character, or nullptr when none has it. The
// returned face is scaled to the primary face's em by the layout.
using FallbackFaceFor = std::function<FontFace*(char32_t)>;

// Invalid UTF-8 becomes U+FFFD; control characters are drawn as the font has them.
LineLayout LayOutLine(std::string_view utf8, FontFace& primary, const FallbackFaceFor& fallbackFor);

} // namespace vellumark
