#pragma once
// The stamp choices of a settings file or a file of choices as typed values,
// read and written by the rules the window restores and saves them by, for a
// front end without the window.

#include "settings/StampChoices.h"

#include <cstdint>
#include <string>

namespace vellumark {

class ProfileSection;
class ProfileText;

// The version the window writes as "FormVersion"; a file of an older one
// restores nothing.
inline constexpr int32_t kFormVersion = 0;

// The [TForm1] keys set over the values in the table's order, each through
// its field's setter as the restore sets the controls (a key the section
// lacks reads as the value held), then the [Options] choices as
// ReadExtraChoices reads them, from their defaults.
void ReadStampChoices(const ProfileSection& window, const ProfileSection& options, StampChoiceValues& values);

// Every [TForm1] key, then the [Options] choices as WriteExtraChoices writes
// them: the choices of a file "Save choices as…" writes.
void WriteStampChoices(ProfileText& text, const StampChoiceValues& values);

// The settings file as the window's first show restores it, over the
// defaults: nothing of a file whose "FormVersion" is older than
// kFormVersion. A missing or unreadable file gives the defaults.
StampChoiceValues ReadSettingsChoices(const std::string& path);

} // namespace vellumark
