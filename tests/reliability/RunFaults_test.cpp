// A run meets a hostile folder: no write permission, read-only or folder
// targets, the folder or a source vanishing mid-run, a damaged file between
// good ones, and file names that a shell or a text routine would misread.
// Each stops with its message (or works) and loses nothing.

#include "ReliabilitySupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <malloc.h>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

class RunFaults : public ::testing::Test {
protected:
    RunFaults()
    {
        folder = dir.File("photos");
        fs::create_directory(folder);
    }

    // Writes a small photo and returns its bytes.
    std::vector<uint8_t> Photo(const std::string& name, int width = 96)
    {
        const std::vector<uint8_t> bytes = MakeJpeg(NoisyPhoto(width, 64));
        WriteBytes(folder + "/" + name, bytes);
        return bytes;
    }

    void AllFiles(EngineAt& engine)
    {
        engine.options.allFiles = true;
        engine.options.selectedFiles = false;
    }

    TempDir dir;
    CurrentDirGuard guard;
    std::string folder;
};

} // namespace

// A folder nobody may write: a read-only mount for root, whom permission
// bits do not stop; the bits otherwise.
TEST_F(RunFaults, ReadOnlyFolderStopsWithCannotCreate)
{
    const bool root = geteuid() == 0;
    bool mounted = false;
    if (root) {
        mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
        if (!mounted)
            GTEST_SKIP() << "root ignores permission bits and no read-only mount can be made here";
    }
    const std::vector<uint8_t> source = Photo("photo.jpg");
    if (mounted)
        ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
    else
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    {
        EngineAt engine(folder);
        EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "Cannot create file photo_New.jpg");
        engine.options.renameOutput = false;
        engine.options.overwriteExisting = true;
        EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "Cannot create file photo.jpg");
    }
    EXPECT_EQ(ReadBytes(folder + "/photo.jpg"), source);
    EXPECT_EQ(NamesIn(folder, true), std::vector<std::string> {"photo.jpg"});
    fs::current_path(dir.Path());
    if (mounted)
        umount2(folder.c_str(), MNT_DETACH);
    else
        fs::permissions(folder, fs::perms::owner_all);
}

// Targets that cannot be replaced: a read-only "_New" file with Overwrite
// ticked, and a folder of the "_New" name (no question: a folder is no file).
TEST_F(RunFaults, ReadOnlyOrFolderTargetStopsWithCannotCreate)
{
    const std::vector<uint8_t> source = Photo("photo.jpg");
    const std::vector<uint8_t> earlier = Photo("photo_New.jpg", 80);
    chmod((folder + "/photo_New.jpg").c_str(), 0444);
    Photo("other.jpg");
    fs::create_directory(folder + "/other_New.jpg");
    EngineAt engine(folder);
    engine.options.overwriteExisting = true;
    engine->Listing().SetFocusIndex(1); // photo.jpg
    EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "Cannot create file photo_New.jpg");
    EXPECT_EQ(ReadBytes(folder + "/photo_New.jpg"), earlier);

    engine.options.overwriteExisting = false;
    engine->Listing().SetFocusIndex(0); // other.jpg
    EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "Cannot create file other_New.jpg");
    EXPECT_TRUE(engine.host.questions.empty());
    EXPECT_TRUE(fs::is_directory(folder + "/other_New.jpg"));
    EXPECT_EQ(ReadBytes(folder + "/photo.jpg"), source);
    EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string> {});
}

// The listed folder removed while the run goes on: the next file cannot be
// opened, or, after the last file, the re-read fails; either way the run
// stops with its message and the listing keeps its entries.
TEST_F(RunFaults, FolderRemovedDuringARunStopsIt)
{
    struct Case {
        std::vector<std::string> files;
        std::string message;
    };
    for (const Case& c : {Case {{"a.jpg", "b.jpg"}, "Cannot open file b.jpg"}, Case {{"a.jpg"}, "File not found"}}) {
        SCOPED_TRACE(c.message);
        fs::create_directories(folder);
        for (const auto& name : c.files)
            Photo(name);
        EngineAt engine(folder);
        AllFiles(engine);
        // Only a one-thread run has a moment between one file's write and the
        // next file's read; workers may still be writing a_New.jpg here.
        engine->SetRunWorkers({1, 0});
        engine.host.onProcessEvents = [&] {
            if (fs::exists(folder + "/a_New.jpg"))
                fs::remove_all(folder);
        };
        EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), c.message);
        EXPECT_EQ(ListedNames(engine->Listing()), c.files);
        fs::current_path(dir.Path());
    }
}

// A source deleted after it was listed stops the run at that file; the file
// before it is written whole and the one after it is not touched.
TEST_F(RunFaults, SourceDeletedAfterListingStopsAtIt)
{
    const std::vector<uint8_t> a = Photo("a.jpg");
    Photo("b.jpg");
    const std::vector<uint8_t> c = Photo("c.jpg");
    EngineAt engine(folder);
    AllFiles(engine);
    fs::remove(folder + "/b.jpg");
    EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "Cannot open file b.jpg");
    EXPECT_NO_THROW(DecodeJpegStream(ReadBytes(folder + "/a_New.jpg")));
    EXPECT_EQ(ReadBytes(folder + "/c.jpg"), c);
    EXPECT_EQ(NamesIn(folder, true), (std::vector<std::string> {"a.jpg", "a_New.jpg", "c.jpg"}));
}

// Good, damaged, good: the damaged file stops the run with the codec's
// message; the first output is whole, nothing else is written, the working
// image is the first file's. Leaks are LeakSanitizer's to find.
TEST_F(RunFaults, DamagedFileBetweenGoodOnesStopsTheRun)
{
    Photo("a.jpg");
    WriteBytes(folder + "/b.jpg", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    const std::vector<uint8_t> c = Photo("c.jpg");
    EngineAt engine(folder);
    AllFiles(engine);
    EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "JPEG error #52");
    const DecodedJpeg first = DecodeJpegStream(ReadBytes(folder + "/a_New.jpg"));
    EXPECT_EQ(first.width, 96);
    EXPECT_EQ(engine->WorkingImage().Width(), 96);
    EXPECT_EQ(ReadBytes(folder + "/c.jpg"), c);
    EXPECT_EQ(NamesIn(folder, true), (std::vector<std::string> {"a.jpg", "a_New.jpg", "b.jpg", "c.jpg"}));
}

// Names are bytes: blanks, quotes, a leading "-", a line break, "#", "?",
// "*", ":", "\", ";" and bytes that are no UTF-8 are listed and stamped under
// exactly their names.
TEST_F(RunFaults, HostileNamesAreListedAndStamped)
{
    const std::vector<std::string> names = {
        "with  blanks .jpg",
        "quote\"d.jpg",
        "it's.jpg",
        "-rf.jpg",
        "--help.jpg",
        "line\nbreak.jpg",
        "#hash.jpg",
        "what?.jpg",
        "star*.jpg",
        "a:b.jpg",
        "back\\slash.jpg",
        "semi;colon.jpg",
        "$(touch pwned).jpg",
        "\xFF\xFE\x80 not utf-8.jpg",
        "tab\there.jpg",
    };
    for (const auto& name : names)
        Photo(name);
    EngineAt engine(folder);
    AllFiles(engine);
    std::vector<std::string> listed = ListedNames(engine->Listing());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "");
    for (const auto& name : names) {
        const std::string output = folder + "/" + name.substr(0, name.size() - 4) + "_New.jpg";
        EXPECT_TRUE(fs::exists(output)) << name;
    }
    EXPECT_EQ(NamesIn(folder).size(), names.size() * 2);
    EXPECT_FALSE(fs::exists(folder + "/pwned"));
    EXPECT_FALSE(fs::exists(dir.File("pwned")));
}

// A name of 255 bytes, the longest a folder holds: stamped over itself it
// works; its "_New" name is too long, which fails cleanly and loses nothing.
TEST_F(RunFaults, LongestNameWorksAndItsTooLongNewNameFailsCleanly)
{
    const std::string name = std::string(251, 'n') + ".jpg";
    const std::vector<uint8_t> source = Photo(name);
    EngineAt engine(folder);
    ASSERT_EQ(ListedNames(engine->Listing()), std::vector<std::string> {name});
    EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "Cannot create file " + std::string(251, 'n') + "_New.jpg");
    EXPECT_EQ(ReadBytes(folder + "/" + name), source);
    EXPECT_EQ(NamesIn(folder, true), std::vector<std::string> {name});

    engine.options.renameOutput = false;
    engine.options.overwriteExisting = true;
    EXPECT_EQ(MessageOf([&] { engine->StampRun(); }), "");
    EXPECT_NE(ReadBytes(folder + "/" + name), source);
    EXPECT_NO_THROW(DecodeJpegStream(ReadBytes(folder + "/" + name)));
    EXPECT_EQ(NamesIn(folder, true), std::vector<std::string> {name});
}

// Pictures in flight stay within the workers' memory budget: with room for
// one picture, eight workers hold little more than the window's thread alone,
// however many files lie ahead.
// A sanitizer's allocator keeps freed memory for a while, which the peak
// would count (GCC says so with __SANITIZE_*, clang with __has_feature).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VM_SANITIZER_ALLOCATOR
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VM_SANITIZER_ALLOCATOR
#endif

TEST_F(RunFaults, WorkersKeepPicturesWithinTheMemoryBudget)
{
#ifdef VM_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps freed pictures";
#endif
    JpegFixture big = NoisyPhoto(3000, 2000, 70);
    const std::vector<uint8_t> photo = MakeJpeg(big);
    for (char c = 'a'; c < 'q'; ++c)
        WriteBytes(folder + "/" + c + ".jpg", photo);
    const auto peakWith = [&](RunWorkers workers) {
        const ChildResult run = RunInChild([&] {
            // Big blocks straight from and back to the system, so that the
            // peak counts pictures held, not what the allocator keeps for reuse.
            mallopt(M_MMAP_THRESHOLD, 1 << 20);
            EngineAt engine(folder);
            AllFiles(engine);
            engine.options.overwriteExisting = true;
            engine->SetRunWorkers(workers);
            return MessageOf([&] { engine->StampRun(); });
        });
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.report, "");
        return run.peakRssKb;
    };
    const long oneThread = peakWith({1, 0});
    const long budgeted = peakWith({8, 1});
    const long unbounded = peakWith({8, uint64_t {1} << 40});
    const long pictureKb = 3000 * 2000 * 3 / 1024;
    std::printf("16 photos of 3000 x 2000 (%ld KB each as 24-bit): peak RSS one thread %ld KB, 8 workers "
                "within one picture's budget %ld KB, 8 workers unbounded %ld KB\n",
        pictureKb, oneThread, budgeted, unbounded);
    // One file read ahead and one output behind, each within a picture and
    // its stream, beside what the window's thread holds itself.
    EXPECT_LT(budgeted, oneThread + pictureKb * 5 / 2);
}

namespace {

long ResidentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

// A photo previewed, then another, then "Start" on the second: the run holds
// the picture it stamps, not the one the preview showed before it as well.
TEST_F(RunFaults, RunOfThePreviewedPhotoHoldsOnePicture)
{
#ifdef VM_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps freed pictures";
#endif
    JpegFixture smooth;
    smooth.width = 3000;
    smooth.height = 2000;
    WriteJpeg(folder + "/a.jpg", smooth);
    WriteJpeg(folder + "/b.jpg", smooth);
    const ChildResult run = RunInChild([&] {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        EngineAt engine(folder);
        engine.options.overwriteExisting = true;
        const long before = ResidentKb();
        engine->LoadWorkingImage(folder + "/a.jpg");
        engine->LoadWorkingImage(folder + "/b.jpg");
        engine->Listing().SetFocusIndex(1);
        const std::string failure = MessageOf([&] { engine->StampRun(); });
        return failure + std::to_string(ResidentKb() - before);
    });
    ASSERT_TRUE(run.exited);
    long stamped = 0;
    ASSERT_EQ(std::sscanf(run.report.c_str(), "%ld", &stamped), 1) << run.report;
    EXPECT_LT(stamped, 3000 * 2000 * 3 / 1024 * 3 / 2);
    EXPECT_TRUE(fs::exists(folder + "/b_New.jpg"));
}
