// Indexing a scan on several threads gives what one reading gives, field for
// field, for every sampling, size and restart interval, any number of chunks,
// and damaged scans alike.

#include "engine/codec/JpegBlockStamping.h"
#include "engine/codec/JpegEntropySplicing.h"
#include "tests/support/BareJpeg.h"
#include "tests/support/ScanOfJpeg.h"
#include "tests/support/TexturedJpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::test {

namespace {

using Source = barejpeg::TexturedSource;

std::string Describe(const ScanPlace& p)
{
    return std::to_string(p.byte) + "." + std::to_string(p.bit) + " r" + std::to_string(p.restarts) + " dc " +
        std::to_string(p.dc[0]) + "," + std::to_string(p.dc[1]) + "," + std::to_string(p.dc[2]) + "," +
        std::to_string(p.dc[3]);
}

void ExpectSameIndex(const ScanIndex& expected, const ScanIndex& actual)
{
    ASSERT_EQ(expected.rows.size(), actual.rows.size());
    for (size_t i = 0; i < expected.rows.size(); ++i)
        ASSERT_EQ(Describe(expected.rows[i]), Describe(actual.rows[i])) << "row " << i;
    EXPECT_EQ(Describe(expected.end), Describe(actual.end));
    EXPECT_EQ(expected.dc, actual.dc);
}

// Every chunk count, from one to more chunks than MCU rows and near one a
// byte, against the one reading.
constexpr int kChunkCounts[] = {2, 3, 4, 7, 16, 61, 400};

void ExpectAsOneReading(const SpliceRequest& request, const std::vector<int>& counts)
{
    ScanIndex one;
    const bool read = IndexScan(request, one, 1);
    for (const int chunks : counts) {
        SCOPED_TRACE(std::to_string(chunks) + " chunks");
        ScanIndex index;
        // Left over from an earlier reading, which must not show through.
        index.rows.resize(3);
        index.dc.resize(5);
        ASSERT_EQ(IndexScan(request, index, chunks), read);
        if (read)
            ExpectSameIndex(one, index);
        else
            EXPECT_TRUE(index.rows.empty() && index.dc.empty());
    }
}

const Source kSources[] = {
    {"4:2:0", 203, 141, 2, 2},
    {"4:2:0, 640 x 480", 640, 480, 2, 2},
    {"4:2:2", 203, 141, 2, 1},
    {"4:4:4, fitted tables", 203, 141, 1, 1, 0, false, 85, true},
    {"gray", 203, 141, 0, 0},
    {"one MCU row", 300, 16, 2, 2},
    {"one MCU column", 16, 300, 2, 2},
    {"4:2:0, restart every 3 MCUs", 203, 141, 2, 2, 3},
    {"4:2:2, restart every MCU", 203, 141, 2, 1, 1},
    {"4:2:0, restart every row", 320, 240, 2, 2, 20},
    {"gray, restart every 7 blocks, fitted tables", 203, 141, 0, 0, 7, false, 85, true},
};

} // namespace

TEST(IndexScan, InChunksGivesWhatOneReadingGives)
{
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.name);
        const std::vector<uint8_t> jpeg = barejpeg::MakeTexturedJpeg(s);
        barejpeg::ScanOfJpeg scan;
        ASSERT_TRUE(barejpeg::ReadScanOf(jpeg.data(), jpeg.size(), scan));
        ScanIndex one;
        ASSERT_TRUE(IndexScan(scan.request, one, 1));
        ASSERT_EQ(one.rows.size(), static_cast<size_t>(scan.request.mcuRows));
        ExpectAsOneReading(scan.request, {std::begin(kChunkCounts), std::end(kChunkCounts)});
    }
}

// Cut short anywhere, or with bytes changed in the middle (a stray marker, a
// 0xFF without its stuffed zero, garbage), the chunks fail where one reading
// fails and give its index where it still reads.
TEST(IndexScan, DamagedScanInChunksGivesWhatOneReadingGives)
{
    const Source damaged[] = {kSources[1], kSources[4], kSources[7], kSources[9]};
    for (const Source& s : damaged) {
        SCOPED_TRACE(s.name);
        const std::vector<uint8_t> clean = barejpeg::MakeTexturedJpeg(s);
        barejpeg::ScanOfJpeg scan;
        ASSERT_TRUE(barejpeg::ReadScanOf(clean.data(), clean.size(), scan));
        const auto start = static_cast<size_t>(scan.request.scan - clean.data());
        const size_t length = scan.request.scanSize;
        for (size_t keep : {length - 1, length - 2, length - 3, length / 2, length / 3 + 1, size_t {5}}) {
            SCOPED_TRACE("cut to " + std::to_string(keep));
            SpliceRequest cut = scan.request;
            cut.scanSize = keep;
            ExpectAsOneReading(cut, {2, 5, 61});
        }
        const std::vector<std::vector<uint8_t>> garbage = {
            {0xFF, 0xD3}, {0xFF, 0x5A}, {0xFF, 0xD9}, {0x00, 0x00, 0x00}, {0xFF, 0xFF}, {0x5A, 0xA5, 0x3C, 0xC3}};
        for (size_t at = start + 3; at + 8 < start + length; at += length / 5) {
            for (const std::vector<uint8_t>& bytes : garbage) {
                SCOPED_TRACE("bytes changed at " + std::to_string(at - start));
                std::vector<uint8_t> jpeg = clean;
                std::copy(bytes.begin(), bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
                SpliceRequest changed = scan.request;
                changed.scan = jpeg.data() + start;
                ExpectAsOneReading(changed, {2, 5, 61});
            }
        }
    }
}

// A photo's index for the stamp, its scan large enough to be shared among
// threads, is the one a single thread makes.
TEST(IndexScan, BlocksIndexOnThreadsIsTheOneOfOneThread)
{
    for (const Source& s : {Source {"4:2:0", 1200, 800, 2, 2}, Source {"4:2:2, restarts", 1200, 800, 2, 1, 9}}) {
        SCOPED_TRACE(s.name);
        const std::vector<uint8_t> jpeg = barejpeg::MakeTexturedJpeg(s);
        ASSERT_GT(jpeg.size(), size_t {256 * 1024});
        const std::optional<BlockIndex> one = IndexJpegBlocks(jpeg.data(), jpeg.size(), 6, 1);
        const std::optional<BlockIndex> many = IndexJpegBlocks(jpeg.data(), jpeg.size(), 6, 8);
        ASSERT_TRUE(one && many);
        ExpectSameIndex(one->scan, many->scan);
        EXPECT_EQ(many->mcuRows, one->mcuRows);
        EXPECT_EQ(many->orientation, 6);
    }
}

} // namespace vellumark::test
