/*
 * Checks that a JPEG decoded straight to a smaller size matches what a full decode would give.
 * Photo encodes the gradient computed by Smooth, and DecodeJpegBytes turns it into a Bitmap under
 * a ResizeLimit. The result is held against a table of sizes, a decode without a limit, the
 * filtered full decode, or Smooth evaluated at the small size. One test goes through TJPEGImage
 * and follows the new size into the saved file and its EXIF tags. Limits apply to the upright
 * picture, after the EXIF orientation.
 */
#include "engine/codec/JpegDecoding.h"

#include "base/Errors.h"
#include "engine/codec/JpegImage.h"
#include "engine/codec/JpegLimits.h"
#include "engine/codec/TiffReader.h"
#include "engine/picture/Resampling.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// A smooth picture with some colour, the same at every size in units of the
// picture, so that a small decode can be held against a large one.
void Smooth(int width, int height, int x, int y, uint8_t* out, int components)
{
    // Sampling at pixel centres makes the picture independent of its size: the first pixel at
    // width 400 has u = 0.5 / 400 = 0.00125, the mean of the first four at width 1600. The
    // channels stay within a byte (30 to 220, 200 down to 50, 60 to 140, 40 to 140), so nothing
    // wraps.
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    const uint8_t a = static_cast<uint8_t>(std::lround(30 + 190 * u));
    const uint8_t b = static_cast<uint8_t>(std::lround(200 - 150 * v));
    const uint8_t c = static_cast<uint8_t>(std::lround(60 + 80 * u * v));
    const uint8_t samples[4] = {a, b, c, static_cast<uint8_t>(40 + 100 * v)};
    for (int i = 0; i < components; ++i)
        out[i] = samples[i];
}

std::vector<uint8_t> Photo(int width, int height, int components = 3, int orientation = 1)
{
    JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.components = components;
    fixture.quality = 95;
    fixture.pixel = [=](int x, int y, uint8_t* out) { Smooth(width, height, x, y, out, components); };
    if (orientation != 1)
        fixture.markers.push_back({0xE1,
            MakeSizedExif(false, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                static_cast<uint16_t>(orientation))});
    return MakeJpeg(fixture);
}

// Width and height are those stored in the stream; the expected ones are those of the upright
// picture after resizing. A 600 x 400 stream with orientation 6 is upright at 400 x 600, so a long
// edge of 256 gives 400 * 256 / 600 = 170.7, hence 171 x 256.
struct DecodeCase {
    const char* what;
    int width, height, components, orientation;
    bool eightBit;
    ResizeLimit limit;
    int expectedWidth, expectedHeight;
    PixelLayout layout;
    bool resized;
};

class ResizedDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(ResizedDecodeTest, GivesTheUprightPictureAtItsNewSize)
{
    const DecodeCase& c = GetParam();
    const std::vector<uint8_t> jpeg = Photo(c.width, c.height, c.components, c.orientation);
    Bitmap picture;
    // Starts as the opposite of what is expected, so a call that leaves the flag unwritten fails
    // the check.
    bool resized = !c.resized;
    DecodeJpegBytes(jpeg.data(), jpeg.size(), c.eightBit, picture, c.limit, &resized);
    EXPECT_EQ(picture.Width(), c.expectedWidth) << c.what;
    EXPECT_EQ(picture.Height(), c.expectedHeight) << c.what;
    EXPECT_EQ(picture.Layout(), c.layout) << c.what;
    EXPECT_EQ(resized, c.resized) << c.what;
    if (c.layout == PixelLayout::Indexed8) {
        // Indices into a palette of at most the quantizer's colours, every one used in range.
        ASSERT_LE(picture.Palette().size(), static_cast<size_t>(kQuantizedColors)) << c.what;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                ASSERT_LT(picture.Row(y)[x], picture.Palette().size()) << c.what;
    }
}

constexpr ResizeLimit kLong256 {ResizeMode::LongEdge, 256};

// Sizes round to the nearest pixel: 400 * 590 / 600 = 393.3 becomes 393. One megapixel from 2000 x
// 1000 scales both edges by sqrt(1 / 2), giving 1414 x 707. The 900 x 1 case would come to a third
// of a pixel, so its height is held at 1. A limit equal to the long edge, 600, changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ResizedDecodeTest,
    testing::Values(DecodeCase {"colour", 600, 400, 3, 1, false, kLong256, 256, 171, PixelLayout::Rgb24, true},
        DecodeCase {"turned: the long edge is the upright height", 600, 400, 3, 6, false, kLong256, 171, 256,
            PixelLayout::Rgb24, true},
        DecodeCase {"turned: the width is the upright width", 600, 400, 3, 8, false, {ResizeMode::Width, 100}, 100, 150,
            PixelLayout::Rgb24, true},
        DecodeCase {"mirrored, not turned", 600, 400, 3, 2, false, kLong256, 256, 171, PixelLayout::Rgb24, true},
        DecodeCase {"gray is dithered after the filter", 600, 400, 1, 1, false, kLong256, 256, 171,
            PixelLayout::Indexed8, true},
        DecodeCase {"8-bit colour is quantized after the filter", 600, 400, 3, 1, true, kLong256, 256, 171,
            PixelLayout::Indexed8, true},
        DecodeCase {"CMYK", 600, 400, 4, 1, false, kLong256, 256, 171, PixelLayout::Rgb24, true},
        DecodeCase {
            "a one-pixel edge", 900, 1, 3, 1, false, {ResizeMode::LongEdge, 300}, 300, 1, PixelLayout::Rgb24, true},
        DecodeCase {
            "megapixels", 2000, 1000, 3, 1, false, {ResizeMode::Megapixels, 1}, 1414, 707, PixelLayout::Rgb24, true},
        DecodeCase {"below the reduced scales: the filter alone", 600, 400, 3, 1, false, {ResizeMode::LongEdge, 590},
            590, 393, PixelLayout::Rgb24, true},
        DecodeCase {"within the limit", 600, 400, 3, 1, false, {ResizeMode::LongEdge, 600}, 600, 400,
            PixelLayout::Rgb24, false}));

// The stored 300 x 200 has orientation 6, so the upright picture is 200 x 300 and its long edge
// just equals the limit. The gray run also covers the dithered indices and the palette.
TEST(ResizedDecode, WithinTheLimitDecodesAsWithoutOne)
{
    for (const int components : {1, 3}) {
        const std::vector<uint8_t> jpeg = Photo(300, 200, components, 6);
        Bitmap plain, limited;
        DecodeJpegBytes(jpeg.data(), jpeg.size(), false, plain);
        DecodeJpegBytes(jpeg.data(), jpeg.size(), false, limited, {ResizeMode::LongEdge, 300});
        ASSERT_EQ(limited.Width(), plain.Width());
        ASSERT_EQ(limited.Height(), plain.Height());
        for (int y = 0; y < plain.Height(); ++y)
            ASSERT_EQ(0, std::memcmp(plain.Row(y), limited.Row(y), plain.Stride())) << y;
        EXPECT_EQ(limited.Palette(), plain.Palette());
    }
}

TEST(ResizedDecode, TheReducedScaleLosesNothingAgainstFilteringTheFullDecode)
{
    // The library's reduced scale followed by the filter against the filter
    // alone on the full picture, and both against the exact picture at the
    // small size: each within a level or two on average, a few at worst.
    const int width = 1600, height = 1200;
    const std::vector<uint8_t> jpeg = Photo(width, height);
    Bitmap full, reference, resized;
    DecodeJpegBytes(jpeg.data(), jpeg.size(), false, full);
    ResampleLanczos3(full, 400, 300, reference);
    DecodeJpegBytes(jpeg.data(), jpeg.size(), false, resized, {ResizeMode::LongEdge, 400});
    ASSERT_EQ(resized.Width(), 400);
    ASSERT_EQ(resized.Height(), 300);
    // againstReference tells whether the shortcut differs from the long way; againstExact would
    // also show both drifting together. worst catches a single bad spot that an average over
    // 360,000 samples would hide.
    double againstReference = 0, againstExact = 0;
    int worst = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            uint8_t exact[3];
            Smooth(400, 300, x, y, exact, 3);
            for (int c = 0; c < 3; ++c) {
                const int got = resized.Row(y)[x * 3 + c];
                againstReference += std::abs(got - reference.Row(y)[x * 3 + c]);
                againstExact += std::abs(got - exact[c]);
                worst = std::max(worst, std::abs(got - exact[c]));
            }
        }
    }
    const double samples = 400.0 * 300 * 3;
    EXPECT_LT(againstReference / samples, 1.0);
    EXPECT_LT(againstExact / samples, 1.5);
    EXPECT_LE(worst, 8);
}

TEST(ResizedDecode, GrayLevelsSurviveTheFilterAndTheDither)
{
    // A flat gray comes out as the same dithered levels whatever the size.
    JpegFixture fixture;
    // The dither spreads the level over neighbouring pixels, so single ones say little. The test
    // looks the indices up in the palette and averages 200 x 150 pixels, which has to land within
    // 1 of the 100 put in.
    fixture.width = 640;
    fixture.height = 480;
    fixture.components = 1;
    fixture.pixel = [](int, int, uint8_t* out) { *out = 100; };
    const std::vector<uint8_t> jpeg = MakeJpeg(fixture);
    Bitmap picture;
    DecodeJpegBytes(jpeg.data(), jpeg.size(), false, picture, {ResizeMode::Width, 200});
    ASSERT_EQ(picture.Width(), 200);
    double sum = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            sum += picture.Palette()[picture.Row(y)[x]].red;
    EXPECT_NEAR(sum / (picture.Width() * picture.Height()), 100, 1);
}

TEST(ResizedDecode, CodecObjectKeepsItsSizeWhenDecodedAgainAndTheOutputStatesIt)
{
    // Orientation 6 makes 600 x 400 upright at 400 x 600, and the long edge of 300 halves that to
    // 200 x 300. The size has to stay with the object until the next load, whatever SetResizing is
    // told in between.
    TempDir dir;
    const std::string source = dir.File("photo.jpg");
    WriteBytes(source, Photo(600, 400, 3, 6));
    TJPEGImage jpeg;
    jpeg.SetResizing({ResizeMode::LongEdge, 300});
    jpeg.LoadJpegFile(source);
    Bitmap elsewhere;
    jpeg.DecodeJpegInto(elsewhere);
    EXPECT_TRUE(jpeg.DecodedResized());
    EXPECT_EQ(elsewhere.Width(), 200);
    EXPECT_EQ(elsewhere.Height(), 300);
    // Asked for again, the picture that went elsewhere is decoded at the same size.
    jpeg.SetResizing({});
    EXPECT_EQ(jpeg.Image().Width(), 200);
    EXPECT_EQ(jpeg.Image().Height(), 300);

    // Metadata is kept for the EXIF checks below, and block keeping is asked for so that its
    // refusal can be seen.
    jpeg.SetMetadataChoices({true, false, false});
    jpeg.SetReencoding(Reencode::StampedBlocks);
    jpeg.ReplaceImage(elsewhere);
    const std::string output = dir.File("out.jpg");
    jpeg.SaveJpegFile(output);
    // Blocks of another size cannot be kept; the whole picture is encoded.
    EXPECT_EQ(jpeg.BlocksNotKeptReason(), "resized");
    const std::vector<uint8_t> written = ReadBytes(output);
    const DecodedJpeg decoded = DecodeJpegStream(written);
    EXPECT_EQ(decoded.width, 200);
    EXPECT_EQ(decoded.height, 300);
    const std::vector<uint8_t> app1 = MarkerPayload(written, 0xE1, "Exif");
    const std::optional<TiffReader> read = TiffReader::FromExif(app1.data(), app1.size());
    ASSERT_TRUE(read);
    const TiffReader& tiff = *read;
    const Ifd ifd0 = *ReadIfd(tiff, tiff.FirstIfd());
    ASSERT_NE(ifd0.Find(tiff_tag::kExifIfd), nullptr);
    const Ifd exif = *ReadIfd(tiff, *ifd0.Find(tiff_tag::kExifIfd)->Number(tiff));
    // Tags 0x0100 and 0x0101 are the TIFF width and height, 0xA002 and 0xA003 the EXIF pixel
    // dimensions. The source block was built from 600 x 400, so 200 and 300 show that the tags
    // follow the written picture.
    EXPECT_EQ(*ifd0.Find(0x0100)->Number(tiff), 200u);
    EXPECT_EQ(*ifd0.Find(0x0101)->Number(tiff), 300u);
    EXPECT_EQ(*exif.Find(0xA002)->Number(tiff), 200u);
    EXPECT_EQ(*exif.Find(0xA003)->Number(tiff), 300u);

    // A load starts afresh: the next photo within the limit is not resized.
    WriteBytes(source, Photo(100, 80));
    // The limit was cleared above and has to be set again; 100 x 80 lies within it, so the flag
    // left true by the first photo must go back to false.
    jpeg.SetResizing({ResizeMode::LongEdge, 300});
    jpeg.LoadJpegFile(source);
    jpeg.DecodeJpeg();
    EXPECT_FALSE(jpeg.DecodedResized());
}

} // namespace

namespace {

// A stream cut short is decoded as far as it goes and the rest filled in,
// the filter beside the decode finishing the picture all the same; a
// stream the library refuses fails as it does without resizing.
TEST(ResizedDecode, DamagedAndBrokenStreamsAsWithoutResizing)
{
    std::vector<uint8_t> jpeg = Photo(800, 600);
    jpeg.resize(jpeg.size() / 2);
    Bitmap picture;
    EXPECT_EQ(
        DecodeJpegBytes(jpeg.data(), jpeg.size(), false, picture, {ResizeMode::LongEdge, 300}), DecodedData::Damaged);
    EXPECT_EQ(picture.Width(), 300);
    EXPECT_EQ(picture.Height(), 225);
    std::vector<uint8_t> broken = Photo(800, 600);
    // This cut falls 50 bytes before the scan marker, so there is no scan to decode and nothing to
    // fill in: the call throws instead of returning Damaged.
    broken.resize(FindMarker(broken, 0xDA) - 50);
    EXPECT_THROW(DecodeJpegBytes(broken.data(), broken.size(), false, picture, {ResizeMode::LongEdge, 300}), EJPEG);
}

} // namespace
