// The added stamps in [Options]: written only when there are any, read back
// whole in order, each key by the table's rules, and carried by the files
// of choices as by the settings file.

#include "settings/AddedStampChoices.h"

#include "settings/ExtraChoices.h"
#include "settings/ProfileFile.h"

#include <gtest/gtest.h>

namespace vellumark {
namespace {

// Sets the fields a text form could easily lose: a line break and a backslash, a negative rotation
// and offset, and a colour with its top bit set. The kind is left alone, so the stamp stays the
// default kind.
AddedStamp Proof()
{
    AddedStamp stamp;
    // In memory this holds one real line break and one backslash; the doubled backslash is only
    // C++ spelling.
    stamp.text = "PROOF\nsecond line with a \\ backslash";
    stamp.rotation = -45;
    stamp.tiled = true;
    stamp.spacing = 80;
    stamp.opacity = 30;
    stamp.place = StampCorner::TopCenter;
    stamp.offsetsInPixels = true;
    stamp.offsetX = -12;
    stamp.alignment = LineAlignment::Right;
    stamp.effect = TextEffect::Shadow;
    // The bit pattern is above the int32_t range and becomes -2147483643, so the sign has to
    // survive being written and read.
    stamp.textColor = static_cast<int32_t>(0x80000005u);
    stamp.fontName = "DejaVu Serif";
    return stamp;
}

// Pairs the image kind with a path that has a blank in it; the fields not set here must come back
// as defaults.
AddedStamp Logo()
{
    AddedStamp stamp;
    stamp.kind = AddedStampKind::Image;
    stamp.imagePath = "/home/ann/logo files/mark.svg";
    stamp.sizeUnit = StampSizeUnit::PercentOfWidth;
    stamp.size = 20;
    stamp.place = StampCorner::BottomRight;
    return stamp;
}

// Parses the bytes held in memory, so the round trip needs no file on disk.
ExtraOptions ReadBack(const ProfileText& text)
{
    return ReadExtraChoices(ProfileSection::Parse(text.Bytes(), kOptionsSection));
}

} // namespace

// The bytes must stay identical: not even an [Options] header or a zero count may appear when
// there was none before.
TEST(AddedStampChoices, NothingWrittenWithoutStamps)
{
    for (const ChoicesFile file : {ChoicesFile::Settings, ChoicesFile::OfChoices}) {
        ProfileText text("[TForm1]\r\nEdit1_Text=x\r\n");
        StampChoiceValues values;
        WriteOptionsChoices(text, values, file);
        EXPECT_EQ(text.Bytes(), "[TForm1]\r\nEdit1_Text=x\r\n");
    }
}

TEST(AddedStampChoices, EveryStampReadBackInOrderByEitherFile)
{
    ExtraOptions extras;
    // The last stamp is all defaults. It has to come back as a third stamp all the same, so the
    // list cannot end at the last stamp that differs from them.
    extras.stamps = {Proof(), Logo(), AddedStamp {}};
    for (const ChoicesFile file : {ChoicesFile::Settings, ChoicesFile::OfChoices}) {
        ProfileText text;
        StampChoiceValues values;
        values.extras = extras;
        WriteOptionsChoices(text, values, file);
        EXPECT_NE(text.Bytes().find("StampCount=3\r\n"), std::string::npos);
        // Key numbers start at 1, so Stamp1 is stamps[0]. In the file the break is a backslash and
        // an n, and the backslash is doubled.
        EXPECT_NE(text.Bytes().find("Stamp1_Text=PROOF\\nsecond line with a \\\\ backslash\r\n"), std::string::npos);
        EXPECT_NE(text.Bytes().find("Stamp2_Kind=Image\r\n"), std::string::npos);
        EXPECT_NE(text.Bytes().find("Stamp1_Place=TopCenter\r\n"), std::string::npos);
        EXPECT_EQ(ReadBack(text).stamps, extras.stamps);

        // Fewer stamps later: the count follows, and none reads back at all.
        values.extras.stamps.resize(1);
        // Written over the text that still holds three stamps, so leftovers of the second and
        // third must not read back.
        WriteOptionsChoices(text, values, file);
        EXPECT_EQ(ReadBack(text).stamps, std::vector<AddedStamp> {Proof()});
        values.extras.stamps.clear();
        WriteOptionsChoices(text, values, file);
        // Unlike a text that never had stamps, this one gets an explicit 0; an old count left
        // standing would bring stamps back.
        EXPECT_NE(text.Bytes().find("StampCount=0\r\n"), std::string::npos);
        EXPECT_TRUE(ReadBack(text).stamps.empty());
    }
}

TEST(AddedStampChoices, KeysReadByTheTablesRules)
{
    const struct {
        const char* what;
        const char* keys;
        AddedStamp expected;
    } cases[] = {
        {"missing keys give the defaults", "StampCount=1\r\n", AddedStamp {}},
        {"names and flags in any case, numbers clamped",
            "StampCount=1\r\nStamp1_Kind=image\r\nStamp1_Tiled=TRUE\r\n"
            "Stamp1_Opacity=250\r\nStamp1_Rotation=-999\r\n",
            [] {
                AddedStamp s;
                s.kind = AddedStampKind::Image;
                s.tiled = true;
                // The stored 250 is brought down to 100, and -999 up to -360.
                s.opacity = 100;
                s.rotation = -360;
                return s;
            }()},
        {"values that name nothing keep the default",
            "StampCount=1\r\nStamp1_Place=Nowhere\r\nStamp1_Size=big\r\nStamp1_Tiled=1\r\n", AddedStamp {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileSection section = ProfileSection::Parse(std::string("[Options]\r\n") + c.keys, kOptionsSection);
        const ExtraOptions read = ReadExtraChoices(section);
        // Stops here on a wrong size, since the next line indexes the first stamp.
        ASSERT_EQ(read.stamps.size(), 1u);
        EXPECT_EQ(read.stamps[0], c.expected);
    }
    // A count that is no number, negative or huge.
    for (const char* count : {"x", "-3", "0"})
        EXPECT_TRUE(ReadExtraChoices(
            ProfileSection::Parse(std::string("[Options]\r\nStampCount=") + count + "\r\n", kOptionsSection))
                        .stamps.empty())
            << count;
    // The count alone is given, so every stamp up to the cap comes from defaults.
    EXPECT_EQ(
        ReadExtraChoices(ProfileSection::Parse("[Options]\r\nStampCount=100000\r\n", kOptionsSection)).stamps.size(),
        static_cast<size_t>(kMostAddedStamps));
}

TEST(AddedStampChoices, AFrontEndAddsStampsAfterItsChoicesAndChangesTheLast)
{
    std::vector<AddedStamp> stamps = {Proof()};
    // The call returns the stamp inside the list, so setting the rotation here changes stamps[1].
    // Use such a reference at once: a later addition may move the elements.
    AddTextStamp(stamps, "a\nb").rotation = 30;
    AddImageStamp(stamps, "logo.png");
    ASSERT_NE(LastAddedStamp(stamps), nullptr);
    LastAddedStamp(stamps)->opacity = 40;
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_EQ(stamps[0], Proof());
    EXPECT_EQ(stamps[1].text, "a\nb");
    EXPECT_EQ(stamps[1].rotation, 30);
    EXPECT_EQ(stamps[2].kind, AddedStampKind::Image);
    EXPECT_EQ(stamps[2].imagePath, "logo.png");
    EXPECT_EQ(stamps[2].opacity, 40);
    std::vector<AddedStamp> none;
    EXPECT_EQ(LastAddedStamp(none), nullptr);
}

// One choice set from a text as its key's value is read back: brought into
// its range, names in any case; a text that is no value changes nothing.
TEST(AddedStampChoices, OneChoiceSetFromATextByItsKeysRules)
{
    AddedStamp stamp;
    const AddedStamp before = stamp;
    // Covers a word for a number, an empty text, a name that is no place, 1 for a flag, and an
    // unknown key.
    const std::pair<std::string, std::string> refused[] = {
        {"Rotation", "quarter"}, {"Opacity", ""}, {"Place", "Left"}, {"Tiled", "1"}, {"NoSuchKey", "1"}};
    for (const auto& [key, text] : refused)
        EXPECT_FALSE(SetAddedStampChoice(stamp, key, text)) << key << "=" << text;
    // One comparison after the loop is enough, as a change by any refused text would still show.
    EXPECT_EQ(stamp, before);
    // 400 is brought down to 360; below, $28 is hexadecimal for 40, and names and flags match in
    // any case.
    EXPECT_TRUE(SetAddedStampChoice(stamp, "Rotation", "400"));
    EXPECT_TRUE(SetAddedStampChoice(stamp, "Opacity", "$28"));
    EXPECT_TRUE(SetAddedStampChoice(stamp, "Place", "topright"));
    EXPECT_TRUE(SetAddedStampChoice(stamp, "Tiled", "TRUE"));
    EXPECT_EQ(stamp.rotation, 360);
    EXPECT_EQ(stamp.opacity, 40);
    EXPECT_EQ(stamp.place, StampCorner::TopRight);
    EXPECT_TRUE(stamp.tiled);
}

TEST(AddedStampChoices, LineBreaksAndBackslashesSurviveTheOneLine)
{
    // The fourth text is a backslash followed by the letter n, which must not come back as a line
    // break; others end in a backslash or hold only breaks.
    for (const char* text : {"", "a", "a\nb", "\\n", "\\\\\n\\", "trailing\\", "\n\n"}) {
        EXPECT_EQ(EscapedLines(text).find('\n'), std::string::npos);
        EXPECT_EQ(UnescapedLines(EscapedLines(text)), text) << text;
    }
}

} // namespace vellumark
