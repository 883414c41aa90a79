/*
 * Moves the [Options] choices between a settings section and StampChoiceValues by walking the
 * table of choices, with the added stamps handled last by their own functions. The two Extra
 * functions wrap an ExtraOptions in a full set of values, because the table's accessors work on
 * that.
 */
#include "settings/ExtraChoices.h"

#include "settings/AddedStampChoices.h"
#include "settings/ProfileFile.h"

#include <optional>
#include <string>

namespace vellumark {

void ReadOptionsChoices(const ProfileSection& section, StampChoiceValues& values, ChoicesFile file)
{
    for (const StampChoice& choice : ChoicesInSection(kOptionsSection)) {
        if (!choice.KeptIn(file))
            continue;
        std::optional<ChoiceValue> value;
        if (section.HasKey(choice.key))
            value = ReadStoredText(choice, section.ReadString(choice.key, ""));
        // Sets the default as well, so no earlier value of a kept choice survives.
        choice.field.set(values, value ? *value : DefaultOf(choice));
    }
    // Both files keep the added stamps.
    values.extras.stamps = ReadAddedStamps(section);
}

void WriteOptionsChoices(ProfileText& text, const StampChoiceValues& values, ChoicesFile file)
{
    // A snapshot from before the writes, so HasKey below tells what the file held.
    const ProfileSection present = ProfileSection::Parse(text.Bytes(), kOptionsSection);
    for (const StampChoice& choice : ChoicesInSection(kOptionsSection)) {
        if (!choice.KeptIn(file))
            continue;
        const std::string value = StoredText(choice, choice.field.get(values));
        if (value.empty() && !IsText(choice.type))
            continue;
        // A flag back at its default of False is still written if the file says True.
        if (value != StoredText(choice, DefaultOf(choice)) || present.HasKey(choice.key))
            text.WriteString(kOptionsSection, choice.key, value);
    }
    WriteAddedStamps(text, values.extras.stamps);
}

ExtraOptions ReadExtraChoices(const ProfileSection& section)
{
    StampChoiceValues values;
    ReadOptionsChoices(section, values, ChoicesFile::OfChoices);
    return values.extras;
}

void WriteExtraChoices(ProfileText& text, const ExtraOptions& choices)
{
    StampChoiceValues values;
    values.extras = choices;
    WriteOptionsChoices(text, values, ChoicesFile::OfChoices);
}

} // namespace vellumark
