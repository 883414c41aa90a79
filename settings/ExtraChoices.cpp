#include "settings/ExtraChoices.h"

#include "settings/ProfileFile.h"

#include <string>

namespace vellumark {

ExtraOptions ReadExtraChoices(const ProfileSection& section)
{
    StampChoiceValues values;
    for (const StampChoice& choice : ChoicesInSection(kOptionsSection)) {
        if (!section.HasKey(choice.key))
            continue;
        if (const auto value = ReadStoredText(choice, section.ReadString(choice.key, "")))
            choice.field.set(values, *value);
    }
    return values.extras;
}

void WriteExtraChoices(ProfileText& text, const ExtraOptions& choices)
{
    const ProfileSection present = ProfileSection::Parse(text.Bytes(), kOptionsSection);
    StampChoiceValues values;
    values.extras = choices;
    for (const StampChoice& choice : ChoicesInSection(kOptionsSection)) {
        const std::string value = StoredText(choice, choice.field.get(values));
        if (value.empty() && choice.type != ChoiceType::Text)
            continue;
        if (value != StoredText(choice, DefaultOf(choice)) || present.HasKey(choice.key))
            text.WriteString(kOptionsSection, choice.key, value);
    }
}

} // namespace vellumark
