/*
 * Turns command-line flags into stamp choices, with one table that says for each flag how its text
 * is read and which settings row it sets. A flag passes through three steps: FindChoiceFlag looks
 * up its name, ReadChoiceFlag checks its text and makes a ChoiceSetting, and ApplyChoiceSetting
 * writes that into the choices. Text that cannot be read throws UsageError in the second step,
 * before any choice has changed. Settings have to be applied in the order typed, because the stamp
 * flags change whichever stamp was added last.
 */
#include "cli/ChoiceFlags.h"

#include "base/Errors.h"
#include "base/WholeNumber.h"
#include "cli/UsageError.h"
#include "engine/codec/ReencodeMode.h"
#include "settings/AddedStampChoices.h"

#include <algorithm>
#include <iterator>

namespace vellumark::cli {

namespace {

// The flag table is constexpr, so these lookups run while compiling, and the row found must have
// static storage for its address to be kept in the table.
constexpr const StampChoice* Row(std::string_view section, std::string_view key)
{
    return &StampChoiceOf(section, key);
}

constexpr const StampChoice* WindowRow(std::string_view key) { return Row(kWindowSection, key); }
// Flags without a row hold nullptr instead: grayscale, the two that add a stamp and those that
// change one. ApplyChoiceSetting handles these itself, so a new flag without a row needs code
// there.
constexpr const StampChoice* OptionsRow(std::string_view key) { return Row(kOptionsSection, key); }

// clang-format off
constexpr ChoiceFlag kFlags[] = {
    {"text", FlagValue::Text, WindowRow("Edit1_Text"), true, false, "TEXT", "the stamp text"},
    {"size", FlagValue::FontSize, WindowRow("Edit3_Text"), true, false, "N", "its size in points (in per cent of the photo's shorter side with --relative-size)"},
    {"font", FlagValue::Text, WindowRow("FontComboBox1_FontName"), true, false, "FAMILY", "its typeface"},
    {"color", FlagValue::Colour, WindowRow("ColorComboBox1_ColorValue"), true, false, "COLOUR", "its colour"},
    {"box", FlagValue::Switch, WindowRow("CheckBox6_Checked"), true, true, {}, "a box behind the text (\"Background\"; --no-box: none)"},
    {"box-color", FlagValue::Colour, WindowRow("ColorComboBox2_ColorValue"), true, false, "COLOUR", "the box's colour"},
    {"box-opacity", FlagValue::Typed, OptionsRow("BoxOpacity"), true, false, "N", "how much the box covers the photo, 0 to 100 per cent"},
    {"x", FlagValue::Typed, WindowRow("RxSpinEdit1_Value"), true, false, "N", "the offset from the left edge"},
    {"y", FlagValue::Typed, WindowRow("RxSpinEdit2_Value"), true, false, "N", "the offset up from the bottom edge to the text's top"},
    {"percent", FlagValue::Switch, WindowRow("RadioButton1_Checked"), true, false, {}, "offsets in per cent of the width and height (\"Procent\")"},
    {"pixels", FlagValue::Switch, WindowRow("RadioButton2_Checked"), true, false, {}, "offsets in pixels"},
    {"corner", FlagValue::Typed, OptionsRow("Corner"), true, false, "PLACE", "where the offsets are measured from (\"Offsets from\")"},
    {"relative-size", FlagValue::Switch, OptionsRow("RelativeSize"), true, true, {}, "the size in per cent of the photo's shorter side"},
    {"fields", FlagValue::Switch, OptionsRow("TextFields"), true, true, {}, "expand {name}, {date}, {time}, {camera} and {n} in the text"},
    {"effect", FlagValue::Typed, OptionsRow("Effect"), true, false, "KIND", "around the text: none, outline or shadow"},
    {"effect-color", FlagValue::Colour, OptionsRow("EffectColor"), true, false, "COLOUR", "the outline's or the shadow's colour"},
    {"effect-width", FlagValue::Typed, OptionsRow("EffectWidth"), true, false, "N", "its width in pixels, 1 to 50"},
    {"quality", FlagValue::Typed, WindowRow("RxSlider1_Value"), true, false, "Q", "the JPEG quality, 1 to 100"},
    {"progressive", FlagValue::Switch, WindowRow("CheckBox4_Checked"), true, true, {}, "progressive encoding (\"ProgressiveEncoding\")"},
    {"grayscale", FlagValue::Switch, nullptr, true, true, {}, "grayscale output (\"Color\": \"Grayscale\")"},
    {"keep-information", FlagValue::Switch, OptionsRow("KeepInformation"), true, true, {}, "keep the photo's EXIF, IPTC and XMP information"},
    {"drop-location", FlagValue::Switch, OptionsRow("DropLocation"), true, true, {}, "without the GPS location"},
    {"keep-time", FlagValue::Switch, OptionsRow("KeepModificationTime"), true, true, {}, "give each output its original's modification time"},
    {"artist", FlagValue::Text, OptionsRow("Artist"), true, false, "TEXT", "the artist written into each output's EXIF, XMP and IPTC, its fields ({date:%Y}, {name}...) expanded"},
    {"copyright", FlagValue::Text, OptionsRow("Copyright"), true, false, "TEXT", "the copyright written there the same way, e.g. 'Copyright {date:%Y} Ann Smith'"},
    {"replace-credits", FlagValue::Switch, OptionsRow("ReplaceCredits"), true, true, {}, "the artist and copyright replace a photo's own"},
    {"stamp-once", FlagValue::Switch, OptionsRow("StampOnce"), true, true, {}, "pass over a folder's files this program wrote (name_New.jpg)"},
    {"all-photos", FlagValue::Switch, OptionsRow("AllPhotos"), true, true, {}, "read PNG, TIFF, WebP and HEIC/HEIF photos too, each by its content, and list them in folders; each is stamped to a JPEG named NAME.jpg"},
    {"include-subfolders", FlagValue::Switch, OptionsRow("IncludeSubfolders"), true, true, {}, "a folder's photos with those of every subfolder, each output in its photo's subfolder"},
    {"name-pattern", FlagValue::Text, OptionsRow("NamePattern"), true, false, "PATTERN", "the outputs' names before the extension, with the fields {name}, {date}, {time}, {camera} and {n} (default {name}_New; with --output, a pattern other than that names the outputs there too)"},
    {"reencode", FlagValue::Reencode, OptionsRow("Reencode"), true, false, "MODE", "what is encoded anew: all (at the quality), original-quality, or stamped-blocks (only the blocks under the stamps)"},
    {"resize", FlagValue::Typed, OptionsRow("Resize"), true, false, "MODE", "makes larger photos smaller before the stamp: off, long-edge, width or megapixels at most --resize-limit"},
    {"resize-limit", FlagValue::Typed, OptionsRow("ResizeLimit"), true, false, "N", "the limit: pixels for long-edge and width, millions of pixels for megapixels (default 2048)"},
    {"add-text", FlagValue::AddText, nullptr, true, false, "TEXT", "adds a text stamp after the window's text and the stamps of the choices; a line break in TEXT starts a line"},
    {"add-image", FlagValue::AddImage, nullptr, true, false, "FILE", "adds a PNG or SVG image stamp"},
    {"stamp-place", FlagValue::StampChoice, nullptr, true, false, "PLACE", "where the stamp added last goes (default: center)", "Place"},
    {"stamp-x", FlagValue::StampChoice, nullptr, true, false, "N", "its offset inward from its place, in per cent of the width", "OffsetX"},
    {"stamp-y", FlagValue::StampChoice, nullptr, true, false, "N", "the same in per cent of the height", "OffsetY"},
    {"stamp-size", FlagValue::StampChoice, nullptr, true, false, "N", "its size: a text's height, an image's height, in per cent of the photo's shorter side (default 10)", "Size"},
    {"stamp-color", FlagValue::StampChoice, nullptr, true, false, "COLOUR", "a text stamp's colour (default white)", "TextColor"},
    {"stamp-opacity", FlagValue::StampChoice, nullptr, true, false, "N", "how much it covers the photo, 0 to 100 per cent", "Opacity"},
    {"stamp-turn", FlagValue::StampChoice, nullptr, true, false, "DEGREES", "its turn, counter-clockwise, -360 to 360", "Rotation"},
    {"stamp-tile", FlagValue::StampChoice, nullptr, true, false, {}, "repeats it across the whole photo", "Tiled"},
    {"stamp-spacing", FlagValue::StampChoice, nullptr, true, false, "N", "the gap between its copies, in per cent of its size", "Spacing"},
};
// clang-format on

std::string FlagName(const ChoiceFlag& flag) { return "--" + std::string(flag.name); }

// Callers depend on this never returning: several switch cases end with it and would otherwise run
// on into the next case. A size of "abc" gives the message "--size: 'abc' is not a valid integer
// value".
[[noreturn]] void Refuse(const ChoiceFlag& flag, std::string_view text, const std::string& what)
{
    throw UsageError(FlagName(flag) + ": '" + std::string(text) + "' " + what);
}

// "#RRGGBB" as a colour value (red in the lowest byte), or nothing.
std::optional<int32_t> WebColour(std::string_view text)
{
    // The length is checked first, which keeps the indexes 1 to 6 read below inside the text.
    if (text.size() != 7 || text.front() != '#')
        return std::nullopt;
    int32_t value = 0;
    for (size_t byte = 0; byte < 3; ++byte) {
        const int high = HexDigit(text[1 + 2 * byte]);
        const int low = HexDigit(text[2 + 2 * byte]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first pair of digits lands in the lowest byte, the reverse of reading the six digits
        // as one number. "#FF8000" gives 255 + (128 << 8) + 0 = 33023.
        value |= (high * 16 + low) << (8 * byte);
    }
    return value;
}

// A name typed with dashes or underscores between its words ("top-right")
// reads as the table's name ("TopRight"); the table reads any case.
std::string WithoutSeparators(std::string_view text)
{
    std::string name(text);
    std::erase_if(name, [](char c) { return c == '-' || c == '_'; });
    return name;
}

std::string NamesOf(const StampChoice& row)
{
    // Lists every name the row accepts, separated by commas, so that a refusal shows the possible
    // answers.
    std::string names;
    for (const std::string_view name : row.field.names)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

ChoiceValue ReadTyped(const ChoiceFlag& flag, std::string_view text)
{
    // The row is used unchecked, so a flag read by this function must have one; each Typed and
    // Reencode entry in the table does.
    const StampChoice& row = *flag.row;
    // Only names lose their dashes. In a number the dash is the minus sign, and dropping it would
    // turn "-5" into 5 without a word.
    const std::string typed = row.type == ChoiceType::Named ? WithoutSeparators(text) : std::string(text);
    // This check comes before the read because the result of ReadStoredText is dereferenced
    // untested at the end. It also lets a wrong text be refused with a message that fits the row's
    // type.
    if (!ParseChoiceText(row, typed)) {
        switch (row.type) {
        case ChoiceType::Named:
            Refuse(flag, text, "is none of " + NamesOf(row));
        case ChoiceType::Number:
            Refuse(flag, text, "is not a valid number");
        default:
            Refuse(flag, text, "is not a valid integer value");
        }
    }
    // Read as the settings file's text is: a whole number is brought into
    // the row's range.
    return *ReadStoredText(row, typed);
}

} // namespace

// The span points into the static table, so it stays valid for the whole program, as do the flag
// pointers kept in each ChoiceSetting.
std::span<const ChoiceFlag> ChoiceFlags() { return kFlags; }

// Such a flag needs a stamp added before it. ApplyChoiceSetting silently does nothing when there
// is none, so a caller that wants to report this has to ask here.
bool ChangesAddedStamp(const ChoiceFlag& flag) { return flag.value == FlagValue::StampChoice; }

const ChoiceFlag* FindChoiceFlag(std::string_view name, bool& negated)
{
    // Written on every call, so a value left from an earlier lookup cannot leak into this one.
    negated = false;
    for (const ChoiceFlag& flag : kFlags) {
        if (flag.name == name)
            return &flag;
    }
    // Tried only after no full name matched, so a flag whose own name began with "no-" would win
    // over a negation. "no-box" finds box with negated set, while "no-text" finds nothing, as text
    // is not negatable. The name is expected without its leading dashes.
    if (name.starts_with("no-")) {
        for (const ChoiceFlag& flag : kFlags) {
            if (flag.negatable && flag.name == name.substr(3)) {
                negated = true;
                return &flag;
            }
        }
    }
    return nullptr;
}

ChoiceSetting ReadChoiceFlag(const ChoiceFlag& flag, bool negated, std::string_view text)
{
    switch (flag.value) {
    case FlagValue::Switch:
        // A switch takes no text, so whatever was passed as text is ignored; the value comes from
        // the table entry and the negation alone.
        return {&flag, ChoiceValue(std::in_place_type<bool>, negated ? !flag.switchTo : flag.switchTo)};
    case FlagValue::Text:
        // The alternative is named outright because a string_view does not convert to std::string
        // implicitly.
        return {&flag, ChoiceValue(std::in_place_type<std::string>, text)};
    case FlagValue::FontSize:
        // Kept as typed, as the size box keeps it; the run reads it by the
        // same rule.
        if (!ParseWholeNumber(text))
            Refuse(flag, text, "is not a valid integer value");
        return {&flag, ChoiceValue(std::in_place_type<std::string>, text)};
    case FlagValue::Colour:
        // The web form is tried first, then a plain colour value; "#FF0000" and "255" both mean
        // pure red.
        if (const auto web = WebColour(text))
            return {&flag, ChoiceValue(std::in_place_type<int32_t>, *web)};
        if (const auto number = ParseWholeNumber(text))
            return {&flag, ChoiceValue(std::in_place_type<int32_t>, *number)};
        Refuse(flag, text, "is not a colour: give #RRGGBB or a colour value (red + 256 green + 65536 blue)");
    case FlagValue::Typed:
        return {&flag, ReadTyped(flag, text)};
    case FlagValue::Reencode:
        if (const auto mode = ReencodeNamed(text))
            return {&flag, ChoiceValue(std::in_place_type<int32_t>, static_cast<int32_t>(*mode))};
        // Besides the command's own mode names, the texts of the settings row are accepted.
        // Testing them before ReadTyped keeps its refusal out of play, so a wrong mode is answered
        // with the names listed below.
        if (ParseChoiceText(*flag.row, WithoutSeparators(text)))
            return {&flag, ReadTyped(flag, text)};
        Refuse(flag, text, "is none of all, original-quality, stamped-blocks");
    case FlagValue::AddText:
    case FlagValue::AddImage:
        // An image needs a file name, whereas an empty text stamp is let through here.
        if (flag.value == FlagValue::AddImage && text.empty())
            Refuse(flag, text, "names no file");
        return {&flag, ChoiceValue(std::in_place_type<std::string>, text)};
    case FlagValue::StampChoice: {
        // A switch sets its key to "True"; a place is read without its dashes.
        const std::string value = flag.valueName.empty() ? std::string("True")
            : flag.stampKey == "Place"                   ? WithoutSeparators(text)
                                                         : std::string(text);
        // The stamp's setter takes text, so a web colour is rewritten as its decimal value:
        // "#FFFFFF" becomes "16777215". Any other colour text goes on as typed and is judged by
        // the setter.
        const std::optional<int32_t> colour = flag.valueName == "COLOUR" ? WebColour(text) : std::nullopt;
        const std::string checked = colour ? std::to_string(*colour) : value;
        AddedStamp probe;
        // The setter is tried on a throwaway stamp, so a bad value is refused while reading, when
        // the real stamp may not exist yet. The text that passed is the one kept, and
        // ApplyChoiceSetting later gives the same text to the real stamp.
        if (!SetAddedStampChoice(probe, flag.stampKey, checked))
            Refuse(flag, text, flag.valueName == "PLACE" ? "is no place" : "is not a valid value");
        return {&flag, ChoiceValue(std::in_place_type<std::string>, checked)};
    }
    }
    // Reached only if the flag's kind is none of the cases above, since each of them returns or
    // refuses.
    Refuse(flag, text, "cannot be read");
}

void ApplyChoiceSetting(const ChoiceSetting& setting, StampChoiceValues& values)
{
    std::vector<AddedStamp>& stamps = values.extras.stamps;
    // Null when the setting holds a bool or a number; the stamp cases below test for that before
    // using it.
    const auto* text = std::get_if<std::string>(&setting.value);
    switch (setting.flag->value) {
    case FlagValue::AddText:
        AddTextStamp(stamps, text ? *text : std::string());
        return;
    // A relative file name has to be made absolute before the current directory changes, or it
    // would point into another folder.
    case FlagValue::AddImage:
        // Drawn once the run has moved into the photos' folders.
        AddImageStamp(stamps, text ? AbsolutePath(*text) : std::string());
        return;
    case FlagValue::StampChoice:
        // With --add-text A --stamp-x 5 --add-image b.png --stamp-x 7, the 5 goes to the text and
        // the 7 to the image.
        if (AddedStamp* last = LastAddedStamp(stamps); last && text)
            SetAddedStampChoice(*last, setting.flag->stampKey, *text);
        return;
    default:
        break;
    }
    // The stamp flags have all returned by now, so a flag without a row can only be grayscale.
    // Another switch added without a row would end up setting grayscale as well.
    if (setting.flag->row) {
        setting.flag->row->field.set(values, setting.value);
        return;
    }
    // "Color": item 1, "Grayscale", or item 0, "RGB".
    if (const auto* grayscale = std::get_if<bool>(&setting.value))
        values.window.grayscale = *grayscale ? 1 : 0;
}

} // namespace vellumark::cli
