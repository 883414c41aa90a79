#include "settings/StampChoices.h"

#include "base/CaseFolding.h"
#include "base/WholeNumber.h"
#include "settings/StoredValue.h"

#include <algorithm>
#include <iterator>

namespace vellumark {

// A name for every value, so that each is written and read back.
static_assert(std::size(kCornerNames) == static_cast<size_t>(StampCorner::BottomCenter) + 1);
static_assert(std::size(kEffectNames) == static_cast<size_t>(TextEffect::Shadow) + 1);
static_assert(std::size(kWhenFileExistsNames) == static_cast<size_t>(WhenFileExists::AddNumber) + 1);

namespace {

bool IsWholeNumber(ChoiceType type) { return type == ChoiceType::WholeNumber || type == ChoiceType::Colour; }

} // namespace

std::span<const StampChoice> ChoicesInSection(std::string_view section)
{
    const std::span<const StampChoice> all(kStampChoices);
    const auto first =
        std::find_if(all.begin(), all.end(), [&](const StampChoice& choice) { return choice.section == section; });
    const auto last =
        std::find_if(first, all.end(), [&](const StampChoice& choice) { return choice.section != section; });
    return all.subspan(static_cast<size_t>(first - all.begin()), static_cast<size_t>(last - first));
}

const StampChoice* FindStampChoice(std::string_view section, std::string_view key)
{
    for (const StampChoice& choice : ChoicesInSection(section)) {
        if (choice.key == key)
            return &choice;
    }
    return nullptr;
}

ChoiceValue DefaultOf(const StampChoice& choice)
{
    static const StampChoiceValues defaults;
    return choice.field.get(defaults);
}

std::optional<ChoiceValue> ParseChoiceText(const StampChoice& choice, std::string_view text)
{
    switch (choice.type) {
    case ChoiceType::Flag:
        if (const auto flag = DecodeFlag(text))
            return ChoiceValue(std::in_place_type<bool>, *flag);
        return std::nullopt;
    case ChoiceType::Text:
        return ChoiceValue(std::in_place_type<std::string>, text);
    case ChoiceType::Path:
        return ChoiceValue(std::in_place_type<std::string>, DecodePathText(text));
    case ChoiceType::WholeNumber:
    case ChoiceType::Colour:
        if (const auto number = ParseWholeNumber(text))
            return ChoiceValue(std::in_place_type<int32_t>, *number);
        return std::nullopt;
    case ChoiceType::Number:
        if (const auto number = DecodeNumber(text))
            return ChoiceValue(std::in_place_type<double>, *number);
        return std::nullopt;
    case ChoiceType::Named:
        for (size_t i = 0; i < choice.field.names.size(); ++i) {
            if (EqualIgnoringCase(text, choice.field.names[i]))
                return ChoiceValue(std::in_place_type<int32_t>, static_cast<int32_t>(i));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ChoiceValue> ReadStoredText(const StampChoice& choice, std::string_view text)
{
    std::optional<ChoiceValue> value = ParseChoiceText(choice, text);
    if (!value && choice.odd == OddValue::Zero)
        value = ChoiceValue(std::in_place_type<int32_t>, 0);
    if (value && IsWholeNumber(choice.type)) {
        if (auto* number = std::get_if<int32_t>(&*value))
            *number = std::clamp(*number, choice.range.low, choice.range.high);
    }
    return value;
}

std::string StoredText(const StampChoice& choice, const ChoiceValue& value)
{
    switch (choice.type) {
    case ChoiceType::Flag:
        if (const auto* flag = std::get_if<bool>(&value))
            return EncodeFlag(*flag);
        break;
    case ChoiceType::Text:
        if (const auto* text = std::get_if<std::string>(&value))
            return *text;
        break;
    case ChoiceType::Path:
        if (const auto* text = std::get_if<std::string>(&value))
            return EncodePathText(*text);
        break;
    case ChoiceType::WholeNumber:
    case ChoiceType::Colour:
        if (const auto* number = std::get_if<int32_t>(&value))
            return EncodeWholeNumber(*number);
        break;
    case ChoiceType::Number:
        if (const auto* number = std::get_if<double>(&value))
            return EncodeNumber(*number);
        break;
    case ChoiceType::Named:
        if (const auto* index = std::get_if<int32_t>(&value)) {
            if (*index >= 0 && static_cast<size_t>(*index) < choice.field.names.size())
                return std::string(choice.field.names[static_cast<size_t>(*index)]);
        }
        break;
    }
    return {};
}

void SetQualityBox(StampChoiceValues& values, const ChoiceValue& value)
{
    const auto* text = std::get_if<std::string>(&value);
    if (!text || *text == values.window.qualityText)
        return;
    values.window.qualityText = *text;
    // Text that is no whole number leaves the slider where it is.
    if (const auto number = ParseWholeNumber(*text))
        SetQualitySlider(values, ChoiceValue(std::in_place_type<int32_t>, *number));
}

void SetQualitySlider(StampChoiceValues& values, const ChoiceValue& value)
{
    const auto* number = std::get_if<int32_t>(&value);
    if (!number)
        return;
    const int32_t quality = std::clamp(*number, kQualityChoice.range.low, kQualityChoice.range.high);
    if (quality == values.window.quality)
        return;
    values.window.quality = quality;
    values.window.qualityText = std::to_string(quality);
}

void SetPercentButton(StampChoiceValues& values, const ChoiceValue& value)
{
    if (const auto* checked = std::get_if<bool>(&value)) {
        values.window.percent = *checked;
        if (*checked)
            values.window.pixels = false;
    }
}

void SetPixelsButton(StampChoiceValues& values, const ChoiceValue& value)
{
    if (const auto* checked = std::get_if<bool>(&value)) {
        values.window.pixels = *checked;
        if (*checked)
            values.window.percent = false;
    }
}

} // namespace vellumark
