// JSON strings for the --json lines: every file name gives valid JSON text.

#include "cli/JsonText.h"

#include "cli/RunReport.h"

#include <gtest/gtest.h>

namespace vellumark::cli {
namespace {

TEST(JsonString, EscapesQuotesBackslashesAndControlsAndMendsBrokenUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"IMG_0001.jpg", "\"IMG_0001.jpg\""},
        {"say \"cheese\".jpg", "\"say \\\"cheese\\\".jpg\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab\r", "\"line\\nbreak\\ttab\\r\""},
        {std::string("nul\0bell\x07 del\x7F", 14), "\"nul\\u0000bell\\u0007 del\\u007f\""},
        {"Été 写真 😀", "\"Été 写真 😀\""},
        // Latin-1 bytes, a lone continuation byte, a cut sequence, a surrogate.
        {"caf\xE9.jpg", "\"caf\xEF\xBF\xBD.jpg\""},
        {"\x80", "\"\xEF\xBF\xBD\""},
        {"\xE5\x86", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(JsonString(text), json) << text;
}

TEST(JsonLine, HoldsEveryFieldWithNullForNone)
{
    FileOutcome written;
    written.input = "a.jpg";
    written.output = "a_New.jpg";
    written.milliseconds = 42;
    EXPECT_EQ(JsonLine(written),
        R"({"input":"a.jpg","output":"a_New.jpg","status":"written","message":null,"milliseconds":42})");
    EXPECT_EQ(JsonLine(UnwrittenOutcome("b.jpg", FileStatus::Failed, "JPEG error #53")),
        R"({"input":"b.jpg","output":null,"status":"failed","message":"JPEG error #53","milliseconds":0})");
    EXPECT_EQ(JsonLine(PlannedOutcome("-", "-")),
        R"({"input":"-","output":"-","status":"planned","message":null,"milliseconds":0})");
}

} // namespace
} // namespace vellumark::cli
