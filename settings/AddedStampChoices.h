#pragma once
// The added stamps in the [Options] section: "StampCount" and one group of
// keys per stamp, "Stamp1_Kind", "Stamp1_Text" and so on, read and written by
// the rules of the table of choices (flags, whole numbers clamped to their
// range, colours, names in any case). Nothing is written while no stamp is
// added, so a settings file without them stays as it was.

#include "engine/run/AddedStamp.h"
#include "settings/StampChoices.h"

#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

class ProfileSection;
class ProfileText;

// At most this many stamps are read back.
inline constexpr int32_t kMostAddedStamps = 64;

// The stamps the section holds, in order; a missing key or one that names no
// value gives the stamp's default.
std::vector<AddedStamp> ReadAddedStamps(const ProfileSection& section);

// Writes StampCount and every key of each stamp, when there is a stamp or
// the section holds a StampCount already (which then reads 0 or the new
// count: the groups beyond it are no longer read).
void WriteAddedStamps(ProfileText& text, const std::vector<AddedStamp>& stamps);

// For a front end's flags, which add stamps after those its choices hold:
// a text stamp (its lines separated by "\n") or an image stamp with every
// other choice at its default, and the last one added, for the flags that
// change it (a turn, an opacity, the repeat); nullptr when there is none.
AddedStamp& AddTextStamp(std::vector<AddedStamp>& stamps, std::string text);
AddedStamp& AddImageStamp(std::vector<AddedStamp>& stamps, std::string path);
AddedStamp* LastAddedStamp(std::vector<AddedStamp>& stamps);

// Sets one choice of a stamp from a text, by the rules its key in the
// settings file is read with ("Rotation", "Opacity", "Place"…; a whole
// number is brought into the key's range). False, and nothing set, when the
// key is unknown or the text names no value of its type.
bool SetAddedStampChoice(AddedStamp& stamp, std::string_view key, std::string_view text);

// A text's line breaks as "\n" and its backslashes doubled, so that it stays
// on the file's one line; and back.
std::string EscapedLines(std::string_view text);
std::string UnescapedLines(std::string_view text);

} // namespace vellumark
