/*
 * Checks how an output's path is put together from the source name, the rename switch, the folder,
 * the pattern and the photo's field values, and which results are refused. Taken supplies the
 * field values by hand, so the path tests need no photo on disk, and EnvironmentGuard pins HOME
 * while the tilde rows run. The last test works on real entries in a temporary folder, because a
 * free number depends on what is already there.
 */
#include "engine/run/OutputNames.h"
#include "engine/run/StampEngine.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

// Sets an environment variable for a scope, and puts it back after.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, since that call may invalidate the memory
        // getenv's pointer refers to.
        if (old)
            saved_ = old;
        ::setenv(name, value, 1);
    }
    ~EnvironmentGuard()
    {
        // A variable that was unset before is removed again rather than left as an empty string,
        // which a reader could tell apart from unset.
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps after someone else had changed it.
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    // Only the pointer is kept, so the text must outlive the guard; a string literal does.
    const char* name_;
    std::optional<std::string> saved_;
};

TextFieldValues Taken(std::string date, std::string camera, int number)
{
    // The photo's name is not among the values set here: OutputPathOf has it from its first
    // argument, and {name} is filled from there.
    TextFieldValues fields;
    fields.date = std::move(date);
    fields.time = "16:05";
    fields.camera = std::move(camera);
    fields.number = number;
    return fields;
}

} // namespace

// The default pattern is the rename rule itself, for every odd name it has.
TEST(OutputPathOfPattern, DefaultPatternGivesTheRenameRulesNames)
{
    // The number passed is 3, so if braces in a source name were read as fields, a{n}.jpg would
    // come out as a3_New.jpg; the rename rule gives a{n}_New.jpg.
    for (const char* name :
        {"photo.jpg", "Photo.JPG", "a.b.c.jpg", "noext", ".jpg", "photo.", "Trip/x.jpg", "a{n}.jpg"})
        EXPECT_EQ(OutputPathOf(name, true, OutputNaming {}, Taken("2024-07-14", "Cam", 3)), RenamedOutputPath(name))
            << name;
}

TEST(OutputPathOfPattern, FieldsFolderAndTheNamesFolderPart)
{
    struct Case {
        const char* name;
        bool rename;
        const char* folder;
        const char* pattern;
        const char* path;
    };
    // A relative source keeps its subfolder below the output folder, and trailing slashes of the
    // folder do not double up. A tilde stands for HOME only when alone or followed by a slash, so
    // ~other/x stays literal. Number 7 under {n:1:3} is padded to 007, doubled braces give single
    // ones, and an unknown field stays as written.
    const Case cases[] = {
        {"photo.jpg", true, "stamped", "{name}_New", "stamped/photo_New.jpg"},
        {"photo.jpg", true, "/out/web", "{name}_New", "/out/web/photo_New.jpg"},
        {"photo.jpg", true, "stamped//", "{name}_New", "stamped/photo_New.jpg"},
        {"photo.jpg", true, "/", "{name}_New", "/photo_New.jpg"},
        {"photo.jpg", true, "~/Stamped", "{name}_New", "/home/someone/Stamped/photo_New.jpg"},
        {"photo.jpg", true, "~", "{name}_New", "/home/someone/photo_New.jpg"},
        {"photo.jpg", true, "~other/x", "{name}_New", "~other/x/photo_New.jpg"},
        {"Trip/Day 1/IMG_1.jpg", true, "", "{name}_New", "Trip/Day 1/IMG_1_New.jpg"},
        {"Trip/Day 1/IMG_1.jpg", true, "/out", "{name}_New", "/out/Trip/Day 1/IMG_1_New.jpg"},
        {"Trip/IMG_1.jpg", true, "", "{date} {name}", "Trip/2024-07-14 IMG_1.jpg"},
        // Without rename: the source itself, or its name in the folder.
        {"photo.jpg", false, "", "{date}", "photo.jpg"},
        {"photo.jpg", false, "stamped", "{date}", "stamped/photo.jpg"},
        {"Trip/photo.jpg", false, "/out", "{date}", "/out/Trip/photo.jpg"},
        // The fields, the extension kept in its case, braces and odd characters.
        {"IMG_7.JPG", true, "", "{date}_{time}_{camera}_{n:1:3}", "2024-07-14_16:05_Canon EOS_007.JPG"},
        {"photo.jpg", true, "", "{{name}} {unknown}", "{name} {unknown}.jpg"},
        {"été *?:.jpg", true, "", "{name} \u00e0 l'ombre", "été *?: \u00e0 l'ombre.jpg"},
        {"noext", true, "", "{name}-{n}", "noext-7"},
        {"photo.jpg", true, "", "..{name}", "..photo.jpg"},
        {"photo.jpg", true, "", "{camera}{name}", "Canon EOSphoto.jpg"},
    };
    // Without a fixed HOME the two tilde rows would depend on the account that runs the tests.
    const EnvironmentGuard home("HOME", "/home/someone");
    for (const Case& c : cases) {
        const OutputNaming naming {c.folder, c.pattern};
        EXPECT_EQ(OutputPathOf(c.name, c.rename, naming, Taken("2024-07-14", "Canon EOS", 7)), c.path)
            << c.name << " " << c.pattern;
    }
}

// A pattern that gives no name of a file in the folder is refused, naming
// the photo; a photo's own field may be what gives it.
TEST(OutputPathOfPattern, EmptySlashAndDotNamesAreRefused)
{
    struct Case {
        const char* pattern;
        const char* camera;
        const char* message;
    };
    // The name is judged after its fields are filled in and before the extension is added, as the
    // messages show with ../photo. The order matters for "..": with .jpg already attached it would
    // no longer look like a folder. Two dots at the start of a longer name are fine, as
    // ..photo.jpg in the table above shows.
    const Case cases[] = {
        {"", "Cam", "The name pattern \"\" gives photo.jpg an empty name"},
        {"{camera}", "", "The name pattern \"{camera}\" gives photo.jpg an empty name"},
        {"{camera}", "Make/Model", "The name pattern \"{camera}\" gives photo.jpg a name with \"/\" in it: Make/Model"},
        {"../{name}", "Cam", "The name pattern \"../{name}\" gives photo.jpg a name with \"/\" in it: ../photo"},
        {"sub/{name}", "Cam", "The name pattern \"sub/{name}\" gives photo.jpg a name with \"/\" in it: sub/photo"},
        {"..", "Cam", "The name pattern \"..\" gives photo.jpg the name \"..\", which names a folder"},
        {".", "Cam", "The name pattern \".\" gives photo.jpg the name \".\", which names a folder"},
        {"{camera}", "..", "The name pattern \"{camera}\" gives photo.jpg the name \"..\", which names a folder"},
    };
    for (const Case& c : cases) {
        // The source lies in Trip, but the message names it by its last part alone, photo.jpg.
        EXPECT_THROW_MESSAGE(OutputPathOf("Trip/photo.jpg", true, {"out", c.pattern}, Taken("2024-07-14", c.camera, 1)),
            EOutputName, c.message);
    }
    // Without rename the pattern does not apply.
    EXPECT_EQ(OutputPathOf("photo.jpg", false, {"", ""}, {}), "photo.jpg");
}

TEST(PatternReadsPhoto, OnlyFieldsBeyondTheNameAndNumber)
{
    // The number comes from the run and the name from the path, so neither needs the file opened.
    // {{date}} is an escaped brace and yields the plain text {date}, not a field.
    const std::pair<const char*, bool> cases[] = {
        {"{name}_New", false},
        {"{n:1:4} {name}", false},
        {"{{date}}", false},
        {"plain", false},
        {"{date}", true},
        {"{time:%H%M}", true},
        {"{date:%Y}", true},
        {"{camera}", true},
        {"{iso}", true},
        {"{width}", true},
    };
    for (const auto& [pattern, reads] : cases)
        EXPECT_EQ(PatternReadsPhoto(pattern), reads) << pattern;
}

// The first free number, links (dangling ones too) and folders counting as
// taken; the window's form and the command's.
TEST(NumberedFreePath, FirstFreeNumberBeforeTheExtension)
{
    TempDir dir;
    WriteBytes(dir.File("a_New.jpg"), {1});
    WriteBytes(dir.File("a_New (2).jpg"), {1});
    // The target does not exist, so an existence test that follows links would report this name as
    // free and the search would stop at 3.
    fs::create_symlink(dir.File("nowhere"), dir.File("a_New (3).jpg"));
    fs::create_directory(dir.File("a_New (4).jpg"));
    // Numbering starts at 2; a file, a dangling link and a folder hold 2 to 4, which leaves 5.
    EXPECT_EQ(NumberedFreePath(dir.File("a_New.jpg"), NumberStyle::Parenthesised), dir.File("a_New (5).jpg"));
    // Each style looks only at names of its own form, so the taken a_New (2).jpg does not push
    // this one past 2.
    EXPECT_EQ(NumberedFreePath(dir.File("a_New.jpg"), NumberStyle::Hyphenated), dir.File("a_New-2.jpg"));
    // The dot in the folder's name starts no extension. Nothing exists at the given path, yet a
    // number is added all the same: the caller has to decide first whether one is needed.
    EXPECT_EQ(NumberedFreePath(dir.File("Trip.d/noext"), NumberStyle::Parenthesised), dir.File("Trip.d/noext (2)"));
    // A leading dot counts as part of the name here, unlike in the rename rule, which turns .jpg
    // into _New.jpg.
    EXPECT_EQ(NumberedFreePath(dir.File(".jpg"), NumberStyle::Parenthesised), dir.File(".jpg (2)"));
    EXPECT_EQ(NumberedFreePath("b.x.JPG", NumberStyle::Parenthesised), "b.x (2).JPG");
}
