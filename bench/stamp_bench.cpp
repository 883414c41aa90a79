// The stamping engine end to end against bare libjpeg-turbo round trips of the
// same files (read, decode, encode with the same parameters, write), both
// measured alternately inside one benchmark so that the shared machine's noise
// falls on both alike. The counters give engine time / reference time.
//
// BM_StampOneFile: one 12-megapixel photo, LoadWorkingImage + DrawStampText +
// SaveStamped. BM_AllFilesRun: a StampRun over 200 one-megapixel photos.

#include "engine/StampEngine.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using namespace vellumark;
using namespace vellumark::test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kQuality = 90;

struct BenchError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void FailJump(j_common_ptr cinfo) { longjmp(reinterpret_cast<BenchError*>(cinfo->err)->jump, 1); }

// Smooth light with grain and some hard edges, like a photograph.
JpegFixture PhotoLike(int width, int height)
{
    JpegFixture f;
    f.width = width;
    f.height = height;
    f.quality = kQuality;
    f.pixel = [width, height](int x, int y, uint8_t* out) {
        uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 2246822519u;
        h ^= h >> 15;
        const int grain = static_cast<int>(h & 31) - 16;
        const bool edge = ((x * 13 / width) + (y * 9 / height)) % 2 == 0;
        const int base = (x * 255 / width + y * 255 / height) / 2 + (edge ? 40 : 0);
        out[0] = static_cast<uint8_t>(std::clamp(base + grain, 0, 255));
        out[1] = static_cast<uint8_t>(std::clamp(base / 2 + 60 + grain, 0, 255));
        out[2] = static_cast<uint8_t>(std::clamp(220 - base / 2 + grain, 0, 255));
    };
    return f;
}

std::vector<uint8_t> ReadWhole(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot open " + path);
    std::fseek(f, 0, SEEK_END);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (n != bytes.size())
        throw std::runtime_error("short read " + path);
    return bytes;
}

// The bare round trip, with the parameters the codec uses.
void BareRoundTrip(const std::string& source, const std::string& target)
{
    const std::vector<uint8_t> in = ReadWhole(source);
    std::vector<uint8_t> pixels;
    JDIMENSION width = 0, height = 0;
    {
        jpeg_decompress_struct cinfo {};
        BenchError err {};
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = FailJump;
        if (setjmp(err.jump)) {
            jpeg_destroy_decompress(&cinfo);
            throw std::runtime_error("decode failed");
        }
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, in.data(), static_cast<unsigned long>(in.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.scale_num = 1;
        cinfo.scale_denom = 1;
        cinfo.do_block_smoothing = TRUE;
        jpeg_start_decompress(&cinfo);
        width = cinfo.output_width;
        height = cinfo.output_height;
        pixels.resize(static_cast<size_t>(width) * height * 3);
        while (cinfo.output_scanline < height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * width * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    {
        jpeg_compress_struct cinfo {};
        BenchError err {};
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = FailJump;
        if (setjmp(err.jump)) {
            jpeg_destroy_compress(&cinfo);
            throw std::runtime_error("encode failed");
        }
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &out, &outSize);
        cinfo.image_width = width;
        cinfo.image_height = height;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, kQuality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.next_scanline) * width * 3;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
    }
    FILE* f = std::fopen(target.c_str(), "wb");
    const size_t written = f ? std::fwrite(out, 1, outSize, f) : 0;
    if (f)
        std::fclose(f);
    std::free(out);
    if (written != outSize)
        throw std::runtime_error("write failed");
}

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
    void Report(benchmark::State& state) const
    {
        double e = 0, r = 0;
        for (double t : engine)
            e += t;
        for (double t : reference)
            r += t;
        state.counters["engine_ms"] = 1000 * Median(engine);
        state.counters["bare_ms"] = 1000 * Median(reference);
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
    WriteJpeg("photo.jpg", PhotoLike(4000, 3000));
    FakeOptions options;
    options.overwriteExisting = true;
    FakeHost host;
    StampEngine engine(options, host);
    Timings timings;
    for (auto _ : state) {
        // Each iteration stamps the photo for the first time, the usual case.
        fs::remove("photo_New.jpg");
        fs::remove("bare_New.jpg");
        const auto t0 = Clock::now();
        BareRoundTrip("photo.jpg", "bare_New.jpg");
        const auto t1 = Clock::now();
        engine.LoadWorkingImage("photo.jpg");
        engine.DrawStampText();
        engine.SaveStamped("photo.jpg");
        const auto t2 = Clock::now();
        timings.reference.push_back(Seconds(t1 - t0));
        timings.engine.push_back(Seconds(t2 - t1));
        state.SetIterationTime(Seconds(t2 - t1));
    }
    timings.Report(state);
}
BENCHMARK(BM_StampOneFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_AllFilesRun(benchmark::State& state)
{
    constexpr int kFiles = 200;
    PhotoFolder folder;
    fs::create_directory("bare");
    const std::vector<uint8_t> photo = MakeJpeg(PhotoLike(1152, 864));
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%03d.jpg", i);
        names.emplace_back(name);
        WriteBytes(name, photo);
    }
    FakeOptions options;
    options.selectedFiles = false;
    options.allFiles = true;
    options.overwriteExisting = true;
    FakeHost host;
    StampEngine engine(options, host);
    engine.Listing().SetMask("*.jpg");
    Timings timings;
    for (auto _ : state) {
        state.PauseTiming();
        // Both sides create their outputs afresh, as a first run does.
        for (const std::string& name : names) {
            fs::remove(RenamedOutputPath(name));
            fs::remove("bare/" + RenamedOutputPath(name));
        }
        engine.Listing().Reread();
        state.ResumeTiming();

        const auto t0 = Clock::now();
        for (const std::string& name : names)
            BareRoundTrip(name, "bare/" + RenamedOutputPath(name));
        const auto t1 = Clock::now();
        engine.StampRun();
        const auto t2 = Clock::now();
        timings.reference.push_back(Seconds(t1 - t0));
        timings.engine.push_back(Seconds(t2 - t1));
        state.SetIterationTime(Seconds(t2 - t1));
    }
    timings.Report(state);
}
BENCHMARK(BM_AllFilesRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
