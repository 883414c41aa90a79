// The cost of stamping one line of text on a camera-sized picture, against
// the cost of merely filling the text's cell (the least any drawing must do).
// A batch run draws once per file with the same attributes, so the warm case
// (faces, layout and outlines cached) is the one that matters; the cold case
// adds font resolution and loading. The outline, the shadow and a
// half-opaque box are measured against the plain warm drawing.

#include "engine/drawing/TextDrawing.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vellumark;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr const char* kStamp = "\xc2\xa9 2024 Vellumark Studio \xe2\x80\x94 Lake Geneva, AVA";

TextAttributes Stamp(bool opaque)
{
    TextAttributes a;
    a.FontName = "DejaVu Sans";
    a.PixelHeight = -PixelHeightForPoints(48, 96);
    a.TextColor = 0xFFFFFF;
    a.BoxColor = 0x202020;
    a.Opaque = opaque;
    return a;
}

Bitmap& Picture()
{
    static Bitmap picture = [] {
        Bitmap b;
        b.ResetWhite(kWidth, kHeight);
        return b;
    }();
    return picture;
}

// Reference: the opaque box alone, drawn for an empty-looking text of the
// same cell (a run of spaces as wide as the stamp).
void BM_Reference_FillCell(benchmark::State& state)
{
    TextRenderer renderer;
    const TextExtent e = renderer.Measure(Stamp(true), kStamp);
    std::string spaces;
    while (renderer.Measure(Stamp(true), spaces).advanceWidth < e.advanceWidth)
        spaces += ' ';
    for (auto _ : state)
        renderer.Draw(Picture(), Stamp(true), 300, 3600, spaces);
    benchmark::DoNotOptimize(Picture().Bits());
}
BENCHMARK(BM_Reference_FillCell)->Unit(benchmark::kMicrosecond);

void BM_DrawWarm(benchmark::State& state)
{
    TextRenderer renderer;
    const bool opaque = state.range(0) != 0;
    renderer.Draw(Picture(), Stamp(opaque), 300, 3600, kStamp);
    for (auto _ : state)
        renderer.Draw(Picture(), Stamp(opaque), 300, 3600, kStamp);
    benchmark::DoNotOptimize(Picture().Bits());
}
BENCHMARK(BM_DrawWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The outline (0) or the shadow (1) at a width in pixels, under the same
// stamp: what readability on any photo costs per file over BM_DrawWarm.
void BM_DrawWithEffect(benchmark::State& state)
{
    TextRenderer renderer;
    TextAttributes a = Stamp(false);
    a.Effects = {state.range(0) == 0 ? TextEffect::Outline : TextEffect::Shadow, 0x000000,
        static_cast<int32_t>(state.range(1)), 100};
    renderer.Draw(Picture(), a, 300, 3600, kStamp);
    for (auto _ : state)
        renderer.Draw(Picture(), a, 300, 3600, kStamp);
    benchmark::DoNotOptimize(Picture().Bits());
}
BENCHMARK(BM_DrawWithEffect)->Args({0, 2})->Args({0, 8})->Args({1, 2})->Args({1, 8})->Unit(benchmark::kMicrosecond);

// A half-opaque box blends every pixel of the cell instead of filling it.
void BM_DrawHalfOpaqueBox(benchmark::State& state)
{
    TextRenderer renderer;
    TextAttributes a = Stamp(true);
    a.Effects.boxOpacity = 50;
    renderer.Draw(Picture(), a, 300, 3600, kStamp);
    for (auto _ : state)
        renderer.Draw(Picture(), a, 300, 3600, kStamp);
    benchmark::DoNotOptimize(Picture().Bits());
}
BENCHMARK(BM_DrawHalfOpaqueBox)->Unit(benchmark::kMicrosecond);

void BM_DrawCold(benchmark::State& state)
{
    for (auto _ : state) {
        TextRenderer renderer;
        renderer.Draw(Picture(), Stamp(false), 300, 3600, kStamp);
    }
    benchmark::DoNotOptimize(Picture().Bits());
}
BENCHMARK(BM_DrawCold)->Unit(benchmark::kMicrosecond);

// Anchored far off the picture: nothing to draw, so this should cost no more
// than laying out the line.
void BM_DrawOffPicture(benchmark::State& state)
{
    TextRenderer renderer;
    for (auto _ : state)
        renderer.Draw(Picture(), Stamp(true), -2000000000, 3600, kStamp);
    benchmark::DoNotOptimize(Picture().Bits());
}
BENCHMARK(BM_DrawOffPicture)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
