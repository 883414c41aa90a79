/*
 * Turns one added stamp into a drawn layer and the numbers that place it on the picture.
 * PlanAddedStamp sends an image to PlanImage and a text to PlanText; both work out a box in
 * picture pixels, give up when it is empty or too large, and finish through Placement. A text's
 * box comes from its advance widths and line heights while its layer covers only the ink, so the
 * ink's offset travels into the placement. With a cache in the context, a text's layer is looked
 * up before anything is measured and kept once drawn; an image's layer comes from StampImages
 * instead.
 */
#include "engine/run/AddedStampPlan.h"

#include "base/Rounding.h"
#include "engine/run/StampImages.h"
#include "engine/run/StampPlacement.h"
#include "engine/run/StampPlan.h"
#include "engine/run/TypefaceName.h"

#include <algorithm>
#include <limits>

namespace vellumark {

namespace {

// A side of a layer no picture of the codec's can need more than.
constexpr int64_t kLargestLayerSide = 1 << 16;

int64_t PercentOf(int32_t percent, int64_t side)
{
    // Multiplied before dividing, so the fraction survives until the rounding: 10 per cent of 3024
    // is 302.4 and gives 302.
    return RoundHalfAwayFromZero(static_cast<long double>(percent) * side / 100.0L);
}

std::vector<std::string> LinesOf(const std::string& text)
{
    // Empty lines are kept: "a\n\nb" gives "a", "" and "b", and a final "\n" adds an empty last
    // line. The result holds at least one line, even for an empty text.
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // A "\r\n" break leaves its "\r" at the line's end, where it would be measured and drawn
        // with the text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            return lines;
        from = end + 1;
    }
}

// The repeat's period along one axis: the stamp's side and the gap.
double Period(int64_t side, int32_t spacing)
{
    // Spacing below 0 counts as 0, so the period is never shorter than the side; a side of 200
    // with spacing 50 repeats every 300 pixels.
    return static_cast<double>(side) * (100.0 + std::clamp(spacing, 0, 1000)) / 100.0;
}

LayerPlacement Placement(const AddedStamp& stamp, const AddedStampContext& context, int64_t boxWidth, int64_t boxHeight,
    int64_t inkLeft, int64_t inkTop)
{
    const BoxPlace at = PlaceBox(stamp.place, stamp.offsetsInPixels, stamp.offsetX, stamp.offsetY, context.width,
        context.height, boxWidth, boxHeight);
    LayerPlacement placement;
    placement.anchorX = at.anchorX;
    placement.anchorY = at.anchorY;
    // The same anchor point counted from the layer's own corner, which lies at the box's corner
    // plus the ink's offset. With the anchor at 500, the box's left at 400 and the ink starting 3
    // pixels in, it is 97.
    placement.layerAnchorX = at.anchorX - static_cast<double>(at.left + inkLeft);
    placement.layerAnchorY = at.anchorY - static_cast<double>(at.top + inkTop);
    placement.degrees = stamp.rotation;
    placement.opacity = stamp.opacity;
    placement.tiled = stamp.tiled;
    // Taken from the box and not from the ink, so the gap between copies does not change with the
    // shapes of the letters.
    placement.periodX = Period(boxWidth, stamp.spacing);
    placement.periodY = Period(boxHeight, stamp.spacing);
    return placement;
}

std::optional<PlannedLayer> PlanText(const AddedStamp& stamp, const std::string& text, const AddedStampContext& c)
{
    const int32_t pixelHeight = AddedTextPixelHeight(stamp, c.width, c.height, c.pixelsPerInch);
    if (text.empty() || pixelHeight == 0)
        return std::nullopt;
    TextAttributes attributes;
    if (!stamp.fontName.empty())
        attributes.FontName = UsedTypefaceName(stamp.fontName);
    attributes.PixelHeight = pixelHeight;
    attributes.TextColor = ResolveColor(c.host, stamp.textColor);
    attributes.BoxColor = ResolveColor(c.host, stamp.boxColor);
    attributes.Opaque = stamp.opaque;
    attributes.Clipped = true;
    attributes.Effects = {stamp.effect, ResolveColor(c.host, stamp.effectColor), stamp.effectWidth, stamp.boxOpacity};
    AddedLayerCache::Key key;
    if (c.layers) {
        // The resolved colours are in the key beside the stamp, because the host may resolve the
        // same colour value differently later while the stamp still compares equal.
        key = {stamp, text, c.width, c.height, c.pixelsPerInch, attributes.TextColor, attributes.BoxColor,
            attributes.Effects.color};
        // Returns a copy that shares the drawn layer; the pointer itself holds only until the next
        // Keep.
        if (const PlannedLayer* kept = c.layers->Find(key))
            return *kept;
    }

    const std::vector<std::string> lines = LinesOf(text);
    std::vector<int64_t> advances;
    int64_t boxWidth = 0, lineHeight = 0;
    for (const std::string& line : lines) {
        const TextExtent extent = c.renderer.Measure(attributes, line);
        advances.push_back(extent.advanceWidth);
        boxWidth = std::max<int64_t>(boxWidth, extent.advanceWidth);
        // The tallest line sets the height of each line, so the lines are evenly spaced and an
        // empty one still takes its room.
        lineHeight = std::max<int64_t>(lineHeight, int64_t {extent.ascent} + extent.descent);
    }
    const int64_t boxHeight = lineHeight * static_cast<int64_t>(lines.size());
    // Checked before any drawing, and it also keeps the line positions below within 32 bits.
    if (boxWidth > kLargestLayerSide || boxHeight > kLargestLayerSide)
        return std::nullopt;
    // Each line's left within the box, and the ink of them all.
    std::vector<int32_t> lefts;
    // Starts inside out, so the first line with ink sets all four sides.
    PixelBounds ink {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};
    for (size_t i = 0; i < lines.size(); ++i) {
        // What the line leaves free in the box: a line of 200 in a box of 300 starts at 100 when
        // aligned right, at 50 when centred and at 0 when aligned left.
        const int64_t room = boxWidth - advances[i];
        const int64_t left = stamp.alignment == LineAlignment::Right ? room
            : stamp.alignment == LineAlignment::Center               ? room / 2
                                                                     : 0;
        lefts.push_back(static_cast<int32_t>(left));
        const PixelBounds b = c.renderer.InkBounds(attributes, static_cast<int32_t>(left),
            static_cast<int32_t>(lineHeight * static_cast<int64_t>(i)), lines[i]);
        if (b.Empty())
            continue;
        ink.left = std::min(ink.left, b.left), ink.top = std::min(ink.top, b.top);
        ink.right = std::max(ink.right, b.right), ink.bottom = std::max(ink.bottom, b.bottom);
    }
    // The ink is measured apart from the box and may reach past it, so it is held to the limit by
    // itself.
    if (ink.Empty() || ink.right - ink.left > kLargestLayerSide || ink.bottom - ink.top > kLargestLayerSide)
        return std::nullopt;
    const auto layerWidth = static_cast<int>(ink.right - ink.left);
    const auto layerHeight = static_cast<int>(ink.bottom - ink.top);
    // Draws each line where it was measured, less the ink's left and top, so the ink's corner
    // falls on the layer's origin. Placement receives the same two offsets and makes up for the
    // shift.
    auto layer = std::make_shared<StampLayer>(StampLayer::FromDrawing(layerWidth, layerHeight, [&](Bitmap& b) {
        for (size_t i = 0; i < lines.size(); ++i)
            c.renderer.Draw(b, attributes, static_cast<int32_t>(lefts[i] - ink.left),
                static_cast<int32_t>(lineHeight * static_cast<int64_t>(i) - ink.top), lines[i]);
    }));
    PlannedLayer planned {std::move(layer), Placement(stamp, c, boxWidth, boxHeight, ink.left, ink.top)};
    if (c.layers)
        c.layers->Keep(std::move(key), planned);
    return planned;
}

std::optional<PlannedLayer> PlanImage(const AddedStamp& stamp, const AddedStampContext& c)
{
    if (!c.images || stamp.imagePath.empty())
        return std::nullopt;
    const auto [naturalWidth, naturalHeight] = c.images->NaturalSize(stamp.imagePath);
    // Both sides are divided by further down, so neither may be zero.
    if (naturalWidth <= 0 || naturalHeight <= 0)
        return std::nullopt;
    int64_t width = 0, height = 0;
    switch (stamp.sizeUnit) {
    case StampSizeUnit::PercentOfWidth:
        width = PercentOf(stamp.size, c.width);
        // Follows from the width already rounded: 20 per cent of a picture 4000 wide is 800, and
        // an image of 400 x 300 becomes 600 high.
        height = RoundHalfAwayFromZero(static_cast<long double>(width) * naturalHeight / naturalWidth);
        break;
    case StampSizeUnit::PercentOfShorterSide:
        height = PercentOf(stamp.size, std::min(c.width, c.height));
        break;
    case StampSizeUnit::Pixels:
        height = stamp.size;
        break;
    case StampSizeUnit::Points:
        height = PixelHeightForPoints(stamp.size, c.pixelsPerInch);
        break;
    }
    // The other units set the height, so the width follows from it here.
    if (stamp.sizeUnit != StampSizeUnit::PercentOfWidth)
        width = RoundHalfAwayFromZero(static_cast<long double>(height) * naturalWidth / naturalHeight);
    // A very flat or narrow image can round to zero on one side: 1000 x 1 at a width of 100 has a
    // height of 0.1, and nothing is drawn.
    if (width <= 0 || height <= 0 || width > kLargestLayerSide || height > kLargestLayerSide)
        return std::nullopt;
    std::shared_ptr<const StampLayer> layer =
        c.images->Scaled(stamp.imagePath, static_cast<int>(width), static_cast<int>(height));
    if (!layer || layer->Empty())
        return std::nullopt;
    // The layer fills its whole box, so there is no ink offset.
    return PlannedLayer {std::move(layer), Placement(stamp, c, width, height, 0, 0)};
}

} // namespace

const PlannedLayer* AddedLayerCache::Find(const Key& key) const
{
    for (const auto& [kept, planned] : kept_)
        if (kept == key)
            return &planned;
    return nullptr;
}

void AddedLayerCache::Keep(Key key, const PlannedLayer& planned)
{
    // Makes room by dropping the layer kept longest; a Find does not renew an entry. Nothing here
    // looks for an equal key, as PlanText keeps a layer only after Find missed it.
    if (kept_.size() == kKept)
        kept_.erase(kept_.begin());
    kept_.emplace_back(std::move(key), planned);
}

int32_t AddedTextPixelHeight(const AddedStamp& stamp, int32_t width, int32_t height, int pixelsPerInch)
{
    int64_t pixels = 0;
    switch (stamp.sizeUnit) {
    case StampSizeUnit::Points:
        pixels = PixelHeightForPoints(stamp.size, pixelsPerInch);
        break;
    case StampSizeUnit::Pixels:
        pixels = stamp.size;
        break;
    case StampSizeUnit::PercentOfShorterSide:
        pixels = PercentOf(stamp.size, std::min(width, height));
        break;
    case StampSizeUnit::PercentOfWidth:
        // For a text this is still the em height, not the width of the line: 5 per cent of a
        // picture 4000 wide gives 200 pixels.
        pixels = PercentOf(stamp.size, width);
        break;
    }
    // Only em heights: a text far taller than any picture shows nothing of itself.
    return pixels > 0 ? static_cast<int32_t>(std::min<int64_t>(pixels, kLargestLayerSide)) : 0;
}

std::optional<PlannedLayer> PlanAddedStamp(
    const AddedStamp& stamp, const std::string& text, const AddedStampContext& context)
{
    // A negative opacity counts as 0, and such a stamp is dropped before anything is measured or
    // loaded.
    if (std::clamp(stamp.opacity, 0, 100) == 0)
        return std::nullopt;
    return stamp.kind == AddedStampKind::Image ? PlanImage(stamp, context) : PlanText(stamp, text, context);
}

} // namespace vellumark
