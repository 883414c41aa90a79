// Groups of photos through the engine as the command stamps them: a failed
// file is told and the run goes on with the next, in the order stamped, the
// same with workers as on one thread; a failure that concerns no file fails
// every file; and what --if-exists makes of a taken name.

#include "cli/BatchStamper.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace vellumark::cli {
namespace {

namespace fs = std::filesystem;
using test::JpegFixture;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Sets the size and leaves the other fields at JpegFixture's defaults, so photos made here differ
// from one another by size alone.
JpegFixture Photo(int width, int height)
{
    JpegFixture f;
    f.width = width;
    f.height = height;
    return f;
}

// What one run leaves behind, copied out before its temporary folder goes, so that a run with
// workers can be held against a run on one thread.
struct Stamped {
    // Each is a JSON object cut off before its "milliseconds" key, so an expected text ends right
    // after the message and has no closing brace.
    std::vector<std::string> lines; // "input status output message"
    // Keyed by the file's name in the top folder. The map sorts the names, so the order in which
    // the folder lists them does not matter.
    std::map<std::string, std::vector<uint8_t>> files;
    // Skipped photos still leave this true; a failed one makes it false.
    bool allDone = false;
    std::string messages; // what went to standard error
};

// Stamps the batches of one folder, made by make, and records what the
// report told and what the folder then holds.
Stamped Stamp(const std::function<void(const fs::path&)>& make,
    const std::function<std::vector<PhotoBatch>(const fs::path&)>& batches, int jobs, Filing filing = {},
    StampChoiceValues choices = {})
{
    TempDir dir;
    // Declared after dir and so destroyed before it: what the guard undoes is undone while the
    // folder still exists.
    test::CurrentDirGuard guard;
    // Absolute and free of symbolic links, so make and batches build on one and the same spelling
    // of the folder.
    const fs::path folder = fs::canonical(dir.Path());
    make(folder);
    char* text = nullptr;
    size_t size = 0;
    char* errorText = nullptr;
    size_t errorSize = 0;
    Stamped stamped;
    {
        // open_memstream allocates the buffer and brings text and size up to date on a flush or
        // close, which is why they are read after this block. The buffers outlive the streams and
        // must be freed here.
        std::FILE* out = open_memstream(&text, &size);
        std::FILE* err = open_memstream(&errorText, &errorSize);
        // With these settings the report writes one JSON object a line, which the cutting of the
        // lines below relies on.
        RunReport report({true, false, false}, out, err);
        CommandHost host(96, nullptr);
        CommandOptions options(choices, filing);
        BatchStamper stamper(options, host, report, nullptr, jobs, {});
        stamper.Stamp(batches(folder));
        // Asked while the report exists; it ends with this block.
        stamped.allDone = report.AllDone();
        std::fclose(out);
        std::fclose(err);
    }
    // Taken by its size and copied, so that the buffer can be freed at once.
    stamped.messages.assign(errorText, errorSize);
    std::free(errorText);
    std::istringstream lines(std::string(text, size));
    std::free(text);
    // A line such as {"input":"a.jpg",...,"message":null,"milliseconds":12} is kept up to null.
    // Every line must have that key: without it find gives npos, and erase throws
    // std::out_of_range.
    for (std::string line; std::getline(lines, line);) {
        // The times differ from run to run.
        line.erase(line.find(",\"milliseconds\""));
        stamped.lines.push_back(line);
    }
    // Does not go into subfolders, so a file written there never shows in files and needs a check
    // of its own.
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Follows symbolic links: a folder named like a photo is left out, and so is a link that
        // leads nowhere.
        if (entry.is_regular_file())
            stamped.files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    }
    return stamped;
}

// The names fill both of the batch's lists. The last field is false here; the tree test below
// gives true, with names that hold subfolders.
PhotoBatch Named(const fs::path& folder, std::vector<std::string> names)
{
    return {folder.string(), names, names, false};
}

// Six photos, of which c.jpg and e.jpg fail, each with good ones after it. The sizes differ
// widely, so workers can finish them in another order than the one given.
void MixedFolder(const fs::path& folder)
{
    test::WriteJpeg((folder / "a.jpg").string(), Photo(640, 480));
    test::WriteJpeg((folder / "b.jpg").string(), Photo(64, 48));
    // Not a JPEG despite its name, so the failure comes from reading the photo.
    WriteBytes((folder / "c.jpg").string(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    test::WriteJpeg((folder / "d.jpg").string(), Photo(1200, 900));
    test::WriteJpeg((folder / "e.jpg").string(), Photo(300, 200));
    // The default policy does not stop this one with "File Exists"; the failure comes from
    // creating the file, with the system's own reason.
    fs::create_directory(folder / "e_New.jpg"); // the output cannot be made
    test::WriteJpeg((folder / "f.jpg").string(), Photo(33, 700));
}

TEST(BatchStamper, AFailedFileIsToldAndTheNextOnesAreStamped)
{
    const auto batches = [](const fs::path& folder) {
        return std::vector<PhotoBatch> {Named(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})};
    };
    // The run on one thread is the measure for the runs with workers.
    const Stamped one = Stamp(MixedFolder, batches, 1);
    EXPECT_FALSE(one.allDone);
    const std::vector<std::string> expected = {
        R"({"input":"a.jpg","output":"a_New.jpg","status":"written","message":null)",
        R"({"input":"b.jpg","output":"b_New.jpg","status":"written","message":null)",
        R"({"input":"c.jpg","output":null,"status":"failed","message":"JPEG error #52")",
        R"({"input":"d.jpg","output":"d_New.jpg","status":"written","message":null)",
        R"({"input":"e.jpg","output":null,"status":"failed","message":"Cannot create file e_New.jpg: Is a directory")",
        R"({"input":"f.jpg","output":"f_New.jpg","status":"written","message":null)",
    };
    EXPECT_EQ(one.lines, expected);
    // With workers: the same lines in the same order, the same bytes.
    for (const int jobs : {2, 4}) {
        const Stamped parallel = Stamp(MixedFolder, batches, jobs);
        EXPECT_EQ(parallel.lines, expected) << jobs;
        // Compared inside EXPECT_TRUE, so a difference is told by the number of jobs and not by a
        // print of the photos' bytes.
        EXPECT_TRUE(parallel.files == one.files) << jobs;
    }
}

// Resized photos cannot keep their blocks: the command says so once, over
// every batch, and only when a photo was resized.
TEST(BatchStamper, ResizedPhotosWithStampedBlocksAreNotedOnce)
{
    StampChoiceValues choices;
    choices.extras.reencode = Reencode::StampedBlocks;
    choices.extras.resizeMode = ResizeMode::LongEdge;
    // The 640x480 photos have a long edge over 300 and come out 300 wide; small.jpg, at 64x48, is
    // within the limit and keeps its size.
    choices.extras.resizeLimit = 300;
    const auto make = [](const fs::path& folder) {
        for (const char* name : {"a.jpg", "b.jpg", "small.jpg"})
            test::WriteJpeg(
                (folder / name).string(), std::string(name) == "small.jpg" ? Photo(64, 48) : Photo(640, 480));
    };
    // Both batches hold a photo that is resized, so a note given once per batch would show twice.
    const auto batches = [](const fs::path& folder) {
        return std::vector<PhotoBatch> {Named(folder, {"a.jpg"}), Named(folder, {"b.jpg", "small.jpg"})};
    };
    const Stamped stamped = Stamp(make, batches, 1, {}, choices);
    EXPECT_TRUE(stamped.allDone);
    // The whole of standard error is compared, so a second note or another message fails the test
    // too.
    EXPECT_EQ(stamped.messages,
        "vellumark-cli: note: resized photos are encoded whole, as their blocks cannot be kept (--reencode "
        "stamped-blocks)\n");
    EXPECT_EQ(test::DecodeJpegStream(stamped.files.at("a_New.jpg")).width, 300);
    // The same choices, with the one photo that needs no resizing: asking for the resize is not
    // enough to bring the note.
    const Stamped within = Stamp(
        make, [](const fs::path& folder) { return std::vector<PhotoBatch> {Named(folder, {"small.jpg"})}; }, 1, {},
        choices);
    EXPECT_EQ(within.messages, "");
}

TEST(BatchStamper, AFailureOfNoFileFailsEveryFile)
{
    StampChoiceValues choices;
    // Set directly in the choices, past the check that the --size flag makes, so the text reaches
    // the stamping and fails there.
    choices.window.fontSize = "12pt";
    const auto make = [](const fs::path& folder) {
        test::WriteJpeg((folder / "a.jpg").string(), Photo(64, 48));
        fs::create_directory(folder / "sub");
        test::WriteJpeg((folder / "sub/b.jpg").string(), Photo(64, 48));
    };
    const Stamped stamped = Stamp(
        make,
        [](const fs::path& folder) {
            return std::vector<PhotoBatch> {Named(folder, {"a.jpg"}), Named(folder / "sub", {"b.jpg"})};
        },
        1, {}, choices);
    // Both photos get a line with the same message, though they lie in different batches.
    EXPECT_EQ(stamped.lines,
        (std::vector<std::string> {
            R"({"input":"a.jpg","output":null,"status":"failed","message":"'12pt' is not a valid integer value")",
            R"({"input":"b.jpg","output":null,"status":"failed","message":"'12pt' is not a valid integer value")",
        }));
    // The one file is a.jpg itself: no output was left beside it. Stamp does not look into sub.
    EXPECT_EQ(stamped.files.size(), 1u);
}

TEST(BatchStamper, ExistingOutputsAsIfExistsSays)
{
    const auto make = [](const fs::path& folder) {
        test::WriteJpeg((folder / "a.jpg").string(), Photo(64, 48));
        test::WriteJpeg((folder / "b.jpg").string(), Photo(80, 60));
        // Bytes that are no photo, so it can be told afterwards whether the file was replaced.
        WriteBytes((folder / "a_New.jpg").string(), {'o', 'l', 'd'});
        // A link to nothing still takes the name, although a check that follows links would find
        // no file there.
        fs::create_symlink(folder / "nowhere.jpg", folder / "b_New.jpg");
    };
    const auto batches = [](const fs::path& folder) {
        return std::vector<PhotoBatch> {Named(folder, {"a.jpg", "b.jpg"})};
    };
    struct Case {
        IfExists policy;
        bool allDone;
        std::vector<std::string> lines;
        std::vector<std::string> names;
    };
    // Continues the message right after the output's name and closes the JSON string.
    const std::string kept = " is kept (--if-exists=overwrite replaces it, =skip passes over the photo, =rename "
                             "writes beside it)\"";
    // Rows written R"j(...)j" have a message ending in )", which would close a plain R"(...)" too
    // early. b_New.jpg is missing from the names while its link leads nowhere. After an overwrite
    // it is listed and nowhere.jpg is not: the link was replaced, not written through.
    const Case cases[] = {
        {IfExists::Fail, false,
            {R"({"input":"a.jpg","output":null,"status":"failed","message":"File Exists: a_New.jpg)" + kept,
                R"({"input":"b.jpg","output":null,"status":"failed","message":"File Exists: b_New.jpg)" + kept},
            {"a.jpg", "a_New.jpg", "b.jpg"}},
        {IfExists::Skip, true,
            {R"j({"input":"a.jpg","output":null,"status":"skipped","message":"passed over: a_New.jpg exists (--if-exists=skip)")j",
                R"j({"input":"b.jpg","output":null,"status":"skipped","message":"passed over: b_New.jpg exists (--if-exists=skip)")j"},
            {"a.jpg", "a_New.jpg", "b.jpg"}},
        {IfExists::Overwrite, true,
            {R"({"input":"a.jpg","output":"a_New.jpg","status":"written","message":null)",
                R"({"input":"b.jpg","output":"b_New.jpg","status":"written","message":null)"},
            {"a.jpg", "a_New.jpg", "b.jpg", "b_New.jpg"}},
        {IfExists::Rename, true,
            {R"({"input":"a.jpg","output":"a_New-2.jpg","status":"written","message":null)",
                R"({"input":"b.jpg","output":"b_New-2.jpg","status":"written","message":null)"},
            {"a.jpg", "a_New-2.jpg", "a_New.jpg", "b.jpg", "b_New-2.jpg"}},
    };
    for (const Case& c : cases) {
        for (const int jobs : {1, 3}) {
            SCOPED_TRACE(std::string(IfExistsName(c.policy)) + " on " + std::to_string(jobs));
            const Stamped stamped = Stamp(make, batches, jobs, {false, {}, c.policy});
            EXPECT_EQ(stamped.allDone, c.allDone);
            EXPECT_EQ(stamped.lines, c.lines);
            std::vector<std::string> names;
            for (const auto& [name, bytes] : stamped.files)
                names.push_back(name);
            // The expected names must stand in the map's byte order: "a_New-2.jpg" comes before
            // "a_New.jpg", as '-' is less than '.', and "a.jpg" before both, as '.' is less than
            // '_'.
            EXPECT_EQ(names, c.names);
            // Under the three other policies the file that had the name keeps its bytes.
            if (c.policy != IfExists::Overwrite) {
                EXPECT_EQ(stamped.files.at("a_New.jpg"), (std::vector<uint8_t> {'o', 'l', 'd'}));
            }
        }
    }
}

// A folder's tree keeps its shape under the output folder, whose missing
// subfolders are made.
TEST(BatchStamper, ATreeKeepsItsSubfoldersUnderTheOutputFolder)
{
    // Outlives both passes of the loop below, unlike the photos' folder, which Stamp makes anew
    // each time.
    TempDir out;
    const auto make = [](const fs::path& folder) {
        fs::create_directories(folder / "Trip/Day 1");
        for (const char* name : {"a.jpg", "Trip/b.jpg", "Trip/Day 1/c.jpg"})
            test::WriteJpeg((folder / name).string(), Photo(64, 48));
    };
    const auto batches = [](const fs::path& folder) {
        const std::vector<std::string> names = {"a.jpg", "Trip/b.jpg", "Trip/Day 1/c.jpg"};
        // With true, the subfolders in the names are made again under the output folder.
        return std::vector<PhotoBatch> {{folder.string(), names, names, true}};
    };
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        const Stamped stamped = Stamp(make, batches, jobs, {false, out.Path().string(), IfExists::Fail});
        EXPECT_TRUE(stamped.allDone) << ::testing::PrintToString(stamped.lines);
        // In a folder of their own the outputs keep the photos' names, without "_New".
        for (const char* name : {"a.jpg", "Trip/b.jpg", "Trip/Day 1/c.jpg"})
            EXPECT_TRUE(fs::is_regular_file(out.Path() / name)) << name;
        // Nothing from a subfolder may land flat at the top.
        for (const char* name : {"b.jpg", "c.jpg"})
            EXPECT_FALSE(fs::exists(out.Path() / name)) << name;
        // The policy is Fail, so outputs left from the first pass would fail the photos of the
        // second.
        fs::remove_all(out.Path() / "Trip");
        fs::remove(out.Path() / "a.jpg");
    }
}

// The choices' name pattern names the outputs, beside the photos or in
// --output's folder, where --if-exists judges them; the window's folder and
// policy do not apply. Outputs that would meet fail their folder's photos
// before any is written, and the other folders' photos are stamped.
TEST(BatchStamper, NamePatternNamesTheOutputsAndOutputsThatMeetFailTheirFolder)
{
    const auto make = [](const fs::path& folder) {
        test::WriteJpeg((folder / "a.jpg").string(), Photo(64, 48));
        test::WriteJpeg((folder / "b.jpg").string(), Photo(80, 60));
        // The name the pattern gives the second photo: with "{name} {n}", a.jpg becomes "a 1.jpg"
        // and b.jpg "b 2.jpg".
        WriteBytes((folder / "b 2.jpg").string(), {'o', 'l', 'd'});
        fs::create_directory(folder / "other");
        test::WriteJpeg((folder / "other/c.jpg").string(), Photo(64, 48));
    };
    StampChoiceValues choices;
    choices.extras.namePattern = "{name} {n}";
    // This and the next choice would show if they applied: ReplaceAll would overwrite "b 2.jpg",
    // which has to stay.
    choices.extras.saveInto = "window";
    choices.extras.whenFileExists = WhenFileExists::ReplaceAll;
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        const Stamped beside = Stamp(
            make,
            [](const fs::path& folder) {
                return std::vector<PhotoBatch> {Named(folder, {"a.jpg", "b.jpg"})};
            },
            jobs, {}, choices);
        EXPECT_EQ(beside.lines,
            (std::vector<std::string> {R"({"input":"a.jpg","output":"a 1.jpg","status":"written","message":null)",
                R"j({"input":"b.jpg","output":null,"status":"failed","message":"File Exists: b 2.jpg is kept )j"
                R"j((--if-exists=overwrite replaces it, =skip passes over the photo, =rename writes beside it)")j"}));
        EXPECT_EQ(beside.files.at("b 2.jpg"), (std::vector<uint8_t> {'o', 'l', 'd'}));

        // Without a field the pattern gives every photo the same name. That is a clash for a.jpg
        // and b.jpg, but not for c.jpg, alone in its folder. IfExists::Rename does not part the
        // two: the policy is for names already taken, not for outputs of one run that meet.
        choices.extras.namePattern = "same";
        const Stamped meet = Stamp(
            make,
            [](const fs::path& folder) {
                return std::vector<PhotoBatch> {Named(folder, {"a.jpg", "b.jpg"}), Named(folder / "other", {"c.jpg"})};
            },
            jobs, {false, {}, IfExists::Rename}, choices);
        const std::string message = "a.jpg and b.jpg would both be saved as same.jpg; nothing was stamped";
        EXPECT_EQ(meet.lines,
            (std::vector<std::string> {
                R"({"input":"a.jpg","output":null,"status":"failed","message":")" + message + "\"",
                R"({"input":"b.jpg","output":null,"status":"failed","message":")" + message + "\"",
                R"({"input":"c.jpg","output":"same.jpg","status":"written","message":null)"}));
        // Looks at the top folder alone; other/same.jpg is there, as the line for c.jpg tells.
        EXPECT_FALSE(meet.files.contains("same.jpg"));
        // The choices are shared by both passes, so the pattern is put back for the next one.
        choices.extras.namePattern = "{name} {n}";
    }
}

} // namespace
} // namespace vellumark::cli
