#pragma once
// The names of this program's outputs: the rename rule and the name pattern,
// the folder they go into, the numbered names for an output that is not to
// replace an existing file, and telling an output from the photo it was
// made of.

#include "base/Errors.h"
#include "engine/run/TextFields.h"

#include <string>
#include <string_view>

namespace vellumark {

// A name pattern that gives no usable name for a photo.
class EOutputName : public Exception {
public:
    using Exception::Exception;
};

// The pattern whose names are the rename rule's: base + "_New" + extension.
inline constexpr std::string_view kDefaultNamePattern = "{name}_New";

// True for a name that the rename rule makes: its base, the name without its
// extension, ends in "_New", exactly as the rule writes it (photo_New.jpg,
// _New.jpg, noext_New), or that and a number when that name was taken
// (photo_New (2).jpg, photo_New-2.jpg), so stamping it again would give
// …_New_New.
bool IsOwnOutputName(const std::string& name);

// Where the output of a listed name goes: the name itself, or its "_New"
// name with rename; in folder when folder is not empty, a name listed from a
// subfolder ("Trip/a.jpg") below it in that subfolder.
std::string OutputPathOf(const std::string& name, bool rename, const std::string& folder);

// Where outputs go and how they are named.
struct OutputNaming {
    // Absolute, or relative to the listed folder; empty: the listed folder.
    // A leading "~" is the home folder.
    std::string folder;
    std::string pattern = std::string(kDefaultNamePattern);
};

// Where the output of a listed name goes, the name's folder part kept: folder
// + the name's folder part + the output's name. With rename, that name is the
// pattern with its fields expanded (fields.name is taken from the listed
// name), followed by the source's extension; without, the source's own name,
// so that with neither rename nor folder the source itself is the target.
// Throws EOutputName when the expanded pattern is empty, holds a "/", or is
// "." or "..".
std::string OutputPathOf(
    const std::string& name, bool rename, const OutputNaming& naming, const TextFieldValues& fields);

// "Save into" as typed made a folder: "~" stands for the home folder and
// closing "/"s are dropped (a folder named "~" in the photos' folder is never
// what was meant); a relative one is taken from the listed folder.
std::string TypedFolder(const std::string& typed);

// Whether the pattern's names depend on more of a photo than its name and
// number: its date, camera or other information.
bool PatternReadsPhoto(std::string_view pattern);

// How a numbered name is written.
enum class NumberStyle {
    Parenthesised, // name_New (2).jpg, the window's
    Hyphenated, // name_New-2.jpg, the command's
};

// The first name of path numbered from 2 on, the number before the
// extension, that names nothing, a dangling link counting as a name taken;
// empty when none up to 9999 is free.
std::string NumberedFreePath(const std::string& path, NumberStyle style);

} // namespace vellumark
