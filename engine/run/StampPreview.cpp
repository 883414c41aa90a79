#include "engine/run/StampPreview.h"

#include "base/Errors.h"
#include "engine/run/StampEngine.h"
#include "engine/run/StampPlan.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vellumark {

namespace {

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

} // namespace

StampOverlay StampPreview::Render(StampOptions& options, StampHost& host, const StampEngine& engine)
{
    const Bitmap& picture = engine.WorkingImage();
    if (engine.Running() || !engine.HasHeldPicture() || picture.Empty())
        return {};

    // As the next run would read its choices and load and draw this file, as
    // the first of the run.
    StampChoices choices;
    try {
        const int32_t fontSize = options.FontSize();
        choices = ReadStampChoices(options, host, fontSize, engine.Attributes(), engine.PixelsPerInch());
        SettleTypedFontName(choices, renderer_);
    } catch (const EConvertError&) {
        // The run will report the size box; the preview only shows no stamp.
        return {};
    }
    const ExtraOptions extras = options.Extras();
    const StampOffsets offsets = ReadStampOffsets(options);
    static const std::vector<uint8_t> kNoBytes;
    const TJPEGImage* jpeg = engine.WorkingJpeg();
    const int32_t width = engine.KeptWidth();
    const int32_t height = engine.KeptHeight();
    const StampedFile photo {engine.LoadedPath(), jpeg ? jpeg->Stream() : kNoBytes, width, height, offsets,
        ComputeTextAnchor(offsets.unit, offsets.x, offsets.y, width, height), 1};
    const StampPlan plan(choices, extras, photo, options.StampText(), host, renderer_, &images_);

    PixelBounds region = plan.InkBounds(renderer_);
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

    // Drawn on a copy of the region alone, which the plan prepares as the run
    // prepares the picture.
    Bitmap unstamped = CopyRegion(picture, region);
    plan.PreparePicture(unstamped);
    Bitmap stamped = unstamped;
    if (!plan.DrawOnPart(stamped, renderer_, region.left, region.top))
        return overlay; // a place no preview can show anyway

    overlay.left = static_cast<int>(region.left);
    overlay.top = static_cast<int>(region.top);
    overlay.width = stamped.Width();
    overlay.height = stamped.Height();
    overlay.pixels = ChangedPixels(unstamped, stamped);
    return overlay;
}

} // namespace vellumark
