#pragma once
// Drawing one line of text onto a Bitmap with FreeType, HarfBuzz and
// fontconfig: the text attributes of the working image's drawing surface and
// the renderer that applies them.

#include "engine/drawing/TextEffects.h"
#include "engine/picture/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vellumark {

struct TextAttributes {
    // Family name, resolved through fontconfig to the nearest installed face.
    std::string FontName = "MS Sans Serif";
    // Pixels: > 0 the em height, < 0 minus the cell height (ascent + descent),
    // 0 the face's default height.
    int32_t PixelHeight = 11;
    // Colour values (red + 256 * green + 65536 * blue); system colours are
    // resolved before drawing.
    uint32_t TextColor = 0x000000;
    uint32_t BoxColor = 0xFFFFFF;
    bool Opaque = false;
    bool Clipped = false;
    // Outline or shadow and the box's opacity; the defaults draw neither and
    // a solid box.
    TextEffects Effects;
};

// FontSize points at pixelsPerInch, halves away from zero; the sign is kept.
int32_t PixelHeightForPoints(int32_t points, int pixelsPerInch);

// True when the drawing puts a colour that is not a gray (red = green = blue)
// on the picture: the text colour, or in opaque mode also the box colour. An
// indexed picture would turn such a colour into its nearest palette entry,
// which on a gray or sparse palette can be the colour of the text's own box
// or of the picture behind it.
bool DrawsNonGrayColor(const TextAttributes& attributes);

// Measurements of a line of text, in pixels.
struct TextExtent {
    int advanceWidth = 0;
    int ascent = 0;
    int descent = 0;
};

// Picture pixels [left, right) x [top, bottom), beyond the picture's edges
// as well; nothing when left >= right or top >= bottom.
struct PixelBounds {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

// The union of two bounds, either of which may be empty.
PixelBounds Union(const PixelBounds& a, const PixelBounds& b);

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Draws utf8 as one line, the top-left of its first character cell at
    // (x, y), baseline at y + ascent. Cut at the picture's edges; no wrapping,
    // line breaks and tabs are not interpreted. On an indexed picture the
    // colours become the nearest palette entries. The box comes first, then
    // the outline or shadow, then the glyphs.
    void Draw(Bitmap& target, const TextAttributes& attributes, int32_t x, int32_t y, std::string_view utf8);

    TextExtent Measure(const TextAttributes& attributes, std::string_view utf8);

    // Starts loading the font configuration on a thread of its own, for a
    // caller with other work to do before its first drawing (a run decoding
    // its first photo); the first call that needs a face waits for it. Does
    // nothing once a face is loaded or the loading has started.
    void LoadFontsAhead();

    // The installed family that the window's typeface list selects for name
    // (InstalledFamilies.h), once the configuration loading ahead is done.
    std::string ListedFamily(const std::string& name);

    // Every pixel that Draw with the same arguments may change, before the
    // cut at the picture's edges: the opaque box, each glyph's outline box and
    // the reach of the outline or shadow around them.
    PixelBounds InkBounds(const TextAttributes& attributes, int32_t x, int32_t y, std::string_view utf8);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vellumark
