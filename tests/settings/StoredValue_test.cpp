#include "settings/StoredValue.h"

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

} // namespace
} // namespace vellumark
