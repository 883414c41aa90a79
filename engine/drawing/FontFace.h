#pragma once
// One loaded font face: the FreeType face, its HarfBuzz font for shaping, its
// design metrics, and the glyph outlines at the current size. The renderer
// keeps one per font file across calls, so a batch run loads, sizes and
// outlines each glyph once.

#include "engine/drawing/FontMetrics.h"
#include "engine/drawing/FontResolver.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include <hb.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vellumark {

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
    // Scales the face to em pixels per em (1 to kLargestEmPixels).
    void SetEm(int em);
    int Em() const { return em_; }

    uint32_t GlyphIndex(uint32_t character) const { return FT_Get_Char_Index(face_, character); }
    bool HasCharacter(uint32_t character) const { return GlyphIndex(character) != 0; }

    // Shapes the buffer's text with this face at the current size; the
    // buffer's direction and script must be set.
    void ShapeInto(hb_buffer_t* buffer) { hb_shape(hbFont_, buffer, nullptr, 0); }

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
