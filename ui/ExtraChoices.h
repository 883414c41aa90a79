#pragma once
// The Options dialog's choices in the settings file: one key each in the
// section [Options], beside the window's [TForm1]. A key is written only
// once its choice has left the default, so a user who never changes an
// option has no [Options] section at all.

#include "engine/ExtraOptions.h"

#include <cstdint>
#include <string_view>

namespace vellumark {

class ProfileSection;
class ProfileText;

inline constexpr std::string_view kOptionsSection = "Options";

// The ranges the dialog offers; a stored number outside is clamped to them.
inline constexpr int32_t kEffectWidthMin = 1;
inline constexpr int32_t kEffectWidthMax = 50;
inline constexpr int32_t kBoxOpacityMin = 0;
inline constexpr int32_t kBoxOpacityMax = 100;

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

// The preview's "Keep proportions", a choice of the view and not of the
// stamp: kept in [Options] under "KeepProportions", read and written by the
// same rules, yet never part of a file of choices. Off by default.
bool ReadKeepProportions(const ProfileSection& section);
void WriteKeepProportions(ProfileText& text, bool keep);

} // namespace vellumark
