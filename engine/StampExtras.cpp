#include "engine/StampExtras.h"

#include "engine/TextFields.h"

namespace vellumark {

std::optional<TextAnchorPoint> ApplyExtras(const ExtraOptions& extras, const StampBasis& basis, const StampedFile& file,
    TextRenderer& renderer, TextAttributes& attributes, std::string& text)
{
    // A text without a brace has no field, so the file is not looked at.
    if (extras.textFields && text.find('{') != std::string::npos)
        text = ExpandTextFields(text, FieldValuesOf(file.path, file.jpeg.data(), file.jpeg.size(), file.number));
    if (extras.relativeSize) {
        const std::optional<int32_t> height = PixelHeightForPercent(basis.fontSize, file.width, file.height);
        if (!height)
            return std::nullopt;
        attributes.PixelHeight = *height;
    }
    attributes.Effects = {extras.effect, basis.effectColor, extras.effectWidth, extras.boxOpacity};
    if (extras.corner == StampCorner::BottomLeft)
        return file.anchor;
    // The other corners need the text's size.
    return PlaceStamp(extras.corner, file.offsets, file.width, file.height, renderer.Measure(attributes, text));
}

} // namespace vellumark
