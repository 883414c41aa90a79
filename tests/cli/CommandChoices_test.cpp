// The choices a command stamps with: the settings file, a file of choices
// over it, the flags over both, and the pixels per inch of the text's height.

#include "cli/CommandChoices.h"

#include "cli/UsageError.h"
#include "settings/ChoicesFileLoad.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vellumark::cli {
namespace {

using test::TempDir;

// Written byte for byte, so the \r\n line ends of the texts below reach the file as they stand.
void WriteText(const std::string& path, const std::string& text) { test::WriteBytes(path, {text.begin(), text.end()}); }

// A settings folder of the test's own for XDG_CONFIG_HOME.
class CommandChoicesTest : public ::testing::Test {
protected:
    CommandChoicesTest()
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied before setenv, which may make the pointer from getenv invalid. The optional keeps
        // a variable that was not set apart from one set to nothing.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        // From here on the settings are looked for in config, so the user's own file cannot sway
        // the tests.
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    }
    ~CommandChoicesTest() override
    {
        // Puts the variable back as it was, removing it if it was not set. Members are destroyed
        // after this body, so the folder is still there until then.
        if (saved_)
            setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    void Settings(const std::string& text) { WriteText(config.File("Vellumark.ini"), text); }

    static CommandChoices Read(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> line = arguments;
        // A line without a photo is refused, so one is added. It comes last, where a flag that
        // already has its value cannot take it.
        line.push_back("photo.jpg");
        return ReadCommandChoices(ReadCommandLine(line));
    }

    TempDir config;
    TempDir files;

private:
    std::optional<std::string> saved_;
};

TEST_F(CommandChoicesTest, SettingsThenFileOfChoicesThenFlags)
{
    // Sets keys that the file of choices below leaves out, so it can be seen which of them survive
    // it.
    Settings("[TForm1]\r\nPixelsPerInch=144\r\nEdit1_Text=From settings\r\nEdit3_Text=20\r\n"
             "ColorComboBox1_ColorValue=255\r\n[Options]\r\nCorner=Center\r\nBoxOpacity=50\r\n");
    const std::string choices = files.File("mine.ini");
    WriteText(choices,
        "[TForm1]\r\nEdit1_Text=From the file\r\nDirectoryEdit1_Text=/elsewhere\r\n"
        "[Options]\r\nEffect=Outline\r\n");

    const CommandChoices settings = Read({});
    EXPECT_EQ(settings.values.window.stampText, "From settings");
    EXPECT_EQ(settings.values.extras.corner, StampCorner::Center);
    EXPECT_EQ(settings.pixelsPerInch, 144);

    // The two sections are treated differently: a window key missing from the file keeps the value
    // from the settings, while a missing option goes to its default, so Center and 50 become
    // BottomLeft and 100.
    const CommandChoices file = Read({"--choices", choices});
    EXPECT_EQ(file.values.window.stampText, "From the file");
    EXPECT_EQ(file.values.window.fontSize, "20"); // the file lacks it
    EXPECT_EQ(file.values.window.textColor, 255);
    EXPECT_EQ(file.values.window.folder, ""); // files of choices leave it out
    // The file's options, as "Load choices…" sets them.
    EXPECT_EQ(file.values.extras.corner, StampCorner::BottomLeft);
    EXPECT_EQ(file.values.extras.boxOpacity, 100);
    EXPECT_EQ(file.values.extras.effect, TextEffect::Outline);
    EXPECT_EQ(file.pixelsPerInch, 144); // none in the file: the settings file's

    const CommandChoices flags = Read({"--choices", choices, "--text", "From a flag", "--corner", "top-left"});
    // Two layers show at once: the text and corner are the flags', while the effect still comes
    // from the file.
    EXPECT_EQ(flags.values.window.stampText, "From a flag");
    EXPECT_EQ(flags.values.extras.corner, StampCorner::TopLeft);
    EXPECT_EQ(flags.values.extras.effect, TextEffect::Outline);
}

TEST_F(CommandChoicesTest, PixelsPerInchFromTheFlagTheFileOrTheSettingsElseAStandardScreen)
{
    const std::string choices = files.File("screen.ini");
    WriteText(choices, "[TForm1]\r\nPixelsPerInch=120\r\n");
    struct Case {
        const char* settings;
        std::vector<std::string> arguments;
        int pixelsPerInch;
    };
    // $90 is hexadecimal for 144. Zero, negative, non-numeric and too large values all fall back
    // to 96 without an error. The last two rows give the order: the file's 120 goes before the
    // settings' 192, and --dpi before both.
    const Case cases[] = {
        {"", {}, 96},
        {"[TForm1]\r\nPixelsPerInch=192\r\n", {}, 192},
        {"[TForm1]\r\nPixelsPerInch=$90\r\n", {}, 144},
        {"[TForm1]\r\nPixelsPerInch=0\r\n", {}, 96},
        {"[TForm1]\r\nPixelsPerInch=-144\r\n", {}, 96},
        {"[TForm1]\r\nPixelsPerInch=abc\r\n", {}, 96},
        {"[TForm1]\r\nPixelsPerInch=99999\r\n", {}, 96},
        {"[TForm1]\r\nPixelsPerInch=192\r\n", {"--choices", choices}, 120},
        {"[TForm1]\r\nPixelsPerInch=192\r\n", {"--choices", choices, "--dpi", "72"}, 72},
    };
    for (const Case& c : cases) {
        // Written for the empty case as well, so no case reads what the one before it left.
        Settings(c.settings);
        EXPECT_EQ(Read(c.arguments).pixelsPerInch, c.pixelsPerInch) << c.settings;
    }
}

TEST_F(CommandChoicesTest, AFileOfChoicesThatCannotBeUsedIsRefused)
{
    const std::string notes = files.File("notes.txt");
    WriteText(notes, "just notes\n");
    // The file can be read but has neither section, which is told apart from a file that cannot be
    // opened, next.
    EXPECT_THROW_MESSAGE(Read({"--choices", notes}), EChoicesFileError,
        "notes.txt holds no saved choices (no [TForm1] or [Options] section)");
    EXPECT_THROW_MESSAGE(
        Read({"--choices", files.File("none.ini")}), EFOpenError, "Cannot open file " + files.File("none.ini"));
}

} // namespace
} // namespace vellumark::cli
