#include "engine/TextDrawing.h"

#include "base/Errors.h"
#include "engine/FontFace.h"
#include "engine/FontResolver.h"
#include "engine/GlyphLayout.h"
#include "engine/GlyphPainter.h"
#include "base/Rounding.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace vellumark {

int32_t PixelHeightForPoints(int32_t points, int pixelsPerInch)
{
    const long double pixels = static_cast<long double>(points) * pixelsPerInch / 72.0L;
    const int64_t rounded = RoundHalfAwayFromZero(pixels);
    return static_cast<int32_t>(std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool DrawsNonGrayColor(const TextAttributes& attributes)
{
    const auto isGray = [](uint32_t color) {
        const uint32_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
        return red == green && green == blue;
    };
    return !isGray(attributes.TextColor) || (attributes.Opaque && !isGray(attributes.BoxColor));
}

namespace {

// FreeType hands span positions to the painter as 16-bit numbers, so a glyph
// wider than this on the picture is rasterised in slices.
constexpr int64_t kSliceWidth = 16384;

// Distinct font files and fallback choices kept; beyond these the cache
// starts afresh.
constexpr size_t kMaxCachedFaces = 16;
constexpr size_t kMaxCachedFallbacks = 4096;

int64_t FloorDiv64(int64_t v)
{
    return v >= 0 ? v / 64 : -((-v + 63) / 64);
}

int64_t CeilDiv64(int64_t v)
{
    return -FloorDiv64(-v);
}

struct SpanTarget {
    GlyphPainter* painter;
    int left;   // picture column of raster x 0
    int bottom; // picture row just below raster row 0
};

void PaintSpans(int y, int count, const FT_Span* spans, void* user)
{
    const auto* target = static_cast<const SpanTarget*>(user);
    const int row = target->bottom - 1 - y;
    for (int i = 0; i < count; ++i)
        target->painter->BlendSpan(target->left + spans[i].x, row, spans[i].len, spans[i].coverage);
}

// A line ready to draw at an anchor: its glyphs, the opaque box it covers,
// and the first glyph's origin in 1/64 pixels, y downward.
struct PreparedLine {
    const LineLayout& line;
    PixelBounds box;
    int64_t originX;
    int64_t baseline;
};

struct LibraryHolder {
    FT_Library library = nullptr;
    LibraryHolder()
    {
        if (FT_Init_FreeType(&library) != 0)
            throw Exception("Cannot start the font engine");
    }
    ~LibraryHolder() { FT_Done_FreeType(library); }
    LibraryHolder(const LibraryHolder&) = delete;
    LibraryHolder& operator=(const LibraryHolder&) = delete;
};

} // namespace

struct TextRenderer::Impl {
    // Declared first so that it is released after every face.
    LibraryHolder freetype;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces;
    std::map<std::string, FontFace*> byName;
    // Faces for characters the named face lacks, per name; nullptr when no
    // installed font has the character.
    std::map<std::pair<std::string, uint32_t>, FontFace*> fallbacks;

    // The last laid-out line: a batch run draws the same text on every file.
    const FontFace* lineFace = nullptr;
    std::string lineName;
    int lineEm = 0;
    std::string lineText;
    LineLayout line;

    // Faces are dropped only here, before a call's work begins, so that no
    // face in use goes away during it.
    void LimitCache();
    // The face sized and the line laid out for a call that draws or bounds.
    PreparedLine Prepare(const TextAttributes& attributes, int32_t x, int32_t y, std::string_view utf8);
    FontFace& FaceFor(const std::string& name);
    FontFace& FaceOf(const ResolvedFont& font);
    FontFace* FallbackFor(const std::string& name, uint32_t character);
    const LineLayout& LineFor(const std::string& name, FontFace& face, std::string_view utf8);
    void DrawGlyph(Bitmap& target, GlyphPainter& painter, FT_Outline* outline, int64_t originX, int64_t originY);
};

PreparedLine TextRenderer::Impl::Prepare(const TextAttributes& attributes, int32_t x, int32_t y,
                                         std::string_view utf8)
{
    LimitCache();
    FontFace& face = FaceFor(attributes.FontName);
    const CellMetrics cell = face.SetPixelHeight(attributes.PixelHeight);
    const LineLayout& laidOut = LineFor(attributes.FontName, face, utf8);
    const int64_t width = FloorDiv64(laidOut.advance + 32);
    const PixelBounds box{x, y, static_cast<int64_t>(x) + width, static_cast<int64_t>(y) + cell.ascent + cell.descent};
    return {laidOut, box, static_cast<int64_t>(x) * 64, (static_cast<int64_t>(y) + cell.ascent) * 64};
}

void TextRenderer::Impl::LimitCache()
{
    if (faces.size() <= kMaxCachedFaces && fallbacks.size() <= kMaxCachedFallbacks)
        return;
    lineFace = nullptr;
    fallbacks.clear();
    byName.clear();
    faces.clear();
}

FontFace& TextRenderer::Impl::FaceOf(const ResolvedFont& font)
{
    const auto key = std::make_pair(font.path, font.faceIndex);
    auto it = faces.find(key);
    if (it == faces.end())
        it = faces.emplace(key, std::make_unique<FontFace>(freetype.library, font)).first;
    return *it->second;
}

FontFace& TextRenderer::Impl::FaceFor(const std::string& name)
{
    if (auto it = byName.find(name); it != byName.end())
        return *it->second;
    FontFace* face = nullptr;
    try {
        face = &FaceOf(ResolveFont(name));
    } catch (const Exception&) {
        // A file fontconfig lists but FreeType cannot use: fall back to
        // the default face rather than leave the text undrawable.
        face = &FaceOf(ResolveFont("sans-serif"));
    }
    return *(byName[name] = face);
}

FontFace* TextRenderer::Impl::FallbackFor(const std::string& name, uint32_t character)
{
    const auto key = std::make_pair(name, character);
    if (auto it = fallbacks.find(key); it != fallbacks.end())
        return it->second;
    FontFace* face = nullptr;
    try {
        if (const auto font = ResolveFontForCharacter(name, character))
            face = &FaceOf(*font);
    } catch (const Exception&) {
        // An unusable file: the character shows as the named face's missing glyph.
    }
    return fallbacks[key] = face;
}

const LineLayout& TextRenderer::Impl::LineFor(const std::string& name, FontFace& face, std::string_view utf8)
{
    if (lineFace != &face || lineName != name || lineEm != face.Em() || lineText != utf8) {
        lineFace = nullptr;
        line = LayOutLine(utf8, face, [&](char32_t c) { return FallbackFor(name, c); });
        lineText.assign(utf8);
        lineName = name;
        lineEm = face.Em();
        lineFace = &face;
    }
    // Fallback faces may have been scaled for another line since.
    for (const LaidOutGlyph& glyph : line.glyphs)
        glyph.face->SetEm(face.Em());
    return line;
}

void TextRenderer::Impl::DrawGlyph(Bitmap& target, GlyphPainter& painter, FT_Outline* outline, int64_t originX,
                                   int64_t originY)
{
    // originX/originY: the glyph's origin in 1/64 pixels, y downward from the
    // picture's top. Only the part of the glyph on the picture is rasterised,
    // so neither far-off anchors nor huge letters cost or overflow anything.
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    const int64_t left = std::max<int64_t>(FloorDiv64(originX + box.xMin), 0);
    const int64_t right = std::min<int64_t>(CeilDiv64(originX + box.xMax), target.Width());
    const int64_t top = std::max<int64_t>(FloorDiv64(originY - box.yMax), 0);
    const int64_t bottom = std::min<int64_t>(CeilDiv64(originY - box.yMin), target.Height());
    if (left >= right || top >= bottom)
        return;

    for (int64_t sliceLeft = left; sliceLeft < right; sliceLeft += kSliceWidth) {
        const int64_t sliceRight = std::min(right, sliceLeft + kSliceWidth);
        // Raster coordinates: x from the slice's left, y upward from the
        // bottom row of the visible part.
        const FT_Pos dx = static_cast<FT_Pos>(originX - sliceLeft * 64);
        const FT_Pos dy = static_cast<FT_Pos>(bottom * 64 - originY);
        SpanTarget spanTarget{&painter, static_cast<int>(sliceLeft), static_cast<int>(bottom)};

        FT_Raster_Params params{};
        params.source = outline;
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = PaintSpans;
        params.user = &spanTarget;
        params.clip_box.xMin = 0;
        params.clip_box.yMin = 0;
        params.clip_box.xMax = static_cast<FT_Pos>(sliceRight - sliceLeft);
        params.clip_box.yMax = static_cast<FT_Pos>(bottom - top);

        FT_Outline_Translate(outline, dx, dy);
        FT_Outline_Render(freetype.library, outline, &params);
        FT_Outline_Translate(outline, -dx, -dy);
    }
}

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

void TextRenderer::Draw(Bitmap& target, const TextAttributes& attributes, int32_t x, int32_t y,
                        std::string_view utf8)
{
    if (utf8.empty() || target.Empty() || target.Width() <= 0 || target.Height() <= 0)
        return;
    if (target.Layout() == PixelLayout::Indexed8 && target.Palette().empty())
        return;

    const PreparedLine prepared = impl_->Prepare(attributes, x, y, utf8);

    if (attributes.Opaque) {
        GlyphPainter box(target, attributes.BoxColor);
        const PixelBounds& b = prepared.box;
        box.FillRect(b.left, b.top, b.right, b.bottom);
    }

    GlyphPainter ink(target, attributes.TextColor);
    for (const LaidOutGlyph& glyph : prepared.line.glyphs) {
        if (FT_Outline* outline = glyph.face->Outline(glyph.glyph))
            impl_->DrawGlyph(target, ink, outline, prepared.originX + glyph.x, prepared.baseline - glyph.y);
    }
}

PixelBounds TextRenderer::InkBounds(const TextAttributes& attributes, int32_t x, int32_t y, std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const PreparedLine prepared = impl_->Prepare(attributes, x, y, utf8);
    PixelBounds bounds;
    if (attributes.Opaque)
        bounds = prepared.box;
    for (const LaidOutGlyph& glyph : prepared.line.glyphs) {
        FT_Outline* outline = glyph.face->Outline(glyph.glyph);
        if (!outline)
            continue;
        // The same outline box DrawGlyph rasterises within.
        FT_BBox box;
        FT_Outline_Get_CBox(outline, &box);
        const int64_t originX = prepared.originX + glyph.x;
        const int64_t originY = prepared.baseline - glyph.y;
        const PixelBounds glyphBounds{FloorDiv64(originX + box.xMin), FloorDiv64(originY - box.yMax),
                                      CeilDiv64(originX + box.xMax), CeilDiv64(originY - box.yMin)};
        if (glyphBounds.Empty())
            continue;
        if (bounds.Empty()) {
            bounds = glyphBounds;
            continue;
        }
        bounds.left = std::min(bounds.left, glyphBounds.left);
        bounds.top = std::min(bounds.top, glyphBounds.top);
        bounds.right = std::max(bounds.right, glyphBounds.right);
        bounds.bottom = std::max(bounds.bottom, glyphBounds.bottom);
    }
    return bounds;
}

TextExtent TextRenderer::Measure(const TextAttributes& attributes, std::string_view utf8)
{
    impl_->LimitCache();
    FontFace& face = impl_->FaceFor(attributes.FontName);
    const CellMetrics cell = face.SetPixelHeight(attributes.PixelHeight);
    TextExtent extent;
    extent.ascent = cell.ascent;
    extent.descent = cell.descent;
    if (!utf8.empty()) {
        const int64_t width = FloorDiv64(impl_->LineFor(attributes.FontName, face, utf8).advance + 32);
        extent.advanceWidth = static_cast<int>(std::clamp<int64_t>(width, 0, std::numeric_limits<int>::max()));
    }
    return extent;
}

} // namespace vellumark
