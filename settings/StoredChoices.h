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

// The settings file's name, in the folder ProfileFilePath gives.
inline constexpr const char* kSettingsFileName = "Vellumark.ini";

// The version the window writes as "FormVersion"; a file of an older one
// restores nothing.
inline constexpr int32_t kFormVersion = 0;

// The [TForm1] keys the file keeps set over the values in the table's
// order, each through its field's setter as the restore sets the controls
// (a key the section lacks reads as the value held), then the [Options]
// choices the file keeps as ReadOptionsChoices reads them, from their
// defaults. The choices the file does not keep are left as they are.
void ReadStoredChoices(
    const ProfileSection& window, const ProfileSection& options, StampChoiceValues& values, ChoicesFile file);

// Every [TForm1] key the file keeps, then its [Options] choices as
// WriteOptionsChoices writes them: for the settings file, the keys of the
// window's save; for a file of choices, those "Save choices as…" writes.
void WriteStoredChoices(ProfileText& text, const StampChoiceValues& values, ChoicesFile file);

// The settings file as the window's first show restores it, over the
// defaults: nothing of a file whose "FormVersion" is older than
// kFormVersion. A missing or unreadable file gives the defaults.
StampChoiceValues ReadSettingsChoices(const std::string& path);

} // namespace vellumark
