#include "base/Errors.h"
#include "tests/engine/StampEngineFixture.h"

#include <algorithm>
#include <cstring>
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
              (std::vector<std::string>{"read RenameOutput", "read PixelFormat", "read Performance",
                                        "read ProgressiveDisplay", "read Grayscale", "read ProgressiveEncoding",
                                        "read CompressionQuality", "ProcessEvents", "ProcessEvents"}));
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
    EXPECT_EQ(host.calls, (std::vector<std::string>{"PictureChanged", "InvalidatePreview"}));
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
        const std::vector<uint8_t> targetBefore = c.targetExists ? ReadBytes(target) : std::vector<uint8_t>{};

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
        EXPECT_EQ(host.questions, asked ? std::vector<std::string>{"File Exists. Overwrite?"}
                                        : std::vector<std::string>{});
        EXPECT_EQ(std::count(options.reads.begin(), options.reads.end(), "OverwriteExisting"),
                  c.targetExists ? 1 : 0);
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
        EXPECT_EQ(ReadBytes("photo_New.jpg"), (std::vector<uint8_t>{9, 9, 9}));
        EXPECT_EQ(Engine().WorkingJpeg()->State(), JpegState::Replaced);
        // The failure ends the save at once.
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ProcessEvents"), 0);
    }
}

TEST_F(OutputSaving, FolderOfTheTargetsNameIsNoFileAndCannotBeReplaced)
{
    WriteJpeg("photo.jpg", Photo());
    fs::create_directory("photo_New.jpg");
    Engine().LoadWorkingImage("photo.jpg");
    EXPECT_THROW_MESSAGE(Engine().SaveStamped("photo.jpg"), EFCreateError, "Cannot create file photo_New.jpg");
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(fs::is_directory("photo_New.jpg"));
}

TEST_F(OutputSaving, LinkedTargetCountsAsExistingAndItsFileIsReplaced)
{
    WriteJpeg("photo.jpg", Photo());
    fs::create_directory("keep");
    WriteBytes("keep/real.jpg", {5, 5});
    fs::create_symlink("keep/real.jpg", "photo_New.jpg");
    host.answer = true;
    Engine().LoadWorkingImage("photo.jpg");
    Engine().SaveStamped("photo.jpg");
    EXPECT_EQ(host.questions, std::vector<std::string>{"File Exists. Overwrite?"});
    EXPECT_TRUE(fs::is_symlink("photo_New.jpg"));
    EXPECT_EQ(ReadBytes("keep/real.jpg"), Engine().WorkingJpeg()->Stream());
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
    } unmount{dir.File("small")};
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
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "photo.jpg"}));
    fs::current_path(dir.Path());
}
