// The photo's tags read from its bytes: the walk over the JPEG markers to the
// EXIF block, and the TIFF directories in it, in both byte orders; broken and
// hostile blocks give what can be read and never read outside the stream.

#include "engine/codec/PhotoTags.h"
#include "engine/codec/TiffTags.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vellumark;
using namespace vellumark::test;

namespace {

const CameraExifFixture kCanon {"Canon", "Canon EOS 5D Mark IV", "2023:07:14 18:42:07"};

std::vector<uint8_t> PhotoWith(std::vector<std::pair<int, std::vector<uint8_t>>> markers)
{
    JpegFixture f;
    f.width = 16;
    f.height = 8;
    f.markers = std::move(markers);
    return MakeJpeg(f);
}

PhotoTags Read(const std::vector<uint8_t>& bytes) { return ReadPhotoTags(bytes.data(), bytes.size()); }

// Offset of a text inside the block.
size_t Find(const std::vector<uint8_t>& block, const std::string& text)
{
    const auto it = std::search(block.begin(), block.end(), text.begin(), text.end());
    return static_cast<size_t>(it - block.begin());
}

} // namespace

TEST(PhotoTags, MakeModelAndDateInEitherByteOrder)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        CameraExifFixture exif = kCanon;
        exif.bigEndian = bigEndian;
        const PhotoTags tags = Read(PhotoWith({{JPEG_APP0 + 1, MakeCameraExif(exif)}}));
        EXPECT_EQ(tags.make, "Canon");
        EXPECT_EQ(tags.model, "Canon EOS 5D Mark IV");
        EXPECT_EQ(tags.dateTimeOriginal, "2023:07:14 18:42:07");
    }
    // Texts short enough to sit in the entry itself.
    const PhotoTags shortTexts = Read(PhotoWith({{JPEG_APP0 + 1, MakeCameraExif({"LG", "G7", ""})}}));
    EXPECT_EQ(shortTexts.make, "LG");
    EXPECT_EQ(shortTexts.model, "G7");
    EXPECT_EQ(shortTexts.dateTimeOriginal, "");
}

TEST(PhotoTags, TheFirstExifBlockBeforeTheScanCounts)
{
    const std::string xmpText = "http://ns.adobe.com/xap/1.0/";
    const std::vector<uint8_t> xmp(xmpText.begin(), xmpText.end());
    const CameraExifFixture nikon {"NIKON CORPORATION", "NIKON D850", ""};
    // Another APP1 block first, then two EXIF blocks: the first EXIF one is read.
    const PhotoTags tags = Read(PhotoWith(
        {{JPEG_APP0 + 1, xmp}, {JPEG_APP0 + 1, MakeCameraExif(nikon)}, {JPEG_APP0 + 1, MakeCameraExif(kCanon)}}));
    EXPECT_EQ(tags.make, "NIKON CORPORATION");

    // Fill bytes before a marker are allowed.
    std::vector<uint8_t> filled = PhotoWith({{JPEG_APP0 + 1, MakeCameraExif(kCanon)}});
    filled.insert(filled.begin() + 2, {0xFF, 0xFF});
    EXPECT_EQ(Read(filled).model, "Canon EOS 5D Mark IV");

    // An EXIF block after the first scan is image data, not a tag block.
    std::vector<uint8_t> late = PhotoWith({});
    const size_t scan = FindMarker(late, 0xDA);
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0, 0};
    const std::vector<uint8_t> exif = MakeCameraExif(kCanon);
    segment[2] = static_cast<uint8_t>((exif.size() + 2) >> 8);
    segment[3] = static_cast<uint8_t>(exif.size() + 2);
    segment.insert(segment.end(), exif.begin(), exif.end());
    late.insert(late.begin() + static_cast<ptrdiff_t>(scan) + 2, segment.begin(), segment.end());
    EXPECT_EQ(Read(late).make, "");
}

TEST(PhotoTags, BrokenStreamsAndBlocksGiveNoTagsAndReadNothingOutside)
{
    const std::vector<uint8_t> good = PhotoWith({{JPEG_APP0 + 1, MakeCameraExif(kCanon)}});
    const size_t app1 = FindMarker(good, 0xE1);
    const size_t tiff = app1 + 4 + 6; // after the marker, its length and "Exif\0\0"
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        bool makeKept; // IFD0 still reads
    };
    const Case cases[] = {
        {"cut inside the block", [&](std::vector<uint8_t>& b) { b.resize(app1 + 40); }, false},
        {"segment length past the end", [&](std::vector<uint8_t>& b) { b[app1 + 2] = 0xFF; }, false},
        {"segment length below 2", [&](std::vector<uint8_t>& b) { b[app1 + 2] = 0, b[app1 + 3] = 1; }, false},
        {"no start of image", [&](std::vector<uint8_t>& b) { b[1] = 0xD9; }, false},
        {"a stray byte where a marker goes", [&](std::vector<uint8_t>& b) { b.insert(b.begin() + 2, 0x00); }, false},
        {"unknown byte order", [&](std::vector<uint8_t>& b) { b[tiff] = 'X'; }, false},
        {"IFD0 offset past the block", [&](std::vector<uint8_t>& b) { b[tiff + 7] = 0x7F; }, false},
        {"entry count far beyond the block", [&](std::vector<uint8_t>& b) { b[tiff + 8] = 0xFF, b[tiff + 9] = 0xFF; },
            true},
        {"model text offset past the block", [&](std::vector<uint8_t>& b) { b[tiff + 8 + 2 + 12 + 8 + 3] = 0x7F; },
            true},
        {"EXIF directory offset past the block", [&](std::vector<uint8_t>& b) { b[tiff + 8 + 2 + 24 + 8 + 3] = 0x7F; },
            true},
        {"make stored as another type", [&](std::vector<uint8_t>& b) { b[tiff + 8 + 2 + 2] = 7; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        // Read from a copy of exactly that size, so that a read past it shows
        // under the sanitizers.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const PhotoTags tags = ReadPhotoTags(exact.get(), bytes.size());
        EXPECT_EQ(tags.make, c.makeKept ? "Canon" : "");
    }
    EXPECT_EQ(ReadPhotoTags(nullptr, 0).make, "");
}

TEST(PhotoTags, AnUnterminatedTextEndsAtItsCount)
{
    std::vector<uint8_t> block = MakeCameraExif(kCanon);
    // "Canon\0" becomes "CanonX": six bytes of text without a NUL.
    block[Find(block, "Canon") + 5] = 'X';
    const TiffTags tags(block.data(), block.size());
    ASSERT_TRUE(tags.FirstDirectory());
    EXPECT_EQ(tags.Text(*tags.FirstDirectory(), kTagMake), "CanonX");
    EXPECT_EQ(tags.Number(*tags.FirstDirectory(), kTagOrientation), std::nullopt);
}
