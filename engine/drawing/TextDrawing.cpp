#include "engine/drawing/TextDrawing.h"

#include "base/Errors.h"
#include "base/Rounding.h"
#include "engine/drawing/FontFace.h"
#include "engine/drawing/FontResolver.h"
#include "engine/drawing/GlyphLayout.h"
#include "engine/drawing/GlyphPainter.h"
#include "engine/drawing/InstalledFamilies.h"
#include "engine/drawing/OutlineStroker.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace vellumark {

int32_t PixelHeightForPoints(int32_t points, int pixelsPerInch)
{
    const long double pixels = static_cast<long double>(points) * pixelsPerInch / 72.0L;
    const int64_t rounded = RoundHalfAwayFromZero(pixels);
    return static_cast<int32_t>(
        std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool DrawsNonGrayColor(const TextAttributes& attributes)
{
    const auto isGray = [](uint32_t color) {
        const uint32_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
        return red == green && green == blue;
    };
    return !isGray(attributes.TextColor) || (attributes.Opaque && !isGray(attributes.BoxColor)) ||
        (DrawnEffectWidth(attributes.Effects) > 0 && !isGray(attributes.Effects.color));
}

namespace {

// FreeType hands span positions to the painter as 16-bit numbers, so a glyph
// wider than this on the picture is rasterised in slices.
constexpr int64_t kSliceWidth = 16384;

// Distinct font files and fallback choices kept; beyond these the cache
// starts afresh.
constexpr size_t kMaxCachedFaces = 16;
constexpr size_t kMaxCachedFallbacks = 4096;

int64_t FloorDiv64(int64_t v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }

int64_t CeilDiv64(int64_t v) { return -FloorDiv64(-v); }

// Where FreeType's spans go: a painter on the picture or a coverage mask,
// both in picture coordinates.
template <typename Sink> struct SpanTarget {
    Sink* sink;
    int left; // picture column of raster x 0
    int bottom; // picture row just below raster row 0
};

template <typename Sink> void PaintSpans(int y, int count, const FT_Span* spans, void* user)
{
    const auto* target = static_cast<const SpanTarget<Sink>*>(user);
    const int row = target->bottom - 1 - y;
    for (int i = 0; i < count; ++i)
        target->sink->BlendSpan(target->left + spans[i].x, row, spans[i].len, spans[i].coverage);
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

    // fontconfig loading its configuration ahead (LoadFontsAhead); every
    // resolution waits for it.
    std::thread configurationLoad;
    bool configurationAsked = false;

    // The last laid-out line: a batch run draws the same text on every file.
    const FontFace* lineFace = nullptr;
    std::string lineName;
    int lineEm = 0;
    std::string lineText;
    LineLayout line;

    ~Impl() { AwaitConfiguration(); }
    void AwaitConfiguration()
    {
        if (configurationLoad.joinable())
            configurationLoad.join();
    }
    // Faces are dropped only here, before a call's work begins, so that no
    // face in use goes away during it.
    void LimitCache();
    // The face sized and the line laid out for a call that draws or bounds.
    PreparedLine Prepare(const TextAttributes& attributes, int32_t x, int32_t y, std::string_view utf8);
    FontFace& FaceFor(const std::string& name);
    FontFace& FaceOf(const ResolvedFont& font);
    FontFace* FallbackFor(const std::string& name, uint32_t character);
    const LineLayout& LineFor(const std::string& name, FontFace& face, std::string_view utf8);
    // Rasterises the part of the outline inside clip into the sink.
    template <typename Sink>
    void DrawGlyph(Sink& sink, const PixelBounds& clip, FT_Outline* outline, int64_t originX, int64_t originY);
    // The outline or the shadow under the line's glyphs, cut at the picture.
    void DrawEffect(Bitmap& target, const PreparedLine& prepared, const TextEffects& effects);
};

namespace {

// The pixels a glyph's outline may cover, from its control box.
PixelBounds OutlineBounds(FT_Outline* outline, int64_t originX, int64_t originY)
{
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    return {FloorDiv64(originX + box.xMin), FloorDiv64(originY - box.yMax), CeilDiv64(originX + box.xMax),
        CeilDiv64(originY - box.yMin)};
}

// The pixels of every glyph of the line.
PixelBounds GlyphBounds(const PreparedLine& prepared)
{
    PixelBounds bounds;
    for (const LaidOutGlyph& glyph : prepared.line.glyphs) {
        if (FT_Outline* outline = glyph.face->Outline(glyph.glyph))
            bounds = Union(bounds, OutlineBounds(outline, prepared.originX + glyph.x, prepared.baseline - glyph.y));
    }
    return bounds;
}

// How far the effect reaches from the glyphs: an outline all round, plus a
// pixel for the stroker's curves; a shadow its offset and blur down-right.
PixelBounds EffectBounds(const PixelBounds& glyphs, const TextEffects& effects)
{
    const int64_t w = DrawnEffectWidth(effects);
    if (w == 0 || glyphs.Empty())
        return {};
    if (effects.kind == TextEffect::Outline)
        return {glyphs.left - w - 1, glyphs.top - w - 1, glyphs.right + w + 1, glyphs.bottom + w + 1};
    return {glyphs.left, glyphs.top, glyphs.right + 2 * w, glyphs.bottom + 2 * w};
}

} // namespace

PreparedLine TextRenderer::Impl::Prepare(const TextAttributes& attributes, int32_t x, int32_t y, std::string_view utf8)
{
    LimitCache();
    FontFace& face = FaceFor(attributes.FontName);
    const CellMetrics cell = face.SetPixelHeight(attributes.PixelHeight);
    const LineLayout& laidOut = LineFor(attributes.FontName, face, utf8);
    const int64_t width = FloorDiv64(laidOut.advance + 32);
    const PixelBounds box {x, y, static_cast<int64_t>(x) + width, static_cast<int64_t>(y) + cell.ascent + cell.descent};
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
    AwaitConfiguration();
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
    AwaitConfiguration();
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

template <typename Sink>
void TextRenderer::Impl::DrawGlyph(
    Sink& sink, const PixelBounds& clip, FT_Outline* outline, int64_t originX, int64_t originY)
{
    // originX/originY: the glyph's origin in 1/64 pixels, y downward from the
    // picture's top. Only the part of the glyph inside clip is rasterised,
    // so neither far-off anchors nor huge letters cost or overflow anything.
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    const int64_t left = std::max<int64_t>(FloorDiv64(originX + box.xMin), clip.left);
    const int64_t right = std::min<int64_t>(CeilDiv64(originX + box.xMax), clip.right);
    const int64_t top = std::max<int64_t>(FloorDiv64(originY - box.yMax), clip.top);
    const int64_t bottom = std::min<int64_t>(CeilDiv64(originY - box.yMin), clip.bottom);
    if (left >= right || top >= bottom)
        return;

    for (int64_t sliceLeft = left; sliceLeft < right; sliceLeft += kSliceWidth) {
        const int64_t sliceRight = std::min(right, sliceLeft + kSliceWidth);
        // Raster coordinates: x from the slice's left, y upward from the
        // bottom row of the visible part.
        const FT_Pos dx = static_cast<FT_Pos>(originX - sliceLeft * 64);
        const FT_Pos dy = static_cast<FT_Pos>(bottom * 64 - originY);
        SpanTarget<Sink> spanTarget {&sink, static_cast<int>(sliceLeft), static_cast<int>(bottom)};

        FT_Raster_Params params {};
        params.source = outline;
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = PaintSpans<Sink>;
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

void TextRenderer::Impl::DrawEffect(Bitmap& target, const PreparedLine& prepared, const TextEffects& effects)
{
    const int32_t w = DrawnEffectWidth(effects);
    if (w == 0)
        return;
    const PixelBounds picture {0, 0, target.Width(), target.Height()};
    GlyphPainter painter(target, effects.color);
    if (effects.kind == TextEffect::Outline) {
        // Every rim first, so that no rim covers a neighbouring glyph.
        OutlineStroker stroker(freetype.library, w);
        for (const LaidOutGlyph& glyph : prepared.line.glyphs) {
            FT_Outline* outline = glyph.face->Outline(glyph.glyph);
            if (FT_Outline* widened = outline ? stroker.Widen(outline) : nullptr)
                DrawGlyph(painter, picture, widened, prepared.originX + glyph.x, prepared.baseline - glyph.y);
        }
        return;
    }
    // The shadow's pixels on the picture, and around them as far as the blur
    // reaches, hold the glyphs' coverage moved down-right by w; blurred, it
    // is exactly what falls on those pixels.
    const PixelBounds shadow = EffectBounds(GlyphBounds(prepared), effects);
    const PixelBounds shown {std::max<int64_t>(shadow.left, 0), std::max<int64_t>(shadow.top, 0),
        std::min<int64_t>(shadow.right, target.Width()), std::min<int64_t>(shadow.bottom, target.Height())};
    if (shown.Empty())
        return;
    CoverageMask mask(shown.left - w, shown.top - w, shown.right + w, shown.bottom + w);
    const PixelBounds maskBounds {mask.Left(), mask.Top(), mask.Right(), mask.Bottom()};
    const int64_t shift = int64_t {w} * 64;
    for (const LaidOutGlyph& glyph : prepared.line.glyphs) {
        if (FT_Outline* outline = glyph.face->Outline(glyph.glyph))
            DrawGlyph(
                mask, maskBounds, outline, prepared.originX + glyph.x + shift, prepared.baseline - glyph.y + shift);
    }
    mask.Blur(w);
    mask.PaintOnto(painter, target);
}

PixelBounds Union(const PixelBounds& a, const PixelBounds& b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

void TextRenderer::LoadFontsAhead()
{
    if (impl_->configurationAsked || !impl_->faces.empty())
        return;
    impl_->configurationAsked = true;
    try {
        impl_->configurationLoad = std::thread(LoadFontConfiguration);
    } catch (const std::system_error&) {
        // Without a thread the first resolution loads it, as it always could.
    }
}

std::string TextRenderer::ListedFamily(const std::string& name)
{
    // fontconfig is not to be asked while it loads on the other thread.
    impl_->AwaitConfiguration();
    return vellumark::ListedFamily(name, InstalledFamilies());
}

void TextRenderer::Draw(Bitmap& target, const TextAttributes& attributes, int32_t x, int32_t y, std::string_view utf8)
{
    if (utf8.empty() || target.Empty() || target.Width() <= 0 || target.Height() <= 0)
        return;
    if (target.Layout() == PixelLayout::Indexed8 && target.Palette().empty())
        return;

    const PreparedLine prepared = impl_->Prepare(attributes, x, y, utf8);

    if (attributes.Opaque) {
        GlyphPainter box(target, attributes.BoxColor);
        const PixelBounds& b = prepared.box;
        FillBox(box, target, b.left, b.top, b.right, b.bottom, attributes.Effects.boxOpacity);
    }
    impl_->DrawEffect(target, prepared, attributes.Effects);

    const PixelBounds picture {0, 0, target.Width(), target.Height()};
    GlyphPainter ink(target, attributes.TextColor);
    for (const LaidOutGlyph& glyph : prepared.line.glyphs) {
        if (FT_Outline* outline = glyph.face->Outline(glyph.glyph))
            impl_->DrawGlyph(ink, picture, outline, prepared.originX + glyph.x, prepared.baseline - glyph.y);
    }
}

PixelBounds TextRenderer::InkBounds(const TextAttributes& attributes, int32_t x, int32_t y, std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const PreparedLine prepared = impl_->Prepare(attributes, x, y, utf8);
    PixelBounds bounds;
    // A box of no opacity changes nothing.
    if (attributes.Opaque && attributes.Effects.boxOpacity > 0)
        bounds = prepared.box;
    const PixelBounds glyphs = GlyphBounds(prepared);
    return Union(Union(bounds, glyphs), EffectBounds(glyphs, attributes.Effects));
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
