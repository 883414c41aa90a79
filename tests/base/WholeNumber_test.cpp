#include "base/Errors.h"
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
