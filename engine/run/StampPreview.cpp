#include "engine/run/StampPreview.h"

#include "base/Errors.h"
#include "engine/drawing/GridDrawing.h"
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

PixelBounds Within(const PixelBounds& b, int width, int height)
{
    return {std::max<int64_t>(b.left, 0), std::max<int64_t>(b.top, 0), std::min<int64_t>(b.right, width),
        std::min<int64_t>(b.bottom, height)};
}

// The plan's stamps on the grid's cells that they reach: the window's text
// drawn on a copy of its box as the run draws it, its changed pixels
// averaged into the cells, and the added stamps laid over it at the grid's
// scale.
void DrawOnGrid(StampOverlay& overlay, const StampPlan& plan, TextRenderer& renderer, const Bitmap& picture,
    const DisplayGrid& grid)
{
    const PixelBounds text = Within(plan.TextInkBounds(renderer), grid.pictureWidth, grid.pictureHeight);
    PixelBounds cells = grid.CellsOver(text);
    for (const PlannedLayer& added : plan.AddedLayers())
        cells = Union(
            cells, grid.CellsOver(LayerBounds(*added.layer, added.placement, grid.pictureWidth, grid.pictureHeight)));
    if (cells.Empty())
        return;
    overlay.left = static_cast<int>(cells.left);
    overlay.top = static_cast<int>(cells.top);
    overlay.width = static_cast<int>(cells.right - cells.left);
    overlay.height = static_cast<int>(cells.bottom - cells.top);
    overlay.gridWidth = grid.columns;
    overlay.gridHeight = grid.rows;
    overlay.pixels.assign(static_cast<size_t>(overlay.width) * overlay.height, 0);

    if (!text.Empty()) {
        Bitmap unstamped = CopyRegion(picture, text);
        plan.PreparePicture(unstamped);
        Bitmap stamped = unstamped;
        if (plan.DrawTextOnPart(stamped, renderer, text.left, text.top)) {
            const std::vector<uint32_t> changed = ChangedPixels(unstamped, stamped);
            const PixelBounds at = grid.CellsOver(text);
            const double stepX = 1.0 / grid.ScaleX(), stepY = 1.0 / grid.ScaleY();
            const size_t stride = static_cast<size_t>(overlay.width) * 4;
            auto* to = reinterpret_cast<uint8_t*>(overlay.pixels.data()) +
                static_cast<size_t>(at.top - cells.top) * stride + static_cast<size_t>(at.left - cells.left) * 4;
            AverageInto(reinterpret_cast<const uint8_t*>(changed.data()), stamped.Width(), stamped.Height(),
                static_cast<size_t>(stamped.Width()) * 4, static_cast<double>(at.left) * stepX - text.left,
                static_cast<double>(at.top) * stepY - text.top, stepX, stepY, to, static_cast<int>(at.right - at.left),
                static_cast<int>(at.bottom - at.top), stride);
        }
    }
    for (const PlannedLayer& added : plan.AddedLayers())
        LayLayerOnGrid(overlay.pixels, overlay.left, overlay.top, overlay.width, *added.layer, added.placement, grid);
}

} // namespace

StampOverlay StampPreview::Render(StampOptions& options, StampHost& host, const StampEngine& engine, int shownWidth,
    int shownHeight, const PixelBounds& visible)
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
    static const ByteBuffer kNoBytes;
    const TJPEGImage* jpeg = engine.WorkingJpeg();
    const int32_t width = engine.KeptWidth();
    const int32_t height = engine.KeptHeight();
    const StampedFile photo {engine.LoadedPath(), jpeg ? jpeg->Stream() : kNoBytes, width, height, offsets,
        ComputeTextAnchor(offsets.unit, offsets.x, offsets.y, width, height), 1};
    const StampPlan plan(choices, extras, photo, options.StampText(), host, renderer_, &images_, &layers_);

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
    const DisplayGrid grid {picture.Width(), picture.Height(), std::min(shownWidth, picture.Width()),
        std::min(shownHeight, picture.Height())};
    if (!grid.Empty() && (grid.columns < grid.pictureWidth || grid.rows < grid.pictureHeight)) {
        DrawOnGrid(overlay, plan, renderer_, picture, grid);
        return overlay;
    }
    // One clear pixel around the ink where the picture goes on, so that a
    // scaled display fades the layer's edges into the picture just as it
    // smooths the stamped picture.
    region.left = std::max<int64_t>(region.left - 1, 0);
    region.top = std::max<int64_t>(region.top - 1, 0);
    region.right = std::min<int64_t>(region.right + 1, picture.Width());
    region.bottom = std::min<int64_t>(region.bottom + 1, picture.Height());
    const auto pixels = [](const PixelBounds& b) { return (b.right - b.left) * (b.bottom - b.top); };
    // A stamp larger than the part shown, such as one repeated over the
    // whole photo, is drawn where it shows; a smaller one whole, so that
    // scrolling needs no new layer.
    if (!visible.Empty() && pixels(region) > pixels(visible)) {
        region.left = std::max(region.left, visible.left);
        region.top = std::max(region.top, visible.top);
        region.right = std::min(region.right, visible.right);
        region.bottom = std::min(region.bottom, visible.bottom);
    }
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
