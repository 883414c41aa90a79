#include "engine/drawing/FontFace.h"

#include "base/Errors.h"

#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include <hb-ft.h>

namespace vellumark {

namespace {

// Light hinting fits horizontal stems and heights to the pixel grid, which
// keeps small text crisp; it never moves anything sideways, so the unhinted
// positions from shaping still fit. Large letters need no grid fitting.
constexpr int kHintedEmLimit = 100;

// Shaping works with unhinted advances so that kerning and spacing are exact
// at every size.
constexpr int kShapingLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// The outline cache is emptied when it reaches this many glyphs, so a text
// of many different glyphs cannot grow it without end.
constexpr size_t kMaxCachedOutlines = 4096;

DesignMetrics ReadDesignMetrics(FT_Face face)
{
    DesignMetrics d;
    d.unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        d.ascent = os2->usWinAscent;
        d.descent = os2->usWinDescent;
    } else {
        d.ascent = face->ascender;
        d.descent = -face->descender;
    }
    if (d.ascent <= 0 && d.descent <= 0) {
        d.ascent = static_cast<int>(face->bbox.yMax);
        d.descent = static_cast<int>(-face->bbox.yMin);
    }
    return d;
}

} // namespace

FontFace::FontFace(FT_Library library, const ResolvedFont& font) : family_(font.family)
{
    if (FT_New_Face(library, font.path.c_str(), font.faceIndex, &face_) != 0) {
        face_ = nullptr;
        throw Exception(FormatMessage("Cannot load font %s", font.path.c_str()));
    }
    if (!FT_IS_SCALABLE(face_)) {
        FT_Done_Face(face_);
        throw Exception(FormatMessage("Cannot load font %s", font.path.c_str()));
    }
    design_ = ReadDesignMetrics(face_);
    SetPixelHeight(0);
    hbFont_ = hb_ft_font_create_referenced(face_);
    hb_ft_font_set_load_flags(hbFont_, kShapingLoadFlags);
}

FontFace::~FontFace()
{
    ClearOutlines();
    hb_font_destroy(hbFont_); // drops its reference to the face
    FT_Done_Face(face_);
}

CellMetrics FontFace::SetPixelHeight(int32_t pixelHeight)
{
    const CellMetrics cell = CellMetricsFor(pixelHeight, design_);
    SetEm(cell.em);
    return cell;
}

void FontFace::SetEm(int em)
{
    if (em == em_)
        return;
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em)) != 0)
        throw Exception("Cannot scale the font");
    em_ = em;
    ClearOutlines();
    if (hbFont_)
        hb_ft_font_changed(hbFont_);
}

FT_Outline* FontFace::Outline(uint32_t glyph)
{
    if (auto it = outlines_.find(glyph); it != outlines_.end())
        return it->second ? &reinterpret_cast<FT_OutlineGlyph>(it->second)->outline : nullptr;

    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (em_ <= kHintedEmLimit ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);
    FT_Glyph copy = nullptr;
    if (FT_Load_Glyph(face_, glyph, flags) == 0 && face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
        face_->glyph->outline.n_points > 0) {
        if (FT_Get_Glyph(face_->glyph, &copy) != 0)
            copy = nullptr;
    }
    if (outlines_.size() >= kMaxCachedOutlines)
        ClearOutlines();
    outlines_.emplace(glyph, copy);
    return copy ? &reinterpret_cast<FT_OutlineGlyph>(copy)->outline : nullptr;
}

void FontFace::ClearOutlines()
{
    for (auto& [glyph, copy] : outlines_)
        if (copy)
            FT_Done_Glyph(copy);
    outlines_.clear();
}

} // namespace vellumark
