// A grayscale source's picture is the library's own one-pass dither to 236
// levels, index for index and level for level, however the photo looks and
// whatever its size or orientation; and a picture of grays is encoded in
// colour byte for byte as its 24-bit rows would be.

#include "engine/codec/GrayDither.h"
#include "engine/codec/JpegDecoding.h"
#include "engine/codec/JpegEncoding.h"
#include "engine/codec/JpegLimits.h"
#include "tests/support/BareJpeg.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// A picture as palette indices, row after row, so pixel (x, y) is at y * width + x. An index i
// shows the gray levels[i].
struct Quantized {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices; // rows without padding
    std::vector<uint8_t> levels;
};

// The library's quantizer, as it ran before GrayDither took its place.
Quantized LibraryQuantized(const std::vector<uint8_t>& jpeg)
{
    Quantized q;
    // The settings must stand between jpeg_read_header, which resets them to defaults, and
    // jpeg_start_decompress, which acts on them. The output size is known only after the latter,
    // so the indices are sized there.
    barejpeg::Decompress(jpeg, "decode failed", [&](jpeg_decompress_struct& cinfo) {
        jpeg_read_header(&cinfo, TRUE);
        cinfo.do_block_smoothing = TRUE;
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = kQuantizedColors;
        jpeg_start_decompress(&cinfo);
        q.width = static_cast<int>(cinfo.output_width);
        q.height = static_cast<int>(cinfo.output_height);
        q.indices.resize(static_cast<size_t>(q.width) * q.height);
        // jpeg_read_scanlines advances output_scanline itself, which moves the row pointer on and
        // ends the loop.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = q.indices.data() + static_cast<size_t>(cinfo.output_scanline) * q.width;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        // A gray picture has a single colour component, hence colormap[0]. The map belongs to the
        // decompressor and must be copied before jpeg_finish_decompress releases the image's
        // memory.
        for (int i = 0; i < cinfo.actual_number_of_colors; ++i)
            q.levels.push_back(cinfo.colormap[0][i]);
        jpeg_finish_decompress(&cinfo);
    });
    return q;
}

// Brings the decoder's picture into the form LibraryQuantized gives, so the two can be compared
// directly. Only width bytes of each row are taken, which leaves out any padding.
Quantized Decoded(const std::vector<uint8_t>& jpeg, bool eightBit)
{
    Bitmap picture;
    DecodeJpegBytes(jpeg.data(), jpeg.size(), eightBit, picture);
    Quantized q;
    q.width = picture.Width();
    q.height = picture.Height();
    for (int y = 0; y < q.height; ++y)
        q.indices.insert(q.indices.end(), picture.Row(y), picture.Row(y) + q.width);
    for (const PaletteEntry& e : picture.Palette()) {
        // Only the red value is kept as the level, so the entry has to be a true gray.
        EXPECT_TRUE(e.red == e.green && e.green == e.blue);
        q.levels.push_back(e.red);
    }
    return q;
}

// With one component, pixel must write a single byte; out[1] is not there to be set.
JpegFixture GrayFixture(int width, int height, std::function<void(int, int, uint8_t*)> pixel)
{
    JpegFixture f;
    f.width = width;
    f.height = height;
    f.components = 1;
    f.pixel = std::move(pixel);
    return f;
}

} // namespace

TEST(GrayDither, EveryErrorOfTheLibrarysLevelsIsFoldedExactly)
{
    // 236 levels over 0 to 255 lie 1 or 2 apart, so a value is at most 1 away from the nearest.
    EXPECT_TRUE(GrayDither(8, kQuantizedColors).Exact());
    EXPECT_FALSE(GrayDither(8, 16).Exact()); // levels 17 apart leave errors of 8
}

TEST(GrayDither, GraySourcesDecodeToTheLibrarysQuantizedIndices)
{
    std::vector<std::pair<std::string, JpegFixture>> photos;
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {17, 9}, {64, 48}, {301, 7}, {5, 203}, {640, 480}};
    for (const auto& [width, height] : sizes) {
        // Plain copies, because C++17 does not let a lambda capture a structured binding. The
        // lambdas run after this loop has ended, so they hold their values by copy.
        const int w = width;
        const int h = height;
        // max(w - 1, 1) avoids a division by zero at width 1. At width 17 the first row runs from
        // 0 to 16 * 255 / 16 = 255, and later rows wrap round.
        photos.emplace_back("ramp", GrayFixture(w, h, [w](int x, int y, uint8_t* out) {
            *out = static_cast<uint8_t>((x * 255 / std::max(w - 1, 1) + y) & 0xFF);
        }));
        const unsigned seed = random();
        photos.emplace_back("noise", GrayFixture(w, h, [seed](int x, int y, uint8_t* out) {
            *out = static_cast<uint8_t>(
                (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u ^ seed) >> 7);
        }));
        // Black squares of 4x4 among mid-gray, crossed by white diagonals: pixel (0, 0) is 0, (4,
        // 0) is 128 and (5, 0) is 255.
        photos.emplace_back("flat and edges", GrayFixture(w, h, [](int x, int y, uint8_t* out) {
            *out = (x / 4 + y / 4) % 3 == 0 ? 0 : ((x + y) % 5 == 0 ? 255 : 128);
        }));
    }
    // Quality 50 also stands for a progressive file and 100 for a baseline one.
    for (int quality : {50, 100}) {
        JpegFixture f = GrayFixture(333, 77, [](int x, int y, uint8_t* out) { *out = static_cast<uint8_t>(x ^ y); });
        f.quality = quality;
        f.progressive = quality == 50;
        photos.emplace_back("quality " + std::to_string(quality), f);
    }
    // Turned upright, the picture takes the rows as the library dithered them.
    ExifFixture exif;
    // The orientation keeps the fixture's default of 6, on which the index arithmetic below
    // relies.
    exif.gps = exif.thumbnail = false;
    JpegFixture turned =
        GrayFixture(97, 41, [](int x, int y, uint8_t* out) { *out = static_cast<uint8_t>(x * 3 + y); });
    const ExifBlock block = MakeExif(exif);
    turned.markers.push_back({JPEG_APP0 + 1, block.app1});
    photos.emplace_back("turned", turned);

    for (const auto& [what, fixture] : photos) {
        SCOPED_TRACE(what + " " + std::to_string(fixture.width) + "x" + std::to_string(fixture.height));
        const std::vector<uint8_t> jpeg = MakeJpeg(fixture);
        const Quantized library = LibraryQuantized(jpeg);
        for (bool eightBit : {false, true}) {
            const Quantized ours = Decoded(jpeg, eightBit);
            EXPECT_EQ(ours.levels, library.levels);
            // A 97x41 source becomes 41x97. The library's pixel (x, y) is looked up in row x,
            // column 40 - y, so its top left pixel ends up at the top right.
            if (what == "turned") {
                // Orientation 6: the library's row y is the picture's column width - 1 - y.
                ASSERT_EQ(ours.width, library.height);
                ASSERT_EQ(ours.height, library.width);
                // Gathers the result in one flag, so a wrong picture gives one failure and not one
                // for each pixel.
                bool same = true;
                for (int y = 0; y < library.height; ++y)
                    for (int x = 0; x < library.width; ++x)
                        same = same &&
                            ours.indices[static_cast<size_t>(x) * ours.width + (ours.width - 1 - y)] ==
                                library.indices[static_cast<size_t>(y) * library.width + x];
                EXPECT_TRUE(same);
            } else {
                ASSERT_EQ(ours.width, library.width);
                EXPECT_TRUE(ours.indices == library.indices);
            }
        }
    }
}

namespace {

// The stream the library makes of the picture's 24-bit rows.
std::vector<uint8_t> EncodedFromRgbRows(const Bitmap& picture, int quality, bool progressive)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.Width()) * 3);
    return barejpeg::Compress("encode failed", [&](jpeg_compress_struct& cinfo) {
        cinfo.image_width = static_cast<JDIMENSION>(picture.Width());
        cinfo.image_height = static_cast<JDIMENSION>(picture.Height());
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // Must follow in_color_space, from which it picks the file's colour space, and precede the
        // quality and progression calls, whose settings it would otherwise overwrite.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        if (progressive)
            jpeg_simple_progression(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        JSAMPROW row[1] = {rgb.data()};
        // jpeg_write_scanlines advances next_scanline. The one row buffer can be filled anew each
        // time, as the library is done with it when the call returns.
        while (cinfo.next_scanline < cinfo.image_height) {
            picture.RowAsRgb(static_cast<int>(cinfo.next_scanline), rgb.data());
            jpeg_write_scanlines(&cinfo, row, 1);
        }
        jpeg_finish_compress(&cinfo);
    }).Bytes();
}

} // namespace

TEST(GrayPlanes, APictureOfGraysEncodesAsItsRgbRows)
{
    // Sizes on and beside multiples of 8 and 16, so that blocks cut by the right or bottom edge
    // are covered as well as full ones.
    const std::pair<int, int> sizes[] = {{1, 1}, {8, 8}, {9, 17}, {16, 16}, {17, 15}, {301, 33}, {640, 481}};
    for (auto [w, h] : sizes) {
        Bitmap picture;
        picture.Reset(w, h, PixelLayout::Indexed8);
        // 236 levels as a grayscale source has them, then indices past the
        // palette, which show as black.
        std::vector<PaletteEntry> palette;
        for (int j = 0; j < 236; ++j) {
            // Adding 117, half of 235, rounds to the nearest: j = 1 gives 372 / 235 = 1 and j =
            // 235 gives 60042 / 235 = 255.
            const auto v = static_cast<uint8_t>((j * 255 + 117) / 235);
            palette.push_back({v, v, v});
        }
        picture.SetPalette(palette);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.Row(y)[x] = static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 11) % 250);
        for (bool progressive : {false, true}) {
            for (int quality : {75, 90, 100}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " quality " + std::to_string(quality) +
                    (progressive ? " progressive" : ""));
                JpegEncodeSettings settings;
                settings.quality = quality;
                settings.progressive = progressive;
                // Compares whole streams, so headers and tables must agree too, not just the
                // pixels.
                EXPECT_TRUE(EncodeJpegBytes(picture, settings, 0) == EncodedFromRgbRows(picture, quality, progressive));
            }
        }
    }
}
