#include "base/Errors.h"
#include "engine/codec/JpegDecoding.h"
#include "tests/engine/StampEngineFixture.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/PhotoFixtures.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

using namespace vellumark;
using namespace vellumark::test;

using ImageStamping = StampEngineTest;

TEST_F(ImageStamping, LoadFollowsTheOrderOfSteps)
{
    WriteJpeg("photo.jpg", Photo(640, 480));
    InterleaveReads();
    Engine().LoadWorkingImage("photo.jpg");

    EXPECT_EQ(host.calls,
        (std::vector<std::string> {
            "PictureChanged", "read OffsetUnit", "read OffsetX", "read OffsetY", "RepaintPreview", "ProcessEvents"}));
    EXPECT_EQ(Engine().WorkingImage().Width(), 640);
    EXPECT_EQ(Engine().WorkingImage().Height(), 480);
    EXPECT_EQ(Engine().WorkingImage().Layout(), PixelLayout::Rgb24);
    EXPECT_EQ(Engine().KeptWidth(), 640);
    EXPECT_EQ(Engine().KeptHeight(), 480);
    EXPECT_EQ(Engine().TextAnchor(), (TextAnchorPoint {32, 456}));
    EXPECT_TRUE(Engine().HasHeldPicture());
    ASSERT_NE(Engine().WorkingJpeg(), nullptr);
    EXPECT_EQ(Engine().WorkingJpeg()->State(), JpegState::Decoded);
}

TEST_F(ImageStamping, WorkingImageIsACopyOfTheDecodedPicture)
{
    WriteJpeg("photo.jpg", Photo());
    Engine().LoadWorkingImage("photo.jpg");
    const Bitmap& decoded = Engine().WorkingJpeg()->Image();
    const Bitmap& working = Engine().WorkingImage();
    ASSERT_EQ(working.Height(), decoded.Height());
    EXPECT_NE(working.Bits(), decoded.Bits());
    for (int y = 0; y < working.Height(); ++y)
        EXPECT_EQ(std::memcmp(working.Row(y), decoded.Row(y), static_cast<size_t>(working.Width()) * 3), 0);
}

TEST_F(ImageStamping, EightBitDisplayDecodesColourToIndexedPicture)
{
    host.bitsPerPixel = 8;
    WriteJpeg("photo.jpg", Photo());
    Engine().LoadWorkingImage("photo.jpg");
    EXPECT_EQ(Engine().WorkingImage().Layout(), PixelLayout::Indexed8);
    EXPECT_LE(Engine().WorkingImage().Palette().size(), 236u);
}

TEST_F(ImageStamping, EachLoadMakesANewCodecObject)
{
    WriteJpeg("a.jpg", Photo());
    Engine().LoadWorkingImage("a.jpg");
    const TJPEGImage* first = Engine().WorkingJpeg();
    WriteJpeg("b.jpg", Photo(30, 20));
    Engine().LoadWorkingImage("b.jpg");
    EXPECT_NE(Engine().WorkingJpeg(), first);
    EXPECT_EQ(Engine().KeptWidth(), 30);
}

TEST_F(ImageStamping, FailedLoadKeepsPictureAnchorAndSize)
{
    WriteJpeg("good.jpg", Photo(640, 480));
    WriteBytes("notjpeg.jpg", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    WriteBytes("empty.jpg", {});
    // Names that hold no file to read say what they are.
    ASSERT_EQ(mkfifo("pipe.jpg", 0600), 0);
    std::filesystem::create_symlink("/dev/null", "null.jpg");
    Engine().LoadWorkingImage("good.jpg");
    const Bitmap before = Engine().WorkingImage();

    struct Failure {
        std::string path;
        std::string message;
    };
    for (const Failure& f : {Failure {"missing.jpg", "Cannot open file missing.jpg"},
             Failure {"notjpeg.jpg", "JPEG error #52"}, Failure {"empty.jpg", "JPEG error #41"},
             Failure {"pipe.jpg", "Cannot open file pipe.jpg: it is a named pipe"},
             Failure {"null.jpg", "Cannot open file null.jpg: it is a device"}}) {
        SCOPED_TRACE(f.path);
        options.offsetX = 50; // would move the anchor if it were recomputed
        const TJPEGImage* previous = Engine().WorkingJpeg();
        EXPECT_THROW_MESSAGE(Engine().LoadWorkingImage(f.path), Exception, f.message);
        EXPECT_EQ(Engine().TextAnchor(), (TextAnchorPoint {32, 456}));
        EXPECT_EQ(Engine().KeptWidth(), 640);
        EXPECT_EQ(Engine().KeptHeight(), 480);
        ASSERT_EQ(Engine().WorkingImage().Width(), 640);
        EXPECT_EQ(std::memcmp(Engine().WorkingImage().Bits(), before.Bits(), before.Stride() * 480), 0);
        ASSERT_NE(Engine().WorkingJpeg(), nullptr);
        EXPECT_NE(Engine().WorkingJpeg(), previous);
        EXPECT_FALSE(Engine().WorkingJpeg()->HasImage());
    }
}

TEST_F(ImageStamping, LoadThatFailsAfterItsLastRowLeavesThePreviewAsItWas)
{
    // Three pictures of one size, so that each load may decode into the memory
    // of the one before. The last holds its scan twice: its decode writes a
    // whole picture and only then fails, looking for the end marker.
    WriteJpeg("a.jpg", Photo(640, 480));
    WriteJpeg("b.jpg", WhitePhoto(640, 480));
    WriteBytes("damaged.jpg", WithRepeatedLastScan(MakeJpeg(Photo(640, 480)), 1));
    Engine().LoadWorkingImage("a.jpg");
    Engine().LoadWorkingImage("b.jpg");
    const Bitmap& shown = Engine().WorkingImage();
    const uint8_t* pixels = shown.Bits();
    const std::vector<uint8_t> before(pixels, pixels + shown.Stride() * 480);
    host.calls.clear();

    EXPECT_THROW(Engine().LoadWorkingImage("damaged.jpg"), EJPEG);
    EXPECT_TRUE(host.calls.empty()); // the preview is not told of a picture
    ASSERT_EQ(shown.Bits(), pixels);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + shown.Stride() * 480), before);
    EXPECT_FALSE(Engine().WorkingJpeg()->HasImage());
}

TEST_F(ImageStamping, FailedFirstLoadLeavesNoPicture)
{
    EXPECT_THROW(Engine().LoadWorkingImage("missing.jpg"), EFOpenError);
    EXPECT_TRUE(Engine().WorkingImage().Empty());
    EXPECT_EQ(Engine().KeptWidth(), 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ImageStamping, DrawReadsTheTextDrawsAtTheAnchorAndInvalidates)
{
    WriteJpeg("white.jpg", WhitePhoto(200, 40));
    options.offsetUnit = OffsetUnitKind::Pixels;
    options.offsetX = 10;
    options.offsetY = 40; // the text's top at the top edge
    options.stampText = "HHHH";
    Engine().LoadWorkingImage("white.jpg");
    host.calls.clear();
    options.reads.clear();
    Engine().DrawStampText();

    EXPECT_EQ(options.reads, std::vector<std::string> {"StampText"});
    EXPECT_EQ(host.calls, std::vector<std::string> {"InvalidatePreview"});
    const Bitmap& picture = Engine().WorkingImage();
    EXPECT_GT(CountPixels(picture, [](uint32_t c) { return Red(c) < 100; }), 20);
    // Nothing left of the anchor.
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_GT(Red(picture.PixelColor(x, y)), 200) << x << "," << y;
}

TEST_F(ImageStamping, EmptyTextChangesNothing)
{
    WriteJpeg("photo.jpg", Photo());
    options.stampText = "";
    Engine().LoadWorkingImage("photo.jpg");
    const Bitmap before = Engine().WorkingImage();
    Engine().DrawStampText();
    EXPECT_EQ(std::memcmp(Engine().WorkingImage().Bits(), before.Bits(), before.Stride() * 48), 0);
}

TEST_F(ImageStamping, ReleaseOutsideARunReleasesAtOnce)
{
    WriteJpeg("photo.jpg", Photo());
    Engine().LoadWorkingImage("photo.jpg");
    Engine().ReleaseWorkingJpeg();
    EXPECT_EQ(Engine().WorkingJpeg(), nullptr);
    EXPECT_EQ(Engine().WorkingImage().Width(), 64);
}

// An indexed picture turns every colour into its nearest palette entry; when
// the drawing needs a colour that is not a gray, the working image becomes
// 24-bit first, so that the preview and the output show the asked colours.
TEST_F(ImageStamping, ColouredTextTurnsAGrayPictureInto24Bit)
{
    JpegFixture gray = Photo(200, 40);
    gray.components = 1;
    gray.pixel = [](int x, int, uint8_t* out) { *out = static_cast<uint8_t>(x); };
    WriteJpeg("gray.jpg", gray);
    options.offsetUnit = OffsetUnitKind::Pixels;
    options.offsetX = 2;
    options.offsetY = 40;
    // With neither scope a run only sets the text attributes.
    options.selectedFiles = false;
    List();

    constexpr int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0, kMidGray = 0x808080, kDarkGray = 0x404040;
    struct Case {
        const char* what;
        std::string text;
        int32_t textColor, boxColor;
        bool opaque, promoted;
    } cases[] = {
        {"red text", "HHHH", kRed, 0xFFFFFF, false, true},
        {"a transparent blue box", "HHHH", kBlack, kBlue, false, false},
        {"an opaque blue box", "HHHH", kBlack, kBlue, true, true},
        {"gray text in a gray box", "HHHH", kMidGray, kDarkGray, true, false},
        {"no text", "", kRed, kBlue, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.stampText = c.text;
        options.textColor = c.textColor;
        options.backgroundColor = c.boxColor;
        options.opaqueBackground = c.opaque;
        Engine().StampRun();
        Engine().LoadWorkingImage("gray.jpg");
        const Bitmap before = Engine().WorkingImage();
        ASSERT_EQ(before.Layout(), PixelLayout::Indexed8);
        host.calls.clear();
        Engine().DrawStampText();

        const Bitmap& after = Engine().WorkingImage();
        EXPECT_EQ(after.Layout(), c.promoted ? PixelLayout::Rgb24 : PixelLayout::Indexed8);
        // The preview re-wraps a replaced pixel buffer.
        const std::vector<std::string> promotedCalls = {"PictureChanged", "InvalidatePreview"};
        const std::vector<std::string> drawnCalls = {"InvalidatePreview"};
        EXPECT_EQ(host.calls, c.promoted ? promotedCalls : drawnCalls);
        // Right of the text every pixel keeps its colour.
        for (int y = 0; y < after.Height(); ++y)
            for (int x = 120; x < after.Width(); ++x)
                ASSERT_EQ(after.PixelColor(x, y), before.PixelColor(x, y)) << x << "," << y;
    }
}

namespace {

// The box around the dark pixels of a picture, and how many there are.
struct Ink {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Ink InkOf(const Bitmap& picture)
{
    Ink ink;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if (Red(picture.PixelColor(x, y)) >= 128)
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    }
    return ink;
}

Bitmap DecodedFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    Bitmap picture;
    DecodeJpegBytes(bytes.data(), bytes.size(), false, picture);
    return picture;
}

} // namespace

// Resized before the stamp is drawn: a size and a place in per cent count on
// the result, so a large photo made small is stamped as a photo of that
// small size would be.
TEST_F(ImageStamping, ResizedPhotoIsStampedAsAPhotoOfItsNewSize)
{
    WriteJpeg("large.jpg", WhitePhoto(800, 600));
    WriteJpeg("small.jpg", WhitePhoto(200, 150));
    options.selectedFiles = false;
    options.allFiles = true;
    options.stampText = "HH";
    options.fontSizeText = "20";
    options.offsetX = 10;
    options.offsetY = 20;
    options.extras.relativeSize = true;
    options.extras.resizeMode = ResizeMode::LongEdge;
    options.extras.resizeLimit = 200;
    List();
    Engine().StampRun();
    const Bitmap large = DecodedFile("large_New.jpg");
    const Bitmap small = DecodedFile("small_New.jpg");
    ASSERT_EQ(large.Width(), 200);
    ASSERT_EQ(large.Height(), 150);
    const Ink a = InkOf(large);
    const Ink b = InkOf(small);
    ASSERT_GT(b.count, 0);
    EXPECT_NEAR(a.count, b.count, b.count / 10);
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_NEAR(a.bottom, b.bottom, 1);
}

// The preview decodes at the size the choice gives now, also for the photo it holds.
TEST_F(ImageStamping, PreviewShowsTheSizeTheChoiceGives)
{
    WriteJpeg("photo.jpg", Photo(640, 480));
    Engine().LoadWorkingImage("photo.jpg");
    EXPECT_EQ(Engine().WorkingImage().Width(), 640);
    options.extras.resizeMode = ResizeMode::Width;
    options.extras.resizeLimit = 320;
    Engine().LoadWorkingImage("photo.jpg");
    EXPECT_EQ(Engine().WorkingImage().Width(), 320);
    EXPECT_EQ(Engine().WorkingImage().Height(), 240);
    EXPECT_EQ(Engine().KeptWidth(), 320);
    EXPECT_EQ(Engine().KeptHeight(), 240);
    options.extras.resizeMode = ResizeMode::Off;
    Engine().LoadWorkingImage("photo.jpg");
    EXPECT_EQ(Engine().WorkingImage().Width(), 640);
}

// Workers that read and decode ahead do so at the run's size.
TEST_F(ImageStamping, FilesReadAheadAreResizedToo)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        WriteJpeg(name, Photo(300, 400));
    options.selectedFiles = false;
    options.allFiles = true;
    options.extras.resizeMode = ResizeMode::LongEdge;
    options.extras.resizeLimit = 100;
    Engine().SetRunWorkers({3, uint64_t {1} << 30});
    List();
    Engine().StampRun();
    for (const char* name : {"a_New.jpg", "b_New.jpg", "c_New.jpg", "d_New.jpg"}) {
        const DecodedJpeg out = DecodeJpegStream(ReadBytes(name));
        EXPECT_EQ(out.width, 75) << name;
        EXPECT_EQ(out.height, 100) << name;
    }
}

// "All photos" reads a file by what it holds; switched, a photo on show is
// read afresh the new way rather than taken as it was held.
TEST_F(ImageStamping, AllPhotosReadsByContentAndItsChangeReadsAfresh)
{
    WriteBytes("x.jpg", EncodePng(PhotoRecipe {}));
    EXPECT_THROW_MESSAGE(Engine().LoadWorkingImage("x.jpg"), EJPEG, "JPEG error #52");
    Engine().SetReadsAllPhotos(true);
    Engine().LoadWorkingImage("x.jpg");
    EXPECT_EQ(Engine().WorkingJpeg()->SourceFormat(), PhotoFormat::Png);
    EXPECT_EQ(Engine().KeptWidth(), 8);
    Engine().SetReadsAllPhotos(false);
    EXPECT_THROW_MESSAGE(Engine().LoadWorkingImage("x.jpg"), EJPEG, "JPEG error #52");
}

// Saved under its own name, a photo of another format becomes photo.jpg; a
// file of that name is another photo, so it is replaced only when the user
// says so, whatever "Overwrite" or "Replace all" say.
TEST_F(ImageStamping, APhotoOfAnotherFormatReplacesItsJpegNamesakeOnlyWhenTheUserSays)
{
    struct Case {
        WhenFileExists policy;
        bool overwrite;
        bool answer;
    };
    for (const Case c : {Case {WhenFileExists::Ask, true, false}, Case {WhenFileExists::ReplaceAll, false, false},
             Case {WhenFileExists::ReplaceAll, false, true}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.policy) << " answer " << c.answer);
        WriteBytes("photo.png", EncodePng(PhotoRecipe {}));
        WriteBytes("photo.jpg", {'o', 'l', 'd'});
        options.extras.allPhotos = true;
        options.extras.whenFileExists = c.policy;
        options.overwriteExisting = c.overwrite;
        options.renameOutput = false;
        Engine().SetReadsAllPhotos(true);
        Engine().Listing().SetMask(kAllPhotosMask);
        Engine().Listing().Reread();
        const FolderListing& listing = Engine().Listing();
        int position = 0;
        while (position < listing.Count() && listing.Name(position) != "photo.png")
            ++position;
        ASSERT_LT(position, listing.Count());
        Engine().Listing().SetFocusIndex(position);
        host = FakeHost();
        host.answer = c.answer;
        Engine().StampRun();
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(host.questionDetails[0],
            "photo.jpg is another photo than photo.png: replacing it loses that "
            "photo, not the original of this one.");
        EXPECT_EQ(ReadBytes("photo.jpg").size() > 3, c.answer);
        EXPECT_EQ(ReadBytes("photo.png"), EncodePng(PhotoRecipe {}));
    }
}

// A photo of another format is resized as a JPEG is, in the preview, on the
// window's thread and when workers read it ahead.
TEST_F(ImageStamping, PhotosOfOtherFormatsAreResizedToo)
{
    PhotoRecipe recipe;
    recipe.width = 300;
    recipe.height = 400;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteBytes(name, EncodePng(recipe));
    options.extras.allPhotos = true;
    options.extras.resizeMode = ResizeMode::LongEdge;
    options.extras.resizeLimit = 100;
    Engine().SetReadsAllPhotos(true);
    Engine().LoadWorkingImage("a.jpg");
    EXPECT_EQ(Engine().WorkingImage().Width(), 75);
    EXPECT_EQ(Engine().WorkingImage().Height(), 100);
    options.selectedFiles = false;
    options.allFiles = true;
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        Engine().SetRunWorkers({workers, uint64_t {1} << 30});
        List();
        Engine().StampRun();
        for (const char* name : {"a_New.jpg", "b_New.jpg", "c_New.jpg"}) {
            const DecodedJpeg out = DecodeJpegStream(ReadBytes(name));
            EXPECT_EQ(out.width, 75) << name;
            EXPECT_EQ(out.height, 100) << name;
            std::filesystem::remove(name);
        }
    }
}
