/*
 * Turns the options into drawing choices, and those choices plus one photo into a plan that can be
 * measured and drawn repeatedly without reading an option again. ReadStampChoices comes first,
 * then SettleTypedFontName, because the plan copies the attributes and never looks at a typed
 * name. The constructor fixes the text, colours, size and place; the const methods only use them.
 * The window's text and the added stamps are independent: either may be absent while the other is
 * drawn. PreparePicture belongs before Draw or DrawOnPart, so that the colours land on a picture
 * that can hold them.
 */
#include "engine/run/StampPlan.h"

#include "engine/run/TextFields.h"
#include "engine/run/TypefaceName.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vellumark {

namespace {

bool FitsInt32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

} // namespace

// The mask drops the top byte in both cases, leaving 24 bits. For example, -2147483643 is
// 0x80000005 and asks the host for system colour 5.
uint32_t ResolveColor(StampHost& host, int32_t colorValue)
{
    if (colorValue < 0)
        return host.SystemColor(colorValue & 0xFF) & 0xFFFFFFu;
    return static_cast<uint32_t>(colorValue) & 0xFFFFFFu;
}

StampChoices ReadStampChoices(
    StampOptions& options, StampHost& host, int32_t fontSize, const TextAttributes& kept, int pixelsPerInch)
{
    StampChoices choices;
    choices.fontSize = fontSize;
    choices.pixelsPerInch = pixelsPerInch;
    TextAttributes& attributes = choices.attributes;
    // Has to precede the other assignments, which it would overwrite. A typed name leaves the kept
    // typeface in place until SettleTypedFontName runs.
    attributes = kept;
    attributes.PixelHeight = PixelHeightForPoints(fontSize, pixelsPerInch);
    const std::string fontName = options.FontName();
    if (!fontName.empty()) {
        // A name as typed waits for fontconfig, which loads while the first
        // photo is decoded.
        if (options.FontNameAsTyped())
            choices.typedFontName = fontName;
        else
            attributes.FontName = UsedTypefaceName(fontName);
    }
    attributes.Clipped = true;
    choices.textColorValue = options.TextColor();
    attributes.TextColor = ResolveColor(host, choices.textColorValue);
    choices.boxColorValue = options.BackgroundColor();
    attributes.BoxColor = ResolveColor(host, choices.boxColorValue);
    attributes.Opaque = options.OpaqueBackground();
    return choices;
}

void SettleTypedFontName(StampChoices& choices, TextRenderer& renderer)
{
    if (choices.typedFontName.empty())
        return;
    const std::string listed = renderer.ListedFamily(choices.typedFontName);
    if (!listed.empty())
        choices.attributes.FontName = UsedTypefaceName(listed);
    // Cleared even when no family matched, so a further call returns at once without another
    // lookup.
    choices.typedFontName.clear();
}

StampOffsets ReadStampOffsets(StampOptions& options)
{
    StampOffsets offsets;
    offsets.unit = options.OffsetUnit();
    offsets.x = options.OffsetX();
    offsets.y = options.OffsetY();
    return offsets;
}

StampPlan::StampPlan(const StampChoices& choices, const ExtraOptions& extras, const StampedFile& photo,
    std::string text, StampHost& host, TextRenderer& renderer, StampImages* images, AddedLayerCache* layers)
    : text_(std::move(text)), attributes_(choices.attributes), pictureWidth_(photo.width), pictureHeight_(photo.height)
{
    attributes_.TextColor = ResolveColor(host, choices.textColorValue);
    attributes_.BoxColor = ResolveColor(host, choices.boxColorValue);
    const uint32_t effectColor = ResolveColor(host, extras.effectColor);
    // The file is looked at once, and only for a text with a brace: one
    // without has no field.
    std::optional<TextFieldValues> fields;
    // The values read by the first text with a brace are kept in fields and serve the window's
    // text and each added text after it.
    const auto expanded = [&](const std::string& typed) {
        if (!extras.textFields || typed.find('{') == std::string::npos)
            return typed;
        if (!fields)
            fields = FieldValuesOf(
                photo.path, photo.jpeg.data(), photo.jpeg.size(), photo.number, photo.width, photo.height);
        return ExpandTextFields(typed, *fields);
    };
    text_ = expanded(text_);
    const AddedStampContext context {photo.width, photo.height, choices.pixelsPerInch, host, renderer, images, layers};
    // Planned before the relative size is weighed, as the early return there would otherwise lose
    // the added stamps along with the text.
    for (const AddedStamp& stamp : extras.stamps) {
        if (auto planned =
                PlanAddedStamp(stamp, stamp.kind == AddedStampKind::Text ? expanded(stamp.text) : "", context))
            added_.push_back(std::move(*planned));
    }
    if (extras.relativeSize) {
        // Here fontSize counts as per cent instead of points: 5 on a 4000 x 3000 photo gives 150
        // pixels. Without a height at_ stays empty, which is what the other methods test.
        const std::optional<int32_t> height = PixelHeightForPercent(choices.fontSize, photo.width, photo.height);
        if (!height)
            return;
        attributes_.PixelHeight = *height;
    }
    // Set before the text is measured, so that Measure gets the same attributes as the drawing.
    attributes_.Effects = {extras.effect, effectColor, extras.effectWidth, extras.boxOpacity};
    // The other corners need the text's size.
    at_ = extras.corner == StampCorner::BottomLeft
        ? photo.anchor
        : PlaceStamp(extras.corner, photo.offsets, photo.width, photo.height, renderer.Measure(attributes_, text_));
}

// Depends on the plan and the picture's layout, not on its size or pixels, so a copied region
// turns exactly when the whole picture would.
bool StampPlan::PreparePicture(Bitmap& picture) const
{
    if (picture.Layout() != PixelLayout::Indexed8)
        return false;
    // Without text nothing is drawn, not even the box: the picture stays as it is.
    const bool textTurns = at_ && !text_.empty() && DrawsNonGrayColor(attributes_);
    if (!textTurns && added_.empty())
        return false;
    picture.PromoteToRgb24();
    return true;
}

PixelBounds StampPlan::TextInkBounds(TextRenderer& renderer) const
{
    return at_ ? renderer.InkBounds(attributes_, at_->X, at_->Y, text_) : PixelBounds {};
}

PixelBounds StampPlan::InkBounds(TextRenderer& renderer) const
{
    PixelBounds all = TextInkBounds(renderer);
    for (const PlannedLayer& added : added_) {
        const PixelBounds b = LayerBounds(*added.layer, added.placement, pictureWidth_, pictureHeight_);
        // An empty box still has edges, and taking them into the minimum and maximum would stretch
        // the result. Text at (10, 20, 110, 60) and a layer at (300, 5, 400, 45) join to (10, 5,
        // 400, 60).
        if (b.Empty())
            continue;
        if (all.Empty()) {
            all = b;
            continue;
        }
        all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
            std::max(all.bottom, b.bottom)};
    }
    return all;
}

void StampPlan::Draw(Bitmap& picture, TextRenderer& renderer) const
{
    // The text goes down first; each layer then covers what lies before it.
    if (at_)
        renderer.Draw(picture, attributes_, at_->X, at_->Y, text_);
    for (const PlannedLayer& added : added_)
        LayLayer(picture, 0, 0, *added.layer, added.placement, pictureWidth_, pictureHeight_);
}

bool StampPlan::DrawOnPart(Bitmap& part, TextRenderer& renderer, int64_t left, int64_t top) const
{
    // Goes first because it is the step that can fail: the layers are not yet laid then, so the
    // part is left untouched.
    if (!DrawTextOnPart(part, renderer, left, top))
        return false;
    // Each layer pixel follows from its place in the picture alone.
    for (const PlannedLayer& added : added_)
        LayLayer(part, left, top, *added.layer, added.placement, pictureWidth_, pictureHeight_);
    return true;
}

bool StampPlan::DrawTextOnPart(Bitmap& part, TextRenderer& renderer, int64_t left, int64_t top) const
{
    // A plan without text to place counts as success, so that DrawOnPart goes on to the added
    // layers.
    if (at_) {
        // Glyphs moved by whole pixels rasterise to the same coverage, so the
        // part gets the picture's very pixels. Beyond 32 bits only for a line
        // billions of pixels long.
        const int64_t x = static_cast<int64_t>(at_->X) - left;
        // For a cell at (590, 580) and a part starting at (600, 550) this gives (-10, 30): a
        // negative place is normal when the text begins outside the part.
        const int64_t y = static_cast<int64_t>(at_->Y) - top;
        // Both are checked before either is narrowed, as a cast that wrapped would draw the text
        // somewhere else.
        if (!FitsInt32(x) || !FitsInt32(y))
            return false;
        renderer.Draw(part, attributes_, static_cast<int32_t>(x), static_cast<int32_t>(y), text_);
    }
    return true;
}

} // namespace vellumark
