// The stamping engine end to end against bare libjpeg-turbo round trips of the
// same files (read, decode, encode with the same parameters, write), both
// measured alternately inside one benchmark so that the shared machine's noise
// falls on both alike. The counters give engine time / reference time.
//
// BM_StampOneFile: one 12-megapixel photo, LoadWorkingImage + DrawStampText +
// SaveStamped. BM_AllFilesRun: a StampRun over 200 two-megapixel photographs
// with 1, 2, 4, 8 and 15 workers.
// BM_GrayscalePhotoInColour: a run over a 12-megapixel grayscale photo in red
// text, which draws on a 24-bit copy of the indexed picture, against the same
// run in black, which draws on the indexed picture itself.
// Each iteration creates and destroys its own engine inside the timed part, as
// a program that stamps once does: a reused engine would find its picture
// buffers already allocated and hide their cost.

#include "bench/BareRoundTrip.h"
#include "bench/PhotoLike.h"
#include "bench/RealPhotos.h"
#include "engine/run/StampEngine.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vellumark;
using namespace vellumark::test;
using vellumark::bench::BareRoundTrip;
using vellumark::bench::OutputWrite;
using vellumark::bench::PhotoLike;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kQuality = 90;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Engine and reference timings of one benchmark, reported as counters.
struct Timings {
    std::vector<double> engine;
    std::vector<double> reference;

    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    void Report(
        benchmark::State& state, const char* engineName = "engine_ms", const char* referenceName = "bare_ms") const
    {
        double e = 0, r = 0;
        for (double t : engine)
            e += t;
        for (double t : reference)
            r += t;
        state.counters[engineName] = 1000 * Median(engine);
        state.counters[referenceName] = 1000 * Median(reference);
        state.counters["ratio"] = r > 0 ? e / r : 0;
        state.counters["ratio_median"] = Median(reference) > 0 ? Median(engine) / Median(reference) : 0;
    }
};

// A folder of photos, the current directory while the benchmark runs.
struct PhotoFolder {
    TempDir dir;
    CurrentDirGuard guard;
    PhotoFolder() { fs::current_path(dir.Path()); }
};

void BM_StampOneFile(benchmark::State& state)
{
    PhotoFolder folder;
    WriteJpeg("photo.jpg", PhotoLike(4000, 3000, kQuality));
    FakeOptions options;
    options.overwriteExisting = true;
    FakeHost host;
    Timings timings;
    for (auto _ : state) {
        // Each iteration stamps the photo for the first time, the usual case.
        fs::remove("photo_New.jpg");
        fs::remove("bare_New.jpg");
        const auto t0 = Clock::now();
        BareRoundTrip("photo.jpg", "bare_New.jpg", kQuality, OutputWrite::Plain);
        const auto t1 = Clock::now();
        {
            StampEngine engine(options, host);
            engine.LoadWorkingImage("photo.jpg");
            engine.DrawStampText();
            engine.SaveStamped("photo.jpg");
        }
        const auto t2 = Clock::now();
        timings.reference.push_back(Seconds(t1 - t0));
        timings.engine.push_back(Seconds(t2 - t1));
        state.SetIterationTime(Seconds(t2 - t1));
    }
    timings.Report(state);
}
BENCHMARK(BM_StampOneFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The outputs of a folder, in name order, to compare runs byte for byte.
std::vector<std::vector<uint8_t>> OutputsOf(const std::vector<std::string>& names)
{
    std::vector<std::vector<uint8_t>> outputs;
    for (const std::string& name : names)
        outputs.push_back(ReadBytes(RenamedOutputPath(name)));
    return outputs;
}

// A run with the given workers over 200 photographs of 2 megapixels, each
// iteration with a fresh engine, against 200 bare round trips one after the
// other in the same process. "identical" is 1 when every output equals the
// one-thread run's byte for byte.
void BM_AllFilesRun(benchmark::State& state)
{
    constexpr int kFiles = 200;
    const int workers = static_cast<int>(state.range(0));
    PhotoFolder folder;
    fs::create_directory("bare");
    std::vector<std::vector<uint8_t>> photos = vellumark::bench::RealPhotos(2000000, 10);
    if (photos.empty())
        photos.push_back(MakeJpeg(PhotoLike(1732, 1155, kQuality)));
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%03d.jpg", i);
        names.emplace_back(name);
        WriteBytes(name, photos[static_cast<size_t>(i) % photos.size()]);
    }
    FakeOptions options;
    options.selectedFiles = false;
    options.allFiles = true;
    options.overwriteExisting = true;
    FakeHost host;
    const auto stampAll = [&](int count) {
        StampEngine engine(options, host);
        engine.SetRunWorkers({count, RunWorkersForThisMachine().memoryBudget});
        engine.Listing().SetMask("p*.jpg");
        engine.Listing().Reread();
        engine.StampRun();
    };
    const auto removeOutputs = [&] {
        for (const std::string& name : names) {
            fs::remove(RenamedOutputPath(name));
            fs::remove("bare/" + RenamedOutputPath(name));
        }
    };
    stampAll(1);
    const std::vector<std::vector<uint8_t>> oneThread = OutputsOf(names);
    bool identical = true;
    Timings timings;
    for (auto _ : state) {
        state.PauseTiming();
        // Both sides create their outputs afresh, as a first run does.
        removeOutputs();
        state.ResumeTiming();

        const auto t0 = Clock::now();
        for (const std::string& name : names)
            BareRoundTrip(name, "bare/" + RenamedOutputPath(name), kQuality, OutputWrite::Plain);
        const auto t1 = Clock::now();
        stampAll(workers);
        const auto t2 = Clock::now();
        timings.reference.push_back(Seconds(t1 - t0));
        timings.engine.push_back(Seconds(t2 - t1));
        state.SetIterationTime(Seconds(t2 - t1));
        identical = identical && OutputsOf(names) == oneThread;
    }
    timings.Report(state);
    state.counters["workers"] = workers;
    state.counters["identical"] = identical ? 1 : 0;
    state.counters["photos"] = static_cast<double>(photos.size());
}
BENCHMARK(BM_AllFilesRun)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_GrayscalePhotoInColour(benchmark::State& state)
{
    PhotoFolder folder;
    JpegFixture photo = PhotoLike(4000, 3000, kQuality);
    const auto colourPixel = photo.pixel;
    photo.components = 1;
    photo.pixel = [colourPixel](int x, int y, uint8_t* out) {
        uint8_t rgb[3];
        colourPixel(x, y, rgb);
        out[0] = static_cast<uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
    };
    WriteJpeg("photo.jpg", photo);
    FakeOptions red, black;
    for (FakeOptions* options : {&red, &black}) {
        options->selectedFiles = false;
        options->allFiles = true;
    }
    red.textColor = 0x0000FF;
    FakeHost host;
    StampEngine inRed(red, host), inBlack(black, host);
    const auto timedRun = [](StampEngine& engine) {
        fs::remove("photo_New.jpg");
        engine.Listing().SetMask("*.jpg");
        engine.Listing().Reread();
        const auto t0 = Clock::now();
        engine.StampRun();
        return Seconds(Clock::now() - t0);
    };
    Timings timings;
    for (auto _ : state) {
        timings.reference.push_back(timedRun(inBlack));
        timings.engine.push_back(timedRun(inRed));
        state.SetIterationTime(timings.engine.back());
    }
    timings.Report(state, "red_ms", "black_ms");
}
BENCHMARK(BM_GrayscalePhotoInColour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
