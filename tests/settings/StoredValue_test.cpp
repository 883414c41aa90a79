#include "settings/StoredValue.h"

#include "settings/ProfileFile.h"

#include <gtest/gtest.h>

namespace vellumark {
namespace {

TEST(StoredValue, Flags)
{
    EXPECT_EQ(EncodeFlag(true), "True");
    EXPECT_EQ(EncodeFlag(false), "False");
    EXPECT_EQ(DecodeFlag("true"), true);
    EXPECT_EQ(DecodeFlag("FALSE"), false);
    for (const char* text : {"1", "0", "", "yes", "True "})
        EXPECT_EQ(DecodeFlag(text), std::nullopt) << text;
}

TEST(StoredValue, WholeNumbers)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"90", 90},
        {"-5", -5},
        {"$10", 16},
        {"0x1F", 31},
        {"$FFFFFFFF", -1},
        {"abc", 0},
        {"", 0},
        {"clRed", 0},
        {"2147483648", 0},
        {"12 ", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(DecodeWholeNumber(text), value) << text;
    EXPECT_EQ(EncodeWholeNumber(-2147483647 - 1), "-2147483648");
}

TEST(StoredValue, NumbersRoundHalvesToEven)
{
    const std::pair<const char*, double> cases[] = {
        {"5", 5},
        {"+5", 5},
        {"-3", -3},
        {"5.4", 5},
        {"5.5", 6},
        {"6.5", 6},
        {"-2.5", -2},
        {".5", 0},
        {"7.", 7},
        {"1e2", 100},
        {"2.5E-1", 0},
        {" 7 ", 7},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(DecodeNumber(text), value) << text;
    for (const char* text : {"", "abc", "1,5", "inf", "nan", "0x10", "1e", "1e5000", "--1", ".", "5 5"})
        EXPECT_EQ(DecodeNumber(text), std::nullopt) << text;
}

TEST(StoredValue, NumbersWrittenInGeneralFormat)
{
    EXPECT_EQ(EncodeNumber(5), "5");
    EXPECT_EQ(EncodeNumber(-3), "-3");
    EXPECT_EQ(EncodeNumber(0.5), "0.5");
    EXPECT_EQ(EncodeNumber(123456789012345678.0), "123456789012345680");
}

// A path comes back from the file whatever it holds: as it is where the
// file's rules keep it, as a "file:" URL where they would not.
TEST(StoredValue, PathsComeBackWhateverTheyHold)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ann/Photos", "/home/ann/Photos"},
        {"relative/100% sure", "relative/100% sure"},
        {"/photos/a\nb", "file:///photos/a%0Ab"},
        {"/photos/a\r\n[TForm1]", "file:///photos/a%0D%0A[TForm1]"},
        {"/photos/ends in a blank ", "file:///photos/ends%20in%20a%20blank%20"},
        {" leading", "file:%20leading"},
        {"file:///typed", "file:file:///typed"},
        {"/tab\t100%\x7F", "/tab\t100%\x7F"},
        {" /tab\t100%\x7F", "file:%20/tab%09100%25%7F"},
        {"/\xFF\xFE\n", "file:///\xFF\xFE%0A"},
        {"", ""},
    };
    for (const auto& [path, stored] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(EncodePathText(path), stored);
        ProfileText text;
        text.WriteString("TForm1", "DirectoryEdit1_Text", EncodePathText(path));
        EXPECT_EQ(DecodePathText(text.ReadString("TForm1", "DirectoryEdit1_Text", "?")), path);
    }
    // Stray or broken escapes are kept as written.
    EXPECT_EQ(DecodePathText("file:///a%zz%4"), "/a%zz%4");
    EXPECT_EQ(DecodePathText("/plain%0A"), "/plain%0A");
}

} // namespace
} // namespace vellumark
