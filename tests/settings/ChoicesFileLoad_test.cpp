// A file of choices the user names: what it sets over the choices held, and
// the files it refuses before setting anything.

#include "settings/ChoicesFileLoad.h"

#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vellumark {
namespace {

using test::TempDir;
using test::WriteBytes;

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, {text.begin(), text.end()}); }

TEST(ReadChoicesFile, SetsTheKeysItHoldsAndItsOptionsFromTheirDefaults)
{
    TempDir dir;
    const std::string path = dir.File("lake.ini");
    WriteText(path,
        "[TForm1]\r\nEdit1_Text=Lake\r\nDirectoryEdit1_Text=/elsewhere\r\nRxSlider1_Value=70\r\n"
        "[Options]\r\nCorner=TopRight\r\n");
    StampChoiceValues values;
    values.window.fontSize = "20";
    values.window.folder = "/photos";
    values.extras.boxOpacity = 50;
    ReadChoicesFile(path, values);

    StampChoiceValues expected;
    expected.window.stampText = "Lake";
    expected.window.fontSize = "20"; // a key it lacks keeps its value
    expected.window.folder = "/photos"; // files of choices leave the folder out
    expected.window.quality = 70;
    expected.window.qualityText = "70";
    expected.extras.corner = StampCorner::TopRight; // the options are the file's
    EXPECT_EQ(values, expected);
}

TEST(ReadChoicesFile, RefusesWhatCannotBeReadOrHoldsNoChoicesAndSetsNothing)
{
    TempDir dir;
    const std::string notes = dir.File("notes.ini");
    WriteText(notes, "[Other]\r\nEdit1_Text=Lake\r\n");
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    const StampChoiceValues before;
    StampChoiceValues values;
    EXPECT_THROW_MESSAGE(ReadChoicesFile(notes, values), EChoicesFileError,
        "notes.ini holds no saved choices (no [TForm1] or [Options] section)");
    EXPECT_THROW_MESSAGE(
        ReadChoicesFile(dir.File("none.ini"), values), EFOpenError, "Cannot open file " + dir.File("none.ini"));
    // A pipe would hang a reader that waits for a writer.
    EXPECT_THROW_MESSAGE(ReadChoicesFile(pipe, values), EFOpenError, "Cannot open file " + pipe);
    EXPECT_THROW_MESSAGE(
        ReadChoicesFile(dir.Path().string(), values), EFOpenError, "Cannot open file " + dir.Path().string());
    EXPECT_EQ(values, before);
}

} // namespace
} // namespace vellumark
