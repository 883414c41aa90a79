#pragma once
// One loaded font face: the FreeType face, its HarfBuzz font for shaping, its
// design metrics, and the glyph outlines at the current size. The renderer
// keeps one per font file across calls, so a batch run loads, sizes and
// outlines each glyph once.

#include "engine/FontMetrics.h"
#include "engine/FontResolver.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include <hb.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellumark {

// A glyph of a shaped line: its origin relative to the line's start on the
// baseline, in 1/64 pixels, x to the right and y upward.
struct PlacedGlyph {
    uint32_t glyph = 0;
    int64_t x = 0;
    int64_t y = 0;
};

struct GlyphRun {
    std::vector<PlacedGlyph> glyphs;
    int64_t advance = 0; // 1/64 pixels
};

class FontFace {
public:
    // Throws vellumark::Exception when FreeType cannot load the file as a
    // scalable face.
    FontFace(FT_Library library, const ResolvedFont& font);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const DesignMetrics& Design() const { return design_; }
    const std::string& Family() const { return family_; }

    // Scales the face for a pixel height (the rule of CellMetricsFor) and
    // returns the cell.
    CellMetrics SetPixelHeight(int32_t pixelHeight);
    int Em() const { return em_; }

    // Shapes utf8 as one line at the current size; invalid sequences become
    // U+FFFD, control characters are glyphs like any other.
    GlyphRun Shape(std::string_view utf8);

    // The glyph's outline at the current size, origin at (0, 0), y upward;
    // nullptr for a glyph without one. Valid until the size changes.
    FT_Outline* Outline(uint32_t glyph);

private:
    void ClearOutlines();

    FT_Face face_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    DesignMetrics design_;
    std::string family_;
    int em_ = 0;
    std::unordered_map<uint32_t, FT_Glyph> outlines_;
};

} // namespace vellumark
