// Stamping by blocks: every block outside the stamp's MCUs keeps the source's
// coefficients, the stamp is drawn where it was asked, in every sampling,
// size, coding and orientation a camera or an editor writes.

#include "engine/codec/ExifOrientation.h"
#include "engine/codec/JpegBlockStamping.h"
#include "engine/codec/JpegDecoding.h"
#include "engine/codec/ReencodeMode.h"
#include "tests/support/BareJpeg.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TexturedJpeg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::test {

namespace {

using Source = barejpeg::TexturedSource;

struct Component {
    int h = 1;
    int v = 1;
    int columns = 0; // width_in_blocks
    int rows = 0;
    std::vector<std::array<JCOEF, DCTSIZE2>> blocks;
    std::vector<UINT16> table;
    const JCOEF* Block(int x, int y) const { return blocks[static_cast<size_t>(y * columns + x)].data(); }
};

struct Coefficients {
    std::vector<Component> components;
    bool progressive = false;
};

Coefficients ReadCoefficients(const std::vector<uint8_t>& jpeg)
{
    Coefficients out;
    barejpeg::Decompress(jpeg, "coefficients", [&](jpeg_decompress_struct& d) {
        jpeg_read_header(&d, TRUE);
        jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
        out.progressive = d.progressive_mode;
        for (int c = 0; c < d.num_components; ++c) {
            const jpeg_component_info& info = d.comp_info[c];
            Component comp;
            comp.h = d.num_components > 1 ? info.h_samp_factor : 1;
            comp.v = d.num_components > 1 ? info.v_samp_factor : 1;
            comp.columns = static_cast<int>(info.width_in_blocks);
            comp.rows = static_cast<int>(info.height_in_blocks);
            comp.table.assign(info.quant_table->quantval, info.quant_table->quantval + DCTSIZE2);
            for (int y = 0; y < comp.rows; ++y) {
                JBLOCKARRAY row = (*d.mem->access_virt_barray)(
                    reinterpret_cast<j_common_ptr>(&d), arrays[c], static_cast<JDIMENSION>(y), 1, FALSE);
                for (int x = 0; x < comp.columns; ++x) {
                    comp.blocks.emplace_back();
                    std::memcpy(comp.blocks.back().data(), row[0][x], sizeof(JBLOCK));
                }
            }
            out.components.push_back(std::move(comp));
        }
        jpeg_finish_decompress(&d);
    });
    return out;
}

// The blocks that differ between two streams' coefficients: how many lie
// outside the MCU rectangle (in MCU units) and how many inside.
struct Differences {
    int outside = 0;
    int inside = 0;
};

Differences Compare(const Coefficients& a, const Coefficients& b, const PictureArea& mcus, size_t components)
{
    Differences d;
    for (size_t c = 0; c < components; ++c) {
        const Component& x = a.components[c];
        const Component& y = b.components[c];
        EXPECT_EQ(x.columns, y.columns);
        EXPECT_EQ(x.rows, y.rows);
        for (int by = 0; by < x.rows; ++by) {
            for (int bx = 0; bx < x.columns; ++bx) {
                const bool same = std::memcmp(x.Block(bx, by), y.Block(bx, by), sizeof(JBLOCK)) == 0;
                const int mx = bx / x.h;
                const int my = by / x.v;
                const bool in = mx >= mcus.left && mx < mcus.right && my >= mcus.top && my < mcus.bottom;
                if (!same)
                    ++(in ? d.inside : d.outside);
            }
        }
    }
    return d;
}

// The source decoded upright with a red rectangle over area, as a stamp.
Bitmap Stamped(const std::vector<uint8_t>& jpeg, const PictureArea& area)
{
    Bitmap picture;
    DecodeJpegBytes(jpeg.data(), jpeg.size(), false, picture);
    if (picture.Layout() != PixelLayout::Rgb24)
        picture.PromoteToRgb24();
    for (int64_t y = std::max<int64_t>(area.top, 0); y < std::min<int64_t>(area.bottom, picture.Height()); ++y) {
        for (int64_t x = std::max<int64_t>(area.left, 0); x < std::min<int64_t>(area.right, picture.Width()); ++x) {
            uint8_t* p = picture.Row(static_cast<int>(y)) + x * 3;
            p[0] = 230, p[1] = 20, p[2] = 20;
        }
    }
    return picture;
}

uint32_t DecodedColor(const std::vector<uint8_t>& jpeg, int x, int y)
{
    Bitmap picture;
    DecodeJpegBytes(jpeg.data(), jpeg.size(), false, picture);
    return picture.PixelColor(x, y);
}

bool Reddish(uint32_t color) { return (color & 0xFF) > 170 && ((color >> 8) & 0xFF) < 80; }

// The MCUs over the area, worked out here from the sampling alone.
PictureArea McusOf(const PictureArea& area, int mcuWidth, int mcuHeight, int width, int height)
{
    const int64_t right = std::min<int64_t>(area.right, width);
    const int64_t bottom = std::min<int64_t>(area.bottom, height);
    return {area.left / mcuWidth, area.top / mcuHeight, (right - 1) / mcuWidth + 1, (bottom - 1) / mcuHeight + 1};
}

// The payloads of a stream's DHT segments before its first scan, in order.
std::vector<uint8_t> HuffmanSegments(const std::vector<uint8_t>& jpeg)
{
    std::vector<uint8_t> tables;
    for (size_t pos = 2; pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA;) {
        const size_t length = static_cast<size_t>(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        if (jpeg[pos + 1] == 0xC4)
            tables.insert(tables.end(), jpeg.begin() + static_cast<ptrdiff_t>(pos + 4),
                jpeg.begin() + static_cast<ptrdiff_t>(pos + 2 + length));
        pos += 2 + length;
    }
    return tables;
}

} // namespace

// A sequential source keeps its scan: the untouched MCUs' entropy code is
// copied and only the stamp's MCUs are coded anew. Its output must hold the
// very coefficients of the output that codes every block again (progressive
// output takes that way), in every block.
TEST(JpegBlockStamping, CopiedEntropyCodeDecodesAsEveryBlockCodedAgain)
{
    const Source sources[] = {
        {"4:2:0, not MCU multiples", 203, 141, 2, 2},
        {"4:2:2", 203, 141, 2, 1},
        {"4:4:4", 203, 141, 1, 1},
        {"gray", 203, 141, 0, 0},
        {"4:2:0, MCU multiples", 192, 128, 2, 2},
        {"4:2:0, restart every 3 MCUs", 203, 141, 2, 2, 3},
        {"4:2:2, restart every MCU", 203, 141, 2, 1, 1},
        {"gray, restart every 7 blocks", 203, 141, 0, 0, 7},
        {"4:2:0, fitted tables", 203, 141, 2, 2, 0, false, 85, true},
        {"4:4:4, fitted tables, restarts", 203, 141, 1, 1, 4, false, 85, true},
        {"4:2:0 at quality 100", 203, 141, 2, 2, 0, false, 100},
    };
    // Inside, across the right and bottom edges, over one block alone, at the
    // top left, and nothing at all.
    const PictureArea areas[] = {
        {37, 29, 101, 61}, {150, 100, 260, 180}, {64, 32, 65, 33}, {0, 0, 40, 20}, {0, 0, 0, 0}};
    int kept = 0;
    for (const Source& s : sources) {
        const std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg(s);
        for (const PictureArea& area : areas) {
            SCOPED_TRACE(
                std::string(s.name) + ", area at " + std::to_string(area.left) + "," + std::to_string(area.top));
            const Bitmap picture = Stamped(source, area);
            const std::vector<uint8_t> copied = StampJpegBlocks(source.data(), source.size(), area, picture, 1, {});
            BlockStampSettings everyBlock;
            everyBlock.progressive = true;
            const std::vector<uint8_t> coded =
                StampJpegBlocks(source.data(), source.size(), area, picture, 1, everyBlock);
            const Coefficients a = ReadCoefficients(copied);
            const Coefficients b = ReadCoefficients(coded);
            ASSERT_EQ(a.components.size(), b.components.size());
            const Differences d = Compare(a, b, {}, a.components.size());
            EXPECT_EQ(d.outside, 0);
            EXPECT_FALSE(a.progressive);
            // Fitted tables show which way was taken: the copy keeps them.
            if (s.optimized && HuffmanSegments(copied) == HuffmanSegments(source))
                ++kept;
        }
    }
    // Fitted tables may lack a code that a new block needs (that stamp is
    // then written with every block coded again), but not for every stamp.
    EXPECT_GT(kept, 0);
}

// Decoding only the stamp's MCUs gives their pixels as the whole picture's
// decode does, and stamping that part writes the very bytes that stamping the
// whole picture writes, in every sampling, orientation and way of writing.
TEST(JpegBlockStamping, StampedPartWritesWhatTheWholePictureWrites)
{
    const Source sources[] = {
        {"4:2:0, not MCU multiples", 203, 141, 2, 2},
        {"4:2:2", 203, 141, 2, 1},
        {"4:4:0", 203, 141, 1, 2},
        {"4:4:4", 203, 141, 1, 1},
        {"4:2:0, restart every 3 MCUs", 203, 141, 2, 2, 3},
        {"4:2:2, restart every MCU", 203, 141, 2, 1, 1},
        {"4:2:0, restart every 13 MCUs", 203, 141, 2, 2, 13},
        {"4:2:0, fitted tables", 203, 141, 2, 2, 0, false, 85, true},
        {"4:4:4, fitted tables, restarts", 203, 141, 1, 1, 4, false, 85, true},
        {"4:2:0 at quality 100", 203, 141, 2, 2, 0, false, 100},
    };
    // Inside, across the right and bottom edges, over one block alone, at the
    // top left, the whole picture, and nothing at all.
    const PictureArea areas[] = {
        {37, 29, 101, 61}, {150, 100, 260, 180}, {64, 32, 65, 33}, {0, 0, 40, 20}, {0, 0, 300, 300}, {0, 0, 0, 0}};
    for (const int orientation : {1, 3, 6, 8}) {
        ExifFixture exif;
        exif.orientation = orientation;
        for (const Source& s : sources) {
            const std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg(s, {{JPEG_APP0 + 1, MakeExif(exif).app1}});
            const std::optional<BlockIndex> index = IndexJpegBlocks(source.data(), source.size(), orientation);
            // Fitted tables may lack a code that the splicing needs.
            if (!index) {
                EXPECT_TRUE(s.optimized) << s.name;
                continue;
            }
            Bitmap whole;
            DecodeJpegBytes(source.data(), source.size(), false, whole);
            for (const PictureArea& area : areas) {
                for (const bool progressive : {false, true}) {
                    SCOPED_TRACE(std::string(s.name) + ", orientation " + std::to_string(orientation) + ", area at " +
                        std::to_string(area.left) + "," + std::to_string(area.top) +
                        (progressive ? ", progressive" : ""));
                    BlocksPart part;
                    ASSERT_TRUE(DecodeBlocksPart(source.data(), source.size(), *index, area, part));
                    for (int y = 0; y < part.picture.Height(); ++y) {
                        ASSERT_EQ(
                            std::memcmp(part.picture.Row(y), whole.Row(static_cast<int>(part.top) + y) + 3 * part.left,
                                static_cast<size_t>(3 * part.picture.Width())),
                            0)
                            << "row " << y;
                    }
                    for (int y = 0; y < part.picture.Height(); ++y) {
                        for (int x = 0; x < part.picture.Width(); ++x) {
                            const int64_t ux = part.left + x;
                            const int64_t uy = part.top + y;
                            if (ux >= area.left && ux < area.right && uy >= area.top && uy < area.bottom) {
                                uint8_t* p = part.picture.Row(y) + 3 * x;
                                p[0] = 230, p[1] = 20, p[2] = 20;
                            }
                        }
                    }
                    BlockStampSettings settings;
                    settings.progressive = progressive;
                    settings.metadata = OrientationKept({}, orientation);
                    const std::vector<uint8_t> byWhole = StampJpegBlocks(
                        source.data(), source.size(), area, Stamped(source, area), orientation, settings);
                    const std::vector<uint8_t> byPart =
                        StampJpegBlocks(source.data(), source.size(), area, part, *index, settings);
                    EXPECT_EQ(byPart, byWhole);
                }
            }
        }
    }
}

// Only a plain colour source whose one scan reads cleanly is indexed.
TEST(JpegBlockStamping, OnlySequentialColourSourcesAreIndexed)
{
    EXPECT_FALSE(IndexJpegBlocks(nullptr, 0, 1));
    EXPECT_FALSE(IndexJpegBlocks(barejpeg::MakeTexturedJpeg({"gray", 64, 48, 0, 0}).data(),
        barejpeg::MakeTexturedJpeg({"gray", 64, 48, 0, 0}).size(), 1));
    const std::vector<uint8_t> progressive = barejpeg::MakeTexturedJpeg({"progressive", 64, 48, 2, 2, 0, true});
    EXPECT_FALSE(IndexJpegBlocks(progressive.data(), progressive.size(), 1));
    std::vector<uint8_t> cut = barejpeg::MakeTexturedJpeg({"4:2:0", 64, 48, 2, 2});
    ASSERT_TRUE(IndexJpegBlocks(cut.data(), cut.size(), 1));
    std::vector<uint8_t> badTable = cut;
    cut.resize(cut.size() - 40);
    EXPECT_FALSE(IndexJpegBlocks(cut.data(), cut.size(), 1));
    // A scan header naming Huffman tables beyond the four there are.
    for (size_t i = 2; i + 6 < badTable.size(); ++i) {
        if (badTable[i] == 0xFF && badTable[i + 1] == 0xDA) {
            badTable[i + 6] = 0x99;
            break;
        }
    }
    EXPECT_FALSE(IndexJpegBlocks(badTable.data(), badTable.size(), 1));
}

TEST(JpegBlockStamping, KeepsEveryBlockOutsideTheStampsMcus)
{
    const Source sources[] = {
        {"4:2:0, not MCU multiples", 203, 141, 2, 2},
        {"4:2:2", 203, 141, 2, 1},
        {"4:4:4", 203, 141, 1, 1},
        {"gray", 203, 141, 0, 0},
        {"4:2:0, MCU multiples", 192, 128, 2, 2},
        {"4:2:0, restart every 3 MCUs", 203, 141, 2, 2, 3},
        {"4:2:2, restart every MCU", 203, 141, 2, 1, 1},
        {"4:2:0 progressive", 203, 141, 2, 2, 0, true},
        {"gray progressive with restarts", 203, 141, 0, 0, 5, true},
    };
    // Inside, across the right and bottom edges, and over one block alone.
    const PictureArea areas[] = {{37, 29, 101, 61}, {150, 100, 260, 180}, {64, 32, 65, 33}};
    for (const Source& s : sources) {
        const std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg(s);
        const Coefficients before = ReadCoefficients(source);
        const int mcuWidth = s.h == 0 ? 8 : 8 * s.h;
        const int mcuHeight = s.h == 0 ? 8 : 8 * s.v;
        for (const PictureArea& area : areas) {
            SCOPED_TRACE(std::string(s.name) + ", area at " + std::to_string(area.left));
            const PictureArea mcus = McusOf(area, mcuWidth, mcuHeight, s.width, s.height);
            EXPECT_EQ(ChangedMcus(source.data(), source.size(), area, 1), mcus);
            const std::vector<uint8_t> out =
                StampJpegBlocks(source.data(), source.size(), area, Stamped(source, area), 1, {});
            const Coefficients after = ReadCoefficients(out);
            ASSERT_EQ(after.components.size(), before.components.size());
            const Differences d = Compare(before, after, mcus, before.components.size());
            EXPECT_EQ(d.outside, 0);
            // A one-pixel stamp may quantize to the very coefficients it had.
            if (area.right - area.left > 8) {
                EXPECT_GT(d.inside, 0);
            }
            EXPECT_FALSE(after.progressive);
            for (size_t c = 0; c < before.components.size(); ++c)
                EXPECT_EQ(after.components[c].table, before.components[c].table);
            if (s.h != 0) {
                const int64_t x = (area.left + std::min<int64_t>(area.right, s.width)) / 2;
                const int64_t y = (area.top + std::min<int64_t>(area.bottom, s.height)) / 2;
                if (area.right - area.left > 8) {
                    EXPECT_TRUE(Reddish(DecodedColor(out, static_cast<int>(x), static_cast<int>(y))));
                }
            }
        }
    }
}

TEST(JpegBlockStamping, NothingStampedKeepsEveryBlock)
{
    const std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg({"4:2:0", 120, 90, 2, 2, 4, true});
    const PictureArea offThePicture {200, 200, 300, 300};
    Bitmap picture;
    DecodeJpegBytes(source.data(), source.size(), false, picture);
    for (const PictureArea& area : {PictureArea {}, offThePicture}) {
        const std::vector<uint8_t> out = StampJpegBlocks(source.data(), source.size(), area, picture, 1, {});
        const Differences d = Compare(ReadCoefficients(source), ReadCoefficients(out), {}, 3);
        EXPECT_EQ(d.outside + d.inside, 0);
    }
}

TEST(JpegBlockStamping, GrayscaleAndProgressiveOutputKeepTheBlocksToo)
{
    const Source s {"4:2:0", 203, 141, 2, 2, 2};
    const std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg(s);
    const PictureArea area {150, 100, 260, 180};
    const PictureArea mcus = McusOf(area, 16, 16, s.width, s.height);
    const Coefficients before = ReadCoefficients(source);
    for (const bool grayscale : {false, true}) {
        SCOPED_TRACE(grayscale ? "grayscale" : "colour");
        BlockStampSettings settings;
        settings.grayscale = grayscale;
        settings.progressive = true;
        const std::vector<uint8_t> out =
            StampJpegBlocks(source.data(), source.size(), area, Stamped(source, area), 1, settings);
        const Coefficients after = ReadCoefficients(out);
        EXPECT_TRUE(after.progressive);
        ASSERT_EQ(after.components.size(), grayscale ? 1u : 3u);
        // The luminance of a grayscale output keeps its 4:2:0 blocks, MCU by MCU.
        Coefficients luminance = after;
        luminance.components[0].h = 2;
        luminance.components[0].v = 2;
        const Differences d = Compare(before, luminance, mcus, after.components.size());
        EXPECT_EQ(d.outside, 0);
        EXPECT_GT(d.inside, 0);
    }
}

// An 8-bit picture (the "8 bit" pixel format) gives its palette's colours.
TEST(JpegBlockStamping, IndexedPictureGivesItsColours)
{
    const Source s {"4:2:0", 120, 90, 2, 2};
    const std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg(s);
    Bitmap indexed;
    DecodeJpegBytes(source.data(), source.size(), true, indexed);
    ASSERT_EQ(indexed.Layout(), PixelLayout::Indexed8);
    const PictureArea area {16, 16, 48, 32};
    const std::vector<uint8_t> out = StampJpegBlocks(source.data(), source.size(), area, indexed, 1, {});
    const Differences d = Compare(ReadCoefficients(source), ReadCoefficients(out), {1, 1, 3, 2}, 3);
    EXPECT_EQ(d.outside, 0);
    EXPECT_GT(d.inside, 0); // the palette's colours differ from the photo's
    const uint32_t shown = indexed.PixelColor(30, 24);
    const uint32_t written = DecodedColor(out, 30, 24);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>(written >> shift & 0xFF), static_cast<int>(shown >> shift & 0xFF), 24);
}

TEST(JpegBlockStamping, TurnedPhotoKeepsItsStoredFrameAndOrientation)
{
    ExifFixture exif;
    exif.orientation = 6; // stored on its side: the viewer turns it a quarter clockwise
    const Source s {"4:2:0", 203, 141, 2, 2};
    const std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg(s, {{JPEG_APP0 + 1, MakeExif(exif).app1}});
    // Upright the photo is 141 x 203; the stamp goes at its bottom right.
    const PictureArea area {90, 170, 141, 203};
    const Bitmap upright = Stamped(source, area);
    ASSERT_EQ(upright.Width(), 141);
    BlockStampSettings settings;
    settings.metadata = OrientationKept({}, 6);
    const std::vector<uint8_t> out = StampJpegBlocks(source.data(), source.size(), area, upright, 6, settings);

    // Upright (ux, uy) is stored (uy, 140 - ux): the area's stored rows are
    // 0 to 50, its columns 170 to 202.
    const PictureArea mcus {170 / 16, 0, 202 / 16 + 1, 50 / 16 + 1};
    EXPECT_EQ(ChangedMcus(source.data(), source.size(), area, 6), mcus);
    const Differences d = Compare(ReadCoefficients(source), ReadCoefficients(out), mcus, 3);
    EXPECT_EQ(d.outside, 0);
    EXPECT_GT(d.inside, 0);

    const std::vector<uint8_t> tag = MarkerPayload(out, JPEG_APP0 + 1, "Exif");
    EXPECT_EQ(ExifOrientation(tag.data(), tag.size()), 6);
    // Shown as a viewer shows it, the stamp is where it was drawn.
    EXPECT_TRUE(Reddish(DecodedColor(out, 115, 186)));
    EXPECT_FALSE(Reddish(DecodedColor(out, 40, 186)));
}

TEST(JpegBlockStamping, KeptExifTakesTheOrientationBackAndAMissingOneIsWritten)
{
    ExifFixture fixture;
    fixture.orientation = 8;
    std::vector<uint8_t> exif = MakeExif(fixture).app1;
    // As the kept block comes from the editing: upright.
    ASSERT_TRUE(SetExifOrientation(exif, 1));
    OutputMetadata kept;
    kept.markers.push_back({JPEG_APP0 + 1, exif});
    const OutputMetadata turned = OrientationKept(kept, 8);
    ASSERT_EQ(turned.markers.size(), 1u);
    EXPECT_EQ(turned.markers[0].payload.size(), exif.size());
    EXPECT_EQ(ExifOrientation(turned.markers[0].payload.data(), turned.markers[0].payload.size()), 8);

    const OutputMetadata written = OrientationKept({}, 3);
    ASSERT_EQ(written.markers.size(), 1u);
    EXPECT_EQ(written.markers[0].code, JPEG_APP0 + 1);
    EXPECT_EQ(ExifOrientation(written.markers[0].payload.data(), written.markers[0].payload.size()), 3);
    EXPECT_TRUE(OrientationKept({}, 1).markers.empty());
}

TEST(JpegBlockStamping, SourcesThatCannotKeepTheirBlocksSayWhy)
{
    JpegFixture cmyk;
    cmyk.components = 4;
    JpegFixture arithmetic;
    arithmetic.arithmetic = true;
    const std::vector<uint8_t> twelveBit = WithFrame(MakeJpeg(JpegFixture {}), 12, 64, 48);
    struct Case {
        std::vector<uint8_t> jpeg;
        const char* reason;
    };
    // A table's first step cleared, which the decoder takes and an encoder would divide by.
    std::vector<uint8_t> zeroStep = barejpeg::MakeTexturedJpeg({"4:2:0", 64, 48, 2, 2});
    zeroStep[FindMarker(zeroStep, 0xDB) + 5] = 0;
    const Case cases[] = {
        {MakeJpeg(cmyk), "CMYK colours"},
        {MakeJpeg(arithmetic), "arithmetic coding"},
        {twelveBit, "not 8-bit samples"},
        {{0xFF, 0xD8, 0xFF}, "a header it cannot read"},
        {zeroStep, "a quantization table with a step of 0"},
    };
    const Bitmap picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(WhyBlocksCannotBeKept(c.jpeg.data(), c.jpeg.size()), c.reason);
        EXPECT_THROW(StampJpegBlocks(c.jpeg.data(), c.jpeg.size(), {0, 0, 8, 8}, picture, 1, {}), Exception);
    }
    const std::vector<uint8_t> fine = barejpeg::MakeTexturedJpeg({"4:2:0", 64, 48, 2, 2});
    EXPECT_EQ(WhyBlocksCannotBeKept(fine.data(), fine.size()), "");
}

TEST(JpegBlockStamping, PictureOfAnotherSizeIsRefused)
{
    const std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg({"4:2:0", 64, 48, 2, 2});
    Bitmap small;
    small.Reset(32, 48, PixelLayout::Rgb24);
    EXPECT_THROW(StampJpegBlocks(source.data(), source.size(), {40, 8, 60, 20}, small, 1, {}), EBlocksNotKept);
    // Turned a quarter, the stream's 64 x 48 stands 48 x 64.
    Bitmap turned;
    turned.Reset(48, 64, PixelLayout::Rgb24);
    EXPECT_THROW(StampJpegBlocks(source.data(), source.size(), {0, 0, 8, 8}, turned, 1, {}), EBlocksNotKept);
    EXPECT_NO_THROW(StampJpegBlocks(source.data(), source.size(), {0, 0, 8, 8}, turned, 6, {}));
}

// A scan with a byte changed anywhere, a restart marker among them, is
// either refused (as damaged, or by the library) or written as it decodes;
// the copy never gives an output that differs from every block written
// again, nor reads past its data.
TEST(JpegBlockStamping, ChangedByteInTheScanIsCopiedOnlyWhereItDecodes)
{
    const std::vector<uint8_t> clean = barejpeg::MakeTexturedJpeg({"4:2:0, restarts", 120, 90, 2, 2, 4});
    size_t scan = 2;
    while (clean[scan + 1] != 0xDA)
        scan += 2 + (static_cast<size_t>(clean[scan + 2]) << 8 | clean[scan + 3]);
    scan += 2 + (static_cast<size_t>(clean[scan + 2]) << 8 | clean[scan + 3]);
    const PictureArea area {40, 30, 70, 50};
    const Bitmap picture = Stamped(clean, area);
    BlockStampSettings everyBlock;
    everyBlock.progressive = true;
    for (size_t at = scan; at + 2 < clean.size(); at += 7) {
        for (const uint8_t value : {uint8_t {0x00}, uint8_t {0xFF}, uint8_t {0x5A}}) {
            std::vector<uint8_t> source = clean;
            source[at] = value;
            SCOPED_TRACE("byte " + std::to_string(at) + " = " + std::to_string(value));
            std::vector<uint8_t> copied, coded;
            try {
                copied = StampJpegBlocks(source.data(), source.size(), area, picture, 1, {});
            } catch (const EBlocksNotKept& e) {
                EXPECT_EQ(e.Message(), "damaged data");
                continue;
            } catch (const Exception&) {
                continue; // a marker the library stops at
            }
            ASSERT_NO_THROW(coded = StampJpegBlocks(source.data(), source.size(), area, picture, 1, everyBlock));
            EXPECT_EQ(Compare(ReadCoefficients(copied), ReadCoefficients(coded), {}, 3).outside, 0);
        }
    }
}

TEST(JpegBlockStamping, DamagedDataIsNotKept)
{
    std::vector<uint8_t> source = barejpeg::MakeTexturedJpeg({"4:2:0", 120, 90, 2, 2});
    source.resize(source.size() * 2 / 3); // cut off in the middle of the scan
    Bitmap picture;
    DecodeJpegBytes(source.data(), source.size(), false, picture);
    try {
        StampJpegBlocks(source.data(), source.size(), {0, 0, 8, 8}, picture, 1, {});
        ADD_FAILURE() << "a damaged scan was kept";
    } catch (const EBlocksNotKept& e) {
        EXPECT_EQ(e.Message(), "damaged data");
    }
}

} // namespace vellumark::test

namespace vellumark::test {

TEST(ReencodeNamed, TheCommandLinesWords)
{
    EXPECT_EQ(ReencodeNamed("all"), Reencode::All);
    EXPECT_EQ(ReencodeNamed("original-quality"), Reencode::AllAtOriginalQuality);
    EXPECT_EQ(ReencodeNamed("stamped-blocks"), Reencode::StampedBlocks);
    for (const char* word : {"", "All", "stamped", "stamped-blocks "})
        EXPECT_EQ(ReencodeNamed(word), std::nullopt) << word;
}

} // namespace vellumark::test
