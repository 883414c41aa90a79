#include "engine/StampPreview.h"

#include "base/Errors.h"
#include "engine/StampEngine.h"
#include "engine/StampExtras.h"
#include "engine/TypefaceName.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace vellumark {

namespace {

uint32_t ResolvedColor(StampHost& host, int32_t colorValue)
{
    if (colorValue < 0)
        return host.SystemColor(colorValue & 0xFF) & 0xFFFFFFu;
    return static_cast<uint32_t>(colorValue) & 0xFFFFFFu;
}

// The run's attributes step, read from the options at this moment. An empty
// typeface name keeps the one the last run set, as the next run would.
TextAttributes NextRunAttributes(StampOptions& options, StampHost& host, const StampEngine& engine, int32_t& fontSize)
{
    TextAttributes attributes = engine.Attributes();
    fontSize = options.FontSize();
    attributes.PixelHeight = PixelHeightForPoints(fontSize, engine.PixelsPerInch());
    const std::string fontName = options.FontName();
    if (!fontName.empty())
        attributes.FontName = UsedTypefaceName(fontName);
    attributes.Clipped = true;
    attributes.TextColor = ResolvedColor(host, options.TextColor());
    attributes.BoxColor = ResolvedColor(host, options.BackgroundColor());
    attributes.Opaque = options.OpaqueBackground();
    return attributes;
}

// A copy of the picture's pixels in [left, right) x [top, bottom), with its palette.
Bitmap CopyRegion(const Bitmap& picture, const PixelBounds& region)
{
    const int width = static_cast<int>(region.right - region.left);
    const int height = static_cast<int>(region.bottom - region.top);
    Bitmap copy;
    copy.Reset(width, height, picture.Layout());
    const size_t bpp = static_cast<size_t>(picture.BytesPerPixel());
    for (int y = 0; y < height; ++y)
        std::memcpy(copy.Row(y), picture.Row(static_cast<int>(region.top) + y) + region.left * bpp, width * bpp);
    copy.SetPalette(picture.Palette());
    return copy;
}

uint32_t Opaque(uint8_t red, uint8_t green, uint8_t blue)
{
    return 0xFF000000u | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
}

// Every pixel of the stamped region that differs from the region as it was,
// opaque in its stamped colour; the rest clear. Both have one size and layout.
std::vector<uint32_t> ChangedPixels(const Bitmap& unstamped, const Bitmap& stamped)
{
    const int width = stamped.Width();
    std::vector<uint32_t> layer(static_cast<size_t>(width) * stamped.Height(), 0);
    const std::vector<PaletteEntry>& palette = stamped.Palette();
    for (int y = 0; y < stamped.Height(); ++y) {
        const uint8_t* before = unstamped.Row(y);
        const uint8_t* after = stamped.Row(y);
        uint32_t* out = layer.data() + static_cast<size_t>(y) * width;
        if (stamped.Layout() == PixelLayout::Rgb24) {
            for (int x = 0; x < width; ++x, before += 3, after += 3) {
                if (std::memcmp(before, after, 3) != 0)
                    out[x] = Opaque(after[0], after[1], after[2]);
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (before[x] == after[x])
                continue;
            // An index past the palette's end shows as black, as the preview has it.
            const PaletteEntry e = after[x] < palette.size() ? palette[after[x]] : PaletteEntry {};
            out[x] = Opaque(e.red, e.green, e.blue);
        }
    }
    return layer;
}

bool FitsInt32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

} // namespace

StampOverlay StampPreview::Render(StampOptions& options, StampHost& host, const StampEngine& engine)
{
    const Bitmap& picture = engine.WorkingImage();
    if (engine.Running() || !engine.HasHeldPicture() || picture.Empty())
        return {};

    TextAttributes attributes;
    int32_t fontSize = 0;
    try {
        attributes = NextRunAttributes(options, host, engine, fontSize);
    } catch (const EConvertError&) {
        // The run will report the size box; the preview only shows no stamp.
        return {};
    }
    const ExtraOptions extras = options.Extras();
    const StampOffsets offsets {options.OffsetUnit(), options.OffsetX(), options.OffsetY()};
    std::string text = options.StampText();

    // As the next run would draw on this file, as the first of the run.
    static const std::vector<uint8_t> kNoBytes;
    const TJPEGImage* jpeg = engine.WorkingJpeg();
    const int32_t width = engine.KeptWidth();
    const int32_t height = engine.KeptHeight();
    const StampedFile file {engine.LoadedPath(), jpeg ? jpeg->Stream() : kNoBytes, width, height, offsets,
        ComputeTextAnchor(offsets.unit, offsets.x, offsets.y, width, height), 1};
    const StampBasis basis {fontSize, ResolvedColor(host, extras.effectColor)};
    const std::optional<TextAnchorPoint> placed = ApplyExtras(extras, basis, file, renderer_, attributes, text);
    if (!placed)
        return {};
    const TextAnchorPoint anchor = *placed;

    PixelBounds region = renderer_.InkBounds(attributes, anchor.X, anchor.Y, text);
    if (region.Empty())
        return {};
    StampOverlay overlay;
    overlay.inkLeft = region.left;
    overlay.inkTop = region.top;
    overlay.inkRight = region.right;
    overlay.inkBottom = region.bottom;
    overlay.pictureWidth = picture.Width();
    overlay.pictureHeight = picture.Height();
    // One clear pixel around the ink where the picture goes on, so that a
    // scaled display fades the layer's edges into the picture just as it
    // smooths the stamped picture.
    region.left = std::max<int64_t>(region.left - 1, 0);
    region.top = std::max<int64_t>(region.top - 1, 0);
    region.right = std::min<int64_t>(region.right + 1, picture.Width());
    region.bottom = std::min<int64_t>(region.bottom + 1, picture.Height());
    if (region.Empty())
        return overlay;
    // The anchor relative to the region; beyond 32 bits only for a line
    // billions of pixels long, which no preview can show anyway.
    const int64_t x = static_cast<int64_t>(anchor.X) - region.left;
    const int64_t y = static_cast<int64_t>(anchor.Y) - region.top;
    if (!FitsInt32(x) || !FitsInt32(y))
        return overlay;

    // Drawn on a copy of the region alone: glyphs moved by whole pixels
    // rasterise to the same coverage, so the copy gets the run's very pixels.
    // Coloured text turns an indexed picture 24-bit before the run draws, so
    // the copy does too.
    Bitmap unstamped = CopyRegion(picture, region);
    if (unstamped.Layout() == PixelLayout::Indexed8 && !text.empty() && DrawsNonGrayColor(attributes))
        unstamped.PromoteToRgb24();
    Bitmap stamped = unstamped;
    renderer_.Draw(stamped, attributes, static_cast<int32_t>(x), static_cast<int32_t>(y), text);

    overlay.left = static_cast<int>(region.left);
    overlay.top = static_cast<int>(region.top);
    overlay.width = stamped.Width();
    overlay.height = stamped.Height();
    overlay.pixels = ChangedPixels(unstamped, stamped);
    return overlay;
}

} // namespace vellumark
