#include "settings/StoredChoices.h"

#include "settings/ExtraChoices.h"
#include "settings/ProfileFile.h"
#include "settings/StoredValue.h"

namespace vellumark {

void ReadStoredChoices(
    const ProfileSection& window, const ProfileSection& options, StampChoiceValues& values, ChoicesFile file)
{
    for (const StampChoice& choice : ChoicesInSection(kWindowSection)) {
        if (!choice.KeptIn(file))
            continue;
        // Read with the value held as the default, as the restore reads each
        // key with its control's value: a missing key gives it back decoded.
        const std::string text = window.ReadString(choice.key, StoredText(choice, choice.field.get(values)));
        if (const auto value = ReadStoredText(choice, text))
            choice.field.set(values, *value);
    }
    ReadOptionsChoices(options, values, file);
}

void WriteStoredChoices(ProfileText& text, const StampChoiceValues& values, ChoicesFile file)
{
    for (const StampChoice& choice : ChoicesInSection(kWindowSection)) {
        if (!choice.KeptIn(file))
            continue;
        const std::string value = StoredText(choice, choice.field.get(values));
        if (value.empty() && !IsText(choice.type))
            continue;
        text.WriteString(kWindowSection, choice.key, value);
    }
    WriteOptionsChoices(text, values, file);
}

StampChoiceValues ReadSettingsChoices(const std::string& path)
{
    StampChoiceValues values;
    const ProfileSection window = ProfileSection::Load(path, kWindowSection);
    if (DecodeWholeNumber(window.ReadString("FormVersion", "")) >= kFormVersion)
        ReadStoredChoices(window, ProfileSection::Load(path, kOptionsSection), values, ChoicesFile::Settings);
    return values;
}

} // namespace vellumark
