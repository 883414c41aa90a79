// The codec object against bare libjpeg-turbo on the same 12-megapixel photo:
// read the file, decode, hand over the picture, encode, write. Both sides
// write through WriteFileSafely, so the ratio measures the adapter, not the
// disk. The two run alternately inside one benchmark so that the shared
// machine's noise falls on both alike.

#include "bench/BareRoundTrip.h"
#include "bench/PhotoLike.h"
#include "engine/codec/JpegImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace vellumark;
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 90;

// The photo the benchmark works on, in a temporary folder of its own.
struct Workspace {
    test::TempDir dir;
    Workspace() { test::WriteJpeg(Source(), bench::PhotoLike(kWidth, kHeight, 92)); }
    std::string Source() const { return dir.File("photo.jpg"); }
    std::string Output(const char* name) const { return dir.File(name); }
};

const Workspace& Files()
{
    static Workspace workspace;
    return workspace;
}

std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double BareSeconds(const std::string& output)
{
    const auto start = Clock::now();
    bench::BareRoundTrip(Files().Source(), output, kQuality, bench::OutputWrite::Safe);
    return Seconds(start, Clock::now());
}

// As the engine drives it: the file is decoded into the working picture,
// which is handed back for saving.
double CodecSeconds(const std::string& output)
{
    const auto start = Clock::now();
    TJPEGImage jpeg;
    jpeg.LoadJpegFile(Files().Source());
    Bitmap working;
    jpeg.DecodeJpegInto(working);
    jpeg.SetCompressionQuality(kQuality);
    jpeg.ReplaceImage(working);
    jpeg.SaveJpegFile(output);
    return Seconds(start, Clock::now());
}

// Both round trips in every iteration, in alternating order; the ratio of
// their totals is the figure to watch (goal: at most 1.05).
void BM_CodecAgainstBareLibrary(benchmark::State& state)
{
    const std::string codecOut = Files().Output("codec.jpg");
    const std::string bareOut = Files().Output("bare.jpg");
    double codec = 0, bare = 0;
    bool codecFirst = true;
    for (auto _ : state) {
        double c = 0, b = 0;
        if (codecFirst) {
            c = CodecSeconds(codecOut);
            b = BareSeconds(bareOut);
        } else {
            b = BareSeconds(bareOut);
            c = CodecSeconds(codecOut);
        }
        codecFirst = !codecFirst;
        codec += c;
        bare += b;
        state.SetIterationTime(c + b);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["codec_ms"] = 1000 * codec / n;
    state.counters["bare_ms"] = 1000 * bare / n;
    state.counters["ratio"] = codec / bare;
    if (ReadAll(codecOut) != ReadAll(bareOut))
        state.SkipWithError("the two outputs differ");
}

} // namespace

BENCHMARK(BM_CodecAgainstBareLibrary)->Unit(benchmark::kMillisecond)->Iterations(12)->UseManualTime();

BENCHMARK_MAIN();
