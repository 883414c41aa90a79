// What the codec's limits cost when a hostile file meets them, against an
// ordinary decode of the same picture measured in the same run:
// - a progressive 4000 x 3000 file whose last scan is repeated 5000 times,
//   stopped after MaxJpegScansFor(its pixels) scans, against the normal file;
// - a 3 KB file declaring 65500 x 65500 pixels, refused at the decode,
//   against decoding a 64 x 48 file.
// The ratio counters are the figures: the machine is shared and noisy.

#include "base/Errors.h"
#include "engine/codec/JpegImage.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace vellumark;
using namespace vellumark::test;

JpegFixture Photo(int width, int height, bool progressive)
{
    JpegFixture f;
    f.width = width;
    f.height = height;
    f.progressive = progressive;
    f.pixel = [](int x, int y, uint8_t* out) {
        const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
        out[0] = static_cast<uint8_t>(x + (h & 15));
        out[1] = static_cast<uint8_t>(y + ((h >> 8) & 15));
        out[2] = static_cast<uint8_t>((x + y) / 2 + ((h >> 16) & 15));
    };
    return f;
}

// Seconds to load and decode the file; a failure counts as done.
double DecodeSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    TJPEGImage jpeg;
    try {
        jpeg.LoadJpegFile(path);
        benchmark::DoNotOptimize(jpeg.DecodeJpeg().Width());
    } catch (const Exception&) {
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Hostile and ordinary file alternately, so that noise falls on both alike.
void Compare(benchmark::State& state, const std::vector<uint8_t>& hostile, const std::vector<uint8_t>& ordinary)
{
    TempDir dir;
    WriteBytes(dir.File("hostile.jpg"), hostile);
    WriteBytes(dir.File("ordinary.jpg"), ordinary);
    double hostileTotal = 0, ordinaryTotal = 0;
    for (auto _ : state) {
        hostileTotal += DecodeSeconds(dir.File("hostile.jpg"));
        ordinaryTotal += DecodeSeconds(dir.File("ordinary.jpg"));
    }
    state.counters["hostile_ms"] = 1000 * hostileTotal / static_cast<double>(state.iterations());
    state.counters["ordinary_ms"] = 1000 * ordinaryTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = hostileTotal / ordinaryTotal;
}

void BM_ScansBombVsSameProgressivePhoto(benchmark::State& state)
{
    static const std::vector<uint8_t> normal = MakeJpeg(Photo(4000, 3000, true));
    static const std::vector<uint8_t> bomb = WithRepeatedLastScan(normal, 5000);
    Compare(state, bomb, normal);
}
BENCHMARK(BM_ScansBombVsSameProgressivePhoto)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HugeHeaderVsSmallPhoto(benchmark::State& state)
{
    static const std::vector<uint8_t> small = MakeJpeg(Photo(64, 48, false));
    static const std::vector<uint8_t> bomb = WithFrame(small, 8, 65500, 65500);
    Compare(state, bomb, small);
}
BENCHMARK(BM_HugeHeaderVsSmallPhoto)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
