#include "ui/ExtraChoices.h"

#include "base/CaseFolding.h"
#include "base/WholeNumber.h"
#include "settings/ProfileFile.h"
#include "settings/StoredValue.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumark {

namespace {

template <class Enum> using Names = std::pair<Enum, std::string_view>;

constexpr Names<StampCorner> kCorners[] = {
    {StampCorner::BottomLeft, "BottomLeft"},
    {StampCorner::BottomRight, "BottomRight"},
    {StampCorner::TopLeft, "TopLeft"},
    {StampCorner::TopRight, "TopRight"},
    {StampCorner::Center, "Center"},
    {StampCorner::TopCenter, "TopCenter"},
    {StampCorner::MiddleLeft, "MiddleLeft"},
    {StampCorner::MiddleRight, "MiddleRight"},
    {StampCorner::BottomCenter, "BottomCenter"},
};
constexpr Names<TextEffect> kEffects[] = {
    {TextEffect::None, "None"},
    {TextEffect::Outline, "Outline"},
    {TextEffect::Shadow, "Shadow"},
};

constexpr Names<Reencode> kReencodings[] = {
    {Reencode::All, "All"},
    {Reencode::AllAtOriginalQuality, "AllAtOriginalQuality"},
    {Reencode::StampedBlocks, "StampedBlocks"},
};

constexpr int32_t kAnyNumber = std::numeric_limits<int32_t>::min();
constexpr int32_t kAnyNumberMax = std::numeric_limits<int32_t>::max();

// Every choice with its key, in the order written: the one list that reading
// and writing both follow. Choices is ExtraOptions, const or not.
template <class Choices, class Visitor> void VisitChoices(Choices& choices, Visitor& visit)
{
    visit.Flag("KeepInformation", choices.keepMetadata);
    visit.Flag("DropLocation", choices.dropLocation);
    visit.Flag("KeepModificationTime", choices.keepModificationTime);
    visit.Flag("RelativeSize", choices.relativeSize);
    visit.Named("Corner", choices.corner, kCorners);
    visit.Flag("TextFields", choices.textFields);
    visit.Named("Effect", choices.effect, kEffects);
    visit.Number("EffectColor", choices.effectColor, kAnyNumber, kAnyNumberMax);
    visit.Number("EffectWidth", choices.effectWidth, kEffectWidthMin, kEffectWidthMax);
    visit.Number("BoxOpacity", choices.boxOpacity, kBoxOpacityMin, kBoxOpacityMax);
    visit.Flag("StampOnce", choices.stampOnce);
    visit.Named("Reencode", choices.reencode, kReencodings);
}

using Entries = std::vector<std::pair<std::string_view, std::string>>;

// Each choice's key and its value as written.
struct Encoder {
    Entries entries;

    void Flag(std::string_view key, bool value) { entries.emplace_back(key, EncodeFlag(value)); }
    template <class Enum, size_t N> void Named(std::string_view key, Enum value, const Names<Enum> (&names)[N])
    {
        for (const auto& [named, name] : names) {
            if (named == value)
                entries.emplace_back(key, std::string(name));
        }
    }
    void Number(std::string_view key, int32_t value, int32_t, int32_t)
    {
        entries.emplace_back(key, EncodeWholeNumber(value));
    }
};

Entries Encode(const ExtraOptions& choices)
{
    Encoder encoder;
    VisitChoices(choices, encoder);
    return encoder.entries;
}

// Sets each choice whose key holds a value that decodes.
struct Decoder {
    const ProfileSection& section;

    std::optional<std::string> Text(std::string_view key) const
    {
        if (!section.HasKey(key))
            return std::nullopt;
        return section.ReadString(key, "");
    }
    void Flag(std::string_view key, bool& value) const
    {
        if (const auto text = Text(key)) {
            if (const auto flag = DecodeFlag(*text))
                value = *flag;
        }
    }
    template <class Enum, size_t N> void Named(std::string_view key, Enum& value, const Names<Enum> (&names)[N]) const
    {
        if (const auto text = Text(key)) {
            for (const auto& [named, name] : names) {
                if (EqualIgnoringCase(*text, name))
                    value = named;
            }
        }
    }
    void Number(std::string_view key, int32_t& value, int32_t low, int32_t high) const
    {
        if (const auto text = Text(key)) {
            if (const auto number = ParseWholeNumber(*text))
                value = std::clamp(*number, low, high);
        }
    }
};

} // namespace

ExtraOptions ReadExtraChoices(const ProfileSection& section)
{
    ExtraOptions choices;
    Decoder decoder {section};
    VisitChoices(choices, decoder);
    return choices;
}

void WriteExtraChoices(ProfileText& text, const ExtraOptions& choices)
{
    const ProfileSection present = ProfileSection::Parse(text.Bytes(), kOptionsSection);
    const Entries defaults = Encode(ExtraOptions {});
    const Entries values = Encode(choices);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto& [key, value] = values[i];
        if (value != defaults[i].second || present.HasKey(key))
            text.WriteString(kOptionsSection, key, value);
    }
}

namespace {

constexpr std::string_view kKeepProportionsKey = "KeepProportions";

} // namespace

bool ReadKeepProportions(const ProfileSection& section)
{
    bool keep = false;
    Decoder {section}.Flag(kKeepProportionsKey, keep);
    return keep;
}

void WriteKeepProportions(ProfileText& text, bool keep)
{
    const ProfileSection present = ProfileSection::Parse(text.Bytes(), kOptionsSection);
    if (keep || present.HasKey(kKeepProportionsKey))
        text.WriteString(kOptionsSection, kKeepProportionsKey, EncodeFlag(keep));
}

} // namespace vellumark
