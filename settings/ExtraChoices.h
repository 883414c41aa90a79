#pragma once
// The section [Options] (kOptionsSection) of the settings file, beside the
// window's [TForm1]: the Options dialog's choices and the preview's "Keep
// proportions", one key each, read and written by their rows of the table of
// choices. A key is written only once its choice has left the default, so a
// user who never changes an option has no [Options] section at all.

#include "engine/run/ExtraOptions.h"
#include "settings/StampChoices.h"

namespace vellumark {

class ProfileSection;
class ProfileText;

// Sets each [Options] choice the file keeps from the section, over its
// default: a missing key, or a value that does not decode, gives the
// default; a number outside its range is clamped. Flags are "True" or
// "False" and whole numbers follow the settings file's rule, as in [TForm1];
// the corner and the effect are named ("TopRight", "Shadow"), all without
// regard to case. The choices the file does not keep are left as they are.
void ReadOptionsChoices(const ProfileSection& section, StampChoiceValues& values, ChoicesFile file);

// Writes each [Options] choice the file keeps that differs from its default,
// and each whose key the section holds already, so that a choice set back to
// its default is not read back as it was.
void WriteOptionsChoices(ProfileText& text, const StampChoiceValues& values, ChoicesFile file);

// The Options dialog's choices alone, which are the [Options] choices a file
// of choices keeps, read and written by the rules above.
ExtraOptions ReadExtraChoices(const ProfileSection& section);
void WriteExtraChoices(ProfileText& text, const ExtraOptions& choices);

} // namespace vellumark
