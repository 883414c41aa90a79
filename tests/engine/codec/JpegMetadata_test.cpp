// The codec and the source's metadata: what decoding keeps, what an encoding
// writes after the JFIF header, and that nothing changes without any.

#include "engine/codec/JpegMetadata.h"

#include "engine/codec/ExifEditing.h"
#include "engine/codec/ExifOrientation.h"
#include "engine/codec/JpegImage.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

using namespace vellumark;
using namespace vellumark::test;

namespace {

constexpr int kApp0 = JPEG_APP0, kApp1 = JPEG_APP0 + 1, kApp2 = JPEG_APP0 + 2, kApp13 = JPEG_APP0 + 13;
const std::string kExif("Exif\0", 5);
const std::string kXmp = "http://ns.adobe.com/xap/1.0/";
const std::string kPhotoshop = "Photoshop 3.0";

// 32 x 16 pixels: the left half red, the right half blue.
JpegFixture Halves()
{
    JpegFixture f;
    f.width = 32;
    f.height = 16;
    f.pixel = [](int x, int, uint8_t* p) {
        p[0] = x < 16 ? 255 : 0;
        p[1] = 0;
        p[2] = x < 16 ? 0 : 255;
    };
    return f;
}

JpegFixture WithEverything(JpegFixture f, const ExifBlock& exif)
{
    f.markers.push_back({kApp1, exif.app1});
    f.markers.push_back(
        {kApp1, MakeXmp(" tiff:Orientation=\"6\" exif:GPSLatitude=\"51,30N\" dc:format=\"image/jpeg\"")});
    f.markers.push_back({kApp13, MakePhotoshopBlock({PhotoshopResource(0x0404, IptcRecord("Pier"))})});
    f.iccProfile = MakeIccProfile("RGB ");
    return f;
}

// Loads, decodes and encodes the fixture as a save of the engine does.
std::vector<uint8_t> RoundTrip(const JpegFixture& f, const MetadataChoices& choices = {}, int grayscale = 0)
{
    TempDir dir;
    WriteJpeg(dir.File("in.jpg"), f);
    TJPEGImage j;
    j.LoadJpegFile(dir.File("in.jpg"));
    const Bitmap picture = j.DecodeJpeg();
    j.SetGrayscale(grayscale);
    j.SetMetadataChoices(choices);
    j.ReplaceImage(picture);
    j.EncodeJpeg();
    return j.Stream();
}

std::vector<int> Codes(const std::vector<uint8_t>& jpeg)
{
    std::vector<int> codes;
    for (const auto& [code, payload] : MarkersOf(jpeg)) {
        if (code >= kApp0 && code <= kApp0 + 15)
            codes.push_back(code);
    }
    return codes;
}

} // namespace

TEST(JpegMetadata, ColourProfileGoesOnWhenItDescribesTheOutput)
{
    struct Case {
        int components;
        const char* space;
        int grayscale;
        bool kept;
    };
    const Case cases[] = {
        {3, "RGB ", 0, true},
        {3, "RGB ", 1, false},
        {3, "RGB ", 255, false},
        {1, "GRAY", 1, true},
        {1, "GRAY", 0, false},
        {3, "CMYK", 0, false},
        {3, "Lab ", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.components << " components, " << c.space << ", Grayscale " << c.grayscale);
        JpegFixture f;
        f.components = c.components;
        f.iccProfile = MakeIccProfile(c.space);
        const std::vector<uint8_t> out = RoundTrip(f, {}, c.grayscale);
        EXPECT_EQ(IccProfileOf(out), c.kept ? f.iccProfile : std::vector<uint8_t> {});
        // Apart from the profile's chunks, the output is the one made without a profile.
        f.iccProfile.clear();
        EXPECT_EQ(WithoutMarkers(out, kApp2), RoundTrip(f, {}, c.grayscale));
    }
}

TEST(JpegMetadata, ProfileLargerThanOneMarkerComesBackWhole)
{
    JpegFixture f;
    f.iccProfile = MakeIccProfile("RGB ", 150000);
    const std::vector<uint8_t> out = RoundTrip(f);
    EXPECT_EQ(IccProfileOf(out), f.iccProfile);
    EXPECT_EQ(Codes(out), (std::vector<int> {kApp0, kApp2, kApp2, kApp2}));
    // A profile too short for its header describes nothing.
    f.iccProfile.resize(100);
    EXPECT_EQ(IccProfileOf(RoundTrip(f)), std::vector<uint8_t> {});
}

TEST(JpegMetadata, WithoutTheChoiceOnlyTheProfileGoesOn)
{
    ExifFixture orientationOnly;
    orientationOnly.gps = false;
    orientationOnly.thumbnail = false;
    JpegFixture bare = Halves();
    bare.markers.push_back({kApp1, MakeExif(orientationOnly).app1});
    const JpegFixture marked = WithEverything(Halves(), MakeExif({}));

    const std::vector<uint8_t> out = RoundTrip(marked);
    EXPECT_EQ(Codes(out), (std::vector<int> {kApp0, kApp2}));
    // The same orientation turns the same picture: apart from the profile,
    // the output is the one of a source without any of it.
    EXPECT_EQ(WithoutMarkers(out, kApp2), RoundTrip(bare));
    // Asking to keep what a source does not have changes nothing.
    EXPECT_EQ(RoundTrip(Halves(), {true, true, true}), RoundTrip(Halves()));
}

TEST(JpegMetadata, KeptInformationIsUprightWithoutThumbnailAndWithoutLocationOnRequest)
{
    const ExifBlock exif = MakeExif({});
    const JpegFixture source = WithEverything(Halves(), exif);
    const std::vector<uint8_t> sourceIptc = source.markers[2].second;
    for (bool dropLocation : {false, true}) {
        for (int grayscale : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                << (dropLocation ? "without location" : "with location") << ", Grayscale " << grayscale);
            const std::vector<uint8_t> out = RoundTrip(source, {true, dropLocation, false}, grayscale);
            // JFIF first, the information after it; the RGB profile only on colour output.
            const std::vector<int> codes = grayscale ? std::vector<int> {kApp0, kApp1, kApp1, kApp13}
                                                     : std::vector<int> {kApp0, kApp1, kApp1, kApp2, kApp13};
            EXPECT_EQ(Codes(out), codes);

            const std::vector<uint8_t> outExif = MarkerPayload(out, kApp1, kExif);
            ASSERT_FALSE(outExif.empty());
            EXPECT_EQ(ExifOrientation(outExif.data(), outExif.size()), 1);
            EXPECT_EQ(Find(outExif, exif.thumbnail), std::string::npos);
            EXPECT_EQ(Find(outExif, {0xFF, 0xD8, 0xFF}), std::string::npos);
            EXPECT_EQ(Find(outExif, exif.latitude) != std::string::npos, !dropLocation);
            EXPECT_EQ(Find(outExif, exif.values[1].second), exif.values[1].first + 6); // the date taken

            const std::vector<uint8_t> xmp = MarkerPayload(out, kApp1, kXmp);
            const std::string xmpText(xmp.begin(), xmp.end());
            EXPECT_NE(xmpText.find("tiff:Orientation=\"1\""), std::string::npos);
            EXPECT_EQ(xmpText.find("GPSLatitude") != std::string::npos, !dropLocation);
            EXPECT_EQ(MarkerPayload(out, kApp13, kPhotoshop), sourceIptc);

            // The picture is written upright and says so: decoded again it is
            // not turned a second time. Orientation 6 brings the left half on top.
            TempDir dir;
            WriteBytes(dir.File("out.jpg"), out);
            TJPEGImage again;
            again.LoadJpegFile(dir.File("out.jpg"));
            const Bitmap& upright = again.DecodeJpeg();
            ASSERT_EQ(upright.Width(), 16);
            ASSERT_EQ(upright.Height(), 32);
            if (!grayscale) {
                EXPECT_GT(upright.PixelColor(8, 2) & 0xFF, 200u);
                EXPECT_GT(upright.PixelColor(8, 29) >> 16 & 0xFF, 200u);
            }
            // The pixels are encoded exactly as without the information.
            EXPECT_EQ(WithoutMarkers(WithoutMarkers(WithoutMarkers(out, kApp1), kApp2), kApp13),
                WithoutMarkers(RoundTrip(source, {}, grayscale), kApp2));
        }
    }
}

TEST(JpegMetadata, BlocksThatCannotBeEditedAreLeftOut)
{
    JpegFixture f = Halves();
    // IFD0 past the block; a location that cannot be cut out; Photoshop resources without IPTC.
    f.markers.push_back({kApp1, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0, 0, 0}});
    f.markers.push_back({kApp1, MakeXmp(" exif:GPSLatitude=\"51")});
    f.markers.push_back({kApp13, MakePhotoshopBlock({PhotoshopResource(0x040C, {1, 2, 3, 4})})});
    EXPECT_EQ(Codes(RoundTrip(f, {true, true, false})), (std::vector<int> {kApp0}));
    EXPECT_EQ(Codes(RoundTrip(f, {true, false, false})), (std::vector<int> {kApp0, kApp1}));
}

TEST(JpegMetadata, LoadingKeepsItThroughReplaceImageAndTheNextLoadDropsIt)
{
    TempDir dir;
    const JpegFixture marked = WithEverything(Halves(), MakeExif({}));
    WriteJpeg(dir.File("marked.jpg"), marked);
    WriteJpeg(dir.File("plain.jpg"), Halves());

    TJPEGImage j;
    j.LoadJpegFile(dir.File("marked.jpg"));
    // The header read at load keeps the blocks; decoding changes nothing of them.
    EXPECT_EQ(j.Metadata().iccProfile, marked.iccProfile);
    const JpegMetadata atLoad = j.Metadata();
    const Bitmap picture = j.DecodeJpeg();
    EXPECT_EQ(j.Metadata(), atLoad);
    EXPECT_EQ(j.Metadata().iccProfile, marked.iccProfile);
    EXPECT_EQ(j.Metadata().exif, marked.markers[0].second);
    EXPECT_EQ(j.Metadata().xmp, marked.markers[1].second);
    EXPECT_EQ(j.Metadata().photoshop, marked.markers[2].second);
    const JpegMetadata kept = j.Metadata();
    j.ReplaceImage(picture);
    EXPECT_EQ(j.Metadata(), kept);

    j.LoadJpegFile(dir.File("plain.jpg"));
    EXPECT_EQ(j.Metadata(), JpegMetadata {});
    j.DecodeJpeg();
    EXPECT_EQ(j.Metadata(), JpegMetadata {});
}
