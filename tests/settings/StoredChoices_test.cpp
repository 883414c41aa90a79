// A settings file read into typed values by the rules the window restores it
// by: each case's file, and the keys whose values then differ from the
// defaults as they would be written back.

#include "settings/StoredChoices.h"

#include "settings/ProfileFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumark {
namespace {

using test::TempDir;

// "key=value|..." for every choice whose written value is not its default's.
std::string ChangedKeys(const StampChoiceValues& values)
{
    // The result follows the table's order, not the file's, so Edit2_Text comes before
    // RxSlider1_Value in each expectation that has both.
    std::string changed;
    for (const StampChoice& choice : kStampChoices) {
        const std::string value = StoredText(choice, choice.field.get(values));
        // Written texts are compared, not typed values. A quality text of "090" therefore counts
        // as changed from "90" although both mean 90, and an emptied text shows as "Edit1_Text=|".
        if (value != StoredText(choice, DefaultOf(choice)))
            changed += std::string(choice.key) + "=" + value + "|";
    }
    return changed;
}

// One settings file and its effect. Where a key pulls another along, both are expected:
// RxSlider1_Value=250 is held at 100 and rewrites the quality text, giving
// "Edit2_Text=100|RxSlider1_Value=100|". With both radio keys True, the second clears the first.
struct FileCase {
    const char* name;
    // The whole file, with its own line ends. A FormVersion below 0 makes the reader skip
    // everything, [Options] included.
    const char* file;
    // Empty when every choice ends at its default, whether its key was missing, unreadable or
    // skipped.
    const char* changed;
};

// clang-format off
const FileCase kFileCases[] = {
    {"no keys", "[TForm1]\r\nFormVersion=0\r\n", ""},
    {"flag in any case", "[TForm1]\r\nCheckBox2_Checked=false\r\nCheckBox3_Checked=TRUE\r\n", "CheckBox2_Checked=False|CheckBox3_Checked=True|"},
    {"flag that is no flag", "[TForm1]\r\nCheckBox2_Checked=1\r\nCheckBox3_Checked=\r\n", ""},
    {"quoted flag", "[TForm1]\r\nCheckBox2_Checked='False'\r\n", "CheckBox2_Checked=False|"},
    {"text without its blanks", "[TForm1]\r\nEdit1_Text=  spaced out  \r\n", "Edit1_Text=spaced out|"},
    {"text in quotes keeps them", "[TForm1]\r\nEdit1_Text=\"'quoted'\"\r\n", "Edit1_Text='quoted'|"},
    {"empty text", "[TForm1]\r\nEdit1_Text=\r\n", "Edit1_Text=|"},
    {"names in any case", "[tform1]\r\nedit1_text=Lake\r\n", "Edit1_Text=Lake|"},
    {"the first key of a name counts", "[TForm1]\r\nEdit1_Text=Lake\r\nEDIT1_TEXT=Other\r\n", "Edit1_Text=Lake|"},
    {"slider no number", "[TForm1]\r\nRxSlider1_Value=abc\r\n", "Edit2_Text=1|RxSlider1_Value=1|"},
    {"slider zero", "[TForm1]\r\nRxSlider1_Value=0\r\n", "Edit2_Text=1|RxSlider1_Value=1|"},
    {"slider above", "[TForm1]\r\nRxSlider1_Value=250\r\n", "Edit2_Text=100|RxSlider1_Value=100|"},
    {"slider hexadecimal", "[TForm1]\r\nRxSlider1_Value=0x10\r\n", "Edit2_Text=16|RxSlider1_Value=16|"},
    {"slider quoted", "[TForm1]\r\nRxSlider1_Value=\" 42 \"\r\n", "Edit2_Text=42|RxSlider1_Value=42|"},
    {"quality box moves the slider", "[TForm1]\r\nEdit2_Text=050\r\n", "Edit2_Text=50|RxSlider1_Value=50|"},
    {"slider key decides", "[TForm1]\r\nEdit2_Text=50\r\nRxSlider1_Value=70\r\n", "Edit2_Text=70|RxSlider1_Value=70|"},
    {"quality box keeps its text", "[TForm1]\r\nEdit2_Text=abc\r\nRxSlider1_Value=90\r\n", "Edit2_Text=abc|"},
    {"quality box at the slider's value", "[TForm1]\r\nEdit2_Text=090\r\n", "Edit2_Text=090|"},
    {"spin edit rounds halves to even", "[TForm1]\r\nRxSpinEdit1_Value=6.5\r\nRxSpinEdit2_Value=1e1\r\n", "RxSpinEdit1_Value=6|RxSpinEdit2_Value=10|"},
    {"spin edit no number", "[TForm1]\r\nRxSpinEdit1_Value=7,5\r\nRxSpinEdit2_Value=abc\r\n", ""},
    {"spin edit beyond whole numbers", "[TForm1]\r\nRxSpinEdit1_Value=3e9\r\n", "RxSpinEdit1_Value=0|"},
    {"colours", "[TForm1]\r\nColorComboBox1_ColorValue=255\r\nColorComboBox2_ColorValue=clRed\r\n", "ColorComboBox1_ColorValue=255|ColorComboBox2_ColorValue=0|"},
    {"both radio keys True", "[TForm1]\r\nRadioButton1_Checked=True\r\nRadioButton2_Checked=True\r\n", "RadioButton1_Checked=False|RadioButton2_Checked=True|"},
    {"both radio keys False", "[TForm1]\r\nRadioButton1_Checked=False\r\nRadioButton2_Checked=False\r\n", "RadioButton1_Checked=False|"},
    {"older version restores nothing", "[TForm1]\r\nFormVersion=-1\r\nEdit1_Text=Other\r\n[Options]\r\nStampOnce=True\r\n", ""},
    {"newer version restores", "[TForm1]\r\nFormVersion=1\r\nEdit1_Text=Other\r\n", "Edit1_Text=Other|"},
    {"options beside", "[Options]\r\ncorner=center\r\nEffectWidth=0\r\nBoxOpacity=half\r\n", "Corner=Center|EffectWidth=1|"},
    {"an edge's middle", "[Options]\r\nCorner=middleLeft\r\n", "Corner=MiddleLeft|"},
    {"keep proportions", "[Options]\r\nkeepproportions=TRUE\r\n", "KeepProportions=True|"},
    {"unknown keys and sections", "[TForm1]\r\nSparkle=1\r\n[Other]\r\nEdit1_Text=Other\r\n", ""},
};
// clang-format on

TEST(StoredChoices, SettingsFileReadAsTheWindowRestoresIt)
{
    TempDir dir;
    const std::string path = dir.File("Vellumark.ini");
    for (const FileCase& c : kFileCases) {
        const std::string bytes = c.file;
        // Written as bytes, so that the line ends in the literals reach the file unaltered.
        test::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(ChangedKeys(ReadSettingsChoices(path)), c.changed) << c.name;
    }
    // A file that is missing, or a path that names a folder, gives the defaults and no exception.
    EXPECT_EQ(ReadSettingsChoices(dir.File("missing.ini")), StampChoiceValues {});
    EXPECT_EQ(ReadSettingsChoices(dir.Path().string()), StampChoiceValues {});
}

// Over values already held, as "Load choices…" sets the window: a key the
// file lacks keeps its value, while [Options] starts from its defaults; the
// folder, "Stretch Image" and "Keep proportions" stay as they are even when
// an older file names them.
TEST(StoredChoices, FileOfChoicesReadOverTheValuesHeld)
{
    StampChoiceValues values;
    // Each value held here differs from its default, so that "kept" and "set back to the default"
    // cannot look alike below.
    values.window.stampText = "Held";
    values.window.fontSize = "20";
    values.window.folder = "/photos/here";
    values.window.keepProportions = true;
    values.extras.stampOnce = true;
    const std::string file = "[TForm1]\r\nEdit3_Text=30\r\nDirectoryEdit1_Text=/photos/there\r\n"
                             "CheckBox1_Checked=True\r\n[Options]\r\nTextFields=True\r\nKeepProportions=False\r\n";
    // Read into a copy, because the second half starts again from the same held values.
    StampChoiceValues read = values;
    // The two sections are parsed separately from one text and handed over together; the last
    // argument decides which rows are looked at.
    ReadStoredChoices(ProfileSection::Parse(file, kWindowSection), ProfileSection::Parse(file, kOptionsSection), read,
        ChoicesFile::OfChoices);
    EXPECT_EQ(read.window.stampText, "Held");
    EXPECT_EQ(read.window.fontSize, "30");
    // The file names another folder, but the row is not kept in files of choices, so its key is
    // passed over.
    EXPECT_EQ(read.window.folder, "/photos/here");
    EXPECT_FALSE(read.window.stretchImage);
    // This row is stored in [Options] yet belongs to the window's values. It must escape both the
    // file's False and the reset that the other options get.
    EXPECT_TRUE(read.window.keepProportions);
    // Held as true and absent from the file, so it falls back to its default, unlike the stamp
    // text, which the file also lacks and which stays "Held".
    EXPECT_FALSE(read.extras.stampOnce);
    EXPECT_TRUE(read.extras.textFields);

    // The settings file sets them all, "Keep proportions" from its default.
    read = values;
    // An empty text parses to a section without keys. The held "Keep proportions" is true, so the
    // false expected below can only come from the default.
    ReadStoredChoices(ProfileSection::Parse(file, kWindowSection), ProfileSection::Parse("", kOptionsSection), read,
        ChoicesFile::Settings);
    EXPECT_EQ(read.window.folder, "/photos/there");
    EXPECT_TRUE(read.window.stretchImage);
    EXPECT_FALSE(read.window.keepProportions);
}

TEST(StoredChoices, FirstRunChoicesWrittenAsTheWindowWritesThem)
{
    ProfileText text;
    // The window's keys are all written, even an empty folder, but there is no [Options] section:
    // options at their defaults are left out of a new file.
    WriteStoredChoices(text, StampChoiceValues {}, ChoicesFile::Settings);
    EXPECT_EQ(text.Bytes(),
        "[TForm1]\r\nCheckBox2_Checked=True\r\nCheckBox3_Checked=False\r\nCheckBox4_Checked=False\r\n"
        "CheckBox5_Checked=False\r\nDirectoryEdit1_Text=\r\nEdit1_Text=Vellumark\r\nEdit2_Text=90\r\nEdit3_Text=12\r\n"
        "FontComboBox1_FontName=Arial\r\nRadioButton1_Checked=True\r\nRadioButton2_Checked=False\r\n"
        "RxSlider1_Value=90\r\nRxSpinEdit1_Value=5\r\nRxSpinEdit2_Value=5\r\nCheckBox1_Checked=False\r\n"
        "ColorComboBox1_ColorValue=0\r\nColorComboBox2_ColorValue=16777215\r\nCheckBox6_Checked=False\r\n");
}

// "Keep proportions" is written once it is on, and again while the settings
// file holds it; a file of choices holds neither it, the folder nor
// "Stretch Image".
TEST(StoredChoices, KeepProportionsAndTheFolderWrittenToTheSettingsFileAlone)
{
    StampChoiceValues values;
    values.window.folder = "/photos/*.jpg";
    values.window.stretchImage = true;
    values.window.keepProportions = true;
    ProfileText settings;
    WriteStoredChoices(settings, values, ChoicesFile::Settings);
    // This path has no line break and no blank at either end, so it is stored as it is and not as
    // a URL.
    EXPECT_NE(settings.Bytes().find("DirectoryEdit1_Text=/photos/*.jpg\r\n"), std::string::npos);
    EXPECT_NE(settings.Bytes().find("CheckBox1_Checked=True\r\n"), std::string::npos);
    // The other options are at their defaults, so this key is the only one in its section and ends
    // the file.
    EXPECT_TRUE(settings.Bytes().ends_with("[Options]\r\nKeepProportions=True\r\n"));
    values.window.keepProportions = false;
    // Written into the same ProfileText, which already holds the key. False is the default and
    // would be left out of a new file; left out here, the earlier True would stay and be read
    // back.
    WriteStoredChoices(settings, values, ChoicesFile::Settings);
    EXPECT_TRUE(settings.Bytes().ends_with("[Options]\r\nKeepProportions=False\r\n"));

    // A fresh text, since one that already held these keys could not show that they are left out.
    ProfileText file;
    values.window.keepProportions = true;
    WriteStoredChoices(file, values, ChoicesFile::OfChoices);
    for (const char* key : {"DirectoryEdit1", "CheckBox1_", "KeepProportions", "[Options]"})
        EXPECT_EQ(file.Bytes().find(key), std::string::npos) << key;
    EXPECT_NE(file.Bytes().find("Edit1_Text=Vellumark\r\n"), std::string::npos);
}

// Every choice off its default comes back from a written file, so each row
// reads and writes its own field.
TEST(StoredChoices, EveryChoiceRoundTrips)
{
    // Every field gets a value off its default and inside its range. A value outside, such as an
    // effect width of 60, would come back as 50 and break the comparison.
    StampChoiceValues values;
    WindowChoices& w = values.window;
    w.renameOutput = false;
    w.progressiveDisplay = true;
    w.progressiveEncoding = true;
    w.overwriteExisting = true;
    w.folder = "/photos/lake";
    w.stampText = "Lake {n}";
    // The font size is held as text, so even a text that is no number has to survive.
    w.fontSize = "abc";
    w.fontName = "DejaVu Serif";
    // Both halves of the pair are turned over; the two keys then restore the same state, False for
    // the first and True for the second.
    w.percent = false;
    w.pixels = true;
    // These two must agree. With a quality of 40 and a text of "70", reading would let the
    // slider's key decide and end with "40" in both.
    w.quality = 40;
    w.qualityText = "40";
    w.offsetX = -12;
    w.offsetY = 300;
    w.stretchImage = true;
    w.textColor = 255;
    // The smallest int32_t, to take the sign and the full width through the file.
    w.backgroundColor = -2147483647 - 1;
    w.opaqueBackground = true;
    w.keepProportions = true;
    ExtraOptions& o = values.extras;
    o.keepMetadata = o.dropLocation = o.keepModificationTime = o.relativeSize = o.textFields = o.stampOnce =
        o.includeSubfolders = o.allPhotos = true;
    o.corner = StampCorner::BottomCenter;
    o.effect = TextEffect::Outline;
    o.effectColor = 65280;
    o.effectWidth = 7;
    o.boxOpacity = 40;
    o.reencode = Reencode::AllAtOriginalQuality;
    o.saveInto = "stamped/";
    o.namePattern = "{date} {name}";
    o.whenFileExists = WhenFileExists::AddNumber;
    // Quotes inside the text, and none around it, must not be taken for the quotes that reading
    // strips from a quoted value.
    o.artist = "Ann \"Nan\" Smith";
    o.copyright = "\xC2\xA9 {date:%Y} Ann Smith";
    o.replaceCredits = true;
    o.resizeMode = ResizeMode::Megapixels;
    o.resizeLimit = 12;
    // Guards the test itself: a row added to the table without a value above fails here, where
    // otherwise its default would pass the round trip and prove nothing.
    for (const StampChoice& choice : kStampChoices)
        EXPECT_NE(StoredText(choice, choice.field.get(values)), StoredText(choice, DefaultOf(choice))) << choice.key;

    ProfileText text;
    WriteStoredChoices(text, values, ChoicesFile::Settings);
    // Starts from the defaults, so each value that matches below must have come from the text.
    StampChoiceValues read;
    ReadStoredChoices(ProfileSection::Parse(text.Bytes(), kWindowSection),
        ProfileSection::Parse(text.Bytes(), kOptionsSection), read, ChoicesFile::Settings);
    EXPECT_EQ(read, values);

    // A file of choices brings back the Options dialog's choices whole, and
    // nothing of the window's kept in [Options].
    ProfileText file;
    WriteStoredChoices(file, values, ChoicesFile::OfChoices);
    StampChoiceValues loaded;
    ReadStoredChoices(ProfileSection::Parse(file.Bytes(), kWindowSection),
        ProfileSection::Parse(file.Bytes(), kOptionsSection), loaded, ChoicesFile::OfChoices);
    // All of the extras come back, while the window's value stored beside them in [Options] stays
    // at its default although it was true when the file was written.
    EXPECT_EQ(loaded.extras, values.extras);
    EXPECT_EQ(loaded.window.keepProportions, WindowChoices {}.keepProportions);
}

} // namespace
} // namespace vellumark
