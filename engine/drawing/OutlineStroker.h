#pragma once
// The outline effect's shape: FreeType's stroker widens a glyph's outline by
// a radius, with round joins, so that filling it covers the glyph and a rim
// around it.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>

namespace vellumark {

class OutlineStroker {
public:
    // Throws vellumark::Exception when FreeType cannot make a stroker.
    OutlineStroker(FT_Library library, int32_t widthPixels);
    ~OutlineStroker();
    OutlineStroker(const OutlineStroker&) = delete;
    OutlineStroker& operator=(const OutlineStroker&) = delete;

    // The widened outline, valid until the next call; nullptr when FreeType
    // cannot stroke it. The outline itself is left as it is.
    FT_Outline* Widen(FT_Outline* outline);

private:
    void Release();

    FT_Library library_;
    FT_Stroker stroker_ = nullptr;
    FT_Outline widened_ {};
    bool held_ = false;
};

} // namespace vellumark
