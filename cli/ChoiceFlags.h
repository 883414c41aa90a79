#pragma once
// The command line's flag for each stamp choice, bound to its row of the
// table of choices (settings/StampChoices.h): a flag's value is read by the
// row's own rules, as the settings file's text would be, and set through the
// row's setter, as the window's control would set it. A value that names no
// value of the row's type is a usage error that names the flag; a value
// beyond the row's range is brought into it, as the window does.

#include "settings/StampChoices.h"

#include <span>
#include <string>
#include <string_view>

namespace vellumark::cli {

// How a flag's text becomes the row's value.
enum class FlagValue {
    Text, // any text, taken as typed
    FontSize, // a text that must be a whole number, kept as typed
    Colour, // a colour value, or #RRGGBB
    Typed, // the row's own type: a whole number, a number or a name
    Switch, // no value: sets the flag's fixed value
    Reencode, // the re-encoding's words (all, original-quality, stamped-blocks) or the row's names
    AddText, // adds a text stamp after those the choices hold
    AddImage, // adds an image stamp, its file's path made absolute
    StampChoice, // one choice of the stamp added last, by its key's rules
};

struct ChoiceFlag {
    std::string_view name; // without the leading "--"
    FlagValue value;
    // The row it sets; null for the one choice the table has no row for,
    // "Color" ("Grayscale"), which is never kept.
    const StampChoice* row;
    // A switch's value; with negatable, "--no-NAME" sets the other one.
    bool switchTo = true;
    bool negatable = false;
    std::string_view valueName {}; // in --help: "--size N"
    std::string_view help {};
    // For a stamp choice: its key after "StampN_" in the settings file, and
    // the text a switch of it sets.
    std::string_view stampKey {};
};

// Every flag, in the order --help lists them.
std::span<const ChoiceFlag> ChoiceFlags();

// The flag of a name given without "--" ("text", "no-box"); null when none.
// negated tells whether the name was a "no-" form.
const ChoiceFlag* FindChoiceFlag(std::string_view name, bool& negated);

// One flag as the command line gave it, its value read.
struct ChoiceSetting {
    const ChoiceFlag* flag;
    ChoiceValue value;
};

// Reads a flag's value (empty for a switch). Throws UsageError naming the
// flag when the text is no value of its kind.
ChoiceSetting ReadChoiceFlag(const ChoiceFlag& flag, bool negated, std::string_view text);

// True for the flags that change the stamp added last, which need an
// --add-text or --add-image before them.
bool ChangesAddedStamp(const ChoiceFlag& flag);

// Sets a flag's value over the choices. An image's relative path is taken
// from the current directory.
void ApplyChoiceSetting(const ChoiceSetting& setting, StampChoiceValues& values);

} // namespace vellumark::cli
