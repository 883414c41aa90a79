#include "engine/picture/Resampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vellumark {

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;
constexpr double kLobes = 3.0;

double Lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For every output position along one side, the first source position it
// reads and the weights of the taps from there, the same count for each.
struct Taps {
    int count = 0;
    std::vector<int> first;
    std::vector<int16_t> weights; // count for each output position
};

Taps TapsFor(int from, int to)
{
    Taps taps;
    const double scale = static_cast<double>(from) / to;
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;
    taps.count = std::min(static_cast<int>(std::ceil(support)) * 2 + 1, from + 1);
    taps.first.resize(static_cast<size_t>(to));
    taps.weights.assign(static_cast<size_t>(to) * static_cast<size_t>(taps.count), 0);
    std::vector<double> exact(static_cast<size_t>(taps.count));
    for (int out = 0; out < to; ++out) {
        const double center = (out + 0.5) * scale - 0.5;
        // Centred on the taps; those past an edge fall on the edge pixel,
        // which then takes their weight.
        const int start = static_cast<int>(std::floor(center)) - (taps.count - 1) / 2;
        double sum = 0;
        for (int k = 0; k < taps.count; ++k) {
            exact[static_cast<size_t>(k)] = Lanczos3((start + k - center) / stretch);
            sum += exact[static_cast<size_t>(k)];
        }
        const int first = std::clamp(start, 0, std::max(0, from - taps.count));
        taps.first[static_cast<size_t>(out)] = first;
        int16_t* w = &taps.weights[static_cast<size_t>(out) * static_cast<size_t>(taps.count)];
        std::vector<int32_t> fixed(static_cast<size_t>(taps.count), 0);
        for (int k = 0; k < taps.count; ++k) {
            const int at = std::clamp(start + k, 0, from - 1) - first;
            fixed[static_cast<size_t>(std::clamp(at, 0, taps.count - 1))] +=
                static_cast<int32_t>(std::lround(exact[static_cast<size_t>(k)] / sum * kWeightOne));
        }
        // The rounded weights sum to one exactly, so a flat area stays flat:
        // the difference goes to the largest weight.
        int32_t total = 0;
        int largest = 0;
        for (int k = 0; k < taps.count; ++k) {
            total += fixed[static_cast<size_t>(k)];
            if (fixed[static_cast<size_t>(k)] > fixed[static_cast<size_t>(largest)])
                largest = k;
        }
        fixed[static_cast<size_t>(largest)] += kWeightOne - total;
        for (int k = 0; k < taps.count; ++k)
            w[k] = static_cast<int16_t>(fixed[static_cast<size_t>(k)]);
    }
    return taps;
}

uint8_t Clamped(int32_t sum)
{
    const int32_t value = (sum + (kWeightOne >> 1)) >> kWeightBits;
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Each row of source across to the new width, channels bytes a pixel.
void Across(const Bitmap& source, int channels, const Taps& taps, int width, std::vector<uint8_t>& out)
{
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    out.resize(rowBytes * static_cast<size_t>(source.Height()));
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* dst = out.data() + rowBytes * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x) {
            const int16_t* w = &taps.weights[static_cast<size_t>(x) * static_cast<size_t>(taps.count)];
            const uint8_t* at = in + static_cast<size_t>(taps.first[static_cast<size_t>(x)]) * channels;
            if (channels == 3) {
                int32_t r = 0, g = 0, b = 0;
                for (int k = 0; k < taps.count; ++k, at += 3) {
                    r += w[k] * at[0];
                    g += w[k] * at[1];
                    b += w[k] * at[2];
                }
                dst[0] = Clamped(r);
                dst[1] = Clamped(g);
                dst[2] = Clamped(b);
                dst += 3;
            } else {
                int32_t v = 0;
                for (int k = 0; k < taps.count; ++k)
                    v += w[k] * at[k];
                *dst++ = Clamped(v);
            }
        }
    }
}

// The rows made across, down to the new height, into result.
void Down(const std::vector<uint8_t>& across, size_t rowBytes, const Taps& taps, Bitmap& result)
{
    std::vector<int32_t> sums(rowBytes);
    for (int y = 0; y < result.Height(); ++y) {
        std::fill(sums.begin(), sums.end(), kWeightOne >> 1);
        const int16_t* w = &taps.weights[static_cast<size_t>(y) * static_cast<size_t>(taps.count)];
        const uint8_t* rows = across.data() + static_cast<size_t>(taps.first[static_cast<size_t>(y)]) * rowBytes;
        for (int k = 0; k < taps.count; ++k) {
            const uint8_t* row = rows + static_cast<size_t>(k) * rowBytes;
            const int32_t weight = w[k];
            for (size_t i = 0; i < rowBytes; ++i)
                sums[i] += weight * row[i];
        }
        uint8_t* dst = result.Row(y);
        for (size_t i = 0; i < rowBytes; ++i)
            dst[i] = static_cast<uint8_t>(std::clamp(sums[i] >> kWeightBits, 0, 255));
    }
}

} // namespace

void ResampleLanczos3(const Bitmap& source, int width, int height, Bitmap& result)
{
    const int channels = source.BytesPerPixel();
    const Taps across = TapsFor(source.Width(), width);
    const Taps down = TapsFor(source.Height(), height);
    std::vector<uint8_t> rows;
    Across(source, channels, across, width, rows);
    std::vector<PaletteEntry> palette = source.Palette();
    result.ResetForOverwrite(width, height, source.Layout());
    result.SetPalette(std::move(palette));
    Down(rows, static_cast<size_t>(width) * static_cast<size_t>(channels), down, result);
}

} // namespace vellumark
