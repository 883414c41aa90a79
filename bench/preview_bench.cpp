// The cost of the preview's stamp layer at each keystroke, on a real
// 5120 x 2880 photograph and a 24-megapixel photo-like picture, against two
// references measured alternately in the same loop: the run drawing the same
// text onto the full picture (what every stamped file costs anyway), and one
// copy of the whole picture (the least a layer made from a full copy would
// cost). Each keystroke types one more character, so the line is laid out anew.
//
// Counters: layer_ms, draw_ms, copy_ms (medians), the layer's lowest and
// highest (layer_min_ms, layer_max_ms), and the ratios of the layer's median
// to each reference's median.

#include "bench/PhotoLike.h"
#include "engine/run/StampEngine.h"
#include "engine/run/StampPreview.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vellumark;
using namespace vellumark::test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPhotograph = "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg";
constexpr const char* kTyped = "\xc2\xa9 2024 Vellumark Studio \xe2\x80\x94 Lake Geneva, AVA";

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Arg 0: the real photograph or the 24-megapixel picture; arg 1: the font
// size in points; arg 2, when given: an added stamp as well, 1 a proof mark
// turned and repeated across the picture, 2 a PNG logo a fifth of its width;
// arg 3, when given: the width the picture is shown at, in the display's
// pixels, its proportions kept (the preview's designed area is 471 wide, a
// window filling a full-HD screen shows about 1600); -1, its own size with
// the designed area's part of it shown; none, its own size, all of it.
void BM_LayerPerKeystroke(benchmark::State& state)
{
    TempDir dir;
    CurrentDirGuard guard;
    fs::current_path(dir.Path());
    const bool real = state.range(0) == 0;
    if (real && !fs::exists(kPhotograph)) {
        state.SkipWithError("the photograph is not installed");
        return;
    }
    if (real)
        fs::copy_file(kPhotograph, "photo.jpg");
    else
        WriteJpeg("photo.jpg", bench::PhotoLike(6000, 4000, 90));

    FakeOptions options;
    options.fontSizeText = std::to_string(state.range(1));
    options.offsetY = 10;
    const int64_t added = state.range(2);
    if (added == 1) {
        AddedStamp proof;
        proof.text = "PROOF";
        proof.size = 12;
        proof.rotation = 30;
        proof.tiled = true;
        proof.opacity = 40;
        options.extras.stamps.push_back(proof);
    } else if (added == 2) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                rgba.insert(rgba.end(), {255, static_cast<uint8_t>(x), 40, static_cast<uint8_t>(y)});
        WritePng("logo.png", 400, 200, rgba);
        AddedStamp logo;
        logo.kind = AddedStampKind::Image;
        logo.imagePath = "logo.png";
        logo.sizeUnit = StampSizeUnit::PercentOfWidth;
        logo.size = 20;
        logo.place = StampCorner::BottomRight;
        options.extras.stamps.push_back(logo);
    }
    FakeHost host;
    StampEngine engine(options, host);
    engine.LoadWorkingImage("photo.jpg");
    StampPreview preview;
    const int shownWidth = state.range(3) > 0 ? static_cast<int>(state.range(3)) : 0;
    const int shownHeight = static_cast<int>(int64_t {shownWidth} * engine.KeptHeight() / engine.KeptWidth());
    // At its own size, the designed area shows 471 x 387 of it, here its
    // bottom right, where the logo is.
    const PixelBounds visible = state.range(3) < 0
        ? PixelBounds {engine.KeptWidth() - 471, engine.KeptHeight() - 387, engine.KeptWidth(), engine.KeptHeight()}
        : PixelBounds {};
    TextRenderer renderer;
    Bitmap stamped = engine.WorkingImage();
    Bitmap copy;
    TextAttributes attributes;
    attributes.FontName = options.fontName;
    attributes.PixelHeight = PixelHeightForPoints(static_cast<int32_t>(state.range(1)), 96);
    const TextAnchorPoint anchor =
        ComputeTextAnchor(OffsetUnitKind::Percent, 5, 10, engine.KeptWidth(), engine.KeptHeight());

    const std::string typed = kTyped;
    std::vector<double> layer, draw, full;
    size_t length = 0, inked = 0;
    for (auto _ : state) {
        // The next prefix, never splitting a character.
        do
            length = length % typed.size() + 1;
        while (length < typed.size() && (static_cast<unsigned char>(typed[length]) & 0xC0) == 0x80);
        options.stampText = typed.substr(0, length);

        const auto t0 = Clock::now();
        const StampOverlay overlay = preview.Render(options, host, engine, shownWidth, shownHeight, visible);
        const auto t1 = Clock::now();
        renderer.Draw(stamped, attributes, anchor.X, anchor.Y, options.stampText);
        const auto t2 = Clock::now();
        copy = engine.WorkingImage();
        const auto t3 = Clock::now();

        inked += overlay.pixels.size();
        layer.push_back(Millis(t1 - t0));
        draw.push_back(Millis(t2 - t1));
        full.push_back(Millis(t3 - t2));
        state.SetIterationTime((t1 - t0).count() * 1e-9);
    }
    benchmark::DoNotOptimize(inked);
    benchmark::DoNotOptimize(copy.Bits());
    state.counters["layer_ms"] = Median(layer);
    state.counters["layer_min_ms"] = *std::min_element(layer.begin(), layer.end());
    state.counters["layer_max_ms"] = *std::max_element(layer.begin(), layer.end());
    state.counters["draw_ms"] = Median(draw);
    state.counters["copy_ms"] = Median(full);
    state.counters["layer_per_draw"] = Median(draw) > 0 ? Median(layer) / Median(draw) : 0;
    state.counters["layer_per_copy"] = Median(full) > 0 ? Median(layer) / Median(full) : 0;
    state.counters["megapixels"] = engine.KeptWidth() * static_cast<double>(engine.KeptHeight()) / 1e6;
}
BENCHMARK(BM_LayerPerKeystroke)
    ->ArgsProduct({{0, 1}, {12, 72}, {0}, {0}})
    ->ArgsProduct({{1}, {12}, {1, 2}, {0, -1, 471, 1600}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

} // namespace

BENCHMARK_MAIN();
