// The codec object against bare libjpeg-turbo on the same 12-megapixel photo:
// read the file, decode, hand over the picture, encode, write. Both sides
// write through WriteFileSafely, so the ratio measures the adapter, not the
// disk. The two run alternately inside one benchmark so that the shared
// machine's noise falls on both alike.

#include "engine/JpegImage.h"
#include "engine/SafeFileWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using namespace vellumark;
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 90;

struct BenchError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void FailJump(j_common_ptr cinfo) { longjmp(reinterpret_cast<BenchError*>(cinfo->err)->jump, 1); }

// Smooth light with fine texture and some hard edges, like a photograph.
void PhotoRow(int y, uint8_t* row)
{
    uint32_t seed = 2166136261u ^ static_cast<uint32_t>(y);
    for (int x = 0; x < kWidth; ++x, row += 3) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = static_cast<int>(seed >> 27) - 16;
        const bool edge = ((x / 300) + (y / 250)) % 2 == 0;
        const int base = (x * 255 / kWidth + y * 255 / kHeight) / 2 + (edge ? 40 : 0);
        row[0] = static_cast<uint8_t>(std::clamp(base + grain, 0, 255));
        row[1] = static_cast<uint8_t>(std::clamp(base / 2 + 60 + grain, 0, 255));
        row[2] = static_cast<uint8_t>(std::clamp(220 - base / 2 + grain, 0, 255));
    }
}

std::vector<uint8_t> Compress(const std::function<const uint8_t*(int)>& rowAt, int width, int height, int quality)
{
    jpeg_compress_struct cinfo {};
    BenchError err {};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = FailJump;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(out);
        throw std::runtime_error("encode failed");
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row[1] = {const_cast<uint8_t*>(rowAt(static_cast<int>(cinfo.next_scanline)))};
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> result(out, out + size);
    free(out);
    return result;
}

class Workspace {
public:
    Workspace()
    {
        std::string pattern = (fs::temp_directory_path() / "vellumark-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        std::vector<uint8_t> row(static_cast<size_t>(kWidth) * 3);
        const std::vector<uint8_t> photo = Compress(
            [&](int y) {
                PhotoRow(y, row.data());
                return row.data();
            },
            kWidth, kHeight, 92);
        std::ofstream(Source(), std::ios::binary).write(reinterpret_cast<const char*>(photo.data()),
                                                        static_cast<std::streamsize>(photo.size()));
    }
    ~Workspace()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Source() const { return (dir_ / "photo.jpg").string(); }
    std::string Output(const char* name) const { return (dir_ / name).string(); }

private:
    fs::path dir_;
};

const Workspace& Files()
{
    static Workspace workspace;
    return workspace;
}

// What a program does that calls libjpeg-turbo by hand with the same parameters.
void BareRoundTrip(const std::string& source, const std::string& output)
{
    std::vector<uint8_t> file(fs::file_size(source));
    {
        FILE* f = std::fopen(source.c_str(), "rb");
        if (!f || std::fread(file.data(), 1, file.size(), f) != file.size())
            throw std::runtime_error("read failed");
        std::fclose(f);
    }
    jpeg_decompress_struct cinfo {};
    BenchError err {};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = FailJump;
    err.mgr.emit_message = [](j_common_ptr, int) {};
    std::unique_ptr<uint8_t[]> pixels;
    size_t stride = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw std::runtime_error("decode failed");
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.do_block_smoothing = TRUE;
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t {3};
    pixels.reset(new uint8_t[stride * static_cast<size_t>(height)]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row[1] = {pixels.get() + stride * cinfo.output_scanline};
        jpeg_read_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    const std::vector<uint8_t> jpeg = Compress(
        [&](int y) { return pixels.get() + stride * static_cast<size_t>(y); }, width, height, kQuality);
    WriteFileSafely(output, jpeg.data(), jpeg.size());
}

std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

double BareSeconds(const std::string& output)
{
    const auto start = Clock::now();
    BareRoundTrip(Files().Source(), output);
    return Seconds(start, Clock::now());
}

// As the engine drives it: the decoded picture is copied into the working
// picture (the engine's work, not timed here), which is handed back for saving.
double CodecSeconds(const std::string& output)
{
    const auto start = Clock::now();
    TJPEGImage jpeg;
    jpeg.LoadJpegFile(Files().Source());
    const Bitmap& decoded = jpeg.DecodeJpeg();
    const auto decodedAt = Clock::now();
    const Bitmap working = decoded;
    const auto savingAt = Clock::now();
    jpeg.SetCompressionQuality(kQuality);
    jpeg.ReplaceImage(working);
    jpeg.SaveJpegFile(output);
    return Seconds(start, decodedAt) + Seconds(savingAt, Clock::now());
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
