#pragma once
// Every stamp choice in one table: its section and key in the settings file,
// its type, its range, how a stored text is read back and whether the files
// of choices keep it, bound to the place of its value in StampChoiceValues,
// whose initial values are the defaults. The window binds its stored
// controls to the rows of [TForm1], and the Options dialog and the preview's
// "Keep proportions" to those of [Options]; the settings file and the files
// of choices are read and written through the rows; a front end without the
// window reads a settings file into StampChoiceValues by the same rules
// (StoredChoices.h) and hands them to the engine (ChoicesOptions.h).
//
// A new choice is a field with its default in WindowChoices or ExtraOptions
// and one row of kStampChoices, placed where its key is to be written; the
// row says whether the files of choices keep it.

#include "base/Rounding.h"
#include "engine/run/ExtraOptions.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace vellumark {

inline constexpr std::string_view kWindowSection = "TForm1";
inline constexpr std::string_view kOptionsSection = "Options";

// The window's own choices as its controls hold them; the initial values are
// the window's at a first start.
struct WindowChoices {
    // Kept in [TForm1].
    bool renameOutput = true; // CheckBox2 "Rename"
    bool progressiveDisplay = false; // CheckBox3
    bool progressiveEncoding = false; // CheckBox4
    bool overwriteExisting = false; // CheckBox5 "Overwrite"
    std::string folder; // DirectoryEdit1, the folder box and its mask
    std::string stampText = "Vellumark"; // Edit1
    // Edit3, the size in points as typed; the engine reads it by the
    // whole-number rule.
    std::string fontSize = "12";
    // FontComboBox1. The list shows the installed family of this name
    // (without regard to case) and reads empty when none is installed; a
    // front end without the list matches the name itself.
    std::string fontName = "Arial";
    // RadioButton1 "Procent" and RadioButton2 "Pixels": setting one clears
    // the other, clearing one leaves the other, so both can be clear (the
    // offsets then count as pixels).
    bool percent = true;
    bool pixels = false;
    int32_t quality = 90; // RxSlider1, the compression quality
    // Edit2, the quality box. The window's create handler fills it from the
    // slider; a whole number typed into it moves the slider, and the slider
    // moved rewrites it.
    std::string qualityText = std::to_string(quality);
    // RxSpinEdit1 and RxSpinEdit2 (upward from the bottom edge), whole numbers.
    int32_t offsetX = 5;
    int32_t offsetY = 5;
    bool stretchImage = false; // CheckBox1 "Stretch Image", the preview's
    int32_t textColor = 0; // ColorComboBox1, a colour value: black
    int32_t backgroundColor = 0xFFFFFF; // ColorComboBox2: white
    bool opaqueBackground = false; // CheckBox6 "Background"

    // Kept in [Options], beside the Options dialog's choices.
    bool keepProportions = false; // the preview's "Keep proportions"

    // Not kept: every start begins with these.
    bool selectedFiles = true; // RadioButton3 "Selected files"
    bool allFiles = false; // RadioButton4 "All files"
    // The selected items of ComboBox1 ("24 bit"), ComboBox3 ("Quality") and
    // ComboBox4 ("RGB"); -1 once the user types into the box.
    int32_t pixelFormat = 0;
    int32_t performance = 0;
    int32_t grayscale = 0;

    bool operator==(const WindowChoices&) const = default;
};

// Every stamp choice's value.
struct StampChoiceValues {
    WindowChoices window;
    ExtraOptions extras;

    bool operator==(const StampChoiceValues&) const = default;
};

// How a choice is written. Named values are held as the index of their name.
enum class ChoiceType {
    Flag, // "True" or "False", read in any case
    Text, // the text itself
    Path, // a folder's path: as it is, or as a file: URL when it would not come back plain (EncodePathText)
    WholeNumber, // a signed decimal, read by the whole-number rule
    Number, // general format, "." for decimals; read rounded, halves to even
    Colour, // a colour value (red + 256 green + 65536 blue) as a whole number
    Named, // one of the choice's names, read in any case
};

// A type whose value is a text (an empty stored text is a value of it).
constexpr bool IsText(ChoiceType type) { return type == ChoiceType::Text || type == ChoiceType::Path; }

// What a stored text that is no value of the choice's type gives.
enum class OddValue {
    Kept, // the choice keeps the value it has
    Zero, // the choice reads 0 (clamped to its range)
};

// Whole numbers outside are clamped into it.
struct ChoiceRange {
    int32_t low = std::numeric_limits<int32_t>::min();
    int32_t high = std::numeric_limits<int32_t>::max();

    constexpr bool Holds(int32_t value) const { return value >= low && value <= high; }
};

// The files that keep choices.
enum class ChoicesFile {
    Settings, // the settings file, which keeps every choice
    OfChoices, // a file of choices the user saves ("Save choices as…") and loads
};

// Whether the files of choices keep a choice. They leave out the choices that
// say where the photos are or how the preview shows them, not how a photo is
// stamped: loading a file of choices leaves those as they are.
enum class InChoicesFiles { Kept, LeftOut };

// A choice's value: a flag, a whole number, a colour or a named value's
// index, a number, a text.
using ChoiceValue = std::variant<bool, int32_t, double, std::string>;

// Where a choice's value lives. The setter sets it as the choice's control
// does, which may change other choices (the quality box moves the slider).
struct ChoiceField {
    ChoiceValue (*get)(const StampChoiceValues& values);
    void (*set)(StampChoiceValues& values, const ChoiceValue& value);
    // A named value's names, in the order of its values.
    std::span<const std::string_view> names {};
};

// One row of the table.
struct StampChoice {
    std::string_view section;
    // In [TForm1] the control's name, "_" and the stored property's name.
    std::string_view key;
    ChoiceType type;
    ChoiceField field;
    ChoiceRange range {};
    OddValue odd = OddValue::Kept;
    InChoicesFiles files = InChoicesFiles::Kept;

    // True when the file keeps this choice.
    constexpr bool KeptIn(ChoicesFile file) const
    {
        return file == ChoicesFile::Settings || files == InChoicesFiles::Kept;
    }
};

inline constexpr std::string_view kCornerNames[] = {"BottomLeft", "BottomRight", "TopLeft", "TopRight", "Center",
    "TopCenter", "MiddleLeft", "MiddleRight", "BottomCenter"};
inline constexpr std::string_view kEffectNames[] = {"None", "Outline", "Shadow"};
inline constexpr std::string_view kReencodeNames[] = {"All", "AllAtOriginalQuality", "StampedBlocks"};
inline constexpr std::string_view kWhenFileExistsNames[] = {"Ask", "ReplaceAll", "KeepAll", "AddNumber"};
inline constexpr std::string_view kResizeNames[] = {"Off", "LongEdge", "Width", "Megapixels"};

// The fields behind the rows.
namespace choice_fields {

template <class Enum> inline constexpr std::span<const std::string_view> kNamesOf {};
template <> inline constexpr std::span<const std::string_view> kNamesOf<StampCorner> = kCornerNames;
template <> inline constexpr std::span<const std::string_view> kNamesOf<TextEffect> = kEffectNames;
template <> inline constexpr std::span<const std::string_view> kNamesOf<Reencode> = kReencodeNames;
template <> inline constexpr std::span<const std::string_view> kNamesOf<WhenFileExists> = kWhenFileExistsNames;
template <> inline constexpr std::span<const std::string_view> kNamesOf<ResizeMode> = kResizeNames;

template <class Member> struct MemberOf;
template <class Class, class Type> struct MemberOf<Type Class::*> {
    using Holder = Class;
    using Value = Type;
};

template <class Holder, class Values> auto& PartOf(Values& values)
{
    if constexpr (std::is_same_v<Holder, WindowChoices>)
        return values.window;
    else
        return values.extras;
}

template <auto Member> ChoiceValue Get(const StampChoiceValues& values)
{
    using Info = MemberOf<decltype(Member)>;
    const auto& value = PartOf<typename Info::Holder>(values).*Member;
    if constexpr (std::is_enum_v<typename Info::Value>)
        return ChoiceValue(std::in_place_type<int32_t>, static_cast<int32_t>(value));
    else
        return ChoiceValue(std::in_place_type<typename Info::Value>, value);
}

template <auto Member> void Set(StampChoiceValues& values, const ChoiceValue& value)
{
    using Info = MemberOf<decltype(Member)>;
    auto& field = PartOf<typename Info::Holder>(values).*Member;
    if constexpr (std::is_enum_v<typename Info::Value>) {
        if (const auto* index = std::get_if<int32_t>(&value))
            field = static_cast<typename Info::Value>(*index);
    } else if (const auto* held = std::get_if<typename Info::Value>(&value)) {
        field = *held;
    }
}

// A spin edit holds a whole number: a number is rounded, halves to even, and
// one beyond the whole numbers reads 0.
template <auto Member> ChoiceValue GetSpinEdit(const StampChoiceValues& values)
{
    return ChoiceValue(std::in_place_type<double>, values.window.*Member);
}
template <auto Member> void SetSpinEdit(StampChoiceValues& values, const ChoiceValue& value)
{
    if (const auto* number = std::get_if<double>(&value)) {
        const long double rounded = RoundHalfEven(*number);
        const bool whole =
            rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max();
        values.window.*Member = whole ? static_cast<int32_t>(rounded) : 0;
    }
}

} // namespace choice_fields

// The setters of the controls that change others, as the window's handlers
// do: a whole number in the quality box moves the slider; the slider keeps
// its range and, moved, rewrites the quality box; a radio button set clears
// the other of its pair.
void SetQualityBox(StampChoiceValues& values, const ChoiceValue& value);
void SetQualitySlider(StampChoiceValues& values, const ChoiceValue& value);
void SetPercentButton(StampChoiceValues& values, const ChoiceValue& value);
void SetPixelsButton(StampChoiceValues& values, const ChoiceValue& value);

// The field of a member of WindowChoices or ExtraOptions, set by assignment
// or by the given setter.
template <auto Member, auto Setter = &choice_fields::Set<Member>>
inline constexpr ChoiceField Field {&choice_fields::Get<Member>, Setter,
    choice_fields::kNamesOf<typename choice_fields::MemberOf<decltype(Member)>::Value>};

template <auto Member>
inline constexpr ChoiceField SpinEditField {&choice_fields::GetSpinEdit<Member>, &choice_fields::SetSpinEdit<Member>};

// clang-format off
inline constexpr StampChoice kStampChoices[] = {
    // [TForm1]: the window's stored controls, in the order their keys are read and written.
    {kWindowSection, "CheckBox2_Checked", ChoiceType::Flag, Field<&WindowChoices::renameOutput>},
    {kWindowSection, "CheckBox3_Checked", ChoiceType::Flag, Field<&WindowChoices::progressiveDisplay>},
    {kWindowSection, "CheckBox4_Checked", ChoiceType::Flag, Field<&WindowChoices::progressiveEncoding>},
    {kWindowSection, "CheckBox5_Checked", ChoiceType::Flag, Field<&WindowChoices::overwriteExisting>},
    {kWindowSection, "DirectoryEdit1_Text", ChoiceType::Path, Field<&WindowChoices::folder>, {}, OddValue::Kept, InChoicesFiles::LeftOut},
    {kWindowSection, "Edit1_Text", ChoiceType::Text, Field<&WindowChoices::stampText>},
    {kWindowSection, "Edit2_Text", ChoiceType::Text, Field<&WindowChoices::qualityText, &SetQualityBox>},
    {kWindowSection, "Edit3_Text", ChoiceType::Text, Field<&WindowChoices::fontSize>},
    {kWindowSection, "FontComboBox1_FontName", ChoiceType::Text, Field<&WindowChoices::fontName>},
    {kWindowSection, "RadioButton1_Checked", ChoiceType::Flag, Field<&WindowChoices::percent, &SetPercentButton>},
    {kWindowSection, "RadioButton2_Checked", ChoiceType::Flag, Field<&WindowChoices::pixels, &SetPixelsButton>},
    {kWindowSection, "RxSlider1_Value", ChoiceType::WholeNumber, Field<&WindowChoices::quality, &SetQualitySlider>, {1, 100}, OddValue::Zero},
    {kWindowSection, "RxSpinEdit1_Value", ChoiceType::Number, SpinEditField<&WindowChoices::offsetX>},
    {kWindowSection, "RxSpinEdit2_Value", ChoiceType::Number, SpinEditField<&WindowChoices::offsetY>},
    {kWindowSection, "CheckBox1_Checked", ChoiceType::Flag, Field<&WindowChoices::stretchImage>, {}, OddValue::Kept, InChoicesFiles::LeftOut},
    {kWindowSection, "ColorComboBox1_ColorValue", ChoiceType::Colour, Field<&WindowChoices::textColor>, {}, OddValue::Zero},
    {kWindowSection, "ColorComboBox2_ColorValue", ChoiceType::Colour, Field<&WindowChoices::backgroundColor>, {}, OddValue::Zero},
    {kWindowSection, "CheckBox6_Checked", ChoiceType::Flag, Field<&WindowChoices::opaqueBackground>},
    // [Options]: the Options dialog's, then the preview's, each written once it has left its default.
    {kOptionsSection, "KeepInformation", ChoiceType::Flag, Field<&ExtraOptions::keepMetadata>},
    {kOptionsSection, "DropLocation", ChoiceType::Flag, Field<&ExtraOptions::dropLocation>},
    {kOptionsSection, "KeepModificationTime", ChoiceType::Flag, Field<&ExtraOptions::keepModificationTime>},
    {kOptionsSection, "Artist", ChoiceType::Text, Field<&ExtraOptions::artist>},
    {kOptionsSection, "Copyright", ChoiceType::Text, Field<&ExtraOptions::copyright>},
    {kOptionsSection, "ReplaceCredits", ChoiceType::Flag, Field<&ExtraOptions::replaceCredits>},
    {kOptionsSection, "RelativeSize", ChoiceType::Flag, Field<&ExtraOptions::relativeSize>},
    {kOptionsSection, "Corner", ChoiceType::Named, Field<&ExtraOptions::corner>},
    {kOptionsSection, "TextFields", ChoiceType::Flag, Field<&ExtraOptions::textFields>},
    {kOptionsSection, "Effect", ChoiceType::Named, Field<&ExtraOptions::effect>},
    {kOptionsSection, "EffectColor", ChoiceType::Colour, Field<&ExtraOptions::effectColor>},
    {kOptionsSection, "EffectWidth", ChoiceType::WholeNumber, Field<&ExtraOptions::effectWidth>, {1, 50}},
    {kOptionsSection, "BoxOpacity", ChoiceType::WholeNumber, Field<&ExtraOptions::boxOpacity>, {0, 100}},
    {kOptionsSection, "StampOnce", ChoiceType::Flag, Field<&ExtraOptions::stampOnce>},
    {kOptionsSection, "IncludeSubfolders", ChoiceType::Flag, Field<&ExtraOptions::includeSubfolders>},
    {kOptionsSection, "AllPhotos", ChoiceType::Flag, Field<&ExtraOptions::allPhotos>},
    {kOptionsSection, "Reencode", ChoiceType::Named, Field<&ExtraOptions::reencode>},
    {kOptionsSection, "SaveInto", ChoiceType::Path, Field<&ExtraOptions::saveInto>},
    {kOptionsSection, "NamePattern", ChoiceType::Text, Field<&ExtraOptions::namePattern>},
    {kOptionsSection, "WhenFileExists", ChoiceType::Named, Field<&ExtraOptions::whenFileExists>},
    {kOptionsSection, "Resize", ChoiceType::Named, Field<&ExtraOptions::resizeMode>},
    {kOptionsSection, "ResizeLimit", ChoiceType::WholeNumber, Field<&ExtraOptions::resizeLimit>, {1, 65535}},
    {kOptionsSection, "KeepProportions", ChoiceType::Flag, Field<&WindowChoices::keepProportions>, {}, OddValue::Kept, InChoicesFiles::LeftOut},
};
// clang-format on

// The rows of one section, in the table's order.
std::span<const StampChoice> ChoicesInSection(std::string_view section);

// The row of this section and key (compared as written); nullptr when there
// is none.
const StampChoice* FindStampChoice(std::string_view section, std::string_view key);

// The same for a row that must exist; at compile time a missing row does not
// compile.
constexpr const StampChoice& StampChoiceOf(std::string_view section, std::string_view key)
{
    for (const StampChoice& choice : kStampChoices) {
        if (choice.section == section && choice.key == key)
            return choice;
    }
    throw std::logic_error("no such stamp choice");
}

// The rows that other code names.
inline constexpr const StampChoice& kQualityChoice = StampChoiceOf(kWindowSection, "RxSlider1_Value");
inline constexpr const StampChoice& kEffectWidthChoice = StampChoiceOf(kOptionsSection, "EffectWidth");
inline constexpr const StampChoice& kBoxOpacityChoice = StampChoiceOf(kOptionsSection, "BoxOpacity");

// The choice's value in a default StampChoiceValues.
ChoiceValue DefaultOf(const StampChoice& choice);

// The value a text names for the choice, or nothing when it names no value
// of the choice's type: a flag "True" or "False" in any case, a whole number
// or colour by the whole-number rule, a number as DecodeNumber reads it, a
// named value's name in any case; any text is a text. Whole numbers are not
// clamped here.
std::optional<ChoiceValue> ParseChoiceText(const StampChoice& choice, std::string_view text);

// How a stored text (already decoded: quotes and blanks removed) is read
// back: ParseChoiceText, a whole number clamped to the range; a text that
// names no value reads 0 when the choice's odd values read zero, and gives
// nothing (the choice keeps its value) otherwise.
std::optional<ChoiceValue> ReadStoredText(const StampChoice& choice, std::string_view text);

// The value as it is written; empty for a named value without a name, which
// is not written.
std::string StoredText(const StampChoice& choice, const ChoiceValue& value);

} // namespace vellumark
