/*
 * Tests the handover of a photo decoded ahead of its load, first on the decode object alone, then
 * through the engine. A StartPhotoDecode is built from a path and a pixel format; Take yields the
 * picture with its codec object once, and only for a matching file identity and format. The engine
 * tests offer such an object before a load and compare the kept width with the widths written to
 * disk, which tells whose pixels were used. File names are relative, so all of it depends on the
 * current folder.
 */
#include "engine/run/StartPhotoDecode.h"
#include "tests/engine/StampEngineFixture.h"

#include <cstring>
#include <fstream>
#include <functional>

using namespace vellumark;
using namespace vellumark::test;

namespace {

constexpr uint8_t kColour = 0; // the codec's pixel format on a colour display
constexpr uint8_t kIndexed = 1;

bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Layout() != b.Layout())
        return false;
    // Only bytes that hold pixels count, such as 270 for 90 pixels of three bytes; padding at the
    // end of a row may differ between equal pictures.
    const size_t used = static_cast<size_t>(a.Width()) * static_cast<size_t>(a.BytesPerPixel());
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Row(y), b.Row(y), used) != 0)
            return false;
    return true;
}

} // namespace

using StartPhotoDecodeTest = StampEngineTest;

TEST_F(StartPhotoDecodeTest, HandsOverTheFilesDecodeOnceWhileItIsUnchanged)
{
    WriteJpeg("photo.jpg", Photo(90, 60));
    StartPhotoDecode decode("photo.jpg", kColour);
    std::optional<DecodedStartPhoto> taken = decode.Take(RegularFileIdentity("photo.jpg"), kColour);
    ASSERT_TRUE(taken);
    TJPEGImage fresh;
    fresh.LoadJpegFile("photo.jpg");
    Bitmap expected;
    fresh.DecodeJpegInto(expected);
    EXPECT_TRUE(SamePixels(taken->picture, expected));
    EXPECT_EQ(taken->jpeg->Stream(), fresh.Stream());
    EXPECT_EQ(taken->jpeg->State(), JpegState::Decoded);
    // The same identity and format matched a moment ago, so only the earlier Take can be the
    // reason for getting nothing now.
    EXPECT_FALSE(decode.Take(RegularFileIdentity("photo.jpg"), kColour));
}

TEST_F(StartPhotoDecodeTest, KeepsNothingTheLoadWouldNotHaveRead)
{
    // Each case changes the folder before the decode starts, then takes with
    // the identity that the load would see.
    const struct {
        const char* what;
        std::function<std::optional<FileIdentity>()> change;
        uint8_t takeFormat;
    } cases[] = {
        {"another pixel format", [] { return RegularFileIdentity("photo.jpg"); }, kIndexed},
        {"another file",
            [] {
                WriteJpeg("other.jpg", Photo());
                return RegularFileIdentity("other.jpg");
            },
            kColour},
        {"the file as it was before a rewrite",
            [] {
                // The identity is taken before the rewrite, while the decode starts after it: the
                // decode holds the 30 x 20 photo and is asked for the file it replaced.
                const std::optional<FileIdentity> seen = RegularFileIdentity("photo.jpg");
                std::filesystem::remove("photo.jpg");
                WriteJpeg("photo.jpg", Photo(30, 20));
                return seen;
            },
            kColour},
        {"a name that holds no regular file", [] { return std::optional<FileIdentity>(); }, kColour},
        {"no JPEG",
            [] {
                // The identity is that of the very file the decode was given, so the refusal here
                // can come only from the failed decode.
                std::ofstream("photo.jpg", std::ios::trunc) << "not a photo";
                return RegularFileIdentity("photo.jpg");
            },
            kColour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew each round, because some cases leave a different photo.jpg behind.
        WriteJpeg("photo.jpg", Photo());
        const std::optional<FileIdentity> identity = c.change();
        StartPhotoDecode decode("photo.jpg", kColour);
        EXPECT_FALSE(decode.Take(identity, c.takeFormat));
    }
}

TEST_F(StartPhotoDecodeTest, TheLoadTakesItWithTheUsualStepsAndPicture)
{
    WriteJpeg("photo.jpg", Photo(120, 80));
    Engine().OfferStartPhoto(std::make_unique<StartPhotoDecode>("photo.jpg", kColour));
    InterleaveReads();
    Engine().LoadWorkingImage("photo.jpg");
    // Comparing the whole list fixes the order of the steps and also fails on an extra or a
    // repeated one.
    EXPECT_EQ(host.calls,
        (std::vector<std::string> {
            "PictureChanged", "read OffsetUnit", "read OffsetX", "read OffsetY", "RepaintPreview", "ProcessEvents"}));
    ASSERT_NE(Engine().WorkingJpeg(), nullptr);
    EXPECT_TRUE(SamePixels(Engine().WorkingImage(), Engine().WorkingJpeg()->Image()));
    EXPECT_EQ(Engine().KeptWidth(), 120);
    EXPECT_TRUE(Engine().HasHeldPicture());
}

TEST_F(StartPhotoDecodeTest, ALoadOfAChangedOrOtherFileReadsItsOwn)
{
    WriteJpeg("photo.jpg", Photo(120, 80));
    WriteJpeg("other.jpg", Photo(50, 40));
    Engine().OfferStartPhoto(std::make_unique<StartPhotoDecode>("photo.jpg", kColour));
    Engine().LoadWorkingImage("other.jpg");
    EXPECT_EQ(Engine().KeptWidth(), 50);
    // Dropped by that load: the start's photo, rewritten, shows as it is now.
    WriteJpeg("photo.jpg", Photo(70, 30));
    // A width of 120 here would mean that the offer outlived the load of the other file.
    Engine().LoadWorkingImage("photo.jpg");
    EXPECT_EQ(Engine().KeptWidth(), 70);

    WriteJpeg("photo.jpg", Photo(120, 80));
    Engine().OfferStartPhoto(std::make_unique<StartPhotoDecode>("photo.jpg", kColour));
    std::filesystem::remove("photo.jpg");
    WriteJpeg("photo.jpg", Photo(33, 22));
    Engine().LoadWorkingImage("photo.jpg");
    EXPECT_EQ(Engine().KeptWidth(), 33);
}
