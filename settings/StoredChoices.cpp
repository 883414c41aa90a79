#include "settings/StoredChoices.h"

#include "settings/ExtraChoices.h"
#include "settings/ProfileFile.h"
#include "settings/StoredValue.h"

namespace vellumark {

void ReadStampChoices(const ProfileSection& window, const ProfileSection& options, StampChoiceValues& values)
{
    for (const StampChoice& choice : ChoicesInSection(kWindowSection)) {
        // Read with the value held as the default, as the restore reads each
        // key with its control's value: a missing key gives it back decoded.
        const std::string text = window.ReadString(choice.key, StoredText(choice, choice.field.get(values)));
        if (const auto value = ReadStoredText(choice, text))
            choice.field.set(values, *value);
    }
    values.extras = ReadExtraChoices(options);
}

void WriteStampChoices(ProfileText& text, const StampChoiceValues& values)
{
    for (const StampChoice& choice : ChoicesInSection(kWindowSection)) {
        const std::string value = StoredText(choice, choice.field.get(values));
        if (value.empty() && choice.type != ChoiceType::Text)
            continue;
        text.WriteString(kWindowSection, choice.key, value);
    }
    WriteExtraChoices(text, values.extras);
}

StampChoiceValues ReadSettingsChoices(const std::string& path)
{
    StampChoiceValues values;
    const ProfileSection window = ProfileSection::Load(path, kWindowSection);
    if (DecodeWholeNumber(window.ReadString("FormVersion", "")) >= kFormVersion)
        ReadStampChoices(window, ProfileSection::Load(path, kOptionsSection), values);
    return values;
}

} // namespace vellumark
