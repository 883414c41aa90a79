#include "base/Errors.h"
#include "engine/codec/ExifOrientation.h"
#include "engine/run/OutputPlan.h"
#include "tests/engine/StampEngineFixture.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/PhotoFixtures.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

class StampRunTest : public StampEngineTest {
protected:
    // Writes the named photos and lists the folder.
    void Files(std::initializer_list<std::string> names)
    {
        for (const std::string& name : names)
            WriteJpeg(name, Photo());
        List();
    }

    // Lists a folder of fresh photos of these names, the current directory
    // until BackToOwnFolder.
    void ListFreshFolder(const TempDir& folder, std::initializer_list<const char*> names)
    {
        fs::current_path(folder.Path());
        for (const char* name : names)
            WriteJpeg(name, Photo());
        Engine().Listing().SetFolder(folder.Path().string());
        List();
    }

    void BackToOwnFolder()
    {
        fs::current_path(dir.Path());
        Engine().Listing().SetFolder(dir.Path().string());
    }

    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Engine().Listing().Count(); ++i)
            names.push_back(Engine().Listing().Name(i));
        return names;
    }

    std::vector<std::string> Outputs() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.find("_New") != std::string::npos)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Stamped text stands out on a white picture at the top-left.
    void TextAtTopLeft()
    {
        options.offsetUnit = OffsetUnitKind::Pixels;
        options.offsetX = 2;
        options.offsetY = 60;
        options.stampText = "HHHH";
    }
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(StampRunTest, ReadsAndCallsInOrderForOneFile)
{
    Files({"a.jpg"});
    InterleaveReads();
    Engine().StampRun();
    const Strings expected = {"read FontSize", "PictureChanged", // the white surface: nothing loaded yet
        "read FontName", "read TextColor", "read BackgroundColor", "read OpaqueBackground",
        "read FileScopeSelectedFiles", "ShowRunProgress", "SetCaption", "PictureChanged", "read OffsetUnit",
        "read OffsetX", "read OffsetY", "RepaintPreview", "ProcessEvents", "read StampText", "InvalidatePreview",
        "read RenameOutput", "read PixelFormat", "read Performance", "read ProgressiveDisplay", "read Grayscale",
        "read ProgressiveEncoding", "read CompressionQuality", "ProcessEvents", "ProcessEvents",
        "read FileScopeAllFiles"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(host.captions, Strings {"a.jpg"});
    EXPECT_EQ(host.progress, Strings {"1/1 a.jpg"});
    EXPECT_EQ(Outputs(), Strings {"a_New.jpg"});
    EXPECT_EQ(Engine().RunFilesWritten(), 1);
    EXPECT_FALSE(Engine().RunStopped());
}

// Each pass counts its own scope: the one focus file, the selected files or
// every listed file.
TEST_F(StampRunTest, ProgressCountsThePassBeingStamped)
{
    struct Case {
        const char* what;
        std::vector<int> selected;
        bool allFiles;
        bool switchToAllFiles;
        Strings progress;
    };
    const Case cases[] = {
        {"nothing selected", {}, false, false, {"1/1 a.jpg"}},
        {"two of four selected", {1, 3}, false, false, {"1/2 b.jpg", "2/2 d.jpg"}},
        {"all files", {1}, true, false, {"1/4 a.jpg", "2/4 b.jpg", "3/4 c.jpg", "4/4 d.jpg"}},
        {"switched to all files", {}, false, true, {"1/1 a.jpg", "1/4 a.jpg", "2/4 b.jpg", "3/4 c.jpg", "4/4 d.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        ListFreshFolder(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
        for (int i : c.selected)
            Engine().Listing().SetSelected(i, true);
        options.selectedFiles = !c.allFiles;
        options.allFiles = c.allFiles;
        options.overwriteExisting = true;
        options.onRead = [&](const std::string& name) {
            if (c.switchToAllFiles && name == "RenameOutput") {
                options.selectedFiles = false;
                options.allFiles = true;
            }
        };
        host.progress.clear();
        Engine().StampRun();
        EXPECT_EQ(host.progress, c.progress);
        EXPECT_EQ(Engine().RunFilesWritten(), static_cast<int>(c.progress.size()));
        BackToOwnFolder();
    }
}

TEST_F(StampRunTest, StopEndsTheRunAfterTheCurrentFile)
{
    Files({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    const auto later = ReadBytes("c.jpg");
    options.selectedFiles = false;
    options.allFiles = true;
    // Escape while b.jpg is being stamped.
    host.onProcessEvents = [&] {
        if (host.captions.back() == "b.jpg")
            Engine().RequestStop();
    };
    Engine().StampRun();
    EXPECT_EQ(host.captions, (Strings {"a.jpg", "b.jpg"}));
    EXPECT_EQ(Outputs(), (Strings {"a_New.jpg", "b_New.jpg"}));
    EXPECT_EQ(DecodeJpegStream(ReadBytes("b_New.jpg")).width, 64);
    EXPECT_EQ(ReadBytes("c.jpg"), later);
    EXPECT_TRUE(Engine().RunStopped());
    EXPECT_EQ(Engine().RunFilesWritten(), 2);
    EXPECT_FALSE(Engine().Running());
    EXPECT_FALSE(Engine().Listing().Held());
    // The folder is listed again, with the outputs written.
    EXPECT_EQ(Listed(), (Strings {"a.jpg", "a_New.jpg", "b.jpg", "b_New.jpg", "c.jpg", "d.jpg", "e.jpg"}));

    // The next run starts afresh.
    host.onProcessEvents = nullptr;
    options.overwriteExisting = true;
    Engine().StampRun();
    EXPECT_FALSE(Engine().RunStopped());
    EXPECT_EQ(Engine().RunFilesWritten(), 7);
}

TEST_F(StampRunTest, StopRequestMoments)
{
    struct Case {
        const char* what;
        bool beforeTheRun;
        std::string during; // the caption at which the stop is asked for
        bool switchToAllFiles;
        Strings captions;
        bool stopped;
    };
    const Case cases[] = {
        {"outside a run it does nothing", true, "", false, {"a.jpg", "b.jpg", "c.jpg"}, false},
        {"during the last file nothing is left", false, "c.jpg", false, {"a.jpg", "b.jpg", "c.jpg"}, false},
        {"the pass after a stopped one does not begin", false, "a.jpg", true, {"a.jpg"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        ListFreshFolder(folder, {"a.jpg", "b.jpg", "c.jpg"});
        options.selectedFiles = c.switchToAllFiles;
        options.allFiles = !c.switchToAllFiles;
        options.onRead = [&](const std::string& name) {
            if (c.switchToAllFiles && name == "RenameOutput")
                options.allFiles = true;
        };
        host.onProcessEvents = [&] {
            if (!c.during.empty() && host.captions.back() == c.during)
                Engine().RequestStop();
        };
        if (c.beforeTheRun)
            Engine().RequestStop();
        host.captions.clear();
        Engine().StampRun();
        EXPECT_EQ(host.captions, c.captions);
        EXPECT_EQ(Engine().RunStopped(), c.stopped);
        BackToOwnFolder();
    }
}

TEST_F(StampRunTest, SelectedFilesStampsTheFocusOrExactlyTheSelection)
{
    struct Case {
        const char* what;
        std::vector<int> selected;
        int focus;
        Strings stamped;
    };
    const Case cases[] = {
        {"nothing selected after listing", {}, -2, {"a.jpg"}},
        {"one selected, focus elsewhere", {2}, 1, {"b.jpg"}},
        {"two selected, focus elsewhere", {0, 2}, 1, {"a.jpg", "c.jpg"}},
        {"three selected", {3, 1, 2}, 0, {"b.jpg", "c.jpg", "d.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        ListFreshFolder(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
        for (int i : c.selected)
            Engine().Listing().SetSelected(i, true);
        if (c.focus >= 0)
            Engine().Listing().SetFocusIndex(c.focus);
        host.captions.clear();
        Engine().StampRun();
        EXPECT_EQ(host.captions, c.stamped);
        for (const std::string& name : c.stamped)
            EXPECT_TRUE(fs::exists(folder.Path() / RenamedOutputPath(name))) << name;
        BackToOwnFolder();
    }
}

TEST_F(StampRunTest, EmptyListingFailsWithSelectedFilesAndIsReListedWithAllFiles)
{
    List();
    WriteJpeg("late.jpg", Photo()); // appears only if the folder is listed again
    EXPECT_THROW_MESSAGE(Engine().StampRun(), EListError, "List index out of bounds (0)");
    EXPECT_TRUE(host.captions.empty());
    EXPECT_TRUE(host.progress.empty());
    EXPECT_EQ(Engine().Listing().Count(), 0);
    EXPECT_FALSE(Engine().Running());
    EXPECT_FALSE(Engine().Listing().Held());

    fs::remove("late.jpg");
    List();
    WriteJpeg("late.jpg", Photo());
    options.selectedFiles = false;
    options.allFiles = true;
    Engine().StampRun();
    EXPECT_TRUE(host.captions.empty());
    EXPECT_EQ(Listed(), Strings {"late.jpg"});
    EXPECT_TRUE(Outputs().empty());
}

TEST_F(StampRunTest, AllFilesWritesEachAndListsThemOnlyAfterTheRun)
{
    Files({"c.jpg", "a.jpg", "b.jpg"});
    options.selectedFiles = false;
    options.allFiles = true;
    std::vector<int> countsDuringRun;
    host.onProcessEvents = [&] { countsDuringRun.push_back(Engine().Listing().Count()); };
    Engine().StampRun();
    EXPECT_EQ(host.captions, (Strings {"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(Outputs(), (Strings {"a_New.jpg", "b_New.jpg", "c_New.jpg"}));
    EXPECT_TRUE(std::all_of(countsDuringRun.begin(), countsDuringRun.end(), [](int n) { return n == 3; }));
    EXPECT_EQ(Listed(), (Strings {"a.jpg", "a_New.jpg", "b.jpg", "b_New.jpg", "c.jpg", "c_New.jpg"}));
    EXPECT_EQ(host.captions.back(), "c.jpg");
}

// A save killed where no unnamed file could be written leaves its hidden
// temporary; the next run in the folder removes it before its first file,
// and leaves one that a live writer holds.
TEST_F(StampRunTest, RunRemovesTheStaleTemporariesOfItsFolder)
{
    Files({"a.jpg"});
    WriteBytes(dir.File(".a.jpg.vellumark-Stale1"), {1, 2, 3});
    WriteBytes(dir.File(".b.jpg.vellumark-InUse2"), {4});
    const int held = open(dir.File(".b.jpg.vellumark-InUse2").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    Engine().StampRun();
    close(held);
    EXPECT_FALSE(fs::exists(dir.File(".a.jpg.vellumark-Stale1")));
    EXPECT_TRUE(fs::exists(dir.File(".b.jpg.vellumark-InUse2")));
    EXPECT_EQ(Outputs(), Strings {"a_New.jpg"});
}

// The same in each subfolder of a listed tree.
TEST_F(StampRunTest, RunRemovesTheStaleTemporariesOfTheTreesSubfolders)
{
    fs::create_directories(dir.File("Trip/Day 1"));
    WriteJpeg("Trip/Day 1/c.jpg", Photo());
    WriteBytes(dir.File("Trip/Day 1/.c.jpg.vellumark-Stale1"), {1});
    WriteBytes(dir.File("Trip/.b.jpg.vellumark-Stale2"), {2});
    Engine().Listing().SetIncludeSubfolders(true);
    List();
    Engine().StampRun();
    EXPECT_FALSE(fs::exists(dir.File("Trip/Day 1/.c.jpg.vellumark-Stale1")));
    // No listed photo is written there.
    EXPECT_TRUE(fs::exists(dir.File("Trip/.b.jpg.vellumark-Stale2")));
    EXPECT_TRUE(fs::exists(dir.File("Trip/Day 1/c_New.jpg")));
}

TEST_F(StampRunTest, EachFileOfARunIsWrittenAsAFreshEngineWritesItAlone)
{
    // One engine decodes each file into the memory of the picture before it:
    // the start's white surface, pictures of one size and content unlike each
    // other, a grayscale one and a smaller one in between.
    JpegFixture gray = Photo(96, 64);
    gray.components = 1;
    JpegFixture striped = Photo(96, 64);
    striped.pixel = [](int x, int, uint8_t* out) { out[0] = out[1] = out[2] = x % 8 < 4 ? 0 : 255; };
    const std::vector<std::pair<std::string, JpegFixture>> sources = {
        {"a.jpg", Photo(96, 64)},
        {"b.jpg", WhitePhoto(96, 64)},
        {"c.jpg", gray},
        {"d.jpg", Photo(30, 20)},
        {"e.jpg", striped},
    };
    for (const auto& [name, fixture] : sources)
        WriteJpeg(name, fixture);
    options.selectedFiles = false;
    options.allFiles = true;
    options.opaqueBackground = true;
    options.backgroundColor = 0x00FFFF;
    List();
    Engine().StampRun();

    for (const auto& [name, fixture] : sources) {
        SCOPED_TRACE(name);
        const fs::path alone = dir.Path() / ("alone-" + name);
        fs::create_directory(alone);
        fs::copy_file(name, alone / name);
        fs::current_path(alone);
        FakeHost freshHost;
        StampEngine fresh(options, freshHost);
        fresh.Listing().SetMask("*.jpg");
        fresh.Listing().Reread();
        fresh.StampRun();
        EXPECT_EQ(ReadBytes(RenamedOutputPath(name)), ReadBytes((dir.Path() / RenamedOutputPath(name)).string()));
        fs::current_path(dir.Path());
    }
}

TEST_F(StampRunTest, FailureAtTheSecondFileEndsTheRunKeepingTheFirstOutput)
{
    Files({"a.jpg", "c.jpg", "d.jpg", "e.jpg"});
    WriteBytes("b.jpg", {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    List();
    const auto untouched = ReadBytes("c.jpg");
    options.selectedFiles = false;
    options.allFiles = true;
    EXPECT_THROW_MESSAGE(Engine().StampRun(), EJPEG, "JPEG error #52");
    EXPECT_EQ(Outputs(), Strings {"a_New.jpg"});
    EXPECT_EQ(ReadBytes("c.jpg"), untouched);
    EXPECT_EQ(Listed(), (Strings {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    EXPECT_EQ(host.captions, (Strings {"a.jpg", "b.jpg"}));
    EXPECT_EQ(Engine().RunFilesWritten(), 1);
    EXPECT_FALSE(Engine().Running());
    EXPECT_FALSE(Engine().Listing().Held());
}

TEST_F(StampRunTest, RefusedOverwriteIsNoFailure)
{
    Files({"a.jpg", "b.jpg"});
    WriteBytes("a_New.jpg", {1});
    options.selectedFiles = false;
    options.allFiles = true;
    host.answer = false;
    Engine().StampRun();
    EXPECT_EQ(ReadBytes("a_New.jpg"), std::vector<uint8_t> {1});
    EXPECT_TRUE(Exists("b_New.jpg"));
    EXPECT_EQ(Engine().RunFilesWritten(), 1);
}

// A refused overwrite keeps the existing file and is counted as kept, not
// as written.
TEST_F(StampRunTest, KeptFilesAreCountedApartFromWrittenOnes)
{
    Files({"a.jpg", "b.jpg", "c.jpg"});
    options.selectedFiles = false;
    options.allFiles = true;
    options.renameOutput = false;
    host.answers = {false, true, false};
    Engine().StampRun();
    EXPECT_EQ(host.questions.size(), 3u);
    EXPECT_EQ(Engine().RunFilesWritten(), 1);
    EXPECT_EQ(Engine().RunFilesKept(), 2);
    // The next run counts afresh.
    host.answer = false;
    options.selectedFiles = true;
    options.allFiles = false;
    Engine().StampRun();
    EXPECT_EQ(Engine().RunFilesWritten(), 0);
    EXPECT_EQ(Engine().RunFilesKept(), 1);
}

// After the run's re-read the focus is on the file the caption names, so that
// "Start" again with "Selected files" stamps that one, not the first listed.
TEST_F(StampRunTest, ReReadKeepsTheFocusOnTheLastFileStamped)
{
    Files({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    options.selectedFiles = false;
    options.allFiles = true;
    host.onProcessEvents = [&] {
        if (host.captions.back() == "c.jpg")
            Engine().RequestStop();
    };
    Engine().StampRun();
    host.onProcessEvents = nullptr;
    ASSERT_EQ(Listed(), (Strings {"a.jpg", "a_New.jpg", "b.jpg", "b_New.jpg", "c.jpg", "c_New.jpg", "d.jpg"}));
    EXPECT_EQ(Engine().Listing().FocusIndex(), 4);
    EXPECT_EQ(Engine().Listing().SelectedCount(), 0);

    options.selectedFiles = true;
    options.allFiles = false;
    options.stampText = "Again";
    options.overwriteExisting = true;
    Engine().StampRun();
    EXPECT_EQ(host.captions.back(), "c.jpg");
    EXPECT_EQ(Engine().Listing().FocusIndex(), 4);
}

// A photo whose data is damaged or cut short is stamped and written as
// before (gray where data is missing), and the run names it. Its original
// is replaced only when the user says so, whatever "Overwrite" says.
TEST_F(StampRunTest, DamagedPhotosAreNamedAndTheirOriginalsReplacedOnlyWhenTheUserSays)
{
    std::vector<uint8_t> cut = MakeJpeg(Photo(320, 240));
    cut.resize(FindMarker(cut, 0xDA) + 400);
    const auto makeFiles = [&] {
        WriteJpeg("a.jpg", Photo());
        WriteBytes("b.jpg", cut);
        WriteJpeg("c.jpg", Photo());
        List();
    };
    options.selectedFiles = false;
    options.allFiles = true;

    // Renamed: nothing to ask, the output as a fresh engine writes it alone.
    makeFiles();
    Engine().StampRun();
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(Engine().RunFilesWritten(), 3);
    EXPECT_EQ(Engine().RunDamagedNames(), Strings {"b.jpg"});
    const std::vector<uint8_t> stampedFromCut = ReadBytes("b_New.jpg");
    EXPECT_EQ(DecodeJpegStream(stampedFromCut).width, 320);

    // Over the originals with "Overwrite": only the damaged one is asked for.
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "yes" : "no");
        for (const char* name : {"a_New.jpg", "b_New.jpg", "c_New.jpg"})
            fs::remove(name);
        makeFiles();
        options.renameOutput = false;
        options.overwriteExisting = true;
        host.questions.clear();
        host.questionDetails.clear();
        host.captions.clear();
        host.answer = answer;
        Engine().StampRun();
        EXPECT_EQ(host.questions, Strings {"File Exists. Overwrite?"});
        EXPECT_EQ(host.questionDetails,
            Strings {"b.jpg is damaged: parts of the picture could not be read and show gray. Replacing it keeps "
                     "only what could be read."});
        EXPECT_EQ(ReadBytes("b.jpg"), answer ? stampedFromCut : cut);
        EXPECT_EQ(Engine().RunFilesWritten(), answer ? 3 : 2);
        EXPECT_EQ(Engine().RunFilesKept(), answer ? 0 : 1);
        EXPECT_EQ(Engine().RunDamagedNames(), answer ? Strings {"b.jpg"} : Strings {});
        options.renameOutput = true;
        options.overwriteExisting = false;
    }
}

// A damaged photo whose output then fails to be written is no damaged output.
TEST_F(StampRunTest, DamagedPhotoWhoseOutputFailsIsNotNamed)
{
    std::vector<uint8_t> cut = MakeJpeg(Photo(320, 240));
    cut.resize(FindMarker(cut, 0xDA) + 400);
    WriteBytes("a.jpg", cut);
    WriteBytes("b.jpg", cut);
    fs::create_directory("b_New.jpg");
    List();
    options.selectedFiles = false;
    options.allFiles = true;
    options.overwriteExisting = true;
    EXPECT_THROW(Engine().StampRun(), EFCreateError);
    EXPECT_EQ(Engine().RunFilesWritten(), 1);
    EXPECT_EQ(Engine().RunDamagedNames(), Strings {"a.jpg"});
}

// A failure of the run names the file it concerns, in full, and for an
// output that cannot be created why not.
TEST_F(StampRunTest, FailuresNameTheirFileInFull)
{
    struct Case {
        const char* what;
        std::function<void()> makeFiles;
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {"a source that is no JPEG",
            [] {
                WriteBytes("b.jpg", {'n', 'o'});
            },
            "b.jpg", ""},
        {"a folder where the output goes", [] { fs::create_directory("a_New.jpg"); }, "a_New.jpg", "Is a directory"},
        {"an output marked read-only",
            [] {
                WriteBytes("a_New.jpg", {1});
                fs::permissions("a_New.jpg", fs::perms::owner_read);
            },
            "a_New.jpg", "The file is marked read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        fs::current_path(folder.Path());
        WriteJpeg("a.jpg", Photo());
        c.makeFiles();
        Engine().Listing().SetFolder(folder.Path().string());
        List();
        options.selectedFiles = false;
        options.allFiles = true;
        options.overwriteExisting = true;
        std::string file;
        std::string reason;
        try {
            Engine().StampRun();
        } catch (const Exception& e) {
            file = e.FilePath();
            reason = e.Reason();
        }
        EXPECT_EQ(file, fs::canonical(folder.Path()).string() + "/" + c.file);
        EXPECT_EQ(reason, c.reason);
        BackToOwnFolder();
    }
}

TEST_F(StampRunTest, ScopeSwitchedToAllFilesDuringSelectedPassContinuesWithAllFiles)
{
    Files({"a.jpg", "b.jpg", "c.jpg"});
    options.overwriteExisting = true;
    options.onRead = [&](const std::string& name) {
        if (name == "RenameOutput") {
            options.selectedFiles = false;
            options.allFiles = true;
        }
    };
    Engine().StampRun();
    EXPECT_EQ(host.captions, (Strings {"a.jpg", "a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(StampRunTest, QualityChangedMidRunAffectsLaterFilesOnly)
{
    Files({"a.jpg", "b.jpg", "c.jpg"});
    options.selectedFiles = false;
    options.allFiles = true;
    // The slider moves once the first file is saved.
    host.onProcessEvents = [&] {
        if (host.captions.back() == "b.jpg")
            options.compressionQuality = 30;
    };
    Engine().StampRun();
    EXPECT_EQ(LuminanceDcQuantizer(ReadBytes("a_New.jpg")), 3);
    EXPECT_EQ(LuminanceDcQuantizer(ReadBytes("b_New.jpg")), 27);
    EXPECT_EQ(LuminanceDcQuantizer(ReadBytes("c_New.jpg")), 27);
}

TEST_F(StampRunTest, TextColourIsReadOnceAtTheRunsStart)
{
    WriteJpeg("a.jpg", WhitePhoto(200, 60));
    WriteJpeg("b.jpg", WhitePhoto(200, 60));
    List();
    TextAtTopLeft();
    options.selectedFiles = false;
    options.allFiles = true;
    options.onRead = [&](const std::string& name) {
        if (name == "StampText")
            options.textColor = 0x0000FF; // red, from now on
    };
    Engine().StampRun();
    EXPECT_EQ(std::count(options.reads.begin(), options.reads.end(), "TextColor"), 1);
    const Bitmap& last = Engine().WorkingImage(); // b.jpg, stamped
    EXPECT_GT(CountPixels(last, [](uint32_t c) { return Red(c) < 80 && Green(c) < 80; }), 20);
    EXPECT_EQ(CountPixels(last, [](uint32_t c) { return Red(c) > 150 && Green(c) < 80; }), 0);
}

// A system colour is looked up at every drawing, so a change of the desktop's
// colour scheme during a run shows in the files stamped after it.
TEST_F(StampRunTest, SystemColourIsResolvedAtEachDrawing)
{
    WriteJpeg("a.jpg", WhitePhoto(200, 60));
    WriteJpeg("b.jpg", WhitePhoto(200, 60));
    List();
    TextAtTopLeft();
    options.selectedFiles = false;
    options.allFiles = true;
    options.textColor = static_cast<int32_t>(0x80000008u); // system colour 8
    std::vector<int> indexes;
    uint32_t current = 0x0000FF; // red
    host.systemColor = [&](int index) {
        indexes.push_back(index);
        return current;
    };
    int redPixelsOfFirst = -1;
    options.onRead = [&](const std::string& name) {
        if (name == "RenameOutput" && redPixelsOfFirst < 0) {
            redPixelsOfFirst =
                CountPixels(Engine().WorkingImage(), [](uint32_t c) { return Red(c) > 150 && Blue(c) < 80; });
            current = 0xFF0000; // blue
        }
    };
    Engine().StampRun();
    EXPECT_GT(redPixelsOfFirst, 20);
    EXPECT_TRUE(std::all_of(indexes.begin(), indexes.end(), [](int i) { return i == 8; }));
    EXPECT_GT(CountPixels(Engine().WorkingImage(), [](uint32_t c) { return Blue(c) > 150 && Red(c) < 80; }), 20);
}

TEST_F(StampRunTest, RenameSwitchedOffMidRunWritesOverTheRemainingSources)
{
    Files({"a.jpg", "b.jpg", "c.jpg"});
    const auto bBefore = ReadBytes("b.jpg");
    options.selectedFiles = false;
    options.allFiles = true;
    options.overwriteExisting = true;
    host.onProcessEvents = [&] {
        if (host.captions.back() == "b.jpg")
            options.renameOutput = false;
    };
    Engine().StampRun();
    EXPECT_EQ(Outputs(), Strings {"a_New.jpg"});
    EXPECT_NE(ReadBytes("b.jpg"), bBefore);
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(StampRunTest, InvalidFontSizeEndsTheRunBeforeAnythingIsTouched)
{
    Files({"a.jpg"});
    options.fontSizeText = "abc";
    host.calls.clear();
    EXPECT_THROW_MESSAGE(Engine().StampRun(), EConvertError, "'abc' is not a valid integer value");
    EXPECT_EQ(options.reads, Strings {"FontSize"});
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(Engine().WorkingImage().Empty());
    EXPECT_TRUE(Outputs().empty());
    EXPECT_FALSE(Engine().Running());
}

TEST_F(StampRunTest, FirstRunWithoutPreviewGivesAWhiteSurfaceOfThePreviewSize)
{
    Files({"a.jpg"});
    host.previewSize = {300, 200};
    Bitmap surface;
    options.onRead = [&](const std::string& name) {
        if (name == "FontName")
            surface = Engine().WorkingImage();
    };
    Engine().StampRun();
    EXPECT_EQ(surface.Width(), 300);
    EXPECT_EQ(surface.Height(), 200);
    EXPECT_EQ(CountPixels(surface, [](uint32_t c) { return c != 0xFFFFFF; }), 0);
    EXPECT_EQ(Engine().WorkingImage().Width(), 64); // then the file's picture

    // Once a picture was held, a later run keeps it until its first load.
    surface = Bitmap();
    Engine().StampRun();
    EXPECT_EQ(surface.Width(), 64);
}

TEST_F(StampRunTest, AttributesFollowTheRunsOptions)
{
    Files({"a.jpg"});
    options.fontSizeText = "-12";
    options.fontName = std::string(40, 'F');
    options.opaqueBackground = true;
    options.backgroundColor = 0x00FF00;
    Engine().StampRun();
    const TextAttributes& a = Engine().Attributes();
    EXPECT_EQ(a.PixelHeight, -16);
    EXPECT_EQ(a.FontName, std::string(31, 'F'));
    EXPECT_TRUE(a.Opaque);
    EXPECT_TRUE(a.Clipped);
    EXPECT_EQ(a.BoxColor, 0x00FF00u);

    options.fontName = "";
    options.fontSizeText = "10";
    Engine().StampRun();
    EXPECT_EQ(Engine().Attributes().FontName, std::string(31, 'F'));
    EXPECT_EQ(Engine().Attributes().PixelHeight, 13);
}

// A name as typed is drawn as the window's typeface list would select it:
// the installed family of that name in any case, else the typeface stays.
// It is looked up at the run's first drawing, and the option reads are the
// window's.
TEST_F(StampRunTest, TypedFontNamesSelectAsTheTypefaceListWould)
{
    Files({"a.jpg"});
    options.fontNameAsTyped = true;
    const std::pair<std::string, std::string> cases[] = {
        {"No Such Typeface", "MS Sans Serif"},
        {"dejavu SANS", "DejaVu Sans"},
        {"", "DejaVu Sans"},
        {"No Such Typeface", "DejaVu Sans"},
        {"DejaVu Serif", "DejaVu Serif"},
    };
    for (const auto& [typed, drawn] : cases) {
        options.fontName = typed;
        options.reads.clear();
        Engine().StampRun();
        EXPECT_EQ(Engine().Attributes().FontName, drawn) << typed;
        EXPECT_EQ(std::count(options.reads.begin(), options.reads.end(), "FontName"), 1);
        fs::remove("a_New.jpg");
    }
    // As the window's list shows it, a name is taken as it is.
    options.fontNameAsTyped = false;
    options.fontName = "No Such Typeface";
    Engine().StampRun();
    EXPECT_EQ(Engine().Attributes().FontName, "No Such Typeface");
}

// Opaque box mode with nothing to draw leaves the picture as decoded: the
// output is the plain round trip.
TEST_F(StampRunTest, OpaqueEmptyTextOutputIsThePlainRoundTrip)
{
    Files({"a.jpg"});
    options.stampText = "";
    options.opaqueBackground = true;
    Engine().StampRun();
    TJPEGImage reference;
    reference.LoadJpegFile("a.jpg");
    const Bitmap decoded = reference.DecodeJpeg();
    reference.ReplaceImage(decoded);
    reference.EncodeJpeg();
    EXPECT_EQ(ReadBytes("a_New.jpg"), reference.Stream());
}

TEST_F(StampRunTest, NestedRunPreviewLoadAndFolderChangeAreRefusedDuringARun)
{
    Files({"a.jpg", "b.jpg"});
    fs::create_directory("sub");
    WriteJpeg("sub/other.jpg", Photo(20, 10));
    const std::string folder = Engine().Listing().Folder();
    options.selectedFiles = false;
    options.allFiles = true;
    std::vector<int> widthsInside;
    host.onProcessEvents = [&] {
        EXPECT_TRUE(Engine().Running());
        Engine().StampRun();
        Engine().LoadWorkingImage("sub/other.jpg");
        Engine().Listing().SetFolder("sub");
        widthsInside.push_back(Engine().WorkingImage().Width());
        EXPECT_EQ(fs::current_path(), fs::path(folder));
    };
    Engine().StampRun();
    host.onProcessEvents = nullptr;
    EXPECT_EQ(std::count(options.reads.begin(), options.reads.end(), "FontSize"), 1);
    EXPECT_TRUE(std::all_of(widthsInside.begin(), widthsInside.end(), [](int w) { return w == 64; }));
    EXPECT_EQ(host.captions, (Strings {"a.jpg", "b.jpg"}));
    EXPECT_EQ(Engine().Listing().Folder(), folder);
    EXPECT_FALSE(Engine().Running());

    // After the run the same calls work again.
    Engine().LoadWorkingImage("sub/other.jpg");
    EXPECT_EQ(Engine().WorkingImage().Width(), 20);
}

TEST_F(StampRunTest, ReleaseDuringARunWaitsForItsEnd)
{
    Files({"a.jpg", "b.jpg"});
    options.selectedFiles = false;
    options.allFiles = true;
    bool released = false;
    std::vector<bool> heldInside;
    host.onProcessEvents = [&] {
        if (!released) {
            Engine().ReleaseWorkingJpeg();
            released = true;
        }
        heldInside.push_back(Engine().WorkingJpeg() != nullptr);
    };
    Engine().StampRun();
    EXPECT_TRUE(std::all_of(heldInside.begin(), heldInside.end(), [](bool h) { return h; }));
    EXPECT_TRUE(Exists("a_New.jpg"));
    EXPECT_TRUE(Exists("b_New.jpg"));
    EXPECT_EQ(Engine().WorkingJpeg(), nullptr);
}

TEST_F(StampRunTest, ReleaseDuringAFailedRunHappensWhenItEnds)
{
    WriteBytes("a.jpg", {1, 2, 3});
    List();
    options.onRead = [&](const std::string& name) {
        if (name == "FileScopeSelectedFiles")
            Engine().ReleaseWorkingJpeg();
    };
    EXPECT_THROW(Engine().StampRun(), EJPEG);
    EXPECT_EQ(Engine().WorkingJpeg(), nullptr);
}

namespace {

// Samples of a decoded output for which match(red, green, blue) holds; a
// one-component output hands its gray as all three.
template <typename Match> int CountSamples(const DecodedJpeg& out, Match match)
{
    int count = 0;
    for (size_t i = 0; i + out.components <= out.samples.size(); i += out.components) {
        const uint8_t* s = out.samples.data() + i;
        count += match(s[0], s[out.components == 3 ? 1 : 0], s[out.components == 3 ? 2 : 0]) ? 1 : 0;
    }
    return count;
}

JpegFixture FlatPhoto(int components, uint8_t level)
{
    JpegFixture f;
    f.width = 300;
    f.height = 80;
    f.components = components;
    f.pixel = [=](int, int, uint8_t* out) { std::fill(out, out + components, level); };
    return f;
}

} // namespace

// A picture decoded to 8-bit indexed (a grayscale source; any source on an
// 8-bit display) keeps the asked colours of the text and its box in the output.
TEST_F(StampRunTest, RedTextInABlueBoxKeepsItsColoursOnAnIndexedPicture)
{
    struct Case {
        const char* what;
        int components;
        int displayBits;
        int32_t grayscaleOutput;
    } cases[] = {
        {"grayscale source", 1, 24, 0},
        {"flat white colour source on an 8-bit display", 3, 8, 0},
        {"grayscale source, grayscale output", 1, 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        fs::current_path(folder.Path());
        host.bitsPerPixel = c.displayBits;
        StampEngine engine(options, host);
        WriteJpeg("a.jpg", FlatPhoto(c.components, c.components == 1 ? 200 : 255));
        engine.Listing().SetMask("*.jpg");
        engine.Listing().Reread();
        options.stampText = "HH";
        options.fontSizeText = "36";
        options.offsetUnit = OffsetUnitKind::Pixels;
        options.offsetX = 4;
        options.offsetY = 72; // the cell's top 8 pixels down
        options.textColor = 0x0000FF;
        options.backgroundColor = 0xFF0000;
        options.opaqueBackground = true;
        options.grayscale = c.grayscaleOutput;
        engine.StampRun();
        ASSERT_EQ(engine.WorkingImage().Layout(), PixelLayout::Rgb24);

        const DecodedJpeg out = DecodeJpegStream(ReadBytes("a_New.jpg"));
        ASSERT_EQ(out.components, c.grayscaleOutput ? 1 : 3);
        if (c.grayscaleOutput) {
            // The luminances of red (76) and blue (29), not one gray for both.
            EXPECT_GT(CountSamples(out, [](int r, int, int) { return std::abs(r - 76) < 10; }), 100);
            EXPECT_GT(CountSamples(out, [](int r, int, int) { return std::abs(r - 29) < 10; }), 100);
        } else {
            EXPECT_GT(CountSamples(out, [](int r, int g, int b) { return r > 180 && g < 70 && b < 70; }), 100);
            EXPECT_GT(CountSamples(out, [](int r, int g, int b) { return b > 180 && r < 70 && g < 70; }), 100);
        }
        fs::current_path(dir.Path());
    }
}

// Gray colours, or no text at all, are drawn on the indexed picture as
// decoded: the output is that drawing's encoding, byte for byte.
TEST_F(StampRunTest, GrayTextOrNoTextOnAGrayscaleSourceDrawsOnTheIndexedPicture)
{
    WriteJpeg("a.jpg", FlatPhoto(1, 200));
    List();
    options.overwriteExisting = true;
    options.opaqueBackground = true;
    options.offsetUnit = OffsetUnitKind::Pixels;
    options.offsetX = 4;
    options.offsetY = 72;
    struct Case {
        const char* what;
        std::string text;
        int32_t textColor, boxColor;
    } cases[] = {
        {"gray text in a gray box", "HH", 0x808080, 0x303030},
        {"no text in red and blue", "", 0x0000FF, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.stampText = c.text;
        options.textColor = c.textColor;
        options.backgroundColor = c.boxColor;
        Engine().StampRun();
        EXPECT_EQ(Engine().WorkingImage().Layout(), PixelLayout::Indexed8);

        TJPEGImage reference;
        reference.LoadJpegFile("a.jpg");
        Bitmap drawn = reference.DecodeJpeg();
        TextRenderer renderer;
        renderer.Draw(drawn, Engine().Attributes(), Engine().TextAnchor().X, Engine().TextAnchor().Y, c.text);
        reference.ReplaceImage(drawn);
        reference.EncodeJpeg();
        EXPECT_EQ(ReadBytes("a_New.jpg"), reference.Stream());
    }
}

// A run of the file the preview shows, unchanged on disk, takes the picture
// the preview decoded: the same calls and the same output as a run that
// decodes the file itself, and no second picture. A file changed since, or a
// picture a run has drawn on, is read and decoded anew.
TEST_F(StampRunTest, RunTakesThePreviewsPictureOfAnUnchangedFile)
{
    TextAtTopLeft();
    options.overwriteExisting = true;
    WriteJpeg("a.jpg", WhitePhoto(96, 64));
    WriteJpeg("b.jpg", Photo(96, 64));
    List();
    const std::string full = (dir.Path() / "a.jpg").string();
    Engine().Listing().SetFocusIndex(0);

    // The reference: a preview of another file, so that the run decodes a.jpg itself.
    Engine().LoadWorkingImage((dir.Path() / "b.jpg").string());
    host.calls.clear();
    Engine().StampRun();
    const Strings decodedCalls = host.calls;
    const std::vector<uint8_t> decoded = ReadBytes("a_New.jpg");

    Engine().LoadWorkingImage(full);
    const uint8_t* previewed = Engine().WorkingImage().Bits();
    host.calls.clear();
    host.captions.clear();
    Engine().StampRun();
    EXPECT_EQ(Engine().WorkingImage().Bits(), previewed) << "the preview's picture was decoded again";
    EXPECT_EQ(host.calls, decodedCalls);
    EXPECT_EQ(host.captions, Strings {"a.jpg"});
    EXPECT_EQ(ReadBytes("a_New.jpg"), decoded);

    // The stamped picture is never taken for the file: the next run stamps it once.
    Engine().StampRun();
    EXPECT_EQ(ReadBytes("a_New.jpg"), decoded);

    // Changed on disk after the preview: the run stamps what the file holds now.
    Engine().LoadWorkingImage(full);
    WriteJpeg("a.jpg", Photo(96, 64));
    Engine().StampRun();
    const std::vector<uint8_t> changed = ReadBytes("a_New.jpg");
    EXPECT_NE(changed, decoded);
    fs::create_directory("alone");
    fs::copy_file("a.jpg", "alone/a.jpg");
    fs::current_path("alone");
    FakeHost freshHost;
    StampEngine fresh(options, freshHost);
    fresh.Listing().SetMask("a.jpg");
    fresh.Listing().Reread();
    fresh.StampRun();
    EXPECT_EQ(ReadBytes("a_New.jpg"), changed);
}

// Once the run has written its output, the codec object keeps of it only the
// markers before the scan, which the tags are read from as from the file.
TEST_F(StampRunTest, AfterTheRunOnlyTheOutputsMarkersStay)
{
    TextAtTopLeft();
    WriteJpeg("a.jpg", Photo(96, 64));
    List();
    Engine().StampRun();
    const std::vector<uint8_t> written = ReadBytes("a_New.jpg");
    const TJPEGImage* jpeg = Engine().WorkingJpeg();
    ASSERT_NE(jpeg, nullptr);
    const std::vector<uint8_t>& kept = jpeg->Stream();
    ASSERT_GE(kept.size(), 4u);
    EXPECT_LT(kept.size(), written.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end() - 2, written.begin()));
}

namespace {

// A PNG standing on its side: stored 8 x 4, shown 4 x 8, with a profile and a camera.
std::vector<uint8_t> SidewaysPng()
{
    PhotoRecipe recipe;
    recipe.icc = FakeIccProfile();
    recipe.exif = ExifTiff(6, "Cam");
    return EncodePng(recipe);
}

} // namespace

TEST_F(StampRunTest, AllPhotosStampsEveryFormatToAJpegNamedJpg)
{
    PhotoRecipe recipe;
    recipe.width = recipe.height = 64;
    WriteBytes("a.png", SidewaysPng());
    WriteBytes("b.tif", EncodeTiff(recipe));
    WriteBytes("c.webp", EncodeWebp(recipe));
    const std::vector<uint8_t> heic = EncodeHeif(recipe);
    ASSERT_FALSE(heic.empty()) << "no HEVC encoder";
    WriteBytes("d.HEIC", heic);
    WriteJpeg("e.jpg", Photo());
    // Its first bytes say what a file is, whatever its name.
    WriteBytes("f.jpg", EncodePng(recipe));
    WriteBytes("notes.txt", {'h', 'i'});
    options.selectedFiles = false;
    options.allFiles = true;
    options.extras.allPhotos = true;
    options.extras.keepMetadata = true;
    Engine().Listing().SetMask(kAllPhotosMask);
    ASSERT_EQ(Engine().Listing().Count(), 6);

    Engine().StampRun();

    EXPECT_EQ(Engine().RunFilesWritten(), 6);
    for (const char* name : {"a_New.jpg", "b_New.jpg", "c_New.jpg", "d_New.jpg", "e_New.jpg", "f_New.jpg"}) {
        SCOPED_TRACE(name);
        TJPEGImage out;
        out.LoadJpegFile(name);
        EXPECT_NO_THROW(out.DecodeJpeg());
    }
    EXPECT_FALSE(Exists("a_New.png"));
    // Upright, its profile kept, its EXIF kept with the turn done.
    const std::vector<uint8_t> a = ReadBytes("a_New.jpg");
    TJPEGImage out;
    out.LoadJpegBytes(a);
    EXPECT_EQ(out.DecodeJpeg().Width(), 4);
    EXPECT_EQ(out.Height(), 8);
    EXPECT_EQ(IccProfileOf(a), FakeIccProfile());
    const std::vector<uint8_t> exif = MarkerPayload(a, 0xE1, std::string("Exif\0", 5));
    EXPECT_EQ(ExifOrientation(exif.data(), exif.size()), 1);
    EXPECT_NE(std::string(exif.begin(), exif.end()).find("Cam"), std::string::npos);
}

TEST_F(StampRunTest, WithoutAllPhotosEveryFileIsReadAsAJpeg)
{
    WriteBytes("a.png", SidewaysPng());
    options.selectedFiles = false;
    options.allFiles = true;
    Engine().Listing().SetMask("*.png");
    EXPECT_THROW_MESSAGE(Engine().StampRun(), EJPEG, "JPEG error #52");
    // And a preview after a run with the choice reads as that run did.
    options.extras.allPhotos = true;
    Engine().StampRun();
    EXPECT_TRUE(Exists("a_New.jpg"));
    options.extras.allPhotos = false;
    EXPECT_THROW_MESSAGE(Engine().StampRun(), EJPEG, "JPEG error #52");
}

TEST_F(StampRunTest, AnOtherFormatIsEncodedWholeWhenOnlyStampedBlocksWereAskedFor)
{
    WriteBytes("a.png", SidewaysPng());
    options.extras.allPhotos = true;
    options.extras.reencode = Reencode::StampedBlocks;
    List();
    Engine().Listing().SetMask("*.png");
    Engine().StampRun();
    EXPECT_EQ(Engine().RunWholeReencoded(),
        (std::vector<StampEngine::WholeReencoded> {{"a.png", "a PNG photo has no JPEG blocks to keep"}}));
}

// a.png's output is a JPEG: it meets a.jpg's output, or with "Rename" off
// a.jpg itself, and the run stops before anything is written.
TEST_F(StampRunTest, AllPhotosFindsOutputsThatMeetAJpegBeforeTheRun)
{
    for (bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "renamed" : "over the sources");
        WriteJpeg("a.jpg", Photo());
        const std::vector<uint8_t> original = ReadBytes("a.jpg");
        WriteBytes("a.png", SidewaysPng());
        options.renameOutput = rename;
        options.overwriteExisting = true;
        options.selectedFiles = false;
        options.allFiles = true;
        options.extras.allPhotos = true;
        Engine().Listing().SetMask(kAllPhotosMask);
        try {
            Engine().StampRun();
            ADD_FAILURE() << "the run went on";
        } catch (const EOutputClash& clash) {
            EXPECT_NE(clash.Message().find("a.png"), std::string::npos) << clash.Message();
        }
        EXPECT_FALSE(Exists("a_New.jpg"));
        EXPECT_EQ(ReadBytes("a.jpg"), original);
    }
}

// A name made of the photo's camera finds it in a PNG's EXIF as in a JPEG's,
// before the run as at the save.
TEST_F(StampRunTest, AllPhotosNamesOutputsFromTheInformationOfEveryFormat)
{
    WriteBytes("a.png", SidewaysPng());
    options.selectedFiles = false;
    options.allFiles = true;
    options.extras.allPhotos = true;
    options.extras.namePattern = "{camera} {name}";
    Engine().Listing().SetMask(kAllPhotosMask);
    Engine().StampRun();
    EXPECT_TRUE(Exists("Cam a.jpg"));
}
