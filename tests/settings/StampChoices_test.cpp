// The table of choices: its rows, and how each kind of value is parsed,
// read back and written.

#include "settings/StampChoices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vellumark {
namespace {

// Naming the alternative keeps the held type from depending on what the argument converts to. Two
// values are equal only when they hold the same type and equal contents, so Whole(1) matches
// neither ChoiceValue(1.0) nor ChoiceValue(true).
ChoiceValue Whole(int32_t value) { return ChoiceValue(std::in_place_type<int32_t>, value); }
ChoiceValue Text(const char* text) { return ChoiceValue(std::in_place_type<std::string>, text); }

TEST(StampChoices, WindowKeysInTheOrderTheyAreWritten)
{
    std::vector<std::string> keys;
    for (const StampChoice& choice : ChoicesInSection(kWindowSection))
        keys.emplace_back(choice.key);
    // The vectors compare in order, so a moved row fails even with all 18 keys present. The same
    // order shows in the bytes that StoredChoices_test.cpp expects of a first-run file.
    const std::vector<std::string> expected {"CheckBox2_Checked", "CheckBox3_Checked", "CheckBox4_Checked",
        "CheckBox5_Checked", "DirectoryEdit1_Text", "Edit1_Text", "Edit2_Text", "Edit3_Text", "FontComboBox1_FontName",
        "RadioButton1_Checked", "RadioButton2_Checked", "RxSlider1_Value", "RxSpinEdit1_Value", "RxSpinEdit2_Value",
        "CheckBox1_Checked", "ColorComboBox1_ColorValue", "ColorComboBox2_ColorValue", "CheckBox6_Checked"};
    EXPECT_EQ(keys, expected);
}

TEST(StampChoices, SectionsAreWholeAndKeysUnique)
{
    const size_t window = ChoicesInSection(kWindowSection).size();
    const size_t options = ChoicesInSection(kOptionsSection).size();
    // A row that belongs to neither section would leave this sum short of the table's size.
    EXPECT_EQ(window + options, std::size(kStampChoices));
    // One set serves both sections, so a key may not occur in [Options] if the window's section
    // already has it.
    std::set<std::string_view> keys;
    for (const StampChoice& choice : kStampChoices)
        EXPECT_TRUE(keys.insert(choice.key).second) << choice.key;
    // Addresses are compared: the lookup must give the table's own row, the one kEffectWidthChoice
    // names, and not an equal copy.
    EXPECT_EQ(FindStampChoice(kOptionsSection, "EffectWidth"), &kEffectWidthChoice);
    // The table is searched with regard to case, although a file's key names are read in any case.
    EXPECT_EQ(FindStampChoice(kOptionsSection, "effectwidth"), nullptr);
    EXPECT_EQ(FindStampChoice(kWindowSection, "EffectWidth"), nullptr);
    // An unknown key throws here where FindStampChoice gives nullptr, so the tests below can use
    // the returned reference without a check.
    EXPECT_THROW(StampChoiceOf(kWindowSection, "Sparkle"), std::logic_error);
}

// The files of choices keep how a photo is stamped: they leave out the
// folder box, "Stretch Image" and "Keep proportions", which the settings file
// keeps.
TEST(StampChoices, FilesOfChoicesLeaveOutTheViewAndTheFolder)
{
    std::vector<std::string> leftOut;
    for (const StampChoice& choice : kStampChoices) {
        EXPECT_TRUE(choice.KeptIn(ChoicesFile::Settings)) << choice.key;
        if (!choice.KeptIn(ChoicesFile::OfChoices))
            leftOut.emplace_back(choice.key);
    }
    // Gathered in table order: the two window rows come before the one kept in [Options].
    const std::vector<std::string> expected {"DirectoryEdit1_Text", "CheckBox1_Checked", "KeepProportions"};
    EXPECT_EQ(leftOut, expected);
}

// Written and read back, every default is itself; a named value's names are
// the field's.
TEST(StampChoices, DefaultsReadBackAsThemselves)
{
    for (const StampChoice& choice : kStampChoices) {
        const ChoiceValue value = DefaultOf(choice);
        const std::string stored = StoredText(choice, value);
        // The held type is compared along with the value, so a whole number that came back as a
        // double would fail.
        EXPECT_EQ(ReadStoredText(choice, stored), value) << choice.key << "=" << stored;
        EXPECT_EQ(choice.type == ChoiceType::Named, !choice.field.names.empty()) << choice.key;
    }
    // Fixed texts beside the round trip, which would also pass if writing and reading were wrong
    // in the same way.
    EXPECT_EQ(StoredText(kQualityChoice, DefaultOf(kQualityChoice)), "90");
    EXPECT_EQ(StoredText(StampChoiceOf(kOptionsSection, "Corner"), DefaultOf(StampChoiceOf(kOptionsSection, "Corner"))),
        "BottomLeft");
}

struct ReadCase {
    // Section and key go through StampChoiceOf, so a mistyped row throws instead of passing
    // unnoticed.
    std::string_view section;
    std::string_view key;
    const char* stored;
    std::optional<ChoiceValue> read; // nothing: the choice keeps its value
};

// What happens to text that is no number depends on the row. The slider takes "abc" as 0 and then
// moves it into its range, giving 1, and the window's colour takes "clRed" as 0. EffectColor and
// EffectWidth give nothing for such text. Numbers out of range go to the nearest end: EffectWidth
// reads "0" as 1 and "9999" as 50.
TEST(StampChoices, StoredTextsReadBackByType)
{
    const ChoiceValue yes(std::in_place_type<bool>, true);
    const ChoiceValue no(std::in_place_type<bool>, false);
    const ReadCase cases[] = {
        // clang-format off
        {kWindowSection, "CheckBox2_Checked", "true", yes},
        {kWindowSection, "CheckBox2_Checked", "FALSE", no},
        {kWindowSection, "CheckBox2_Checked", "1", std::nullopt},
        {kWindowSection, "CheckBox2_Checked", "", std::nullopt},
        {kWindowSection, "Edit1_Text", "", Text("")},
        {kWindowSection, "Edit1_Text", "'quoted'", Text("'quoted'")},
        {kWindowSection, "RxSlider1_Value", "42", Whole(42)},
        {kWindowSection, "RxSlider1_Value", "0x10", Whole(16)},
        {kWindowSection, "RxSlider1_Value", "0", Whole(1)},
        {kWindowSection, "RxSlider1_Value", "250", Whole(100)},
        {kWindowSection, "RxSlider1_Value", "abc", Whole(1)},
        {kWindowSection, "RxSpinEdit1_Value", "5.5", ChoiceValue(6.0)},
        {kWindowSection, "RxSpinEdit1_Value", "6.5", ChoiceValue(6.0)},
        {kWindowSection, "RxSpinEdit1_Value", "1e1", ChoiceValue(10.0)},
        {kWindowSection, "RxSpinEdit1_Value", "7,5", std::nullopt},
        {kWindowSection, "RxSpinEdit1_Value", "abc", std::nullopt},
        {kWindowSection, "ColorComboBox1_ColorValue", "255", Whole(255)},
        {kWindowSection, "ColorComboBox1_ColorValue", "$FFFFFFFF", Whole(-1)},
        {kWindowSection, "ColorComboBox1_ColorValue", "clRed", Whole(0)},
        {kOptionsSection, "EffectColor", "clRed", std::nullopt},
        {kOptionsSection, "EffectWidth", "0", Whole(1)},
        {kOptionsSection, "EffectWidth", "$A", Whole(10)},
        {kOptionsSection, "EffectWidth", "9999", Whole(50)},
        {kOptionsSection, "EffectWidth", "wide", std::nullopt},
        {kOptionsSection, "BoxOpacity", "-5", Whole(0)},
        {kOptionsSection, "Corner", "center", Whole(static_cast<int32_t>(StampCorner::Center))},
        {kOptionsSection, "Corner", "middleright", Whole(static_cast<int32_t>(StampCorner::MiddleRight))},
        {kOptionsSection, "Corner", "BOTTOMCENTER", Whole(static_cast<int32_t>(StampCorner::BottomCenter))},
        {kOptionsSection, "Corner", "Middle", std::nullopt},
        {kOptionsSection, "KeepProportions", "true", yes},
        {kOptionsSection, "KeepProportions", "on", std::nullopt},
        {kOptionsSection, "Effect", "SHADOW", Whole(static_cast<int32_t>(TextEffect::Shadow))},
        // clang-format on
    };
    // The optional is compared whole: "nothing was read" and "0 was read" are different results,
    // since only the first leaves a choice at its value.
    for (const ReadCase& c : cases)
        EXPECT_EQ(ReadStoredText(StampChoiceOf(c.section, c.key), c.stored), c.read) << c.key << "=" << c.stored;
}

// A front end tells a value out of range or no value at all from one the
// settings file's rules would mend.
TEST(StampChoices, ParsingNeitherClampsNorFallsBack)
{
    // Read as stored text, the slider's "250" becomes 100 and its "abc" becomes 1. Parsing gives
    // 250 and nothing, and the range is a separate question for the caller to ask.
    EXPECT_EQ(ParseChoiceText(kQualityChoice, "250"), Whole(250));
    EXPECT_EQ(ParseChoiceText(kQualityChoice, "abc"), std::nullopt);
    EXPECT_FALSE(kQualityChoice.range.Holds(250));
    EXPECT_TRUE(kQualityChoice.range.Holds(1));
}

TEST(StampChoices, ValuesWrittenByType)
{
    EXPECT_EQ(StoredText(StampChoiceOf(kWindowSection, "CheckBox2_Checked"), ChoiceValue(true)), "True");
    EXPECT_EQ(StoredText(StampChoiceOf(kWindowSection, "RxSpinEdit1_Value"), ChoiceValue(-3.0)), "-3");
    EXPECT_EQ(StoredText(StampChoiceOf(kWindowSection, "ColorComboBox2_ColorValue"), Whole(16777215)), "16777215");
    const StampChoice& corner = StampChoiceOf(kOptionsSection, "Corner");
    // A named value is held as the enum's number but written as its name, so the numbers never
    // reach the file.
    EXPECT_EQ(StoredText(corner, Whole(static_cast<int32_t>(StampCorner::TopRight))), "TopRight");
    EXPECT_EQ(StoredText(corner, Whole(static_cast<int32_t>(StampCorner::TopCenter))), "TopCenter");
    EXPECT_EQ(StoredText(corner, Whole(static_cast<int32_t>(StampCorner::MiddleLeft))), "MiddleLeft");
    // A value without a name, or of another type, writes nothing.
    EXPECT_EQ(StoredText(corner, Whole(99)), "");
    // The row holds whole numbers, so a string is refused even though its text would read as 90.
    EXPECT_EQ(StoredText(kQualityChoice, Text("90")), "");
}

// The controls that change others: the quality box and the slider follow
// each other, and the offset buttons are one pair.
TEST(StampChoices, SettersChangeWhatTheirControlsChange)
{
    StampChoiceValues values;
    const StampChoice& box = StampChoiceOf(kWindowSection, "Edit2_Text");
    // "050" reads as 50, which moves the quality from its default of 90, and the move rewrites the
    // box's text without the leading zero.
    box.field.set(values, Text("050"));
    EXPECT_EQ(values.window.quality, 50);
    EXPECT_EQ(values.window.qualityText, "50");
    // Text that is no number stays in the box and leaves the quality at its last value.
    box.field.set(values, Text("abc"));
    EXPECT_EQ(values.window.quality, 50);
    EXPECT_EQ(values.window.qualityText, "abc");
    kQualityChoice.field.set(values, Whole(50));
    EXPECT_EQ(values.window.qualityText, "abc"); // not moved: not rewritten
    // -7 is first brought up to 1. That differs from the 50 held, so this time the text is
    // rewritten, from the mended value and not from -7.
    kQualityChoice.field.set(values, Whole(-7));
    EXPECT_EQ(values.window.quality, 1);
    EXPECT_EQ(values.window.qualityText, "1");

    const StampChoice& percent = StampChoiceOf(kWindowSection, "RadioButton1_Checked");
    const StampChoice& pixels = StampChoiceOf(kWindowSection, "RadioButton2_Checked");
    // Setting one of the pair to true clears the other; setting it to false, as further down,
    // touches only itself, so both can be off.
    pixels.field.set(values, ChoiceValue(true));
    EXPECT_FALSE(values.window.percent);
    EXPECT_TRUE(values.window.pixels);
    percent.field.set(values, ChoiceValue(true));
    EXPECT_TRUE(values.window.percent);
    EXPECT_FALSE(values.window.pixels);
    percent.field.set(values, ChoiceValue(false));
    EXPECT_FALSE(values.window.percent);
    EXPECT_FALSE(values.window.pixels);

    // A spin edit holds whole numbers only.
    const StampChoice& offsetX = StampChoiceOf(kWindowSection, "RxSpinEdit1_Value");
    // Stored text is rounded before it gets this far, so a fraction can only come from a direct
    // call; the setter still has to leave a whole number.
    offsetX.field.set(values, ChoiceValue(2.5));
    EXPECT_EQ(values.window.offsetX, 2);
    // 3e9 is above 2147483647, the largest int32_t, and gives 0 rather than the nearest end.
    offsetX.field.set(values, ChoiceValue(3e9));
    EXPECT_EQ(values.window.offsetX, 0);
    // The smallest int32_t still fits and is kept. The expected value is written as a subtraction
    // because 2147483648 alone, before the minus applies, does not fit an int.
    offsetX.field.set(values, ChoiceValue(-2147483648.0));
    EXPECT_EQ(values.window.offsetX, -2147483647 - 1);
}

} // namespace
} // namespace vellumark
