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

JpegFixture Photo(int width, int height)
{
    JpegFixture f;
    f.width = width;
    f.height = height;
    return f;
}

struct Stamped {
    std::vector<std::string> lines; // "input status output message"
    std::map<std::string, std::vector<uint8_t>> files;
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
    test::CurrentDirGuard guard;
    const fs::path folder = fs::canonical(dir.Path());
    make(folder);
    char* text = nullptr;
    size_t size = 0;
    char* errorText = nullptr;
    size_t errorSize = 0;
    Stamped stamped;
    {
        std::FILE* out = open_memstream(&text, &size);
        std::FILE* err = open_memstream(&errorText, &errorSize);
        RunReport report({true, false, false}, out, err);
        CommandHost host(96, nullptr);
        CommandOptions options(choices, filing);
        BatchStamper stamper(options, host, report, nullptr, jobs, {});
        stamper.Stamp(batches(folder));
        stamped.allDone = report.AllDone();
        std::fclose(out);
        std::fclose(err);
    }
    stamped.messages.assign(errorText, errorSize);
    std::free(errorText);
    std::istringstream lines(std::string(text, size));
    std::free(text);
    for (std::string line; std::getline(lines, line);) {
        // The times differ from run to run.
        line.erase(line.find(",\"milliseconds\""));
        stamped.lines.push_back(line);
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            stamped.files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    }
    return stamped;
}

PhotoBatch Named(const fs::path& folder, std::vector<std::string> names)
{
    return {folder.string(), names, names, false};
}

void MixedFolder(const fs::path& folder)
{
    test::WriteJpeg((folder / "a.jpg").string(), Photo(640, 480));
    test::WriteJpeg((folder / "b.jpg").string(), Photo(64, 48));
    WriteBytes((folder / "c.jpg").string(), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    test::WriteJpeg((folder / "d.jpg").string(), Photo(1200, 900));
    test::WriteJpeg((folder / "e.jpg").string(), Photo(300, 200));
    fs::create_directory(folder / "e_New.jpg"); // the output cannot be made
    test::WriteJpeg((folder / "f.jpg").string(), Photo(33, 700));
}

TEST(BatchStamper, AFailedFileIsToldAndTheNextOnesAreStamped)
{
    const auto batches = [](const fs::path& folder) {
        return std::vector<PhotoBatch> {Named(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})};
    };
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
    choices.extras.resizeLimit = 300;
    const auto make = [](const fs::path& folder) {
        for (const char* name : {"a.jpg", "b.jpg", "small.jpg"})
            test::WriteJpeg(
                (folder / name).string(), std::string(name) == "small.jpg" ? Photo(64, 48) : Photo(640, 480));
    };
    const auto batches = [](const fs::path& folder) {
        return std::vector<PhotoBatch> {Named(folder, {"a.jpg"}), Named(folder, {"b.jpg", "small.jpg"})};
    };
    const Stamped stamped = Stamp(make, batches, 1, {}, choices);
    EXPECT_TRUE(stamped.allDone);
    EXPECT_EQ(stamped.messages,
        "vellumark-cli: note: resized photos are encoded whole, as their blocks cannot be kept (--reencode "
        "stamped-blocks)\n");
    EXPECT_EQ(test::DecodeJpegStream(stamped.files.at("a_New.jpg")).width, 300);
    const Stamped within = Stamp(
        make, [](const fs::path& folder) { return std::vector<PhotoBatch> {Named(folder, {"small.jpg"})}; }, 1, {},
        choices);
    EXPECT_EQ(within.messages, "");
}

TEST(BatchStamper, AFailureOfNoFileFailsEveryFile)
{
    StampChoiceValues choices;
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
    EXPECT_EQ(stamped.lines,
        (std::vector<std::string> {
            R"({"input":"a.jpg","output":null,"status":"failed","message":"'12pt' is not a valid integer value")",
            R"({"input":"b.jpg","output":null,"status":"failed","message":"'12pt' is not a valid integer value")",
        }));
    EXPECT_EQ(stamped.files.size(), 1u);
}

TEST(BatchStamper, ExistingOutputsAsIfExistsSays)
{
    const auto make = [](const fs::path& folder) {
        test::WriteJpeg((folder / "a.jpg").string(), Photo(64, 48));
        test::WriteJpeg((folder / "b.jpg").string(), Photo(80, 60));
        WriteBytes((folder / "a_New.jpg").string(), {'o', 'l', 'd'});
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
    const std::string kept = " is kept (--if-exists=overwrite replaces it, =skip passes over the photo, =rename "
                             "writes beside it)\"";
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
            EXPECT_EQ(names, c.names);
            if (c.policy != IfExists::Overwrite) {
                EXPECT_EQ(stamped.files.at("a_New.jpg"), (std::vector<uint8_t> {'o', 'l', 'd'}));
            }
        }
    }
}

} // namespace
} // namespace vellumark::cli
