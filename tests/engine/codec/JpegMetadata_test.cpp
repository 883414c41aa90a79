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

// Loads, decodes and encodes a stream as a save of the engine does.
std::vector<uint8_t> RoundTripBytes(
    const std::vector<uint8_t>& jpeg, const MetadataChoices& choices = {}, int grayscale = 0)
{
    TempDir dir;
    WriteBytes(dir.File("in.jpg"), jpeg);
    TJPEGImage j;
    j.LoadJpegFile(dir.File("in.jpg"));
    const Bitmap picture = j.DecodeJpeg();
    j.SetGrayscale(grayscale);
    j.SetMetadataChoices(choices);
    j.ReplaceImage(picture);
    j.EncodeJpeg();
    return j.Stream();
}

std::vector<uint8_t> RoundTrip(const JpegFixture& f, const MetadataChoices& choices = {}, int grayscale = 0)
{
    return RoundTripBytes(MakeJpeg(f), choices, grayscale);
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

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
    // IFD0 past the block; a packet that does not parse whole; Photoshop resources without IPTC.
    f.markers.push_back({kApp1, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0, 0, 0}});
    f.markers.push_back({kApp1, MakeXmp(" exif:GPSLatitude=\"51")});
    f.markers.push_back({kApp13, MakePhotoshopBlock({PhotoshopResource(0x040C, {1, 2, 3, 4})})});
    EXPECT_EQ(Codes(RoundTrip(f, {true, true, false})), (std::vector<int> {kApp0}));
    EXPECT_EQ(Codes(RoundTrip(f, {true, false, false})), (std::vector<int> {kApp0}));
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

// Every kind of picture a camera or an editor leaves in a photo's blocks,
// made here, and none of it in the output's bytes.
TEST(JpegMetadata, KeptInformationCarriesNoPictureOfThePhoto)
{
    const std::vector<uint8_t> preview = PreviewJpeg(1), thumbnail = PreviewJpeg(2), depth = PreviewJpeg(3),
                               photoshop = PreviewJpeg(4), second = PreviewJpeg(5);
    auto base64 = [](const std::vector<uint8_t>& bytes) {
        static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            const uint32_t n = uint32_t(bytes[i]) << 16 | uint32_t(i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8 |
                uint32_t(i + 2 < bytes.size() ? bytes[i + 2] : 0);
            for (int k = 0; k < 4; ++k)
                out += i * 4 / 3 + size_t(k) <= bytes.size() * 4 / 3 ? kDigits[n >> (18 - 6 * k) & 63] : '=';
        }
        return out;
    };
    // A Nikon maker note: its own TIFF, the preview IFD, the preview inside.
    ExifFixture exif;
    exif.orientation = 1;
    exif.make = "NIKON CORPORATION";
    exif.makerNote = [&](const NotePlace&) {
        std::vector<uint8_t> note = Bytes(std::string("Nikon\0\x02\x10\0\0MM\0\x2A\0\0\0\x08", 18));
        const std::vector<uint8_t> main = MakeIfd(true, 8, {{0x0011, 4, 1, Bytes32(true, 26)}});
        const std::vector<uint8_t> sub = MakeIfd(
            true, 26, {{0x0201, 4, 1, Bytes32(true, 56)}, {0x0202, 4, 1, Bytes32(true, uint32_t(preview.size()))}});
        for (const auto& part : {main, sub, preview})
            note.insert(note.end(), part.begin(), part.end());
        return note;
    };
    JpegFixture f = Halves();
    f.markers.push_back({kApp1, MakeExif(exif).app1});
    f.markers.push_back({kApp1,
        MakeXmp(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\""
                " xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\"0123456789ABCDEF\"",
            "<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\"><xmpGImg:image>" + base64(thumbnail) +
                "</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>\n")});
    // Extended XMP with Google's depth map, in a block of its own.
    const std::string extension = std::string("http://ns.adobe.com/xmp/extension/\0", 35) + "0123456789ABCDEF" +
        std::string("\0\0\x10\0\0\0\0\0", 8) +
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf="
        "\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description xmlns:GDepth=\"http://ns.google.com/"
        "photos/1.0/depthmap/\" GDepth:Data=\"" +
        base64(depth) + "\"/></rdf:RDF></x:xmpmeta>";
    f.markers.push_back({kApp1, Bytes(extension)});
    f.markers.push_back({kApp13,
        MakePhotoshopBlock({PhotoshopResource(0x040C, photoshop), PhotoshopResource(0x0409, photoshop),
            PhotoshopResource(0x0404, IptcRecord("Pier"))})});
    // The second picture of an MPF file follows the first one's end.
    f.markers.push_back({kApp2, Bytes(std::string("MPF\0MM\0\x2A\0\0\0\x08", 12))});
    std::vector<uint8_t> source = MakeJpeg(f);
    source.insert(source.end(), second.begin(), second.end());
    const std::vector<uint8_t> sourceXmp = f.markers[1].second;
    ASSERT_NE(Find(std::vector<uint8_t>(source.begin() + 2, source.end()), {0xFF, 0xD8, 0xFF}), std::string::npos);

    for (bool dropLocation : {false, true}) {
        SCOPED_TRACE(dropLocation ? "without location" : "with location");
        const std::vector<uint8_t> out = RoundTripBytes(source, {true, dropLocation, false});
        // The output's own start of image is its only one.
        EXPECT_EQ(Find(std::vector<uint8_t>(out.begin() + 2, out.end()), {0xFF, 0xD8, 0xFF}), std::string::npos);
        for (const auto& picture : {preview, thumbnail, depth, photoshop, second})
            EXPECT_EQ(Find(out, {picture.end() - 40, picture.end() - 2}), std::string::npos);
        const std::string text(out.begin(), out.end());
        EXPECT_EQ(text.find("/9j/"), std::string::npos);
        EXPECT_EQ(text.find("HasExtendedXMP"), std::string::npos);
        EXPECT_EQ(text.find("MPF"), std::string::npos);
        // What is not a picture stays: the maker note without its preview, the caption.
        EXPECT_EQ(text.find("Nikon") != std::string::npos, !dropLocation);
        EXPECT_NE(text.find("Pier"), std::string::npos);
    }
}

// Each place an output could say where the photo was taken, under another
// prefix, in a vendor's namespace, as a place name, in the maker note.
TEST(JpegMetadata, WithoutTheLocationNothingSaysWhere)
{
    ExifFixture exif;
    exif.orientation = 1;
    exif.makerNote = [](const NotePlace&) { return Bytes(std::string("VMNote\0\0Brighton, West Pier\0", 29)); };
    const ExifBlock block = MakeExif(exif);
    JpegFixture f = Halves();
    f.markers.push_back({kApp1, block.app1});
    f.markers.push_back({kApp1,
        MakeXmp(" xmlns:e=\"http://ns.adobe.com/exif/1.0/\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\""
                " xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" e:GPSLatitude=\"51,30.4372N\""
                " drone-dji:GpsLatitude=\"+51.50722\" drone-dji:GpsLongtitude=\"-0.12750\" photoshop:City=\"Brighton\"",
            "<e:GPSLongitude>0,7.6W</e:GPSLongitude>\n")});
    std::vector<uint8_t> record = IptcRecord("Pier");
    for (uint8_t b : std::vector<uint8_t> {0x1C, 0x02, 90, 0, 8, 'B', 'r', 'i', 'g', 'h', 't', 'o', 'n'})
        record.push_back(b);
    f.markers.push_back({kApp13, MakePhotoshopBlock({PhotoshopResource(0x0404, record)})});

    const std::vector<uint8_t> kept = RoundTrip(f, {true, false, false});
    const std::vector<uint8_t> out = RoundTrip(f, {true, true, false});
    const std::string keptText(kept.begin(), kept.end()), text(out.begin(), out.end());
    for (const char* where : {"Brighton", "51,30", "+51.50722", "-0.12750", "0,7.6W"}) {
        EXPECT_NE(keptText.find(where), std::string::npos) << where;
        EXPECT_EQ(text.find(where), std::string::npos) << where;
    }
    EXPECT_EQ(Find(out, block.latitude), std::string::npos);
    // The rest stays: the caption, the date taken.
    EXPECT_NE(text.find("Pier"), std::string::npos);
    EXPECT_NE(text.find("2024:05:01 10:20:30"), std::string::npos);
}

// Canon counts the offset of its decision data from the file's start; the
// block lies elsewhere in the output, and the offset must follow it.
TEST(JpegMetadata, CanonDecisionDataStaysWhereItsOffsetSays)
{
    const std::vector<uint8_t> decision = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'O', 'D', 'D', 0};
    // Before the EXIF block in the source: the JFIF header and a comment of 10 bytes.
    const size_t sourceAt = 20 + 4 + 10 + 4;
    ExifFixture exif;
    exif.orientation = 1;
    exif.make = "Canon";
    exif.makerNote = [&](const NotePlace& p) {
        const uint32_t dataAt = uint32_t(sourceAt + 6 + p.noteAt + 2 + 12 + 4);
        std::vector<uint8_t> note = MakeIfd(false, p.noteAt, {{0x0083, 4, 1, Bytes32(false, dataAt)}});
        note.insert(note.end(), decision.begin(), decision.end());
        return note;
    };
    JpegFixture f = Halves();
    f.markers.push_back({JPEG_COM, Bytes("a comment!")});
    f.markers.push_back({kApp1, MakeExif(exif).app1});
    const std::vector<uint8_t> source = MakeJpeg(f);
    ASSERT_EQ(Find(source, f.markers[1].second), sourceAt);
    auto decisionAt = [&](const std::vector<uint8_t>& jpeg) {
        const std::vector<uint8_t> payload = MarkerPayload(jpeg, kApp1, kExif);
        const size_t tiffAt = Find(jpeg, payload) + 6;
        const std::vector<uint8_t> odd = {0x83, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00};
        const size_t entry = Find(payload, odd);
        if (entry == std::string::npos)
            return std::string::npos;
        const size_t value = payload[entry + 8] | payload[entry + 9] << 8 | payload[entry + 10] << 16 |
            size_t(payload[entry + 11]) << 24;
        return value >= tiffAt ? value : std::string::npos;
    };
    ASSERT_EQ(std::vector<uint8_t>(source.begin() + ptrdiff_t(decisionAt(source)),
                  source.begin() + ptrdiff_t(decisionAt(source) + decision.size())),
        decision);
    const std::vector<uint8_t> out = RoundTripBytes(source, {true, false, false});
    const size_t at = decisionAt(out);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LE(at + decision.size(), out.size());
    EXPECT_EQ(
        std::vector<uint8_t>(out.begin() + ptrdiff_t(at), out.begin() + ptrdiff_t(at + decision.size())), decision);
}

TEST(JpegMetadata, AProfileChunkGivenTwiceAlikeCountsOnce)
{
    JpegFixture f;
    f.iccProfile = MakeIccProfile("RGB ", 150000);
    const std::vector<uint8_t> source = MakeJpeg(f);
    // The second of the three chunks, repeated right after itself.
    std::vector<size_t> chunks;
    for (size_t at = 0; at + 4 < source.size(); ++at) {
        if (source[at] == 0xFF && source[at + 1] == kApp2 && source[at + 4] == 'I')
            chunks.push_back(at);
    }
    ASSERT_EQ(chunks.size(), 3u);
    const size_t length = size_t(source[chunks[1] + 2]) << 8 | source[chunks[1] + 3];
    const std::vector<uint8_t> chunk(
        source.begin() + ptrdiff_t(chunks[1]), source.begin() + ptrdiff_t(chunks[1] + 2 + length));
    std::vector<uint8_t> repeated = source;
    repeated.insert(repeated.begin() + ptrdiff_t(chunks[2]), chunk.begin(), chunk.end());
    EXPECT_EQ(IccProfileOf(RoundTripBytes(repeated)), f.iccProfile);
    // Two different chunks under one number: which one belongs cannot be told.
    std::vector<uint8_t> conflicting = source;
    std::vector<uint8_t> other = chunk;
    other[100] ^= 0xFF;
    conflicting.insert(conflicting.begin() + ptrdiff_t(chunks[2]), other.begin(), other.end());
    EXPECT_EQ(IccProfileOf(RoundTripBytes(conflicting)), std::vector<uint8_t> {});
}

TEST(JpegMetadata, ADamagedFirstExifBlockGivesWayToTheNext)
{
    ExifFixture exif;
    exif.orientation = 1;
    exif.thumbnail = false;
    const ExifBlock valid = MakeExif(exif);
    JpegFixture f = Halves();
    f.markers.push_back({kApp1, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0, 0, 0}});
    f.markers.push_back({kApp1, valid.app1});
    const std::vector<uint8_t> out = RoundTrip(f, {true, false, false});
    EXPECT_EQ(MarkerPayload(out, kApp1, kExif), valid.app1);
}
