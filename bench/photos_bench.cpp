// What a HEIC photo costs against a JPEG of the same 12-megapixel picture:
// libheif's decode alone, and the whole round trip the engine makes of each
// (read the file, decode, hand over the picture, encode a JPEG, write). The
// three run alternately inside one benchmark so that the shared machine's
// noise falls on all alike. HEIC's decode is libheif's (libde265's) cost;
// the figures say how much of a stamp it is.

#include "bench/PhotoLike.h"
#include "engine/codec/JpegImage.h"
#include "engine/codec/PhotoReading.h"
#include "tests/support/PhotoFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace vellumark;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 90;

// The same picture as a phone's HEIC and as a JPEG, in a folder of their own.
struct Workspace {
    test::TempDir dir;
    std::vector<uint8_t> heic;
    Workspace()
    {
        const test::JpegFixture picture = bench::PhotoLike(kWidth, kHeight, 92);
        test::WriteJpeg(Jpeg(), picture);
        test::PhotoRecipe recipe;
        recipe.width = kWidth;
        recipe.height = kHeight;
        recipe.pixel = [&](int x, int y, uint8_t* p) {
            picture.pixel(x, y, p);
            p[3] = 255;
        };
        recipe.heifQuality = 80;
        heic = test::EncodeHeif(recipe);
        test::WriteBytes(Heic(), heic);
    }
    std::string Jpeg() const { return dir.File("photo.jpg"); }
    std::string Heic() const { return dir.File("photo.heic"); }
    std::string Output() const { return dir.File("out.jpg"); }
};

const Workspace& Files()
{
    static Workspace workspace;
    return workspace;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double DecodeSeconds()
{
    const auto start = Clock::now();
    const DecodedPhoto photo = ReadHeifPhoto(Files().heic.data(), Files().heic.size());
    benchmark::DoNotOptimize(photo.picture.Bits());
    return Seconds(start);
}

// As the engine drives it for a run's file.
double RoundTripSeconds(const std::string& source)
{
    const auto start = Clock::now();
    TJPEGImage jpeg;
    jpeg.LoadPhotoFile(source);
    Bitmap working;
    jpeg.DecodeJpegInto(working);
    jpeg.SetCompressionQuality(kQuality);
    jpeg.ReplaceImage(working);
    jpeg.SaveJpegFile(Files().Output());
    return Seconds(start);
}

void BM_HeicAgainstJpeg(benchmark::State& state)
{
    if (Files().heic.empty()) {
        state.SkipWithError("libheif has no HEVC encoder here to make the photo");
        return;
    }
    double decode = 0, heic = 0, jpeg = 0;
    for (auto _ : state) {
        const double d = DecodeSeconds();
        const double h = RoundTripSeconds(Files().Heic());
        const double j = RoundTripSeconds(Files().Jpeg());
        decode += d;
        heic += h;
        jpeg += j;
        state.SetIterationTime(d + h + j);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["heif_decode_ms"] = 1000 * decode / n;
    state.counters["heic_stamp_ms"] = 1000 * heic / n;
    state.counters["jpeg_stamp_ms"] = 1000 * jpeg / n;
    // How much of a HEIC photo's stamp libheif's decode is, and how a HEIC
    // photo's stamp compares with a JPEG's.
    state.counters["decode_share"] = decode / heic;
    state.counters["heic_to_jpeg"] = heic / jpeg;
}

} // namespace

BENCHMARK(BM_HeicAgainstJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
