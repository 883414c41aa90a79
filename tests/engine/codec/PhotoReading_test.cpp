/*
 * Checks how PNG, TIFF, WebP and HEIF photos become a bitmap and JPEG-style metadata. Most tests
 * fill a PhotoRecipe, let the format's encoder turn it into bytes, read these back and compare
 * pixels or metadata blocks with what the recipe asked for. The Format constants let one loop run
 * over several formats and say whether pixels must match exactly or only nearly. Further tests
 * cover telling formats apart, damaged and oversized input, and loading through TJPEGImage.
 */
#include "engine/codec/PhotoReading.h"

#include "engine/codec/ExifOrientation.h"
#include "engine/codec/JpegImage.h"
#include "engine/codec/PhotoTags.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string_view>

using namespace vellumark;
using namespace vellumark::test;

namespace {

using Kind = PhotoRecipe::Kind;

// Pairs a format with the encoder that makes its test files. The lossless flag decides the
// picture's size, which pixels are sampled and how far a colour may be off.
struct Format {
    PhotoFormat format;
    std::vector<uint8_t> (*encode)(const PhotoRecipe&);
    bool lossless;
};

const Format kPng {PhotoFormat::Png, EncodePng, true};
const Format kTiff {PhotoFormat::Tiff, EncodeTiff, true};
const Format kWebp {PhotoFormat::Webp, EncodeWebp, true};
const Format kHeif {PhotoFormat::Heif, EncodeHeif, false};

std::string Name(PhotoFormat format) { return PhotoFormatName(format); }

// Every stored pixel a colour of its own.
void Distinct(int x, int y, uint8_t* p)
{
    // The products wrap at 256, yet no two columns share a red within 128 pixels and no two rows a
    // green within 64. Column 8 gives 260, stored as 4.
    p[0] = static_cast<uint8_t>(20 + x * 30);
    p[1] = static_cast<uint8_t>(10 + y * 60);
    p[2] = 100;
    p[3] = 255;
}

// Packs red into the lowest byte, the order PixelColor is compared in: 20, 10, 100 becomes
// 0x640A14.
uint32_t ColorOf(const uint8_t* rgb) { return rgb[0] + 256u * rgb[1] + 65536u * rgb[2]; }

// Where the stored pixel (x, y) of a width x height picture stands upright.
std::pair<int, int> Upright(int orientation, int x, int y, int width, int height)
{
    // Width and height are those of the stored picture; from 5 on the result lies in one with the
    // sides swapped. For 5 x 3 and orientation 6, the stored corner (0, 0) lands at (2, 0), the
    // top right of a 3 x 5 picture.
    switch (orientation) {
    case 2:
        return {width - 1 - x, y};
    case 3:
        return {width - 1 - x, height - 1 - y};
    case 4:
        return {x, height - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {height - 1 - y, x};
    case 7:
        return {height - 1 - y, width - 1 - x};
    case 8:
        return {y, width - 1 - x};
    default:
        return {x, y};
    }
}

// Compares red, green and blue one by one, since the packed numbers mislead: 0x0000FF and 0x000100
// differ by 1 but are far apart in red. The tolerance itself still passes.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// An empty result means that the encoder is not available. That is recorded as a failure, so a
// format cannot drop out of the tests unnoticed.
std::vector<uint8_t> Encoded(const Format& format, const PhotoRecipe& recipe)
{
    std::vector<uint8_t> bytes = format.encode(recipe);
    if (bytes.empty())
        ADD_FAILURE() << "no " << Name(format.format) << " encoder";
    return bytes;
}

// The format is found from the bytes and not passed in, so each test that reads this way also
// depends on PhotoFormatOf.
DecodedPhoto Read(const std::vector<uint8_t>& bytes)
{
    return ReadOtherPhoto(PhotoFormatOf(bytes.data(), bytes.size()), bytes.data(), bytes.size());
}

// Puts a JPEG segment's signature before the bare block, giving the form in which the metadata is
// expected.
std::vector<uint8_t> Signed(std::string_view signature, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out(signature.begin(), signature.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The lengths are given because the signatures contain zeros: without one, the view would end
// after "Exif", 4 bytes instead of 6.
constexpr std::string_view kExif {"Exif\0\0", 6};
constexpr std::string_view kXmp {"http://ns.adobe.com/xap/1.0/\0", 29};
const std::string kPacket = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";

} // namespace

TEST(PhotoFormat, IsToldByTheFirstBytes)
{
    struct Case {
        std::string bytes;
        PhotoFormat format;
    };
    // An ftyp box of 0x18 = 24 bytes: size, type, main brand, version and two compatible brands.
    // The literal is split after \x18 because the f of ftyp is a hex digit and would be read into
    // the escape.
    const std::string heic("\0\0\0\x18"
                           "ftypheic\0\0\0\0mif1heic",
        24);
    // The main brand here is msf1, so the file is known as HEIF only if the compatible brands are
    // looked at too.
    const std::string compatible("\0\0\0\x18"
                                 "ftypmsf1\0\0\0\0heicmif1",
        24);
    const std::string video("\0\0\0\x18"
                            "ftypisom\0\0\0\0isomavc1",
        24);
    // The near misses matter as much as the hits: RIFF may also hold WAVE sound, an ftyp box may
    // start a video, and a signature cut to three bytes or to none must give Unknown.
    for (const Case& c : {Case {"\xFF\xD8\xFF\xE0", PhotoFormat::Jpeg}, Case {"\x89PNG\r\n\x1A\n", PhotoFormat::Png},
             Case {std::string("II*\0", 4), PhotoFormat::Tiff}, Case {std::string("MM\0*", 4), PhotoFormat::Tiff},
             Case {std::string("RIFF\x10\0\0\0WEBPVP8L", 16), PhotoFormat::Webp},
             Case {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), PhotoFormat::Unknown}, Case {heic, PhotoFormat::Heif},
             Case {compatible, PhotoFormat::Heif}, Case {video, PhotoFormat::Unknown},
             Case {"\x89PN", PhotoFormat::Unknown}, Case {"", PhotoFormat::Unknown},
             Case {"GIF89a", PhotoFormat::Unknown}}) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(PhotoFormatOf(data, c.bytes.size()), c.format) << c.bytes;
    }
}

TEST(PhotoReading, EveryOrientationStandsUpright)
{
    // PNG and WebP say it in their EXIF, TIFF in its own tag, HEIF in its
    // irot and imir boxes (whose EXIF, if any, only repeats it).
    for (const Format* format : {&kPng, &kTiff, &kWebp, &kHeif}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(Name(format->format) + " orientation " + std::to_string(orientation));
            PhotoRecipe recipe;
            if (format->lossless) {
                recipe.width = 5;
                recipe.height = 3;
                recipe.pixel = Distinct;
            } else {
                // Quadrants of plain colour, which a lossy encoder keeps near enough.
                recipe.width = 64;
                recipe.height = 32;
                recipe.pixel = [](int x, int y, uint8_t* p) {
                    // Red at the top left, green at the top right and blue along the bottom: three
                    // colours are enough to tell all eight orientations apart.
                    p[0] = y < 16 && x < 32 ? 230 : 20;
                    p[1] = y < 16 && x >= 32 ? 230 : 20;
                    p[2] = y >= 16 ? 230 : 20;
                    p[3] = 255;
                };
            }
            if (format == &kTiff)
                recipe.tiffOrientation = orientation;
            else if (format == &kHeif)
                recipe.heifOrientation = orientation;
            else
                recipe.exif = ExifTiff(orientation, "Cam");
            const DecodedPhoto photo = Read(Encoded(*format, recipe));
            const bool swap = OrientationSwapsSides(orientation);
            // These stop the test on wrong sides, before the loops ask for pixels that would lie
            // outside the picture.
            ASSERT_EQ(photo.picture.Width(), swap ? recipe.height : recipe.width);
            ASSERT_EQ(photo.picture.Height(), swap ? recipe.width : recipe.height);
            // Lossless pictures are compared at every pixel, as 1 / 2 starts the loops at 0. The
            // lossy one is sampled at 8, 24, 40 and so on, away from the colour edges at 16 and 32
            // where encoding blurs.
            const int step = format->lossless ? 1 : 16;
            for (int y = step / 2; y < recipe.height; y += step) {
                for (int x = step / 2; x < recipe.width; x += step) {
                    uint8_t want[4];
                    recipe.pixel(x, y, want);
                    const auto [u, v] = Upright(orientation, x, y, recipe.width, recipe.height);
                    // A tolerance of 40 cannot hide a wrong turn, because the plain colours use 20
                    // and 230, which are 210 apart.
                    EXPECT_TRUE(Near(photo.picture.PixelColor(u, v), ColorOf(want), format->lossless ? 0 : 40))
                        << "stored " << x << "," << y;
                }
            }
        }
    }
}

// TIFF is left out here, as its EXIF block is built from its tags and cannot be compared byte for
// byte with one put in.
TEST(PhotoReading, ProfileExifAndXmpAreKeptInTheJpegForm)
{
    const std::vector<uint8_t> profile = FakeIccProfile();
    const std::vector<uint8_t> exif = ExifTiff(1, "Cam");
    for (const Format* format : {&kPng, &kWebp, &kHeif}) {
        SCOPED_TRACE(Name(format->format));
        PhotoRecipe recipe;
        recipe.width = recipe.height = 16;
        recipe.icc = profile;
        recipe.exif = exif;
        recipe.xmp = kPacket;
        const std::vector<uint8_t> bytes = Encoded(*format, recipe);
        const DecodedPhoto photo = Read(bytes);
        EXPECT_EQ(photo.metadata.iccProfile, profile);
        EXPECT_EQ(photo.metadata.exif, Signed(kExif, exif));
        // Read alone, without the pixels, for names made before a run.
        EXPECT_EQ(ReadOtherPhotoExif(format->format, bytes.data(), bytes.size()), photo.metadata.exif);
        EXPECT_EQ(photo.metadata.xmp, Signed(kXmp, std::vector<uint8_t>(kPacket.begin(), kPacket.end())));
    }
}

TEST(PhotoReading, TiffTagsBecomeAnExifBlock)
{
    PhotoRecipe recipe;
    recipe.icc = FakeIccProfile();
    recipe.xmp = kPacket;
    recipe.tiffMake = "TiffCam";
    recipe.tiffOrientation = 6;
    const std::vector<uint8_t> iptc = PhotoshopResource(0x0404, IptcRecord("Harbour"));
    recipe.tiffPhotoshop = iptc;
    const std::vector<uint8_t> bytes = EncodeTiff(recipe);
    const DecodedPhoto photo = Read(bytes);
    // The TIFF holds the bare resource; reading must wrap it into the same block that a JPEG's
    // APP13 carries.
    EXPECT_EQ(photo.metadata.photoshop, MakePhotoshopBlock({iptc}));
    EXPECT_EQ(ReadOtherPhotoExif(PhotoFormat::Tiff, bytes.data(), bytes.size()), photo.metadata.exif);
    EXPECT_EQ(photo.metadata.iccProfile, recipe.icc);
    EXPECT_EQ(photo.metadata.xmp, Signed(kXmp, std::vector<uint8_t>(kPacket.begin(), kPacket.end())));
    const std::vector<uint8_t>& exif = photo.metadata.exif;
    // Guards the next check, which views the first six bytes without looking at the size.
    ASSERT_GT(exif.size(), kExif.size());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(exif.data()), 6), kExif);
    EXPECT_EQ(ExifOrientation(exif.data(), exif.size()), 6);
    const std::string text(exif.begin(), exif.end());
    EXPECT_NE(text.find("TiffCam"), std::string::npos);
    // The pixels' own tags stay with the TIFF: a block of a few tags, not the picture.
    EXPECT_LT(exif.size(), 200u);
}

TEST(PhotoReading, SamplesOfEveryKindBecomeEightBitColourOverWhite)
{
    struct Case {
        const Format* format;
        Kind kind;
        uint8_t red, green, blue, alpha;
        uint32_t expected;
    };
    // A gray over white comes to 255 * (1 - alpha / 255) for black ink: alpha 0 gives 255, alpha
    // 128 gives 127 and alpha 255 gives 0.
    const uint32_t white = 0xFFFFFF;
    for (const Case& c : {
             Case {&kPng, Kind::Rgb16, 10, 128, 250, 255, 10 + 256u * 128 + 65536u * 250},
             Case {&kTiff, Kind::Rgb16, 10, 128, 250, 255, 10 + 256u * 128 + 65536u * 250},
             Case {&kPng, Kind::Palette, 200, 30, 60, 255, 200 + 256u * 30 + 65536u * 60},
             Case {&kTiff, Kind::Palette, 200, 30, 60, 255, 200 + 256u * 30 + 65536u * 60},
             Case {&kPng, Kind::Rgba, 0, 0, 0, 0, white},
             Case {&kTiff, Kind::Rgba, 0, 0, 0, 0, white},
             Case {&kWebp, Kind::Rgba, 0, 0, 0, 0, white},
             Case {&kPng, Kind::Rgba, 0, 0, 0, 255, 0},
             Case {&kTiff, Kind::Rgba, 0, 0, 0, 255, 0},
             Case {&kWebp, Kind::Rgba, 0, 0, 0, 255, 0},
             // Half covered black over white: a middle gray (in linear light for PNG).
             Case {&kTiff, Kind::Rgba, 0, 0, 0, 128, 127 * 0x010101u},
             Case {&kWebp, Kind::Rgba, 0, 0, 0, 128, 127 * 0x010101u},
         }) {
        SCOPED_TRACE(Name(c.format->format) + " kind " + std::to_string(static_cast<int>(c.kind)));
        PhotoRecipe recipe;
        recipe.kind = c.kind;
        recipe.extra16 = 100; // low bits that 8-bit samples drop
        // The whole picture has one colour, so any pixel inside it would do for the check below.
        // The case is captured by reference, which holds because encoding ends within this pass of
        // the loop.
        recipe.pixel = [&](int, int, uint8_t* p) { p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = c.alpha; };
        const DecodedPhoto photo = Read(Encoded(*c.format, recipe));
        EXPECT_EQ(photo.picture.Layout(), PixelLayout::Rgb24);
        // One step of tolerance leaves room for rounding in the blend and in the reduction from 16
        // bits.
        EXPECT_TRUE(Near(photo.picture.PixelColor(3, 2), c.expected, 1)) << std::hex << photo.picture.PixelColor(3, 2);
    }
}

TEST(PhotoReading, GrayPhotosBecomeTheGrayLevelsOfAGrayJpeg)
{
    for (const Format* format : {&kPng, &kTiff}) {
        for (Kind kind : {Kind::Gray, Kind::Gray16, Kind::GrayAlpha}) {
            SCOPED_TRACE(Name(format->format) + " kind " + std::to_string(static_cast<int>(kind)));
            PhotoRecipe recipe;
            recipe.kind = kind;
            recipe.pixel = [](int x, int, uint8_t* p) { p[0] = x == 0 ? 0 : 255, p[3] = 255; };
            const DecodedPhoto photo = Read(Encoded(*format, recipe));
            ASSERT_EQ(photo.picture.Layout(), PixelLayout::Indexed8);
            // With 236 entries the 256 gray levels cannot each have their own, yet black and white
            // must still come out exactly. The colours are therefore checked through PixelColor
            // and not by index.
            EXPECT_EQ(photo.picture.Palette().size(), 236u);
            EXPECT_EQ(photo.picture.PixelColor(0, 1), 0u);
            EXPECT_EQ(photo.picture.PixelColor(5, 1), 0xFFFFFFu);
        }
    }
}

TEST(PhotoReading, OfSeveralPicturesTheFirstIsRead)
{
    PhotoRecipe recipe;
    recipe.secondPage = true;
    const DecodedPhoto photo = Read(EncodeTiff(recipe));
    // Only the top left pixel is compared; 40, 90, 160 is the first page's colour there.
    EXPECT_EQ(photo.picture.PixelColor(0, 0), 40 + 256u * 90 + 65536u * 160);
}

TEST(PhotoReading, DamagedAndOversizedFilesAreRefusedWithTheFormatsName)
{
    for (const Format* format : {&kPng, &kTiff, &kWebp, &kHeif}) {
        SCOPED_TRACE(Name(format->format));
        PhotoRecipe recipe;
        recipe.width = recipe.height = 64;
        recipe.pixel = Distinct;
        std::vector<uint8_t> bytes = Encoded(*format, recipe);
        // Cut short in the picture data, and cut down to a header.
        for (size_t keep : {bytes.size() * 2 / 3, size_t {20}}) {
            // The format is passed outright below, so the refusal has to come from that format's
            // own reader and not from a failed look at the first bytes.
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(keep));
            try {
                (void)ReadOtherPhoto(format->format, cut.data(), cut.size());
                ADD_FAILURE() << "read " << keep << " bytes without an error";
            } catch (const EPhotoFile& e) {
                // Searching backwards from position 0 can match only at the start, so this tests
                // that the message begins with the format's name.
                EXPECT_EQ(e.Message().rfind(Name(format->format) + " error: ", 0), 0u) << e.Message();
            }
        }
    }
    // A PNG header that promises 20000 x 20000 pixels, beyond the JPEG's limit.
    PhotoRecipe small;
    std::vector<uint8_t> png = EncodePng(small);
    // 0x4E20 is 20000, high byte first as PNG stores its numbers.
    const uint8_t side[4] = {0, 0, 0x4E, 0x20};
    // The width starts at byte 16, after the 8-byte signature and the chunk's 4-byte length and
    // 4-byte type; the height follows at 20.
    std::copy(side, side + 4, png.begin() + 16);
    std::copy(side, side + 4, png.begin() + 20);
    // The checksum covers the type and the 13 data bytes, 17 from byte 12 on, and is stored at 29.
    // It must be renewed, or the header could be refused as damaged before its size is looked at.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_THROW_MESSAGE((void)ReadPngPhoto(png.data(), png.size()), EPhotoFile,
        "PNG error: the picture is too large: 20000 x 20000 pixels (the limit is 268 megapixels)");
}

TEST(PhotoReading, HeifPicturesAreHeldToASquareOfTheLimitsArea)
{
    // libheif bounds sides, not areas, so every picture it reads, those only
    // it finds among them, is held to the square of the limit's area.
    PhotoRecipe recipe;
    recipe.width = 64;
    recipe.height = 64;
    recipe.pixel = Distinct;
    const std::vector<uint8_t> square = EncodeHeif(recipe);
    // The limit is 4096 pixels, whose square has sides of 64, so a picture exactly at the limit
    // still passes.
    EXPECT_EQ(ReadHeifPhoto(square.data(), square.size(), 64 * 64).picture.Width(), 64);
    recipe.width = 640;
    const std::vector<uint8_t> wide = EncodeHeif(recipe);
    // The area is just the limit of 40960 pixels, but its square root is about 202.4, cut to 202,
    // and the width of 640 exceeds that.
    EXPECT_THROW_MESSAGE((void)ReadHeifPhoto(wide.data(), wide.size(), 640 * 64), EPhotoFile,
        "HEIF error: the picture is too large: 640 x 64 pixels (the limit is 202 pixels a side)");
    EXPECT_EQ(ReadHeifPhoto(wide.data(), wide.size(), 640 * 640).picture.Width(), 640);
}

TEST(PhotoReading, LoadingTellsTheFormatAndKeepsNoStream)
{
    TJPEGImage jpeg;
    PhotoRecipe recipe;
    // Orientation 6 swaps the sides, so the width of 4 and height of 8 expected below show that
    // the picture is already upright after loading.
    recipe.exif = ExifTiff(6, "Cam");
    jpeg.LoadPhotoBytes(EncodePng(recipe));
    EXPECT_EQ(jpeg.SourceFormat(), PhotoFormat::Png);
    EXPECT_EQ(jpeg.State(), JpegState::Decoded);
    EXPECT_FALSE(jpeg.HasStream());
    EXPECT_EQ(jpeg.Width(), 4);
    EXPECT_EQ(jpeg.Height(), 8);
    // The text's fields find the camera as in a JPEG.
    EXPECT_EQ(ReadPhotoTags(jpeg.TagBytes().data(), jpeg.TagBytes().size()).make, "Cam");
    // Handed out and asked for again, the picture is read anew from the file.
    Bitmap picture;
    jpeg.DecodeJpegInto(picture);
    // In an upright picture 4 wide, (3, 0) is where orientation 6 puts the stored corner (0, 0).
    EXPECT_EQ(jpeg.Image().PixelColor(3, 0), picture.PixelColor(3, 0));

    EXPECT_THROW_MESSAGE(jpeg.LoadPhotoBytes({'G', 'I', 'F', '8', '9', 'a'}), EPhotoFile,
        "Unknown picture format: the file is no JPEG, PNG, TIFF, WebP or HEIF photo");
    // Empty input is no unknown format: loading accepts it and reports JPEG, and the error comes
    // only when decoding is asked for. The source format also shows that the earlier PNG is
    // forgotten.
    jpeg.LoadPhotoBytes({});
    EXPECT_EQ(jpeg.SourceFormat(), PhotoFormat::Jpeg);
    EXPECT_THROW_MESSAGE(jpeg.DecodeJpeg(), EJPEG, "JPEG error #41");
}
