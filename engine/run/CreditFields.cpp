#include "engine/run/CreditFields.h"

#include "engine/run/TextFields.h"

#include <optional>

namespace vellumark {

PhotoCredits CreditsOfPhoto(const ExtraOptions& extras, const std::string& path, const ByteBuffer& jpeg, int number,
    int32_t width, int32_t height)
{
    std::optional<TextFieldValues> fields;
    const auto expanded = [&](const std::string& typed) {
        if (typed.find('{') == std::string::npos && typed.find('}') == std::string::npos)
            return typed;
        // Gathered at the first text with a brace and used again for the other, so the photo's
        // values are worked out at most once.
        if (!fields)
            fields = FieldValuesOf(path, jpeg.data(), jpeg.size(), number, width, height);
        return ExpandTextFields(typed, *fields);
    };
    return {expanded(extras.artist), expanded(extras.copyright), extras.replaceCredits};
}

} // namespace vellumark
