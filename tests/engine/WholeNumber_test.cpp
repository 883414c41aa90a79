#include "base/Errors.h"
#include "base/Rounding.h"
#include "base/WholeNumber.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vellumark;

TEST(WholeNumber, ParsesTheAcceptedForms)
{
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"90", 90},
        {"  42", 42},
        {"+7", 7},
        {"-5", -5},
        {"0100", 100},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$5A", 90},
        {"x5a", 90},
        {"X10", 16},
        {"0x10", 16},
        {"0XfF", 255},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        // rejected
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-$5", std::nullopt},
        {"+0x5", std::nullopt},
        {"\t5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << "text: '" << c.text << "'";
}

TEST(WholeNumber, StrToIntReportsTheWholeText)
{
    EXPECT_EQ(StrToInt(" 12"), 12);
    try {
        StrToInt(" abc ");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "' abc ' is not a valid integer value");
    }
    EXPECT_EQ(StrToIntDef("abc", 0), 0);
    EXPECT_EQ(StrToIntDef("", 7), 7);
}

TEST(Rounding, HalvesGoToEvenExceptFontHeights)
{
    EXPECT_EQ(RoundHalfEvenToInt32(0.5L), 0);
    EXPECT_EQ(RoundHalfEvenToInt32(1.5L), 2);
    EXPECT_EQ(RoundHalfEvenToInt32(2.5L), 2);
    EXPECT_EQ(RoundHalfEvenToInt32(-2.5L), -2);
    EXPECT_EQ(RoundHalfEvenToInt32(4294967296.0L + 7), 7); // low 32 bits kept
    EXPECT_EQ(RoundHalfAwayFromZero(2.5L), 3);
    EXPECT_EQ(RoundHalfAwayFromZero(-2.5L), -3);
    EXPECT_EQ(RoundHalfAwayFromZero(13.3L), 13);
}

TEST(Errors, InputOutputMessagesFollowErrno)
{
    EXPECT_STREQ(EInOutError::FromErrno(ENOENT).what(), "File not found");
    EXPECT_STREQ(EInOutError::FromErrno(ENOTDIR).what(), "Invalid filename");
    EXPECT_STREQ(EInOutError::FromErrno(EMFILE).what(), "Too many open files");
    EXPECT_STREQ(EInOutError::FromErrno(EACCES).what(), "File access denied");
    EXPECT_STREQ(EInOutError::FromErrno(EROFS).what(), "File access denied");
    EXPECT_STREQ(EInOutError::FromErrno(ENOSPC).what(), "Disk full");
    EXPECT_EQ(EInOutError::FromErrno(ENOSPC).Code(), 101);
    EXPECT_STREQ(EInOutError::FromErrno(EIO).what(), "I/O error 5");
    EXPECT_STREQ(EListError::IndexOutOfBounds(-1).what(), "List index out of bounds (-1)");
    EXPECT_STREQ(EJPEG(52).what(), "JPEG error #52");
    EXPECT_STREQ(EFOpenError("a b.jpg").what(), "Cannot open file a b.jpg");
    EXPECT_STREQ(EFCreateError("x_New.jpg").what(), "Cannot create file x_New.jpg");
}
