// The choice flags: each value read by its row's rules and set as its control
// would set it, odd values brought in as the window brings them in, and a
// value that names nothing refused with the flag's name.

#include "cli/ChoiceFlags.h"

#include "cli/UsageError.h"
#include "tests/support/ExpectThrowMessage.h"

#include <gtest/gtest.h>

namespace vellumark::cli {
namespace {

// The choices after the flags, given as "name" or "name=value".
StampChoiceValues After(std::initializer_list<std::string> flags, StampChoiceValues values = {})
{
    // Applied one after the other to the same values, so a later flag works on what the earlier
    // ones left, as on a command line.
    for (const std::string& flag : flags) {
        // Splits at the first '=', so a value may hold more of them. Without one, equals is npos
        // and substr gives the whole flag as its name.
        const size_t equals = flag.find('=');
        bool negated = false;
        const ChoiceFlag* found = FindChoiceFlag(flag.substr(0, equals), negated);
        if (!found) {
            // ADD_FAILURE lets the function go on; a fatal ASSERT could not stand here, as the
            // function returns a value.
            ADD_FAILURE() << "no flag " << flag;
            continue;
        }
        // A switch is read with an empty value, which is also what "size=" gives.
        ApplyChoiceSetting(
            ReadChoiceFlag(*found, negated, equals == std::string::npos ? "" : flag.substr(equals + 1)), values);
    }
    return values;
}

TEST(ChoiceFlags, SetTheirChoicesAsTheControlsDo)
{
    // Starts from the defaults and is compared whole, so a flag that also changes a choice it
    // should not touch fails the test.
    StampChoiceValues expected;
    // The spaces at both ends are part of the text and are kept.
    expected.window.stampText = "  Lake {n}  ";
    // Kept as typed, where the quality's text is written anew from its number.
    expected.window.fontSize = "$14";
    expected.window.fontName = "dejavu serif";
    expected.window.textColor = 0x3399FF; // #FF9933: red in the lowest byte
    expected.window.backgroundColor = -5;
    expected.window.opaqueBackground = true;
    // The one flag "pixels" sets both of these, which stand for two options that exclude each
    // other.
    expected.window.percent = false;
    expected.window.pixels = true;
    expected.window.offsetX = 6; // 6.5, halves to even
    expected.window.offsetY = -40;
    expected.window.quality = 100; // 150, as the slider takes it
    expected.window.qualityText = "100";
    expected.window.progressiveEncoding = true;
    expected.window.grayscale = 1;
    expected.extras.corner = StampCorner::TopRight;
    // Given as SHADOW: the case of the letters does not matter.
    expected.extras.effect = TextEffect::Shadow;
    // The flag gives 255, which is red alone, as #FF0000 would be.
    expected.extras.effectColor = 0xFF;
    // 99 is brought down to 50, and the box opacity's -5 below is brought up to 0; neither is
    // refused.
    expected.extras.effectWidth = 50;
    expected.extras.boxOpacity = 0;
    expected.extras.relativeSize = true;
    expected.extras.textFields = true;
    expected.extras.keepMetadata = true;
    expected.extras.dropLocation = true;
    expected.extras.keepModificationTime = true;
    expected.extras.stampOnce = true;
    expected.extras.includeSubfolders = true;
    expected.extras.artist = "Ann Smith";
    expected.extras.copyright = "\xC2\xA9 {date:%Y} Ann Smith";
    expected.extras.replaceCredits = true;
    EXPECT_EQ(After({"text=  Lake {n}  ", "size=$14", "font=dejavu serif", "color=#FF9933", "box-color=-5", "box",
                  "pixels", "x=6.5", "y=-40", "quality=150", "progressive", "grayscale", "corner=top-right",
                  "effect=SHADOW", "effect-color=255", "effect-width=99", "box-opacity=-5", "relative-size", "fields",
                  "keep-information", "drop-location", "keep-time", "stamp-once", "include-subfolders",
                  "artist=Ann Smith", "copyright=\xC2\xA9 {date:%Y} Ann Smith", "replace-credits"}),
        expected);
}

// Stamps added after those the choices hold, the flags after each changing
// it by its key's rules; the re-encoding by its words or the table's names.
TEST(ChoiceFlags, AddedStampsAndTheReencoding)
{
    // One stamp is there before the flags, to show that they add to the list and leave what it
    // held alone.
    StampChoiceValues start;
    start.extras.stamps.emplace_back();
    start.extras.stamps.back().text = "from the settings";
    // A stamp flag changes the stamp added last, so order counts: the place, turn, opacity and
    // colour go to the text, and the tiling, spacing and size after add-image go to the picture.
    const StampChoiceValues values =
        After({"add-text=Line one\nLine two", "stamp-place=top-right", "stamp-turn=400", "stamp-opacity=60",
                  "stamp-color=#FF0000", "add-image=logo.png", "stamp-tile", "stamp-spacing=25", "stamp-size=30",
                  "reencode=stamped-blocks"},
            start);
    // An ASSERT, as the lines below index into the list.
    ASSERT_EQ(values.extras.stamps.size(), 3u);
    EXPECT_EQ(values.extras.stamps[0].text, "from the settings");
    const AddedStamp& text = values.extras.stamps[1];
    EXPECT_EQ(text.kind, AddedStampKind::Text);
    EXPECT_EQ(text.text, "Line one\nLine two");
    EXPECT_EQ(text.place, StampCorner::TopRight);
    // 400 is brought down to 360, not wrapped round to 40.
    EXPECT_EQ(text.rotation, 360);
    EXPECT_EQ(text.opacity, 60);
    // #FF0000 has its red in the lowest byte: 0xFF.
    EXPECT_EQ(text.textColor, 0xFF);
    const AddedStamp& image = values.extras.stamps[2];
    EXPECT_EQ(image.kind, AddedStampKind::Image);
    // A relative path is made absolute. What lies between the two ends depends on the folder the
    // test runs in, so the ends alone are checked.
    EXPECT_TRUE(image.imagePath.starts_with('/'));
    EXPECT_TRUE(image.imagePath.ends_with("/logo.png"));
    EXPECT_TRUE(image.tiled);
    EXPECT_EQ(image.spacing, 25);
    EXPECT_EQ(image.size, 30);
    EXPECT_EQ(values.extras.reencode, Reencode::StampedBlocks);
    EXPECT_EQ(After({"reencode=AllAtOriginalQuality"}).extras.reencode, Reencode::AllAtOriginalQuality);
}

TEST(ChoiceFlags, ResizeTakesItsModesWithDashesAndALimitInItsRange)
{
    // Case, dashes and underscores are passed over when a word is matched: "mega_pixels" finds
    // Megapixels.
    const std::pair<std::string, ResizeMode> modes[] = {{"off", ResizeMode::Off}, {"long-edge", ResizeMode::LongEdge},
        {"Width", ResizeMode::Width}, {"mega_pixels", ResizeMode::Megapixels}};
    for (const auto& [word, mode] : modes)
        EXPECT_EQ(After({"resize=" + word}).extras.resizeMode, mode) << word;
    EXPECT_EQ(After({"resize-limit=1600"}).extras.resizeLimit, 1600);
    // Brought into the range as the settings file's text is.
    EXPECT_EQ(After({"resize-limit=0"}).extras.resizeLimit, 1);
    // A number out of range is brought to the nearest end, 1 or 65535, while text that is no
    // number is refused, as the last check here shows.
    EXPECT_EQ(After({"resize-limit=999999"}).extras.resizeLimit, 65535);
    EXPECT_THROW_MESSAGE(
        After({"resize=half"}), UsageError, "--resize: 'half' is none of Off, LongEdge, Width, Megapixels");
    EXPECT_THROW_MESSAGE(After({"resize-limit=big"}), UsageError, "--resize-limit: 'big' is not a valid integer value");
}

TEST(ChoiceFlags, NoFormsAndLaterFlagsUndoEarlierOnes)
{
    // Starts with every choice the flags below turn off already on, so that each no- form has
    // something to undo.
    StampChoiceValues start;
    start.window.opaqueBackground = true;
    start.window.grayscale = 1;
    start.extras.stampOnce = true;
    start.window.pixels = true;
    start.window.percent = false;
    // The quality is given twice and the later one counts: $5A is hexadecimal for 90, and its text
    // becomes the decimal "90".
    const StampChoiceValues values =
        After({"no-box", "no-grayscale", "no-stamp-once", "percent", "quality=0", "quality=$5A"}, start);
    EXPECT_FALSE(values.window.opaqueBackground);
    EXPECT_EQ(values.window.grayscale, 0);
    EXPECT_FALSE(values.extras.stampOnce);
    // "percent" undoes "pixels", which is how that choice is taken back.
    EXPECT_TRUE(values.window.percent);
    EXPECT_FALSE(values.window.pixels);
    EXPECT_EQ(values.window.quality, 90);
    EXPECT_EQ(values.window.qualityText, "90");
    // A switch without a no- form has none.
    bool negated = false;
    EXPECT_EQ(FindChoiceFlag("no-pixels", negated), nullptr);
    EXPECT_EQ(FindChoiceFlag("no-text", negated), nullptr);
}

TEST(ChoiceFlags, RefuseValuesThatNameNothingOfTheirKind)
{
    // Each message opens with the flag, then quotes the value as given, even when empty. The size
    // is kept as text but must still read as an integer, and #12345 fails for having five digits,
    // not six. The corner and effect messages list the table's names; the re-encoding's list the
    // command's own words.
    const std::pair<std::string, std::string> cases[] = {
        {"size=12pt", "--size: '12pt' is not a valid integer value"},
        {"size=", "--size: '' is not a valid integer value"},
        {"quality=", "--quality: '' is not a valid integer value"},
        {"effect-width=wide", "--effect-width: 'wide' is not a valid integer value"},
        {"x=left", "--x: 'left' is not a valid number"},
        {"color=pink",
            "--color: 'pink' is not a colour: give #RRGGBB or a colour value (red + 256 green + 65536 blue)"},
        {"box-color=#12345",
            "--box-color: '#12345' is not a colour: give #RRGGBB or a colour value (red + 256 green + "
            "65536 blue)"},
        {"corner=left",
            "--corner: 'left' is none of BottomLeft, BottomRight, TopLeft, TopRight, Center, TopCenter, "
            "MiddleLeft, MiddleRight, BottomCenter"},
        {"effect=glow", "--effect: 'glow' is none of None, Outline, Shadow"},
        {"reencode=some", "--reencode: 'some' is none of all, original-quality, stamped-blocks"},
        {"stamp-turn=quarter", "--stamp-turn: 'quarter' is not a valid value"},
        {"stamp-place=left", "--stamp-place: 'left' is no place"},
        {"add-image=", "--add-image: '' names no file"},
    };
    for (const auto& [flag, message] : cases)
        EXPECT_THROW_MESSAGE(After({flag}), UsageError, message);
}

// Every flag of a choice the table holds sets its row, each a different
// one, but the one for "Color", which the table has no row for; the added
// stamps' flags set their stamp's keys. Each says what it does.
TEST(ChoiceFlags, EachSetsItsOwnRow)
{
    // The rows met so far, compared by address: two flags with the same pointer would set the same
    // choice.
    std::vector<const StampChoice*> rows;
    for (const ChoiceFlag& flag : ChoiceFlags()) {
        EXPECT_FALSE(flag.help.empty()) << flag.name;
        // The flags that add a stamp and those that change one work on the list of stamps, so they
        // have no row.
        const bool stamps =
            flag.value == FlagValue::AddText || flag.value == FlagValue::AddImage || ChangesAddedStamp(flag);
        // The stamp's key marks such a flag, so a new one without a key, or a key on some other
        // flag, fails here.
        EXPECT_EQ(ChangesAddedStamp(flag), !flag.stampKey.empty()) << flag.name;
        if (flag.name == "grayscale" || stamps) {
            EXPECT_EQ(flag.row, nullptr);
            continue;
        }
        // The value's name is there exactly when the flag takes a value; a switch has none.
        EXPECT_EQ(flag.value == FlagValue::Switch, flag.valueName.empty()) << flag.name;
        // Stops the test at a flag without a row, so that no null pointer gets into the list.
        ASSERT_NE(flag.row, nullptr) << flag.name;
        EXPECT_EQ(std::count(rows.begin(), rows.end(), flag.row), 0) << flag.name;
        rows.push_back(flag.row);
    }
}

} // namespace
} // namespace vellumark::cli
