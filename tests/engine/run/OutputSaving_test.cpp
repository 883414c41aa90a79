#include "base/Errors.h"
#include "engine/codec/ExifOrientation.h"
#include "engine/codec/JpegBlockStamping.h"
#include "engine/codec/JpegDecoding.h"
#include "engine/codec/SourceQuantization.h"
#include "engine/run/OutputNames.h"
#include "tests/engine/StampEngineFixture.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/MetadataFixtures.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

TEST(RenamedOutputPath, InsertsNewBeforeTheExtension)
{
    const std::pair<std::string, std::string> cases[] = {
        {"photo.jpg", "photo_New.jpg"},
        {"Photo.JPG", "Photo_New.JPG"},
        {"a.b.c.jpg", "a.b.c_New.jpg"},
        {"noext", "noext_New"},
        {"/Pics/x.jpg", "/Pics/x_New.jpg"},
        {"/Pics.old/x", "/Pics.old/x_New"},
        {".jpg", "_New.jpg"},
        {"photo.", "photo_New."},
        {"a:b.jpg", "a:b_New.jpg"},
        {"C:\\Pics\\x.jpg", "C:\\Pics\\x_New.jpg"},
        {"dir/", "dir/_New"},
        {"", "_New"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(RenamedOutputPath(name), expected) << name;
}

TEST(IsOwnOutputName, ABaseEndingInNewExactlyAsTheRenameWritesIt)
{
    const std::pair<std::string, bool> cases[] = {
        {"photo_New.jpg", true},
        {"Photo_New.JPG", true},
        {"a.b.c_New.jpg", true},
        {"_New.jpg", true},
        {"noext_New", true},
        {"photo_New.", true},
        {"x_New_New.jpg", true},
        {"photo_New (2).jpg", true},
        {"photo_New (13)", true},
        {"photo_New-2.JPG", true},
        {"photo_New ().jpg", false},
        {"photo_New (2.jpg", false},
        {"photo_New-.jpg", false},
        {"photo (2).jpg", false},
        {"photo_New2).jpg", false},
        {"photo.jpg", false},
        {"photo_new.jpg", false},
        {"photo_NEW.jpg", false},
        {"photo_New2.jpg", false},
        {"a_New.b.jpg", false},
        {"New.jpg", false},
        {"photoNew.jpg", false},
        {"/Pics_New/x.jpg", false},
        {"", false},
    };
    for (const auto& [name, own] : cases)
        EXPECT_EQ(IsOwnOutputName(name), own) << name;
    // Every name the rename rule makes is one.
    for (const char* source : {"photo.jpg", "Photo.JPG", "a.b.c.jpg", "noext", ".jpg", "photo.", "dir.d/x", ""})
        EXPECT_TRUE(IsOwnOutputName(RenamedOutputPath(source))) << source;
}

using OutputSaving = StampEngineTest;

TEST_F(OutputSaving, ReadsOutputOptionsInOrderAndHandsThemToTheCodec)
{
    WriteJpeg("photo.jpg", Photo());
    options.pixelFormat = -1;
    options.performance = 1;
    options.progressiveDisplay = true;
    options.grayscale = -1;
    options.progressiveEncoding = true;
    options.compressionQuality = 55;
    Engine().LoadWorkingImage("photo.jpg");
    InterleaveReads();
    host.calls.clear();
    Engine().SaveStamped("photo.jpg");

    EXPECT_EQ(host.calls,
        (std::vector<std::string> {"read RenameOutput", "read PixelFormat", "read Performance",
            "read ProgressiveDisplay", "read Grayscale", "read ProgressiveEncoding", "read CompressionQuality",
            "ProcessEvents", "ProcessEvents"}));
    const TJPEGImage& jpeg = *Engine().WorkingJpeg();
    EXPECT_EQ(jpeg.PixelFormat(), 255);
    EXPECT_EQ(jpeg.Performance(), 1);
    EXPECT_EQ(jpeg.ProgressiveDisplay(), 1);
    EXPECT_EQ(jpeg.Grayscale(), 255);
    EXPECT_EQ(jpeg.ProgressiveEncoding(), 1);
    EXPECT_EQ(jpeg.CompressionQuality(), 55);
    const DecodedJpeg out = DecodeJpegStream(ReadBytes("photo_New.jpg"));
    EXPECT_EQ(out.components, 1);
    EXPECT_TRUE(out.progressive);
    EXPECT_EQ(out.width, 64);
}

// With nothing drawn the output is exactly the codec's own round trip of the
// source with the same settings.
TEST_F(OutputSaving, EmptyTextGivesThePlainRoundTrip)
{
    WriteJpeg("photo.jpg", Photo(120, 90));
    options.stampText = "";
    options.compressionQuality = 77;
    Engine().LoadWorkingImage("photo.jpg");
    Engine().DrawStampText();
    Engine().SaveStamped("photo.jpg");

    TJPEGImage reference;
    reference.LoadJpegFile("photo.jpg");
    const Bitmap decoded = reference.DecodeJpeg();
    reference.SetCompressionQuality(77);
    reference.ReplaceImage(decoded);
    reference.EncodeJpeg();
    EXPECT_EQ(ReadBytes("photo_New.jpg"), reference.Stream());
}

// After the hand-over (here a refused overwrite), the codec object keeps the
// picture it was handed, while the preview shows, and wraps, what is drawn.
TEST_F(OutputSaving, DrawingAfterTheHandOverLeavesTheCodecsPicture)
{
    WriteJpeg("photo.jpg", WhitePhoto(64, 48));
    WriteBytes("photo_New.jpg", {1, 2, 3});
    host.answer = false;
    options.offsetUnit = OffsetUnitKind::Pixels;
    options.offsetX = 2;
    options.offsetY = 40;
    options.stampText = "HH";
    Engine().LoadWorkingImage("photo.jpg");
    Engine().DrawStampText();
    Engine().SaveStamped("photo.jpg");
    ASSERT_EQ(Engine().WorkingJpeg()->State(), JpegState::Replaced);
    const auto pixelsOf = [](const Bitmap& b) { return std::vector<uint8_t>(b.Bits(), b.Bits() + b.Stride() * 48); };
    const std::vector<uint8_t> handedOver = pixelsOf(Engine().WorkingImage());

    options.stampText = "WWWW";
    host.calls.clear();
    Engine().DrawStampText();
    EXPECT_EQ(host.calls, (std::vector<std::string> {"PictureChanged", "InvalidatePreview"}));
    EXPECT_NE(pixelsOf(Engine().WorkingImage()), handedOver);
    EXPECT_EQ(pixelsOf(Engine().WorkingJpeg()->Image()), handedOver);
}

namespace {

struct OverwriteCase {
    bool rename;
    bool overwrite;
    bool targetExists;
    bool answer;
};

std::string Describe(const OverwriteCase& c)
{
    return std::string("rename ") + (c.rename ? "on" : "off") + ", overwrite " + (c.overwrite ? "on" : "off") +
        ", target " + (c.targetExists ? "exists" : "new") + ", answer " + (c.answer ? "yes" : "no");
}

} // namespace

TEST_F(OutputSaving, OverwriteRuleAsksOnlyForExistingTargetsWithoutOverwrite)
{
    std::vector<OverwriteCase> cases;
    for (bool rename : {true, false})
        for (bool overwrite : {true, false})
            for (bool exists : {true, false})
                for (bool answer : {true, false}) {
                    // Without renaming the target is the source, which exists.
                    if (exists || rename)
                        cases.push_back({rename, overwrite, exists, answer});
                }

    int n = 0;
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        const std::string source = "p" + std::to_string(n++) + ".jpg";
        WriteJpeg(source, Photo());
        const std::string target = c.rename ? RenamedOutputPath(source) : source;
        if (c.rename && c.targetExists)
            WriteBytes(target, {1, 2, 3});
        const std::vector<uint8_t> sourceBefore = ReadBytes(source);
        const std::vector<uint8_t> targetBefore = c.targetExists ? ReadBytes(target) : std::vector<uint8_t> {};

        options.renameOutput = c.rename;
        options.overwriteExisting = c.overwrite;
        host.answer = c.answer;
        Engine().LoadWorkingImage(source);
        Engine().DrawStampText();
        host.calls.clear();
        host.questions.clear();
        options.reads.clear();
        Engine().SaveStamped(source);

        const bool asked = c.targetExists && !c.overwrite;
        const bool written = !c.targetExists || c.overwrite || c.answer;
        EXPECT_EQ(
            host.questions, asked ? std::vector<std::string> {"File Exists. Overwrite?"} : std::vector<std::string> {});
        EXPECT_EQ(std::count(options.reads.begin(), options.reads.end(), "OverwriteExisting"), c.targetExists ? 1 : 0);
        EXPECT_EQ(host.calls.back(), "ProcessEvents");
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ProcessEvents"), 2);

        const TJPEGImage& jpeg = *Engine().WorkingJpeg();
        if (written) {
            EXPECT_EQ(jpeg.State(), JpegState::Encoded);
            EXPECT_EQ(ReadBytes(target), jpeg.Stream());
            EXPECT_NE(ReadBytes(target), targetBefore);
        } else {
            // Refused: nothing encoded, nothing written.
            EXPECT_EQ(jpeg.State(), JpegState::Replaced);
            EXPECT_EQ(ReadBytes(target), targetBefore);
        }
        if (c.rename) {
            EXPECT_EQ(ReadBytes(source), sourceBefore);
        }
    }
}

TEST_F(OutputSaving, ReadOnlyTargetFailsBeforeEncodingAndStaysAsItWas)
{
    WriteJpeg("photo.jpg", Photo());
    WriteBytes("photo_New.jpg", {9, 9, 9});
    ASSERT_EQ(chmod("photo_New.jpg", 0444), 0);
    for (bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite);
        options.overwriteExisting = overwrite;
        host.answer = true;
        Engine().LoadWorkingImage("photo.jpg");
        host.calls.clear();
        EXPECT_THROW_MESSAGE(Engine().SaveStamped("photo.jpg"), EFCreateError, "Cannot create file photo_New.jpg");
        EXPECT_EQ(ReadBytes("photo_New.jpg"), (std::vector<uint8_t> {9, 9, 9}));
        EXPECT_EQ(Engine().WorkingJpeg()->State(), JpegState::Replaced);
        // The failure ends the save at once.
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ProcessEvents"), 0);
    }
}

TEST_F(OutputSaving, FolderOfTheTargetsNameIsNoFileAndCannotBeReplaced)
{
    WriteJpeg("photo.jpg", Photo());
    WriteJpeg("other.jpg", Photo());
    fs::create_directory("photo_New.jpg");
    // A link to a folder counts as that folder.
    fs::create_symlink("photo_New.jpg", "other_New.jpg");
    for (const char* source : {"photo.jpg", "other.jpg"}) {
        SCOPED_TRACE(source);
        Engine().LoadWorkingImage(source);
        EXPECT_THROW_MESSAGE(
            Engine().SaveStamped(source), EFCreateError, "Cannot create file " + RenamedOutputPath(source));
        EXPECT_TRUE(host.questions.empty());
    }
    EXPECT_TRUE(fs::is_directory("photo_New.jpg"));
    EXPECT_TRUE(fs::is_empty("photo_New.jpg"));
    EXPECT_TRUE(fs::is_symlink("other_New.jpg"));
}

// A folder that someone else filled may hold links at the output's name. A
// link exists, dangling or not, so the question comes unless Overwrite is
// ticked; the output then takes the link's place, and whatever it points to
// outside the folder stays byte for byte.
TEST_F(OutputSaving, LinkAtTheOutputsNameIsReplacedAndWhatItPointsToStays)
{
    OutsideFolder outside;
    std::vector<std::pair<std::string, std::string>> links = {
        {"file", outside.Photo()}, {"dangling", outside.Missing()}, {"pipe", outside.Pipe()}};
    if (outside.HasDevice())
        links.push_back({"device", outside.Device()});

    WriteJpeg("photo.jpg", Photo());
    for (const auto& [kind, pointsTo] : links) {
        for (const bool overwrite : {true, false}) {
            for (const bool answer : {true, false}) {
                if (overwrite && !answer)
                    continue; // nothing is asked
                SCOPED_TRACE(kind + (overwrite ? ", overwrite on" : answer ? ", answer yes" : ", answer no"));
                fs::remove("photo_New.jpg");
                fs::create_symlink(pointsTo, "photo_New.jpg");
                options.overwriteExisting = overwrite;
                host.answer = answer;
                host.questions.clear();
                Engine().LoadWorkingImage("photo.jpg");
                Engine().SaveStamped("photo.jpg");

                EXPECT_EQ(host.questions,
                    overwrite ? std::vector<std::string> {} : std::vector<std::string> {"File Exists. Overwrite?"});
                if (overwrite || answer) {
                    EXPECT_FALSE(fs::is_symlink("photo_New.jpg"));
                    EXPECT_EQ(ReadBytes("photo_New.jpg"), Engine().WorkingJpeg()->Stream());
                } else {
                    EXPECT_EQ(fs::read_symlink("photo_New.jpg"), pointsTo);
                }
                EXPECT_EQ(outside.Changes(), "");
            }
        }
    }
}

// Saving over a source that is a link stamps the listed name alone: the
// photo it points to elsewhere, or in the same folder, is left as it was.
TEST_F(OutputSaving, LinkedSourceSavedOverItselfLeavesTheLinkedPhoto)
{
    TempDir outsideDir;
    WriteJpeg(outsideDir.File("elsewhere.jpg"), Photo());
    const std::vector<uint8_t> elsewhere = ReadBytes(outsideDir.File("elsewhere.jpg"));
    fs::create_symlink(outsideDir.File("elsewhere.jpg"), "c.jpg");
    options.renameOutput = false;
    options.overwriteExisting = true;
    Engine().LoadWorkingImage("c.jpg");
    Engine().DrawStampText();
    Engine().SaveStamped("c.jpg");
    EXPECT_FALSE(fs::is_symlink("c.jpg"));
    EXPECT_EQ(ReadBytes("c.jpg"), Engine().WorkingJpeg()->Stream());
    EXPECT_EQ(ReadBytes(outsideDir.File("elsewhere.jpg")), elsewhere);
}

// a.jpg links to b.jpg: a run over both stamps each listed name once, exactly
// as it would stamp two copies of the photo.
TEST_F(OutputSaving, RunOverALinkAndItsFileStampsEachNameOnce)
{
    options.renameOutput = false;
    options.overwriteExisting = true;
    options.selectedFiles = false;
    options.allFiles = true;
    WriteJpeg("b.jpg", Photo());
    fs::copy_file("b.jpg", "a.jpg");
    List();
    Engine().StampRun();
    const std::vector<uint8_t> stampedOnce = ReadBytes("b.jpg");
    ASSERT_EQ(ReadBytes("a.jpg"), stampedOnce);

    WriteJpeg("b.jpg", Photo());
    fs::remove("a.jpg");
    fs::create_symlink("b.jpg", "a.jpg");
    List();
    Engine().StampRun();
    EXPECT_FALSE(fs::is_symlink("a.jpg"));
    EXPECT_EQ(ReadBytes("a.jpg"), stampedOnce);
    EXPECT_EQ(ReadBytes("b.jpg"), stampedOnce);
}

// A named pipe or a device at the output's name is no file to replace: it
// exists, so the question comes, and a yes fails as for a read-only file.
TEST_F(OutputSaving, PipeAtTheOutputsNameExistsAndCannotBeReplaced)
{
    WriteJpeg("photo.jpg", Photo());
    ASSERT_EQ(mkfifo("photo_New.jpg", 0666), 0);
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite on" : "answer yes");
        options.overwriteExisting = overwrite;
        host.answer = true;
        host.questions.clear();
        Engine().LoadWorkingImage("photo.jpg");
        EXPECT_THROW_MESSAGE(Engine().SaveStamped("photo.jpg"), EFCreateError, "Cannot create file photo_New.jpg");
        EXPECT_EQ(host.questions.size(), overwrite ? 0u : 1u);
        EXPECT_TRUE(fs::is_fifo("photo_New.jpg"));
    }
}

// Saving over the source on a disk that fills up: the source is kept whole.
TEST_F(OutputSaving, FullDiskKeepsTheSourceWhole)
{
    fs::create_directory("small");
    if (mount("tmpfs", dir.File("small").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount {dir.File("small")};
    fs::current_path("small");

    JpegFixture noisy = Photo(640, 480);
    noisy.quality = 40;
    noisy.pixel = [](int x, int y, uint8_t* out) {
        const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
        out[0] = static_cast<uint8_t>(h);
        out[1] = static_cast<uint8_t>(h >> 8);
        out[2] = static_cast<uint8_t>(h >> 16);
    };
    WriteJpeg("photo.jpg", noisy);
    const auto original = ReadBytes("photo.jpg");
    // Leave less room than the quality-100 output needs.
    WriteBytes("filler", std::vector<uint8_t>(1024 * 1024 - original.size() - 64 * 1024, 0));

    options.renameOutput = false;
    options.overwriteExisting = true;
    options.compressionQuality = 100;
    Engine().LoadWorkingImage("photo.jpg");
    EXPECT_THROW_MESSAGE(Engine().SaveStamped("photo.jpg"), EInOutError, "Disk full");
    EXPECT_EQ(ReadBytes("photo.jpg"), original);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"filler", "photo.jpg"}));
    fs::current_path(dir.Path());
}

// The Options dialog's saving choices are read at each save, before the
// encoding; the colour profile goes on whatever they say.
TEST_F(OutputSaving, PhotosInformationFollowsTheChoicesOfEachSave)
{
    JpegFixture f = Photo();
    f.markers.push_back({0xE1, MakeExif({}).app1});
    f.iccProfile = MakeIccProfile("RGB ");
    WriteJpeg("photo.jpg", f);
    options.overwriteExisting = true;
    for (bool keep : {false, true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        options.extras.keepMetadata = keep;
        options.extras.dropLocation = keep;
        Engine().LoadWorkingImage("photo.jpg");
        Engine().SaveStamped("photo.jpg");
        EXPECT_EQ(Engine().WorkingJpeg()->ChosenMetadata(), (MetadataChoices {keep, keep, false}));
        const std::vector<uint8_t> out = ReadBytes("photo_New.jpg");
        EXPECT_EQ(IccProfileOf(out), f.iccProfile);
        const std::vector<uint8_t> exif = MarkerPayload(out, 0xE1, std::string("Exif\0", 5));
        EXPECT_EQ(exif.empty(), !keep);
    }
}

// The credits' fields are the photo's, whether or not its information is
// kept; without either text the output is as without the choice.
TEST_F(OutputSaving, CreditsTakeEachPhotosFields)
{
    JpegFixture f = Photo();
    f.markers.push_back({0xE1, MakeExif({}).app1}); // taken in 2024
    WriteJpeg("photo.jpg", f);
    options.overwriteExisting = true;
    const auto stamp = [&] {
        Engine().LoadWorkingImage("photo.jpg");
        Engine().DrawStampText();
        Engine().SaveStamped("photo.jpg");
    };
    stamp();
    const std::vector<uint8_t> plain = ReadBytes("photo_New.jpg");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        options.extras.keepMetadata = keep;
        options.extras.artist = "Ann Smith";
        options.extras.copyright = "\xC2\xA9 {date:%Y} Ann Smith, {name} {{1}}";
        stamp();
        const PhotoCredits credits = Engine().WorkingJpeg()->ChosenMetadata().credits;
        EXPECT_EQ(credits.artist, "Ann Smith");
        EXPECT_EQ(credits.copyright, "\xC2\xA9 2024 Ann Smith, photo {1}");
        const std::vector<uint8_t> out = ReadBytes("photo_New.jpg");
        const std::vector<uint8_t> exif = MarkerPayload(out, 0xE1, std::string("Exif\0", 5));
        EXPECT_NE(Find(exif, {'2', '0', '2', '4', ' ', 'A', 'n', 'n'}), std::string::npos);
        // Kept or not, the photo's own tags go only with the rest.
        EXPECT_EQ(Find(exif, {'V', 'e', 'l', 'l', 'u', 'm', 'a', 'r', 'k'}) != std::string::npos, keep);
        EXPECT_FALSE(MarkerPayload(out, 0xE1, "http://ns.adobe.com/xap/1.0/").empty());
        EXPECT_FALSE(MarkerPayload(out, 0xED, "Photoshop 3.0").empty());
    }
    options.extras = {};
    stamp();
    EXPECT_EQ(ReadBytes("photo_New.jpg"), plain);
}

TEST_F(OutputSaving, ModificationTimeIsTheSourcesWhenChosen)
{
    const timespec old {1000000000, 123456789}; // 2001, with nanoseconds
    auto mtime = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return st.st_mtim;
    };
    for (bool rename : {true, false}) {
        for (bool keep : {true, false}) {
            SCOPED_TRACE(testing::Message() << (rename ? "renamed" : "over the source") << (keep ? ", kept" : ""));
            WriteJpeg("photo.jpg", Photo());
            const timespec times[2] = {old, old};
            ASSERT_EQ(utimensat(AT_FDCWD, "photo.jpg", times, 0), 0);
            options.renameOutput = rename;
            options.overwriteExisting = true;
            options.extras.keepModificationTime = keep;
            Engine().LoadWorkingImage("photo.jpg");
            Engine().SaveStamped("photo.jpg");
            const timespec written = mtime(rename ? "photo_New.jpg" : "photo.jpg");
            EXPECT_EQ(written.tv_sec == old.tv_sec && written.tv_nsec == old.tv_nsec, keep);
            if (rename) {
                EXPECT_EQ(mtime("photo.jpg").tv_sec, old.tv_sec);
            }
            fs::remove("photo_New.jpg");
        }
    }
}

TEST(OutputPathOf, TheRenameRuleThenTheNameBelowTheOutputFolder)
{
    struct Case {
        const char* name;
        bool rename;
        const char* folder;
        const char* path;
    };
    const Case cases[] = {
        {"photo.jpg", true, "", "photo_New.jpg"},
        {"photo.jpg", false, "", "photo.jpg"},
        {"photo.jpg", true, "/out", "/out/photo_New.jpg"},
        {"photo.jpg", false, "/out", "/out/photo.jpg"},
        {"/Pics/x.jpg", false, "/out", "/out/x.jpg"},
        {"x.jpg", false, "/", "/x.jpg"},
        // A name listed from a subfolder keeps its subfolder.
        {"Trip/Day 1/x.jpg", true, "", "Trip/Day 1/x_New.jpg"},
        {"Trip/Day 1/x.jpg", true, "/out", "/out/Trip/Day 1/x_New.jpg"},
        {"Trip.d/x", false, "/out", "/out/Trip.d/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputPathOf(c.name, c.rename, c.folder), c.path) << c.name << " " << c.folder;
}

// A front end may send the outputs into a folder of its choice, and write an
// output it will not replace under another name; the question comes first,
// and only the new name is written.
TEST_F(OutputSaving, OutputFolderAndAnotherNameForARefusedOverwrite)
{
    WriteJpeg("photo.jpg", Photo());
    fs::create_directory("out");
    const std::string out = fs::canonical("out").string();
    options.outputFolder = out;
    for (const bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "renamed" : "own name");
        options.renameOutput = rename;
        const std::string target = out + (rename ? "/photo_New.jpg" : "/photo.jpg");
        const std::vector<uint8_t> source = ReadBytes("photo.jpg");
        Engine().LoadWorkingImage("photo.jpg");
        Engine().SaveStamped("photo.jpg");
        EXPECT_EQ(ReadBytes(target), Engine().WorkingJpeg()->Stream());
        EXPECT_EQ(ReadBytes("photo.jpg"), source);
        EXPECT_FALSE(Exists("photo_New.jpg"));
        EXPECT_TRUE(host.questions.empty());
        EXPECT_TRUE(host.askedInstead.empty());

        // Now it exists: refused, the output goes where the host says.
        const std::vector<uint8_t> first = ReadBytes(target);
        host.answer = false;
        host.pathInstead = [](const std::string& path) { return path + "-2"; };
        Engine().LoadWorkingImage("photo.jpg");
        Engine().SaveStamped("photo.jpg");
        EXPECT_EQ(host.questions, std::vector<std::string> {"File Exists. Overwrite?"});
        EXPECT_EQ(host.askedInstead, std::vector<std::string> {target});
        EXPECT_EQ(ReadBytes(target), first);
        EXPECT_EQ(ReadBytes(target + "-2"), Engine().WorkingJpeg()->Stream());

        // Yes is yes; no other name is asked for.
        host.answer = true;
        host.questions.clear();
        host.askedInstead.clear();
        Engine().LoadWorkingImage("photo.jpg");
        Engine().SaveStamped("photo.jpg");
        EXPECT_EQ(host.askedInstead, std::vector<std::string> {});
        EXPECT_EQ(ReadBytes(target), Engine().WorkingJpeg()->Stream());

        // No other name leaves it unwritten, as the window does.
        host.answer = false;
        host.pathInstead = nullptr;
        host.questions.clear();
        const std::vector<uint8_t> kept = ReadBytes(target);
        Engine().LoadWorkingImage("photo.jpg");
        Engine().SaveStamped("photo.jpg");
        EXPECT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(ReadBytes(target), kept);
        EXPECT_EQ(Engine().WorkingJpeg()->State(), JpegState::Replaced);
        host = FakeHost();
    }
}

namespace {

// A run over the folder's photos, every file.
class Reencoding : public StampEngineTest {
protected:
    Reencoding()
    {
        options.selectedFiles = false;
        options.allFiles = true;
        options.overwriteExisting = true;
        options.stampText = "HHHH";
        options.fontSizeText = "14";
        options.textColor = 0x0000FF; // red on the photo's gradient
    }

    void Run(Reencode mode)
    {
        options.extras.reencode = mode;
        List();
        Engine().StampRun();
    }

    static Bitmap Decoded(const std::vector<uint8_t>& jpeg)
    {
        Bitmap picture;
        DecodeJpegBytes(jpeg.data(), jpeg.size(), false, picture);
        return picture;
    }

    // The pixels that differ from the source's, and the box around them.
    struct Changes {
        int count = 0;
        PictureArea box {1 << 30, 1 << 30, -1, -1};
    };
    static Changes ChangedPixels(const Bitmap& a, const Bitmap& b)
    {
        Changes c;
        for (int y = 0; y < a.Height(); ++y) {
            for (int x = 0; x < a.Width(); ++x) {
                if (a.PixelColor(x, y) == b.PixelColor(x, y))
                    continue;
                ++c.count;
                c.box = {std::min<int64_t>(c.box.left, x), std::min<int64_t>(c.box.top, y),
                    std::max<int64_t>(c.box.right, x + 1), std::max<int64_t>(c.box.bottom, y + 1)};
            }
        }
        return c;
    }

    static SourceQuantization TablesOf(const std::vector<uint8_t>& jpeg)
    {
        return ReadSourceQuantization(jpeg.data(), jpeg.size(), 1).value();
    }
};

} // namespace

// Away from the stamp the decoded output is the source's pixel for pixel; the
// stamp itself is drawn where the default mode draws it, at the photo's quality.
TEST_F(Reencoding, StampedBlocksChangesOnlyTheBlocksUnderTheStamp)
{
    JpegFixture f = Photo(203, 141);
    f.quality = 60;
    WriteJpeg("photo.jpg", f);
    const std::vector<uint8_t> source = ReadBytes("photo.jpg");
    Run(Reencode::All);
    const Changes whole = ChangedPixels(Decoded(source), Decoded(ReadBytes("photo_New.jpg")));
    Run(Reencode::StampedBlocks);
    const std::vector<uint8_t> out = ReadBytes("photo_New.jpg");
    EXPECT_TRUE(Engine().RunWholeReencoded().empty());
    EXPECT_EQ(TablesOf(out), TablesOf(source));

    const Changes blocks = ChangedPixels(Decoded(source), Decoded(out));
    const PictureArea ink = Engine().WorkingJpeg()->StampedArea();
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(blocks.count, 0);
    EXPECT_LT(blocks.count, whole.count / 4);
    // Within the 16-pixel MCUs around the ink, and the pixel or two across
    // their edge that the decoder's smoothing of the half-size colour reaches.
    const int64_t reach = 2;
    EXPECT_GE(blocks.box.left, ink.left / 16 * 16 - reach);
    EXPECT_GE(blocks.box.top, ink.top / 16 * 16 - reach);
    EXPECT_LE(blocks.box.right, (ink.right + 15) / 16 * 16 + reach);
    EXPECT_LE(blocks.box.bottom, (ink.bottom + 15) / 16 * 16 + reach);
}

// A run decodes only the MCUs under the stamp: the window is shown the photo
// at an eighth of its size, the stamped part put in; a source whose blocks
// the chosen output cannot keep is written as the default mode writes it,
// from the whole picture with that part.
TEST_F(Reencoding, StampedBlocksRunDecodesOnlyThePartUnderTheStamp)
{
    JpegFixture f = Photo(203, 141);
    WriteJpeg("photo.jpg", f);
    const std::vector<uint8_t> source = ReadBytes("photo.jpg");
    Run(Reencode::StampedBlocks);
    EXPECT_TRUE(Engine().RunWholeReencoded().empty());
    EXPECT_EQ(Engine().KeptWidth(), 203);
    EXPECT_EQ(Engine().KeptHeight(), 141);
    const Bitmap& preview = Engine().WorkingImage();
    ASSERT_EQ(preview.Width(), 26);
    ASSERT_EQ(preview.Height(), 18);
    Bitmap unstamped;
    const std::optional<BlockIndex> index = IndexJpegBlocks(source.data(), source.size(), 1);
    ASSERT_TRUE(index);
    PreviewOfBlocks(*index, unstamped);
    const PictureArea ink = Engine().WorkingJpeg()->StampedArea();
    ASSERT_FALSE(ink.Empty());
    int changed = 0;
    for (int y = 0; y < preview.Height(); ++y) {
        for (int x = 0; x < preview.Width(); ++x) {
            if (preview.PixelColor(x, y) == unstamped.PixelColor(x, y))
                continue;
            ++changed;
            // Only within the stamp's 16-pixel MCUs.
            EXPECT_GE(x * 8, ink.left / 16 * 16);
            EXPECT_LT(x * 8, (ink.right + 15) / 16 * 16);
            EXPECT_GE(y * 8, ink.top / 16 * 16);
            EXPECT_LT(y * 8, (ink.bottom + 15) / 16 * 16);
        }
    }
    EXPECT_GT(changed, 0);

    // Asked for the whole picture (an output that fails puts it back on
    // show), the codec object decodes it with the stamped part put in.
    const Bitmap& whole = Engine().WorkingJpeg()->Image();
    ASSERT_EQ(whole.Width(), 203);
    const Changes drawn = ChangedPixels(Decoded(source), whole);
    EXPECT_GT(drawn.count, 0);
    EXPECT_GE(drawn.box.left, ink.left);
    EXPECT_GE(drawn.box.top, ink.top);
    EXPECT_LE(drawn.box.right, ink.right);
    EXPECT_LE(drawn.box.bottom, ink.bottom);
}

TEST_F(Reencoding, AllAtOriginalQualityTakesTheSourcesTables)
{
    JpegFixture f = Photo(96, 64);
    f.quality = 50;
    WriteJpeg("photo.jpg", f);
    options.compressionQuality = 95;
    Run(Reencode::AllAtOriginalQuality);
    const std::vector<uint8_t> source = ReadBytes("photo.jpg");
    const std::vector<uint8_t> out = ReadBytes("photo_New.jpg");
    EXPECT_EQ(TablesOf(out), TablesOf(source));
    EXPECT_EQ(LuminanceDcQuantizer(out), 16);
    Run(Reencode::All);
    EXPECT_EQ(LuminanceDcQuantizer(ReadBytes("photo_New.jpg")), 2); // quality 95
}

// A photo stored on its side keeps its stored frame and its Orientation, also
// without its information kept, and shows the stamp where the default mode
// puts it, in every corner.
TEST_F(Reencoding, TurnedPhotoShowsTheStampWhereTheDefaultModePutsIt)
{
    JpegFixture f = WhitePhoto(160, 96);
    ExifFixture exif;
    exif.orientation = 6;
    f.markers.push_back({0xE1, MakeExif(exif).app1});
    f.iccProfile = MakeIccProfile("RGB ");
    WriteJpeg("photo.jpg", f);
    const std::vector<uint8_t> source = ReadBytes("photo.jpg");
    options.textColor = 0;
    for (const StampCorner corner :
        {StampCorner::BottomLeft, StampCorner::BottomRight, StampCorner::TopLeft, StampCorner::TopRight}) {
        SCOPED_TRACE(static_cast<int>(corner));
        options.extras.corner = corner;
        Run(Reencode::All);
        const Bitmap byDefault = Decoded(ReadBytes("photo_New.jpg"));
        Run(Reencode::StampedBlocks);
        const std::vector<uint8_t> out = ReadBytes("photo_New.jpg");
        const Bitmap byBlocks = Decoded(out);
        ASSERT_EQ(byBlocks.Width(), 96);
        ASSERT_EQ(byBlocks.Height(), 160);
        const std::vector<uint8_t> tag = MarkerPayload(out, 0xE1, "Exif");
        EXPECT_EQ(ExifOrientation(tag.data(), tag.size()), 6);
        EXPECT_EQ(IccProfileOf(out), f.iccProfile);
        // The text's dark pixels stand in the same place in both.
        auto dark = [](const Bitmap& b) {
            Changes c;
            for (int y = 0; y < b.Height(); ++y) {
                for (int x = 0; x < b.Width(); ++x) {
                    if ((b.PixelColor(x, y) & 0xFF) >= 100)
                        continue;
                    ++c.count;
                    c.box = {std::min<int64_t>(c.box.left, x), std::min<int64_t>(c.box.top, y),
                        std::max<int64_t>(c.box.right, x + 1), std::max<int64_t>(c.box.bottom, y + 1)};
                }
            }
            return c;
        };
        const Changes a = dark(byDefault);
        const Changes b = dark(byBlocks);
        ASSERT_GT(a.count, 0);
        EXPECT_NEAR(b.count, a.count, a.count / 5);
        EXPECT_NEAR(b.box.left, a.box.left, 1);
        EXPECT_NEAR(b.box.top, a.box.top, 1);
        EXPECT_NEAR(b.box.right, a.box.right, 1);
        EXPECT_NEAR(b.box.bottom, a.box.bottom, 1);
    }
}

// A photo that cannot keep its blocks is saved as the default mode saves it,
// and the run names it with the reason.
TEST_F(Reencoding, SourcesThatCannotKeepTheirBlocksAreSavedWholeAndNamed)
{
    JpegFixture cmyk = Photo();
    cmyk.components = 4;
    WriteJpeg("a.jpg", cmyk);
    WriteJpeg("b.jpg", Photo());
    Run(Reencode::All);
    const std::vector<uint8_t> byDefault = ReadBytes("a_New.jpg");
    Run(Reencode::StampedBlocks);
    EXPECT_EQ(ReadBytes("a_New.jpg"), byDefault);
    using Whole = StampEngine::WholeReencoded;
    EXPECT_EQ(Engine().RunWholeReencoded(), (std::vector<Whole> {{"a.jpg", "CMYK colours"}}));
    Run(Reencode::All);
    EXPECT_TRUE(Engine().RunWholeReencoded().empty());
}

// Kept, the photo's information is the default mode's but for the Orientation.
TEST_F(Reencoding, KeptInformationTakesTheStoredOrientation)
{
    JpegFixture f = Photo(96, 64);
    ExifFixture exif;
    exif.orientation = 8;
    f.markers.push_back({0xE1, MakeExif(exif).app1});
    WriteJpeg("photo.jpg", f);
    options.extras.keepMetadata = true;
    Run(Reencode::All);
    std::vector<uint8_t> byDefault = MarkerPayload(ReadBytes("photo_New.jpg"), 0xE1, "Exif");
    ASSERT_EQ(ExifOrientation(byDefault.data(), byDefault.size()), 1);
    Run(Reencode::StampedBlocks);
    const std::vector<uint8_t> byBlocks = MarkerPayload(ReadBytes("photo_New.jpg"), 0xE1, "Exif");
    EXPECT_EQ(ExifOrientation(byBlocks.data(), byBlocks.size()), 8);
    ASSERT_TRUE(SetExifOrientation(byDefault, 8));
    EXPECT_EQ(byBlocks, byDefault);
}

namespace {

// A run over every listed photo, on the window's thread or with workers.
class OutputChoices : public StampEngineTest, public ::testing::WithParamInterface<int> {
protected:
    OutputChoices()
    {
        options.selectedFiles = false;
        options.allFiles = true;
    }

    void Run()
    {
        Engine().SetRunWorkers({GetParam(), 1u << 30});
        List();
        Engine().StampRun();
    }

    // The photos a.jpg, b.jpg and c.jpg; a_New.jpg and b_New.jpg are there
    // already, and the run passes over them.
    void PhotosWithTwoOutputs()
    {
        options.extras.stampOnce = true;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            WriteJpeg(name, Photo());
        WriteBytes("a_New.jpg", {1});
        WriteBytes("b_New.jpg", {2});
    }

    static bool Written(const std::string& name) { return ReadBytes(name).size() > 2; }
};

std::string ToName(const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "OneThread" : "Workers"; }

} // namespace

INSTANTIATE_TEST_SUITE_P(Runs, OutputChoices, ::testing::Values(1, 4), ToName);

// Each policy's outcome for two existing outputs and a new one, with
// "Overwrite" ticked and not; the run counts what became of them.
TEST_P(OutputChoices, EachPolicyForExistingOutputs)
{
    struct Case {
        WhenFileExists policy;
        bool overwrite;
        std::vector<bool> answers;
        size_t questions;
        bool replaced; // a_New.jpg and b_New.jpg are the new outputs
        bool numbered; // the outputs went to a_New (2).jpg and b_New (2).jpg
        int written, kept, renamed;
    };
    const Case cases[] = {
        {WhenFileExists::Ask, false, {true, false}, 2, false, false, 2, 1, 0},
        {WhenFileExists::Ask, true, {}, 0, true, false, 3, 0, 0},
        {WhenFileExists::ReplaceAll, false, {}, 0, true, false, 3, 0, 0},
        {WhenFileExists::KeepAll, false, {}, 0, false, false, 1, 2, 0},
        {WhenFileExists::KeepAll, true, {}, 0, false, false, 1, 2, 0},
        {WhenFileExists::AddNumber, false, {}, 0, false, true, 3, 0, 2},
        {WhenFileExists::AddNumber, true, {}, 0, false, true, 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.policy) << (c.overwrite ? " overwrite" : ""));
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            fs::remove(entry.path());
        PhotosWithTwoOutputs();
        options.extras.whenFileExists = c.policy;
        options.overwriteExisting = c.overwrite;
        host = FakeHost();
        host.answers = c.answers;
        Run();
        EXPECT_EQ(host.questions.size(), c.questions);
        if (c.policy == WhenFileExists::Ask && !c.overwrite) {
            // Yes to the first, no to the second.
            EXPECT_TRUE(Written("a_New.jpg"));
            EXPECT_EQ(ReadBytes("b_New.jpg"), std::vector<uint8_t> {2});
        } else {
            EXPECT_EQ(Written("a_New.jpg"), c.replaced);
            EXPECT_EQ(Written("b_New.jpg"), c.replaced);
        }
        EXPECT_EQ(Exists("a_New (2).jpg") && Written("a_New (2).jpg"), c.numbered);
        EXPECT_EQ(Exists("b_New (2).jpg") && Written("b_New (2).jpg"), c.numbered);
        EXPECT_FALSE(Exists("c_New (2).jpg"));
        EXPECT_TRUE(Written("c_New.jpg"));
        EXPECT_EQ(Engine().RunFilesWritten(), c.written);
        EXPECT_EQ(Engine().RunFilesKept(), c.kept);
        EXPECT_EQ(Engine().RunFilesRenamed(), c.renamed);
    }
}

// An original read only in part is replaced only after the question, under
// every policy that would replace it; keeping it or a number asks nothing.
TEST_P(OutputChoices, DamagedOriginalIsReplacedOnlyWhenTheUserSays)
{
    std::vector<uint8_t> cut = MakeJpeg(Photo(320, 240));
    cut.resize(FindMarker(cut, 0xDA) + 400);
    options.renameOutput = false;
    for (const WhenFileExists policy :
        {WhenFileExists::ReplaceAll, WhenFileExists::KeepAll, WhenFileExists::AddNumber}) {
        SCOPED_TRACE(static_cast<int>(policy));
        fs::remove("b (2).jpg");
        WriteJpeg("a.jpg", Photo());
        WriteBytes("b.jpg", cut);
        options.extras.whenFileExists = policy;
        host = FakeHost();
        host.answer = false;
        Run();
        const bool asks = policy == WhenFileExists::ReplaceAll;
        EXPECT_EQ(host.questions.size(), asks ? 1u : 0u);
        EXPECT_EQ(ReadBytes("b.jpg"), cut);
        EXPECT_EQ(Exists("b (2).jpg"), policy == WhenFileExists::AddNumber);
        EXPECT_EQ(Engine().RunFilesWritten(), policy == WhenFileExists::KeepAll ? 0 : asks ? 1 : 2);
    }
}

// "Save into": made when missing, relative to the listed folder or absolute;
// with "Rename" off the originals' names go there and the originals stay.
TEST_P(OutputChoices, SaveIntoAFolder)
{
    for (const char* name : {"a.jpg", "b.jpg"})
        WriteJpeg(name, Photo());
    const std::vector<uint8_t> original = ReadBytes("a.jpg");
    options.extras.saveInto = "stamped/web";
    Run();
    EXPECT_TRUE(Written("stamped/web/a_New.jpg"));
    EXPECT_TRUE(Written("stamped/web/b_New.jpg"));
    EXPECT_FALSE(Exists("a_New.jpg"));
    EXPECT_EQ(Engine().Listing().Count(), 2); // the folder's listing shows only the photos

    TempDir elsewhere;
    options.extras.saveInto = elsewhere.File("new/out");
    options.renameOutput = false;
    Run();
    EXPECT_TRUE(Written(elsewhere.File("new/out/a.jpg")));
    EXPECT_TRUE(Written(elsewhere.File("new/out/b.jpg")));
    EXPECT_EQ(ReadBytes("a.jpg"), original);
    EXPECT_TRUE(host.questions.empty());

    // A folder that cannot be made ends the run, saying which.
    WriteBytes("blocked", {1});
    options.extras.saveInto = "blocked/out";
    List();
    EXPECT_THROW_MESSAGE(Engine().StampRun(), EStreamError, "Cannot create folder blocked/out");
}

// The name pattern with the photos' own information; outputs that would meet
// stop the run before anything is written or shown.
TEST_P(OutputChoices, PatternNamesAndOutputsThatMeet)
{
    const auto photoOf = [](const char* camera) {
        JpegFixture photo = Photo();
        ExifFixture exif;
        exif.make = camera;
        photo.markers.push_back({0xE1, MakeExif(exif).app1});
        return photo;
    };
    WriteJpeg("a.jpg", photoOf("Alpha"));
    WriteJpeg("b.jpg", photoOf("Beta"));
    options.extras.namePattern = "{n:1:2} {camera} {name}";
    Run();
    EXPECT_TRUE(Written("01 Alpha a.jpg"));
    EXPECT_TRUE(Written("02 Beta b.jpg"));
    for (const char* name : {"01 Alpha a.jpg", "02 Beta b.jpg"})
        fs::remove(name);

    struct Case {
        const char* pattern;
        const char* message;
    };
    WriteJpeg("c.jpg", photoOf("Alpha"));
    const Case cases[] = {
        {"{camera}", "a.jpg and c.jpg would both be saved as Alpha.jpg; nothing was stamped"},
        {"b",
            "The stamped a.jpg would be saved as b.jpg, over b.jpg, a photo this run stamps too; nothing was "
            "stamped"},
        {"{name}/", "The name pattern \"{name}/\" gives a.jpg a name with \"/\" in it: a/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        options.extras.namePattern = c.pattern;
        host = FakeHost();
        List();
        EXPECT_THROW_MESSAGE(Engine().StampRun(), EOutputName, c.message);
        EXPECT_TRUE(host.captions.empty());
        EXPECT_EQ(Engine().RunFilesWritten(), 0);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
    }
    // Apart in "Selected files", one of them is stamped alone.
    options.extras.namePattern = "{camera}";
    options.allFiles = false;
    options.selectedFiles = true;
    List();
    Engine().Listing().SetFocusIndex(2);
    Engine().StampRun();
    EXPECT_TRUE(Written("Alpha.jpg"));
}

// The credits' own block has no orientation; the stored frame still needs one.
TEST_F(Reencoding, CreditsWithoutKeptInformationStillTellTheOrientation)
{
    JpegFixture f = Photo(96, 64);
    ExifFixture exif;
    exif.orientation = 6;
    f.markers.push_back({0xE1, MakeExif(exif).app1});
    WriteJpeg("photo.jpg", f);
    options.extras.artist = "Ann Smith";
    Run(Reencode::StampedBlocks);
    EXPECT_TRUE(Engine().RunWholeReencoded().empty());
    const std::vector<uint8_t> out = MarkerPayload(ReadBytes("photo_New.jpg"), 0xE1, "Exif");
    EXPECT_EQ(ExifOrientation(out.data(), out.size()), 6);
    EXPECT_NE(Find(out, {'A', 'n', 'n', ' ', 'S', 'm', 'i', 't', 'h', 0}), std::string::npos);
}

// A resized photo has no blocks to keep: it is encoded whole, and the run
// counts it once rather than naming it; a photo within the limit still
// keeps its blocks.
TEST_F(Reencoding, ResizedPhotosAreEncodedWholeAndCountedOnce)
{
    JpegFixture large = Photo(400, 300);
    large.quality = 60;
    WriteJpeg("large.jpg", large);
    JpegFixture small = Photo(96, 64);
    small.quality = 60;
    WriteJpeg("small.jpg", small);
    options.extras.resizeMode = ResizeMode::LongEdge;
    options.extras.resizeLimit = 200;
    Run(Reencode::StampedBlocks);
    EXPECT_EQ(Engine().RunResizedWhole(), 1);
    EXPECT_TRUE(Engine().RunWholeReencoded().empty());
    const std::vector<uint8_t> resized = ReadBytes("large_New.jpg");
    EXPECT_EQ(DecodeJpegStream(resized).width, 200);
    // At the chosen quality (90), not the source's.
    EXPECT_EQ(LuminanceDcQuantizer(resized), 3);
    EXPECT_EQ(TablesOf(ReadBytes("small_New.jpg")), TablesOf(ReadBytes("small.jpg")));
    Run(Reencode::All);
    EXPECT_EQ(Engine().RunResizedWhole(), 0);
}
