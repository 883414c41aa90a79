// Damaged and hostile JPEG files as a user meets them: cut off anywhere, a
// header that declares a picture far beyond memory, a progressive stream of
// endless scans, and next to them an ordinary 100-megapixel photograph.

#include "ReliabilitySupport.h"

#include "base/Errors.h"
#include "engine/codec/JpegImage.h"
#include "engine/codec/JpegLimits.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

// Loads a file into the engine as the preview does; "" or the message.
std::string LoadInEngine(const std::string& folder, const std::string& name)
{
    EngineAt engine(folder);
    return MessageOf([&] { engine->LoadWorkingImage(name); });
}

// 0 to count - 1, coarse steps first (0, 8, 4, 12, 2, ... for 16): a loop cut
// short by its time budget has still tried every part of the range.
std::vector<size_t> SpreadOrder(size_t count)
{
    std::vector<size_t> order {0};
    size_t step = 1;
    while (step * 2 < count)
        step *= 2;
    for (; step >= 1; step /= 2)
        for (size_t i = step; i < count; i += 2 * step)
            order.push_back(i);
    return order;
}

} // namespace

// Every prefix of a small baseline, progressive and grayscale file (or, on a
// machine too slow for all of them, as many as 20 s per file allow, spread
// over the whole file) either decodes to a picture of the declared size or
// fails with the codec's own error; nothing else is thrown and nothing
// crashes or hangs.
TEST(TruncatedJpeg, EveryPrefixDecodesOrFailsWithAJpegError)
{
    TempDir dir;
    struct Kind {
        const char* name;
        bool progressive;
        int components;
    };
    for (const Kind kind : {Kind {"baseline", false, 3}, Kind {"progressive", true, 3}, Kind {"grayscale", false, 1}}) {
        SCOPED_TRACE(kind.name);
        JpegFixture f = NoisyPhoto(40, 24, 75);
        f.progressive = kind.progressive;
        f.components = kind.components;
        if (kind.components == 1)
            f.pixel = [](int x, int y, uint8_t* out) { out[0] = static_cast<uint8_t>((x * 37) ^ (y * 91)); };
        const std::vector<uint8_t> whole = MakeJpeg(f);
        // From the end of the first scan's header on, only entropy-coded data
        // (or, in a progressive file, later scans) is missing.
        const size_t sos = FindMarker(whole, 0xDA);
        const size_t firstScanData = sos + 2 + (whole[sos + 2] << 8 | whole[sos + 3]);
        int decoded = 0, triedPastScanHeader = 0;
        std::map<std::string, int> failures;
        const std::vector<size_t> lengths = SpreadOrder(whole.size() + 1);
        TrialBudget cuts(256, static_cast<int>(lengths.size()), std::chrono::seconds(20));
        while (cuts.Next()) {
            const size_t length = lengths[static_cast<size_t>(cuts.Ran() - 1)];
            triedPastScanHeader += length >= firstScanData ? 1 : 0;
            const std::string path = dir.File("cut.jpg");
            WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
            TJPEGImage jpeg;
            try {
                jpeg.LoadJpegFile(path);
                const Bitmap& picture = jpeg.DecodeJpeg();
                EXPECT_EQ(picture.Width(), 40) << "cut at " << length;
                EXPECT_EQ(picture.Height(), 24) << "cut at " << length;
                ++decoded;
            } catch (const EJPEG& e) {
                ++failures[e.Message()];
                EXPECT_FALSE(jpeg.HasImage());
                if (!kind.progressive) {
                    EXPECT_LT(length, firstScanData) << e.Message();
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << "cut at " << length << ": " << e.what();
            }
        }
        std::printf(
            "%s, %zu bytes: %d of %zu cuts, %d decode", kind.name, whole.size(), cuts.Ran(), lengths.size(), decoded);
        for (const auto& [message, count] : failures)
            std::printf(", %d \"%s\"", count, message.c_str());
        std::printf("\n");
        EXPECT_GE(decoded, triedPastScanHeader / 2);
        EXPECT_EQ(failures.count("JPEG error #41"), 1u); // the empty file
    }
}

// A few bytes declaring 65500 x 65500 pixels (12.9 GB as 24-bit) are refused
// with a clear message before the picture's memory is asked for: the child
// that meets it peaks at about the memory of one that opens a small photo.
TEST(DecompressionBomb, HugeDeclaredPictureFailsBeforeItsMemoryIsTaken)
{
    TempDir dir;
    JpegFixture small = NoisyPhoto(64, 48);
    WriteJpeg(dir.File("small.jpg"), small);
    const std::vector<uint8_t> bomb = WithFrame(MakeJpeg(small), 8, 65500, 65500);
    WriteBytes(dir.File("bomb.jpg"), bomb);

    const ChildResult reference = RunInChild([&] { return LoadInEngine(dir.Path(), "small.jpg"); });
    const ChildResult refused = RunInChild([&] { return LoadInEngine(dir.Path(), "bomb.jpg"); });
    ASSERT_TRUE(reference.exited && refused.exited);
    EXPECT_EQ(reference.report, "");
    EXPECT_EQ(refused.report,
        FormatMessage("Picture too large to open: 65500 x 65500 pixels (the limit is %u megapixels)",
            static_cast<unsigned>(kMaxJpegPixels / 1000000)));
    std::printf("%zu-byte file declaring 65500 x 65500: peak RSS %ld KB, opening a 64 x 48 photo %ld KB "
                "(ratio %.2f)\n",
        bomb.size(), refused.peakRssKb, reference.peakRssKb,
        static_cast<double>(refused.peakRssKb) / static_cast<double>(reference.peakRssKb));
    // The picture alone would take 12 870 MB; what the child took is the
    // program's own working set.
    EXPECT_LT(refused.peakRssKb, reference.peakRssKb + 64 * 1024);
}

// A sparse 2 GB file (a few KB on disk) is refused before a byte of it is
// read: the child that meets it peaks at about the memory of one that opens
// a small photo.
TEST(DecompressionBomb, SparseHugeFileIsRefusedUnread)
{
    TempDir dir;
    const JpegFixture small = NoisyPhoto(64, 48);
    WriteJpeg(dir.File("small.jpg"), small);
    WriteJpeg(dir.File("x.jpg"), small);
    const off_t size = off_t {2} << 30;
    ASSERT_EQ(truncate(dir.File("x.jpg").c_str(), size), 0);

    const ChildResult reference = RunInChild([&] { return LoadInEngine(dir.Path(), "small.jpg"); });
    const ChildResult refused = RunInChild([&] { return LoadInEngine(dir.Path(), "x.jpg"); });
    ASSERT_TRUE(reference.exited && refused.exited);
    EXPECT_EQ(reference.report, "");
    EXPECT_EQ(refused.report,
        FormatMessage("File too large to open: %lld bytes (the limit is %llu MB)", static_cast<long long>(size),
            static_cast<unsigned long long>(kMaxJpegFileBytes / 1000000)));
    std::printf("sparse 2 GB file: peak RSS %ld KB, opening a 64 x 48 photo %ld KB (ratio %.2f)\n", refused.peakRssKb,
        reference.peakRssKb, static_cast<double>(refused.peakRssKb) / static_cast<double>(reference.peakRssKb));
    EXPECT_LT(refused.peakRssKb, reference.peakRssKb + 64 * 1024);
}

// Thousands of lawful scans stop at the limit with their own message, and
// the working image keeps what it held.
TEST(DecompressionBomb, ProgressiveFileWithThousandsOfScansFails)
{
    TempDir dir;
    JpegFixture f = NoisyPhoto(640, 480);
    f.progressive = true;
    const std::vector<uint8_t> normal = MakeJpeg(f);
    WriteBytes(dir.File("a.jpg"), normal);
    WriteBytes(dir.File("scans.jpg"), WithRepeatedLastScan(normal, 5000));
    CurrentDirGuard guard;
    EngineAt engine(dir.Path());
    engine->LoadWorkingImage("a.jpg");
    const std::vector<uint8_t> before(
        engine->WorkingImage().Bits(), engine->WorkingImage().Bits() + engine->WorkingImage().Stride() * 480);
    EXPECT_EQ(MessageOf([&] { engine->LoadWorkingImage("scans.jpg"); }),
        FormatMessage("Damaged JPEG file: more than %d scans", kMaxJpegScans));
    EXPECT_EQ(std::vector<uint8_t>(
                  engine->WorkingImage().Bits(), engine->WorkingImage().Bits() + engine->WorkingImage().Stride() * 480),
        before);
}

// The scan allowance shrinks with the picture, so the worst file of any size
// costs about the same few seconds.
TEST(DecompressionBomb, ScanAllowanceShrinksWithThePicture)
{
    struct Case {
        uint64_t pixels;
        int scans;
    };
    const Case cases[] = {
        {0, 500},
        {640 * 480, 500},
        {1000 * 1000, 268},
        {1500 * 1000, 178},
        {3000 * 2000, 44},
        {4000 * 3000, 32},
        {kMaxJpegPixels, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaxJpegScansFor(c.pixels), c.scans) << c.pixels;
}

// An ordinary photograph of 100 megapixels, well inside the limits, goes
// through the whole run and comes out whole.
TEST(DecompressionBomb, HundredMegapixelPhotoIsStampedWhole)
{
    TempDir dir;
    JpegFixture f;
    f.width = 12000;
    f.height = 8400;
    f.quality = 80;
    f.pixel = [](int x, int y, uint8_t* out) {
        out[0] = static_cast<uint8_t>(x >> 4);
        out[1] = static_cast<uint8_t>(y >> 4);
        out[2] = static_cast<uint8_t>((x + y) >> 5);
    };
    WriteJpeg(dir.File("big.jpg"), f);
    const ChildResult run = RunInChild([&] {
        EngineAt engine(dir.Path());
        return MessageOf([&] { engine->StampRun(); });
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.report, "");
    ASSERT_TRUE(fs::exists(dir.File("big_New.jpg")));
    const DecodedJpeg out = DecodeJpegStream(ReadBytes(dir.File("big_New.jpg")));
    EXPECT_EQ(out.width, 12000);
    EXPECT_EQ(out.height, 8400);
    const double pictureMb = 12000.0 * 8400 * 3 / (1024 * 1024);
    std::printf("100.8 megapixels stamped: peak RSS %ld MB, %.2f times the 24-bit picture (%.0f MB)\n",
        run.peakRssKb / 1024, run.peakRssKb / 1024.0 / pictureMb, pictureMb);
}
