#pragma once
// The Options dialog's choices in the settings file: one key each in the
// section [Options] (kOptionsSection), beside the window's [TForm1], read and
// written by their rows of the table of choices. A key is written only once
// its choice has left the default, so a user who never changes an option
// has no [Options] section at all.

#include "engine/ExtraOptions.h"
#include "settings/StampChoices.h"

namespace vellumark {

class ProfileSection;
class ProfileText;

// The choices the section holds. A missing key, or a value that does not
// decode, gives that choice's default; a number outside its range is
// clamped. Flags are "True" or "False" and whole numbers follow the settings
// file's rule, as in [TForm1]; the corner and the effect are named
// ("TopRight", "Shadow"), all without regard to case.
ExtraOptions ReadExtraChoices(const ProfileSection& section);

// Writes each choice that differs from its default, and each whose key the
// section holds already, so that a choice set back to its default is not
// read back as it was.
void WriteExtraChoices(ProfileText& text, const ExtraOptions& choices);

} // namespace vellumark
