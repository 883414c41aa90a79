/*
 * Exercises TJPEGImage, the object that loads, decodes, holds, replaces and encodes one JPEG,
 * often by comparing its results with libjpeg called directly. Fixtures build small streams, sound
 * or damaged; the object takes them through load, decode, ReplaceImage and encode or save, and
 * helpers read the result back as header fields, marker lists, pixel bytes or colour names. The
 * order of calls matters: ReplaceImage drops the loaded stream, encoding makes a new one, and
 * errors come out at load or at decode depending on what is wrong. KindOf and ErrorOf turn
 * exceptions into text that a test can compare.
 */
#include "base/Errors.h"
#include "engine/codec/ExifOrientation.h"
#include "engine/codec/JpegImage.h"
#include "engine/codec/JpegLimits.h"
#include "tests/support/BareJpeg.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>

#include <jpeglib.h>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// ---- helpers that read streams with libjpeg itself -------------------------

// What a stream's header says, read with the library's defaults.
struct HeaderInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    bool baseline = false; // an SOF0 frame
    bool jfif = false;
    int densityUnit = -1;
    int xDensity = 0;
    int yDensity = 0;
    std::vector<int> markers; // every marker before the first scan
    std::vector<std::vector<uint16_t>> quantTables;
};

std::vector<int> MarkersBeforeScan(const std::vector<uint8_t>& s)
{
    // Walks the stream segment by segment from byte 2, just after the start marker. A segment is
    // 0xFF, the marker and a big-endian length that counts its own two bytes but not the marker's,
    // hence the 2 added: a table segment of length 0x0043 = 67 takes 69 bytes. The scan marker
    // goes into the list and ends the walk, because the entropy-coded data after it has no segment
    // lengths. A byte other than 0xFF where a marker should be, or fewer than four bytes left,
    // ends it too.
    std::vector<int> markers;
    size_t i = 2;
    while (i + 4 <= s.size() && s[i] == 0xFF) {
        const int marker = s[i + 1];
        markers.push_back(marker);
        if (marker == 0xDA)
            break;
        i += 2 + (static_cast<size_t>(s[i + 2]) << 8 | s[i + 3]);
    }
    return markers;
}

HeaderInfo ReadHeader(const std::vector<uint8_t>& stream)
{
    // Two passes over the same bytes: libjpeg gives the fields, and MarkersBeforeScan the list of
    // segments. baseline comes from an SOF0 marker in that list, since progressive being false
    // would also hold for other sequential frames.
    HeaderInfo h;
    barejpeg::Decompress(stream, "header not readable", [&](jpeg_decompress_struct& cinfo) {
        jpeg_read_header(&cinfo, TRUE);
        h.width = static_cast<int>(cinfo.image_width);
        h.height = static_cast<int>(cinfo.image_height);
        h.components = cinfo.num_components;
        h.progressive = cinfo.progressive_mode;
        h.jfif = cinfo.saw_JFIF_marker;
        h.densityUnit = cinfo.density_unit;
        h.xDensity = cinfo.X_density;
        h.yDensity = cinfo.Y_density;
        // Unused table slots are null and skipped. The 64 values are copied because the tables
        // belong to the decompressor.
        for (auto* table : cinfo.quant_tbl_ptrs) {
            if (table)
                h.quantTables.emplace_back(table->quantval, table->quantval + DCTSIZE2);
        }
    });
    h.markers = MarkersBeforeScan(stream);
    h.baseline = std::find(h.markers.begin(), h.markers.end(), 0xC0) != h.markers.end();
    return h;
}

// The reference: what libjpeg-turbo writes for these pixels when called bare.
std::vector<uint8_t> BareEncode(const Bitmap& rgb, int quality, bool grayscale, bool progressive)
{
    return barejpeg::Compress("reference encode failed", [&](jpeg_compress_struct& cinfo) {
        cinfo.image_width = static_cast<JDIMENSION>(rgb.Width());
        cinfo.image_height = static_cast<JDIMENSION>(rgb.Height());
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // jpeg_set_defaults needs in_color_space and overwrites the other settings, so quality and
        // colour space come after it. jpeg_simple_progression builds its scan script from the
        // components chosen by then; called before jpeg_set_colorspace, it would script three
        // components for a one-component file.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        if (grayscale)
            jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
        if (progressive)
            jpeg_simple_progression(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row[1] = {const_cast<uint8_t*>(rgb.Row(static_cast<int>(cinfo.next_scanline)))};
            jpeg_write_scanlines(&cinfo, row, 1);
        }
        jpeg_finish_compress(&cinfo);
    }).Bytes();
}

// Every pixel byte of a picture, row by row without the padding: a copy that
// nothing done to the picture afterwards can change.
std::vector<uint8_t> PixelBytes(const Bitmap& picture)
{
    std::vector<uint8_t> bytes;
    // A row may be followed by padding, so only the pixel bytes are taken: 48 for 16 pixels of
    // Rgb24.
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.BytesPerPixel());
    for (int y = 0; y < picture.Height(); ++y)
        bytes.insert(bytes.end(), picture.Row(y), picture.Row(y) + rowBytes);
    return bytes;
}

// ---- fixtures --------------------------------------------------------------

std::vector<uint8_t> SmallJpeg(int components = 3)
{
    JpegFixture f;
    f.width = 16;
    f.height = 16;
    f.components = components;
    return MakeJpeg(f);
}

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// 32 x 16 pixels in four flat quarters: red, green / blue, white.
JpegFixture QuarterFixture()
{
    // Four different corner colours give each of the eight orientations its own arrangement, and
    // the unequal sides show whether width and height were swapped. The colour index is 2 for the
    // lower half plus 1 for the right half: (20, 12) gives 3, white. Tests look at least one pixel
    // inside a quarter, because JPEG smears colour across borders.
    JpegFixture f;
    f.width = 32;
    f.height = 16;
    f.quality = 100;
    f.pixel = [](int x, int y, uint8_t* p) {
        const bool right = x >= 16, bottom = y >= 8;
        const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        std::memcpy(p, colours[(bottom ? 2 : 0) + (right ? 1 : 0)], 3);
    };
    return f;
}

// The packed colour holds red in the low byte, then green, then blue, so 0x0000FF is red. A
// channel counts as high above 200 and as low below 60, which leaves room for coding loss; a value
// in between gives "other" and fails the comparison.
const char* ColourName(uint32_t c)
{
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    auto high = [](int v) { return v > 200; };
    auto low = [](int v) { return v < 60; };
    if (high(r) && low(g) && low(b))
        return "red";
    if (low(r) && high(g) && low(b))
        return "green";
    if (low(r) && low(g) && high(b))
        return "blue";
    if (high(r) && high(g) && high(b))
        return "white";
    return "other";
}

// An APP1 EXIF block holding only IFD0 with one Orientation entry.
std::vector<uint8_t> ExifWithOrientation(int orientation, bool bigEndian)
{
    // The block is 44 bytes: the 6-byte EXIF signature, an 8-byte TIFF header, the entry count,
    // two 12-byte entries and the next-IFD offset. Offsets count from the TIFF header, so IFD0 at
    // 8 starts at byte 14, and the Orientation entry takes bytes 28 to 39. The test with broken
    // blocks relies on these positions.
    std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](unsigned v) {
        if (bigEndian) {
            b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v));
        } else {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    auto u32 = [&](unsigned v) {
        if (bigEndian) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    u16(42);
    u32(8);
    u16(2); // two entries
    u16(0x010F), u16(2), u32(4), u32(0x0041424Bu); // Make "KBA" inline, before the one we want
    // A 16-bit value sits at the start of the four-byte value field in both byte orders, with the
    // rest zero. Written with u32, a big-endian 6 would be 00 00 00 06 and read back as 0.
    u16(0x0112), u16(3), u32(1), u16(static_cast<unsigned>(orientation)), u16(0);
    u32(0); // no next IFD
    return b;
}

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no error)";
}

template <typename Kind> std::string KindOf(const std::function<void()>& action)
{
    // The handler for Kind has to come before the one for Exception, because the first match wins
    // and the base class would take it. Another kind of error comes back with a prefix, so
    // comparing the text also checks the type.
    try {
        action();
    } catch (const Kind& e) {
        return e.Message();
    } catch (const Exception& e) {
        return "wrong kind: " + e.Message();
    }
    return "(no error)";
}

// ---- the object and its states ---------------------------------------------

TEST(JpegImage, NewObjectHasDefaultsAndOptionsKeepTheLowByte)
{
    // The six options are stored as bytes, so the setters keep the value modulo 256: 300 becomes
    // 300 - 256 = 44, 259 becomes 3, -1 becomes 255 and -2 becomes 254. Out-of-range values raise
    // no error, and setting options leaves the state at New.
    TJPEGImage j;
    EXPECT_EQ(j.State(), JpegState::New);
    EXPECT_FALSE(j.HasStream());
    EXPECT_FALSE(j.HasImage());
    EXPECT_EQ(j.CompressionQuality(), 90);
    EXPECT_EQ(j.Grayscale(), 0);
    EXPECT_EQ(j.ProgressiveEncoding(), 0);
    EXPECT_EQ(j.PixelFormat(), 0);
    EXPECT_EQ(j.Performance(), 0);
    EXPECT_EQ(j.ProgressiveDisplay(), 0);
    EXPECT_EQ(TJPEGImage(1).PixelFormat(), 1);
    EXPECT_EQ(TJPEGImage::DefaultPixelFormatForDepth(8), 1);
    EXPECT_EQ(TJPEGImage::DefaultPixelFormatForDepth(16), 0);

    j.SetGrayscale(-1);
    j.SetProgressiveEncoding(256 + 3);
    j.SetCompressionQuality(300);
    j.SetPixelFormat(-1);
    j.SetPerformance(257);
    j.SetProgressiveDisplay(-2);
    EXPECT_EQ(j.Grayscale(), 255);
    EXPECT_EQ(j.ProgressiveEncoding(), 3);
    EXPECT_EQ(j.CompressionQuality(), 44);
    EXPECT_EQ(j.PixelFormat(), 255);
    EXPECT_EQ(j.Performance(), 1);
    EXPECT_EQ(j.ProgressiveDisplay(), 254);
    EXPECT_EQ(j.State(), JpegState::New);
}

TEST(JpegImage, WalksThroughItsStates)
{
    // Load keeps the bytes, decode adds the image, ReplaceImage swaps the image and drops the
    // stream, and a save encodes a new stream. The default fixture is 64 x 48, which is where the
    // sizes below come from.
    TempDir dir;
    const std::string source = dir.File("a.jpg");
    WriteJpeg(source, JpegFixture {});
    TJPEGImage j;
    j.LoadJpegFile(source);
    EXPECT_EQ(j.State(), JpegState::Loaded);
    EXPECT_EQ(j.Stream(), ReadBytes(source));
    EXPECT_FALSE(j.HasImage());
    EXPECT_EQ(j.Width(), 0); // nothing of the header is kept at load

    const Bitmap& image = j.DecodeJpeg();
    EXPECT_EQ(j.State(), JpegState::Decoded);
    EXPECT_EQ(&image, &j.DecodeJpeg()); // a held image is handed out again
    EXPECT_EQ(j.Width(), 64);
    EXPECT_EQ(j.Height(), 48);
    EXPECT_EQ(image.Layout(), PixelLayout::Rgb24);

    Bitmap stamped = image;
    j.ReplaceImage(stamped);
    EXPECT_EQ(j.State(), JpegState::Replaced);
    EXPECT_FALSE(j.HasStream());
    stamped.Row(0)[0] ^= 0xFF; // later changes to the caller's picture do not reach the copy
    EXPECT_NE(j.Image().Row(0)[0], stamped.Row(0)[0]);

    const std::string output = dir.File("b.jpg");
    j.SaveJpegFile(output);
    EXPECT_EQ(j.State(), JpegState::Encoded);
    EXPECT_EQ(ReadBytes(output), j.Stream());
    EXPECT_EQ(DecodeJpegStream(j.Stream()).width, 64);
}

// Once written, an output's scan goes and its markers stay: the bytes up to
// the scan, where every tag is read; a save then encodes the same file again.
TEST(JpegImage, ReleasedScanLeavesTheMarkersAndASaveWritesTheSameFile)
{
    // ReleaseEncodedScan acts on an encoded output: on a new or merely loaded object it leaves
    // state and stream alone. A loaded source that lost its scan could not be decoded any more, as
    // no image is held yet.
    TempDir dir;
    JpegFixture fixture;
    fixture.width = 640;
    fixture.height = 480;
    fixture.markers.push_back({JPEG_APP0 + 1, ExifWithOrientation(1, false)});
    const std::string source = dir.File("a.jpg");
    WriteJpeg(source, fixture);
    TJPEGImage j;
    j.ReleaseEncodedScan(); // nothing encoded yet
    EXPECT_EQ(j.State(), JpegState::New);
    j.LoadJpegFile(source);
    j.ReleaseEncodedScan(); // a loaded source is no output
    EXPECT_TRUE(j.HasStream());
    EXPECT_EQ(j.Stream(), ReadBytes(source));

    Bitmap picture = j.DecodeJpeg();
    j.SetMetadataChoices({true, false, false});
    j.ReplaceImage(picture);
    j.SaveJpegFile(dir.File("b.jpg"));
    const std::vector<uint8_t> written = ReadBytes(dir.File("b.jpg"));
    j.ReleaseEncodedScan();
    EXPECT_FALSE(j.HasStream());
    const std::vector<uint8_t>& kept = j.Stream();
    // Checked first because the subtraction below would wrap on a stream shorter than two bytes.
    ASSERT_GE(kept.size(), 4u);
    EXPECT_LT(kept.size(), written.size() / 4);
    // What is kept is the output up to its scan marker, closed by an end marker. At this offset
    // the kept bytes are therefore FF D9 where the written file has FF DA, and the bytes before
    // are equal.
    const size_t scanAt = kept.size() - 2;
    EXPECT_TRUE(std::equal(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(scanAt), written.begin()));
    EXPECT_EQ((std::vector<uint8_t> {kept[scanAt], kept[scanAt + 1], written[scanAt], written[scanAt + 1]}),
        (std::vector<uint8_t> {0xFF, 0xD9, 0xFF, 0xDA}));
    const std::vector<int> markers = MarkersBeforeScan(written);
    EXPECT_NE(std::find(markers.begin(), markers.end(), JPEG_APP0 + 1), markers.end()); // the kept EXIF

    // The scan is gone but the picture is still held, so the save encodes it again with the same
    // options and metadata, and the object has a full stream once more.
    j.SaveJpegFile(dir.File("c.jpg"));
    EXPECT_EQ(ReadBytes(dir.File("c.jpg")), written);
    EXPECT_TRUE(j.HasStream());
}

TEST(JpegImage, DecodeIntoACallersPictureLeavesTheObjectHoldingTheDecodedOne)
{
    for (int components : {3, 1}) {
        SCOPED_TRACE(components);
        // The reference object decodes and encodes the same source the usual way; its pixels and
        // its stream are what the object decoding into a caller's picture has to match.
        const std::vector<uint8_t> source = SmallJpeg(components);
        TJPEGImage reference;
        reference.LoadJpegBytes(source);
        const std::vector<uint8_t> decoded = PixelBytes(reference.DecodeJpeg());
        reference.EncodeJpeg();

        TJPEGImage j;
        j.LoadJpegBytes(source);
        Bitmap picture;
        // A 16 x 16 picture at three bytes a pixel needs 768 bytes, far fewer than 40 x 40 takes,
        // so the decode has to reuse this memory. The pointer is read through the const accessor
        // both before and after.
        picture.ResetForOverwrite(40, 40, PixelLayout::Rgb24);
        const uint8_t* memory = std::as_const(picture).Bits();
        j.DecodeJpegInto(picture);
        EXPECT_EQ(std::as_const(picture).Bits(), memory); // large enough, so reused
        EXPECT_EQ(PixelBytes(picture), decoded);
        EXPECT_EQ(j.State(), JpegState::Decoded);
        EXPECT_TRUE(j.HasImage());
        EXPECT_EQ(j.Width(), 16);
        EXPECT_EQ(j.Height(), 16);

        // Drawing on the caller's picture does not reach what the object holds.
        std::memset(picture.Bits(), 0x55, picture.Stride() * static_cast<size_t>(picture.Height()));
        j.SetPixelFormat(1); // an option written since does not change it either
        // If the held picture shared the caller's memory, the 0x55 bytes would show here; if it
        // were decoded again by the new option, the colour source would come back as palette
        // indices.
        EXPECT_EQ(PixelBytes(j.Image()), decoded);
        j.EncodeJpeg();
        EXPECT_EQ(j.Stream(), reference.Stream());
    }
}

TEST(JpegImage, ReplaceImageKeepsFormatAndPalette)
{
    Bitmap indexed;
    indexed.Reset(3, 2, PixelLayout::Indexed8);
    indexed.SetPalette({{10, 20, 30}, {200, 100, 50}});
    indexed.Row(1)[2] = 1;
    TJPEGImage j;
    j.SetCompressionQuality(77);
    j.ReplaceImage(indexed);
    EXPECT_EQ(j.Image().Layout(), PixelLayout::Indexed8);
    EXPECT_EQ(j.Image().Palette(), indexed.Palette());
    EXPECT_EQ(j.Image().PixelColor(2, 1), indexed.PixelColor(2, 1));
    EXPECT_EQ(j.CompressionQuality(), 77);
}

// ---- failures --------------------------------------------------------------

TEST(JpegImage, ShowsTheFamiliarNumbersForTheUsualBrokenFiles)
{
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'};
    // The table segment's length 0x43 is 67: two bytes for itself, one for precision and number,
    // 64 for the values. frameOnly drops the end marker, adds an SOF0 frame of 8 x 8 with one
    // component (length 8 + 3 * 1 = 11) and closes again.
    std::vector<uint8_t> tablesOnly = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    tablesOnly.insert(tablesOnly.end(), 64, 1);
    tablesOnly.insert(tablesOnly.end(), {0xFF, 0xD9});
    std::vector<uint8_t> frameOnly = tablesOnly;
    frameOnly.resize(frameOnly.size() - 2);
    frameOnly.insert(
        frameOnly.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"PNG picture", png, "JPEG error #52"},
        {"tables only", tablesOnly, "JPEG error #50"},
        {"frame without scan", frameOnly, "JPEG error #58"},
        {"12-bit samples", WithFrame(SmallJpeg(), 12, 16, 16), "JPEG error #13"},
        {"wider than 65500", WithFrame(SmallJpeg(), 8, 65501, 16), "JPEG error #40"},
        {"taller than 65500", WithFrame(SmallJpeg(), 8, 16, 65501), "JPEG error #40"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("case.jpg");
        WriteBytes(path, c.bytes);
        TJPEGImage j;
        // These cases fail at load, before a decode is asked for, so the header has to be read and
        // judged there. 65501 is one past the largest edge the library accepts.
        EXPECT_EQ(KindOf<EJPEG>([&] { j.LoadJpegFile(path); }), c.message);
        EXPECT_FALSE(j.HasImage());
    }
}

TEST(JpegImage, EmptyFileLoadsAndFailsAtDecode)
{
    // An empty file is accepted at load and refused only when a picture is wanted, with the same
    // number as an object that never had a stream.
    TempDir dir;
    const std::string path = dir.File("empty.jpg");
    WriteBytes(path, {});
    TJPEGImage j;
    EXPECT_NO_THROW(j.LoadJpegFile(path));
    EXPECT_EQ(j.State(), JpegState::Loaded);
    EXPECT_EQ(KindOf<EJPEG>([&] { j.DecodeJpeg(); }), "JPEG error #41");
    EXPECT_FALSE(j.HasImage());
    // A new object, with no stream at all, fails the same way.
    TJPEGImage fresh;
    EXPECT_EQ(KindOf<EJPEG>([&] { fresh.DecodeJpeg(); }), "JPEG error #41");
}

TEST(JpegImage, BytesLoadAsTheFileHoldingThemDoes)
{
    TempDir dir;
    // LoadJpegBytes has to judge its input as LoadJpegFile does: the PNG signature is refused at
    // once, while empty input loads and fails at decode.
    const std::vector<uint8_t> good = MakeJpeg(QuarterFixture());
    WriteBytes(dir.File("good.jpg"), good);
    TJPEGImage fromFile;
    fromFile.LoadJpegFile(dir.File("good.jpg"));
    TJPEGImage fromBytes;
    fromBytes.LoadJpegBytes(good);
    EXPECT_EQ(fromBytes.State(), JpegState::Loaded);
    EXPECT_EQ(fromBytes.Stream(), good);
    EXPECT_EQ(PixelBytes(fromBytes.DecodeJpeg()), PixelBytes(fromFile.DecodeJpeg()));

    TJPEGImage png;
    EXPECT_EQ(KindOf<EJPEG>([&] {
        png.LoadJpegBytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    }),
        "JPEG error #52");
    TJPEGImage empty;
    EXPECT_NO_THROW(empty.LoadJpegBytes({}));
    EXPECT_EQ(KindOf<EJPEG>([&] { empty.DecodeJpeg(); }), "JPEG error #41");
}

TEST(JpegImage, OtherLibraryErrorsShowTheLibrarysOwnNumber)
{
    // A quantization table of a length that cannot be.
    std::vector<uint8_t> badTable = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x05, 0x00, 0x01, 0x02, 0xFF, 0xD9};
    TempDir dir;
    const std::string path = dir.File("bad.jpg");
    WriteBytes(path, badTable);
    TJPEGImage j;
    // Length 5 leaves three bytes after itself: one for the table number and two values where 64
    // are needed. The library's number is not fixed here; the message has to carry the one the
    // exception holds, and it may not be zero.
    try {
        j.LoadJpegFile(path);
        FAIL() << "no error";
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message(), FormatMessage("JPEG error #%d", e.Number()));
        EXPECT_NE(e.Number(), 0);
    }
}

TEST(JpegImage, FileErrorsNameThePathAsPassed)
{
    // keep is declared after dir and so is destroyed before it, while the temporary folder still
    // exists. Relative names are used so that a message with a resolved path would fail.
    TempDir dir;
    CurrentDirGuard keep;
    std::filesystem::current_path(dir.Path());
    TJPEGImage j;
    EXPECT_EQ(KindOf<EFOpenError>([&] { j.LoadJpegFile("missing.jpg"); }), "Cannot open file missing.jpg");
    // On Linux a folder can be opened for reading, so a successful open alone does not make it a
    // file; it has to give the same message as a missing one.
    std::filesystem::create_directory(dir.File("folder.jpg"));
    EXPECT_EQ(KindOf<EFOpenError>([&] { j.LoadJpegFile("folder.jpg"); }), "Cannot open file folder.jpg");
    EXPECT_EQ(j.State(), JpegState::New);

    // A bare name is resolved against the current folder.
    WriteJpeg(dir.File("here.jpg"), JpegFixture {});
    j.LoadJpegFile("here.jpg");
    EXPECT_EQ(j.DecodeJpeg().Width(), 64);
}

// Kernel attribute files report a size of a whole page but hold a few bytes:
// fewer bytes than the size is a read error, not a short picture.
TEST(JpegImage, FileShorterThanItsSizeIsAReadError)
{
    const std::string path = "/sys/devices/system/cpu/online";
    struct stat st {};
    // stat is tried first, so the file is read only where it exists. The test needs a file whose
    // reported size is larger than its content; without one it is skipped instead of failing.
    if (stat(path.c_str(), &st) != 0 || st.st_size <= static_cast<off_t>(ReadBytes(path).size()))
        GTEST_SKIP() << path << " does not report more bytes than it holds here";
    TJPEGImage j;
    EXPECT_EQ(KindOf<EReadError>([&] { j.LoadJpegFile(path); }), "Stream read error");
    EXPECT_EQ(j.State(), JpegState::New);
}

TEST(JpegImage, SaveToAnUnwritableTargetFailsBeforeEncoding)
{
    TempDir dir;
    CurrentDirGuard keep;
    std::filesystem::current_path(dir.Path());
    Bitmap picture;
    picture.ResetWhite(8, 8);
    TJPEGImage j;
    j.ReplaceImage(picture);

    // The target is tested before the picture is encoded: the state staying at Replaced and the
    // absent stream show that no encode ran. The locked file must also keep its three bytes, so
    // testing the target may not truncate it.
    std::filesystem::create_directory(dir.File("taken.jpg"));
    EXPECT_EQ(KindOf<EFCreateError>([&] { j.SaveJpegFile("taken.jpg"); }), "Cannot create file taken.jpg");
    EXPECT_EQ(j.State(), JpegState::Replaced);
    EXPECT_FALSE(j.HasStream());

    const std::string readOnly = dir.File("locked.jpg");
    WriteBytes(readOnly, {1, 2, 3});
    chmod(readOnly.c_str(), 0444);
    EXPECT_EQ(KindOf<EFCreateError>([&] { j.SaveJpegFile(readOnly); }), "Cannot create file " + readOnly);
    EXPECT_EQ(ReadBytes(readOnly), (std::vector<uint8_t> {1, 2, 3}));
    EXPECT_FALSE(j.HasStream());
}

TEST(JpegImage, FailedEncodeLeavesTheTargetAsItWas)
{
    TempDir dir;
    const std::string target = dir.File("keep.jpg");
    WriteBytes(target, {9, 9, 9});
    // With the test above, this fixes the order of a save: the target is checked first, then the
    // picture is encoded, and the target's contents are touched only once the encode has
    // succeeded. Opening it for truncation any earlier would lose the three old bytes.
    TJPEGImage j; // no image: the library refuses an empty picture
    EXPECT_NE(ErrorOf([&] { j.SaveJpegFile(target); }).find("JPEG error #"), std::string::npos);
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t> {9, 9, 9}));
}

// ---- decoding --------------------------------------------------------------

TEST(JpegImage, TruncatedBaselineFileDecodesAtFullSize)
{
    JpegFixture f;
    f.width = 120;
    f.height = 90;
    std::vector<uint8_t> bytes = MakeJpeg(f);
    // Keeps the headers and 200 bytes counted from the scan marker, so the size is known but the
    // picture data ends early.
    bytes.resize(FindMarker(bytes, 0xDA) + 200);
    TempDir dir;
    WriteBytes(dir.File("cut.jpg"), bytes);
    TJPEGImage j;
    j.LoadJpegFile(dir.File("cut.jpg"));
    const Bitmap& image = j.DecodeJpeg();
    EXPECT_EQ(image.Width(), 120);
    EXPECT_EQ(image.Height(), 90);
}

// A stream whose picture data is damaged or cut short still decodes, but
// says so; damage outside the picture data (stray bytes between markers,
// bytes after the end, ignored scan parameters) leaves every pixel as the
// file holds it and is no damage.
TEST(JpegImage, TellsWhetherThePictureDataWasDamaged)
{
    JpegFixture f;
    f.width = 120;
    f.height = 90;
    const std::vector<uint8_t> whole = MakeJpeg(f);
    JpegFixture p = f;
    p.progressive = true;
    const std::vector<uint8_t> progressive = MakeJpeg(p);
    const size_t scan = FindMarker(whole, 0xDA);

    std::vector<uint8_t> cut = whole;
    cut.resize(scan + 200);
    std::vector<uint8_t> cutProgressive = progressive;
    cutProgressive.resize(progressive.size() * 2 / 3);
    // A marker in the middle of the entropy-coded data.
    std::vector<uint8_t> interrupted = whole;
    interrupted[scan + 300] = 0xFF;
    interrupted[scan + 301] = 0xD0;
    std::vector<uint8_t> strayBytes = whole;
    strayBytes.insert(strayBytes.begin() + static_cast<ptrdiff_t>(scan), {0x12, 0x34, 0x56});
    std::vector<uint8_t> trailing = whole;
    trailing.insert(trailing.end(), {0x00, 0x11, 0x22});
    // A sequential scan's successive-approximation byte (after the marker,
    // its length, the count and three component entries, Ss and Se) set as
    // only a progressive one would: the decoder warns and ignores it.
    std::vector<uint8_t> oddScan = whole;
    // Offset 13 is 2 for the marker, 2 for the length, 1 for the count, 3 * 2 for the components
    // and 1 each for Ss and Se. That sum holds only for three components, so the count is checked
    // first.
    ASSERT_EQ(oddScan[scan + 4], 3);
    oddScan[scan + 13] = 0x01;

    struct Case {
        const char* what;
        // These are references, so the vectors above have to outlive the table.
        const std::vector<uint8_t>& bytes;
        bool damaged;
    };
    const Case cases[] = {
        {"whole", whole, false},
        {"cut inside its scan", cut, true},
        {"progressive, cut before its last scans", cutProgressive, true},
        {"a marker inside the scan", interrupted, true},
        {"stray bytes between two markers", strayBytes, false},
        {"bytes after the end marker", trailing, false},
        {"odd parameters of a sequential scan", oddScan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TJPEGImage j;
        j.LoadJpegBytes(c.bytes);
        // The flag describes the last decode, so after a load it is false even for a stream that
        // will turn out damaged.
        EXPECT_FALSE(j.DecodedDamaged());
        const Bitmap& image = j.DecodeJpeg();
        EXPECT_EQ(image.Width(), 120);
        EXPECT_EQ(j.DecodedDamaged(), c.damaged);
        // Decoded into a picture of the caller's, it says the same.
        TJPEGImage again;
        again.LoadJpegBytes(c.bytes);
        Bitmap picture;
        again.DecodeJpegInto(picture);
        EXPECT_EQ(again.DecodedDamaged(), c.damaged);
        // A new stream, or a picture of its own, says nothing of the old one.
        again.ReplaceImage(picture);
        EXPECT_FALSE(again.DecodedDamaged());
        j.LoadJpegBytes(whole);
        EXPECT_FALSE(j.DecodedDamaged());
    }
}

TEST(JpegImage, GrayscaleSourceDecodesToAnIndexedPictureOf236Grays)
{
    TempDir dir;
    JpegFixture f;
    f.components = 1;
    WriteJpeg(dir.File("gray.jpg"), f);
    TJPEGImage j;
    j.LoadJpegFile(dir.File("gray.jpg"));
    const Bitmap& image = j.DecodeJpeg();
    ASSERT_EQ(image.Layout(), PixelLayout::Indexed8);
    const auto& palette = image.Palette();
    ASSERT_EQ(palette.size(), 236u);
    for (const PaletteEntry& e : palette) {
        EXPECT_EQ(e.red, e.green);
        EXPECT_EQ(e.red, e.blue);
    }
    EXPECT_EQ(palette.front().red, 0);
    EXPECT_EQ(palette.back().red, 255);

    // Saved as colour it has three components; any non-zero Grayscale gives one.
    for (int gray : {0, 1, 255}) {
        // image refers to the picture j itself holds, so ReplaceImage has to cope with being given
        // its own picture. Grayscale alone decides the component count: at 0 even this gray
        // picture is written with three.
        j.SetGrayscale(gray);
        j.ReplaceImage(image);
        j.EncodeJpeg();
        EXPECT_EQ(ReadHeader(j.Stream()).components, gray ? 1 : 3) << gray;
    }
}

TEST(JpegImage, EightBitPixelFormatQuantizesAColourSource)
{
    TempDir dir;
    WriteJpeg(dir.File("c.jpg"), QuarterFixture());
    TJPEGImage j(1);
    j.LoadJpegFile(dir.File("c.jpg"));
    const Bitmap& image = j.DecodeJpeg();
    ASSERT_EQ(image.Layout(), PixelLayout::Indexed8);
    EXPECT_LE(image.Palette().size(), 236u);
    EXPECT_STREQ(ColourName(image.PixelColor(2, 2)), "red");
    EXPECT_STREQ(ColourName(image.PixelColor(29, 13)), "white");
}

TEST(JpegImage, ChannelsKeepTheirPlaceThroughDecodeAndEncode)
{
    TempDir dir;
    const std::string source = dir.File("rb.jpg");
    WriteJpeg(source, QuarterFixture());
    TJPEGImage j;
    j.LoadJpegFile(source);
    const Bitmap& image = j.DecodeJpeg();
    EXPECT_STREQ(ColourName(image.PixelColor(3, 3)), "red");
    EXPECT_STREQ(ColourName(image.PixelColor(3, 12)), "blue");
    // A swap of red and blue made both in decode and in encode would cancel out in the round trip
    // below, so the bytes in memory are checked as well. Three bytes a pixel put pixel 3 at offset
    // 9.
    const uint8_t* red = image.Row(3) + 3 * 3;
    EXPECT_GT(red[0], 200); // red first in memory
    EXPECT_LT(red[2], 60);

    j.ReplaceImage(image);
    j.SaveJpegFile(dir.File("out.jpg"));
    TJPEGImage again;
    again.LoadJpegFile(dir.File("out.jpg"));
    EXPECT_STREQ(ColourName(again.DecodeJpeg().PixelColor(3, 3)), "red");
    EXPECT_STREQ(ColourName(again.DecodeJpeg().PixelColor(3, 12)), "blue");
}

TEST(JpegImage, ArithmeticCodedFilesDecode)
{
    TempDir dir;
    // arithmetic stays set for the second file, so the sequential and the progressive form are
    // both covered. Point (20, 3) lies in the upper right quarter, which is green.
    JpegFixture f = QuarterFixture();
    f.arithmetic = true;
    WriteJpeg(dir.File("arith.jpg"), f);
    f.progressive = true;
    WriteJpeg(dir.File("arith-prog.jpg"), f);
    for (const char* name : {"arith.jpg", "arith-prog.jpg"}) {
        TJPEGImage j;
        j.LoadJpegFile(dir.File(name));
        EXPECT_STREQ(ColourName(j.DecodeJpeg().PixelColor(20, 3)), "green") << name;
    }
}

TEST(JpegImage, CmykSourceBecomesColour)
{
    // Adobe's convention, which the library follows when it writes the marker:
    // the samples are inverted, 255 meaning no ink.
    JpegFixture f;
    f.width = 16;
    f.height = 8;
    f.components = 4;
    f.quality = 100;
    f.pixel = [](int x, int, uint8_t* out) {
        // In this inverted form red has no cyan (255), full magenta and yellow (0) and no black
        // (255). Read without the inversion, both colours would carry full black and come out
        // dark.
        const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
        std::memcpy(out, x < 8 ? red : blue, 4);
    };

    TempDir dir;
    WriteJpeg(dir.File("cmyk.jpg"), f);
    TJPEGImage j(1); // CMYK stays 24-bit even where 8-bit is asked for
    j.LoadJpegFile(dir.File("cmyk.jpg"));
    const Bitmap& image = j.DecodeJpeg();
    ASSERT_EQ(image.Layout(), PixelLayout::Rgb24);
    EXPECT_STREQ(ColourName(image.PixelColor(2, 4)), "red");
    EXPECT_STREQ(ColourName(image.PixelColor(13, 4)), "blue");
}

// ---- EXIF orientation ------------------------------------------------------

TEST(JpegImage, EveryExifOrientationIsTurnedUpright)
{
    // Where the stored quarters (red, green / blue, white) show in the upright picture.
    struct Case {
        int orientation;
        const char* topLeft;
        const char* topRight;
        const char* bottomLeft;
        const char* bottomRight;
    };
    // Take 6 as an example: the stored picture is turned a quarter clockwise, so its lower left
    // corner, blue, comes to the upper left and its upper left, red, to the upper right.
    const Case cases[] = {
        {1, "red", "green", "blue", "white"},
        {2, "green", "red", "white", "blue"},
        {3, "white", "blue", "green", "red"},
        {4, "blue", "white", "red", "green"},
        {5, "red", "blue", "green", "white"},
        {6, "blue", "red", "white", "green"},
        {7, "white", "green", "blue", "red"},
        {8, "green", "white", "red", "blue"},
    };
    TempDir dir;
    for (bool bigEndian : {false, true}) {
        for (int pixelFormat : {0, 1}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (bigEndian ? " MM" : " II")
                                                << " PixelFormat " << pixelFormat);
                JpegFixture f = QuarterFixture();
                f.markers.push_back({JPEG_APP0 + 1, ExifWithOrientation(c.orientation, bigEndian)});
                WriteJpeg(dir.File("o.jpg"), f);
                TJPEGImage j(static_cast<uint8_t>(pixelFormat));
                j.LoadJpegFile(dir.File("o.jpg"));
                const Bitmap& image = j.DecodeJpeg();
                // Orientations 5 to 8 exchange rows and columns, so the stored 32 x 16 has to come
                // out as 16 x 32.
                const bool turned = c.orientation >= 5;
                ASSERT_EQ(j.Width(), turned ? 16 : 32);
                ASSERT_EQ(j.Height(), turned ? 32 : 16);
                const int w = image.Width() - 1, h = image.Height() - 1;
                EXPECT_STREQ(ColourName(image.PixelColor(1, 1)), c.topLeft);
                EXPECT_STREQ(ColourName(image.PixelColor(w - 1, 1)), c.topRight);
                EXPECT_STREQ(ColourName(image.PixelColor(1, h - 1)), c.bottomLeft);
                EXPECT_STREQ(ColourName(image.PixelColor(w - 1, h - 1)), c.bottomRight);
            }
        }
    }
}

TEST(JpegImage, MissingOrBrokenExifLeavesThePictureAsStored)
{
    // The blocks break at different places: cut ends at byte 32, inside the Orientation entry;
    // farIfd turns the big-endian offset into 0x7F000008; badOrder spoils the byte-order mark; 9
    // lies outside 1 to 8; xmp is another kind of APP1 block; tiny stops after the byte-order
    // mark. An intact 1 and a value of 0 close the list. They have to count as orientation 1,
    // without an error.
    std::vector<uint8_t> cut = ExifWithOrientation(6, false);
    cut.resize(cut.size() - 12); // the entry runs past the block
    std::vector<uint8_t> farIfd = ExifWithOrientation(6, true);
    farIfd[6 + 4] = 0x7F; // IFD0 offset far outside the block
    std::vector<uint8_t> badOrder = ExifWithOrientation(6, false);
    badOrder[6] = 'X';
    std::vector<uint8_t> outOfRange = ExifWithOrientation(9, false);
    const std::string xmpText = "http://ns.adobe.com/xap/1.0/";
    const std::vector<uint8_t> xmp(xmpText.begin(), xmpText.end());
    const std::vector<uint8_t> tiny = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'};
    const std::vector<std::vector<uint8_t>> blocks = {
        cut, farIfd, badOrder, outOfRange, xmp, tiny, ExifWithOrientation(1, false), ExifWithOrientation(0, true)};
    TempDir dir;
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ExifOrientation(blocks[i].data(), blocks[i].size()), 1);
        JpegFixture f = QuarterFixture();
        f.markers.push_back({JPEG_APP0 + 1, blocks[i]});
        WriteJpeg(dir.File("b.jpg"), f);
        TJPEGImage j;
        j.LoadJpegFile(dir.File("b.jpg"));
        const Bitmap& image = j.DecodeJpeg();
        EXPECT_EQ(image.Width(), 32);
        EXPECT_STREQ(ColourName(image.PixelColor(1, 1)), "red");
    }
}

// ---- limits ----------------------------------------------------------------

TEST(JpegImage, HugeDeclaredPictureIsRefusedBeforeItsMemoryIsTaken)
{
    TempDir dir;
    // 65500 is the largest edge the library takes, so the header passes at load. The picture would
    // have 65500 * 65500 = 4,290,250,000 pixels, over 12 GB as 24-bit; the refusal comes at
    // decode, and its message gives the size.
    WriteBytes(dir.File("bomb.jpg"), WithFrame(SmallJpeg(), 8, 65500, 65500));
    TJPEGImage j;
    j.LoadJpegFile(dir.File("bomb.jpg")); // the header itself is lawful
    const std::string message = KindOf<EJPEG>([&] { j.DecodeJpeg(); });
    EXPECT_NE(message.find("too large"), std::string::npos) << message;
    EXPECT_NE(message.find("65500 x 65500"), std::string::npos) << message;
    EXPECT_FALSE(j.HasImage());
}

// A real header and then a hole: sparse, the file takes no room on disk, but
// read whole it would take 1.5 GB of memory.
TEST(JpegImage, FileLargerThanAnyPictureWithinTheLimitIsRefusedUnread)
{
    TempDir dir;
    const std::string path = dir.File("x.jpg");
    WriteBytes(path, SmallJpeg());
    // truncate extends the small file to one byte past the limit, the smallest size that has to be
    // refused. The message gives the size in bytes but the limit in millions of bytes.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxJpegFileBytes + 1)), 0);
    TJPEGImage j;
    EXPECT_EQ(KindOf<EJPEG>([&] { j.LoadJpegFile(path); }),
        FormatMessage("File too large to open: %llu bytes (the limit is %llu MB)",
            static_cast<unsigned long long>(kMaxJpegFileBytes + 1),
            static_cast<unsigned long long>(kMaxJpegFileBytes / 1000000)));
    EXPECT_EQ(j.State(), JpegState::New);
    EXPECT_FALSE(j.HasStream());
}

TEST(JpegImage, HundredMegapixelPictureStillDecodes)
{
    // Only the frame says 12000 x 9000; the missing data decodes as flat gray.
    TempDir dir;
    // These 108 million pixels have to stay within the size limit. One component keeps the decoded
    // picture at a byte a pixel, about 108 MB instead of 324 MB.
    WriteBytes(dir.File("big.jpg"), WithFrame(SmallJpeg(1), 8, 12000, 9000));
    TJPEGImage j;
    j.LoadJpegFile(dir.File("big.jpg"));
    EXPECT_EQ(j.DecodeJpeg().Width(), 12000);
    EXPECT_EQ(j.Height(), 9000);
}

TEST(JpegImage, ProgressiveFileWithEndlessScansIsStopped)
{
    JpegFixture f;
    f.width = 16;
    f.height = 16;
    f.progressive = true;
    const std::vector<uint8_t> normal = MakeJpeg(f);
    // The last scan repeated far beyond any real encoder.
    const std::vector<uint8_t> bomb = WithRepeatedLastScan(normal, kMaxJpegScans + 100);

    TempDir dir;
    WriteBytes(dir.File("scans.jpg"), bomb);
    TJPEGImage j;
    j.LoadJpegFile(dir.File("scans.jpg"));
    EXPECT_EQ(
        KindOf<EJPEG>([&] { j.DecodeJpeg(); }), FormatMessage("Damaged JPEG file: more than %d scans", kMaxJpegScans));

    // The same fixture without the repeats decodes, so it is the number of scans that was refused
    // and not the progressive form.
    WriteBytes(dir.File("normal.jpg"), normal);
    TJPEGImage ok;
    ok.LoadJpegFile(dir.File("normal.jpg"));
    EXPECT_EQ(ok.DecodeJpeg().Width(), 16);
}

// AddressSanitizer and ThreadSanitizer reserve far more address space than
// the limit allows (GCC says so with __SANITIZE_*, clang with __has_feature).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VM_SANITIZER_RESERVES_ADDRESS_SPACE
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(VM_SANITIZER_RESERVES_ADDRESS_SPACE)
[[noreturn]] void DecodeWithLittleMemory(const std::string& path)
{
    // The limit covers the whole process and its hard value is lowered too, so this function may
    // run only in a death test's child. Exit code 7 means the expected error was caught, 1 that
    // the decode succeeded; the message goes to stderr, where EXPECT_EXIT matches it. _Exit leaves
    // without running destructors or exit handlers.
    const rlimit limit {256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    TJPEGImage j;
    j.LoadJpegFile(path);
    try {
        j.DecodeJpeg();
    } catch (const EOutOfMemory& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        std::_Exit(7);
    }
    std::_Exit(1);
}

TEST(JpegImageDeathTest, PictureBeyondTheMemoryAtHandFailsWithAClearMessage)
{
    // In a child limited to 256 MB of address space, a 100-megapixel picture
    // cannot be had: 300 MB as 24-bit for a baseline source, and first the
    // library's 320 MB of coefficients for a progressive one.
    TempDir dir;
    // In the threadsafe style the child starts the test program anew and runs this test up to the
    // statement in question, so it writes its own copy of the file before the limit is set. 256 <<
    // 20 is 268,435,456 bytes, less than the 12000 * 9000 * 3 = 324,000,000 of a 24-bit picture.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        JpegFixture f;
        f.width = f.height = 16;
        f.progressive = progressive;
        const std::string path = dir.File("big.jpg");
        WriteBytes(path, WithFrame(MakeJpeg(f), 8, 12000, 9000));
        EXPECT_EXIT(DecodeWithLittleMemory(path), testing::ExitedWithCode(7),
            progressive ? "Not enough memory to decode the picture" : "Not enough memory for a picture");
    }
}
#endif

// ---- encoding --------------------------------------------------------------

Bitmap PhotoLike(int width, int height)
{
    Bitmap b;
    b.Reset(width, height, PixelLayout::Rgb24);
    // A fixed seed makes the picture the same on every run. The generator's top four bits add
    // noise of 0 to 15 to a ramp in each channel, and the mask lets the sum wrap: x = 100 with
    // noise 5 gives 305 & 255 = 49 in red.
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* p = b.Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            p[0] = static_cast<uint8_t>((x * 3 + noise) & 0xFF);
            p[1] = static_cast<uint8_t>((y * 2 + x + noise) & 0xFF);
            p[2] = static_cast<uint8_t>((255 - y + noise) & 0xFF);
        }
    }
    return b;
}

TEST(JpegImage, OutputIsExactlyWhatTheLibraryWritesForTheseCalls)
{
    // Neither 45 nor 33 is a multiple of 8, so the padding of the blocks at the right and bottom
    // edges is compared too. The option values 255 and 3 check that more than just 1 counts as on,
    // since BareEncode is given plain true for them.
    const Bitmap picture = PhotoLike(45, 33);
    struct Case {
        int quality;
        int grayscale;
        int progressive;
    };
    const Case cases[] = {{90, 0, 0}, {1, 0, 0}, {100, 0, 0}, {75, 1, 0}, {75, 255, 0}, {60, 0, 1}, {60, 3, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quality << "/" << c.grayscale << "/" << c.progressive);
        TJPEGImage j;
        j.SetCompressionQuality(c.quality);
        j.SetGrayscale(c.grayscale);
        j.SetProgressiveEncoding(c.progressive);
        j.ReplaceImage(picture);
        j.EncodeJpeg();
        EXPECT_EQ(j.Stream(), BareEncode(picture, c.quality, c.grayscale != 0, c.progressive != 0));
    }
}

TEST(JpegImage, IndexedPictureIsEncodedByItsPaletteColours)
{
    Bitmap indexed;
    indexed.Reset(20, 10, PixelLayout::Indexed8);
    indexed.SetPalette({{255, 0, 0}, {0, 0, 255}, {12, 200, 40}});
    Bitmap rgb;
    rgb.Reset(20, 10, PixelLayout::Rgb24);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The index moves on with every four columns and every row: x = 9, y = 4 gives (2 + 4)
            // % 3 = 0, the first entry. rgb gets the same colours directly, so equal streams mean
            // the palette was applied before encoding.
            const uint8_t index = static_cast<uint8_t>((x / 4 + y) % 3);
            indexed.Row(y)[x] = index;
            const PaletteEntry& e = indexed.Palette()[index];
            uint8_t* p = rgb.Row(y) + x * 3;
            p[0] = e.red, p[1] = e.green, p[2] = e.blue;
        }
    }
    TJPEGImage j;
    j.ReplaceImage(indexed);
    j.EncodeJpeg();
    EXPECT_EQ(j.Stream(), BareEncode(rgb, 90, false, false));
    EXPECT_EQ(j.Image().Layout(), PixelLayout::Indexed8); // the held picture is not converted
}

TEST(JpegImage, ChangesToThePictureAfterReplaceImageDoNotReachTheEncodedBytes)
{
    Bitmap picture = PhotoLike(40, 30);
    // Computed before the picture is wiped, so it stands for the pixels at the time of
    // ReplaceImage. If the object merely pointed at the caller's memory, the encode would give a
    // black picture.
    const std::vector<uint8_t> expected = BareEncode(picture, 90, false, false);
    TJPEGImage j;
    j.ReplaceImage(picture);
    for (int y = 0; y < picture.Height(); ++y)
        std::memset(picture.Row(y), 0, static_cast<size_t>(picture.Width()) * 3);
    j.EncodeJpeg();
    EXPECT_EQ(j.Stream(), expected);
}

TEST(JpegImage, OptionsThatShapeNothingLeaveTheBytesAlone)
{
    const Bitmap picture = PhotoLike(40, 30);
    auto save = [&](int pixelFormat, int performance, int progressiveDisplay) {
        TJPEGImage j;
        j.SetPixelFormat(pixelFormat);
        j.SetPerformance(performance);
        j.SetProgressiveDisplay(progressiveDisplay);
        j.ReplaceImage(picture);
        j.EncodeJpeg();
        return j.Stream();
    };
    const std::vector<uint8_t> first = save(0, 0, 0);
    EXPECT_EQ(save(1, 1, 1), first);
    EXPECT_EQ(save(-1, -1, -1), first);
}

TEST(JpegImage, ProgressiveAndSequentialSwapOnRequest)
{
    TempDir dir;
    JpegFixture f;
    f.progressive = true;
    WriteJpeg(dir.File("p.jpg"), f);
    TJPEGImage j;
    j.LoadJpegFile(dir.File("p.jpg"));
    // The form of the source does not carry over: SetProgressiveEncoding decides, so a progressive
    // source gives a baseline output here and a sequential one a progressive output below.
    j.ReplaceImage(j.DecodeJpeg());
    j.EncodeJpeg();
    HeaderInfo h = ReadHeader(j.Stream());
    EXPECT_FALSE(h.progressive);
    EXPECT_TRUE(h.baseline);

    f.progressive = false;
    WriteJpeg(dir.File("s.jpg"), f);
    TJPEGImage k;
    k.LoadJpegFile(dir.File("s.jpg"));
    k.ReplaceImage(k.DecodeJpeg());
    k.SetProgressiveEncoding(1);
    k.EncodeJpeg();
    EXPECT_TRUE(ReadHeader(k.Stream()).progressive);
}

TEST(JpegImage, QualityScalesTheQuantizationTables)
{
    const std::vector<uint16_t> standardLuminance = {16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14,
        13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64,
        81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    const Bitmap picture = PhotoLike(16, 16);
    // libjpeg scales the standard tables by 5000 / quality percent below 50 and by 200 - 2 *
    // quality percent from 50 up. At 1 that is 5000 percent, so even the smallest entry, 10,
    // becomes 500 and is held to the baseline limit of 255; at 50 the tables stay as they are; at
    // 100 the factor is 0 and the entries are raised to 1.
    for (int quality : {1, 50, 100}) {
        SCOPED_TRACE(quality);
        TJPEGImage j;
        j.SetCompressionQuality(quality);
        j.ReplaceImage(picture);
        j.EncodeJpeg();
        const HeaderInfo h = ReadHeader(j.Stream());
        ASSERT_EQ(h.quantTables.size(), 2u);
        for (const auto& table : h.quantTables) {
            const uint16_t expected = quality == 1 ? 255 : 1;
            if (quality != 50) {
                EXPECT_TRUE(std::all_of(table.begin(), table.end(), [&](uint16_t v) { return v == expected; }));
            }
        }
        if (quality == 50) {
            // The library holds tables in natural order, as the standard lists them.
            EXPECT_EQ(h.quantTables[0], standardLuminance);
        }
    }
}

TEST(JpegImage, OnePixelWideAndHighPicturesRoundTrip)
{
    TempDir dir;
    for (auto [w, h] : {std::pair {1, 37}, std::pair {41, 1}, std::pair {1, 1}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        JpegFixture f;
        f.width = w;
        f.height = h;
        WriteJpeg(dir.File("thin.jpg"), f);
        TJPEGImage j;
        j.LoadJpegFile(dir.File("thin.jpg"));
        j.ReplaceImage(j.DecodeJpeg());
        j.SaveJpegFile(dir.File("thin-out.jpg"));
        const DecodedJpeg back = DecodeJpegStream(ReadBytes(dir.File("thin-out.jpg")));
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
    }
}

TEST(JpegImage, OutputFarLargerThanItsSourceIsWhole)
{
    // The output is gathered in room for about the source's size; at quality
    // 100 from a quality-10 source it has to grow several times.
    JpegFixture f;
    f.width = 1500;
    f.height = 1000;
    f.quality = 10;
    f.pixel = [](int x, int y, uint8_t* out) {
        // Each pixel is a hash of its position, noise that compresses badly, so the output at
        // quality 100 is large.
        const uint32_t h = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 2246822519u);
        out[0] = static_cast<uint8_t>(h >> 24);
        out[1] = static_cast<uint8_t>(h >> 16);
        out[2] = static_cast<uint8_t>(h >> 8);
    };
    TJPEGImage j;
    j.LoadJpegBytes(MakeJpeg(f));
    // Taken before ReplaceImage, which drops the stream. decoded is a copy, kept for the reference
    // encode at the end.
    const size_t sourceSize = j.Stream().size();
    const Bitmap decoded = j.DecodeJpeg();
    j.SetCompressionQuality(100);
    j.ReplaceImage(decoded);
    j.EncodeJpeg();
    EXPECT_GT(sourceSize, 64u << 10);
    EXPECT_GT(j.Stream().size(), 4 * sourceSize);
    EXPECT_EQ(j.Stream(), BareEncode(decoded, 100, false, false));
}

TEST(JpegImage, MultiMegabyteOutputIsWrittenWhole)
{
    TempDir dir;
    // The raw pixels are 2000 * 1600 * 3 = 9.6 MB, enough at quality 100 to pass the 2,097,152
    // bytes asked for below. Comparing file, held stream and reference tells a short write from a
    // wrong encode.
    const Bitmap picture = PhotoLike(2000, 1600);
    TJPEGImage j;
    j.SetCompressionQuality(100);
    j.ReplaceImage(picture);
    j.SaveJpegFile(dir.File("big.jpg"));
    const std::vector<uint8_t> written = ReadBytes(dir.File("big.jpg"));
    EXPECT_GT(written.size(), 2u << 20);
    EXPECT_EQ(written, j.Stream());
    EXPECT_EQ(written, BareEncode(picture, 100, false, false));
}

TEST(JpegImage, SourceMarkersDoNotReachTheOutput)
{
    JpegFixture f;
    f.densityUnit = 1;
    f.xDensity = 300;
    f.yDensity = 300;
    f.markers.push_back({JPEG_APP0 + 1, ExifWithOrientation(1, false)});
    f.markers.push_back({JPEG_COM, {'h', 'e', 'l', 'l', 'o'}});
    const std::vector<uint8_t> source = MakeJpeg(f);
    const HeaderInfo in = ReadHeader(source);
    // Makes sure the source really carries what the output must not, or the checks below would
    // prove nothing.
    ASSERT_EQ(in.densityUnit, 1);
    ASSERT_NE(std::find(in.markers.begin(), in.markers.end(), JPEG_COM), in.markers.end());

    TempDir dir;
    WriteBytes(dir.File("marked.jpg"), source);
    TJPEGImage j;
    j.LoadJpegFile(dir.File("marked.jpg"));
    j.ReplaceImage(j.DecodeJpeg());
    j.SaveJpegFile(dir.File("clean.jpg"));
    const HeaderInfo out = ReadHeader(ReadBytes(dir.File("clean.jpg")));
    // The output has a JFIF header of its own with the library's defaults, unit 0 and a ratio of 1
    // to 1, in place of the source's 300.
    EXPECT_TRUE(out.jfif);
    EXPECT_EQ(out.densityUnit, 0);
    EXPECT_EQ(out.xDensity, 1);
    EXPECT_EQ(out.yDensity, 1);
    // APP0 is allowed for the JFIF header, while APP1 to APP15 (0xE1 to 0xEF) are refused; a
    // comment is 0xFE, beyond that range, so it needs its own check.
    for (int marker : out.markers) {
        EXPECT_NE(marker, JPEG_COM);
        EXPECT_TRUE(marker == JPEG_APP0 || marker < JPEG_APP0 || marker > JPEG_APP0 + 15) << marker;
    }
}

} // namespace
