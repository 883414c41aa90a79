#include "engine/drawing/GridDrawing.h"

#include <algorithm>
#include <cmath>

namespace vellumark {

namespace {

// The old pixels one new pixel of an axis takes, and their shares.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// std::floor without a call into the C library, for the magnitudes of a
// picture's coordinates.
inline double Floor(double v)
{
    const auto whole = static_cast<double>(static_cast<int64_t>(v));
    return whole > v ? whole - 1 : whole;
}

// Points a cell takes along each axis.
constexpr int kSamples = 2;

std::vector<Taps> AreaTaps(int size, double origin, double step, int count)
{
    std::vector<Taps> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double a = origin + i * step, b = a + step;
        Taps& t = taps[static_cast<size_t>(i)];
        t.first = std::max(0, static_cast<int>(std::floor(a)));
        for (int j = t.first; j < size && j < b; ++j)
            t.weights.push_back(
                static_cast<float>((std::min(b, j + 1.0) - std::max(a, static_cast<double>(j))) / step));
    }
    return taps;
}

// Four samples as bytes in their order, the fourth the coverage, which no
// premultiplied colour exceeds.
void Store(const float sample[4], uint8_t* out)
{
    const float alpha = std::clamp(sample[3], 0.0f, 255.0f);
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint8_t>(std::clamp(sample[c], 0.0f, alpha) + 0.5f);
    out[3] = static_cast<uint8_t>(alpha + 0.5f);
}

// Red, green, blue and coverage as a premultiplied ARGB word.
uint32_t Word(const float sample[4])
{
    const float alpha = std::clamp(sample[3], 0.0f, 255.0f);
    uint32_t word = static_cast<uint32_t>(alpha + 0.5f) << 24;
    for (int c = 0; c < 3; ++c)
        word |= static_cast<uint32_t>(std::clamp(sample[c], 0.0f, alpha) + 0.5f) << (16 - 8 * c);
    return word;
}

} // namespace

PixelBounds DisplayGrid::CellsOver(const PixelBounds& bounds) const
{
    if (Empty() || bounds.Empty())
        return {};
    const auto cell = [](int64_t at, double scale, int cells, bool up) {
        const double c = static_cast<double>(at) * scale;
        const double whole = up ? std::ceil(c - 1e-9) : std::floor(c + 1e-9);
        return static_cast<int64_t>(std::clamp(whole, 0.0, static_cast<double>(cells)));
    };
    return {cell(bounds.left, ScaleX(), columns, false), cell(bounds.top, ScaleY(), rows, false),
        cell(bounds.right, ScaleX(), columns, true), cell(bounds.bottom, ScaleY(), rows, true)};
}

void AverageInto(const uint8_t* from, int width, int height, size_t stride, double originX, double originY,
    double stepX, double stepY, uint8_t* to, int columns, int rows, size_t toStride)
{
    if (columns <= 0 || rows <= 0)
        return;
    const std::vector<Taps> across = AreaTaps(width, originX, stepX, columns);
    const std::vector<Taps> down = AreaTaps(height, originY, stepY, rows);
    // Across first, for the old rows that any new row takes.
    const int firstRow = down.front().first;
    const int endRow = std::min(height, down.back().first + static_cast<int>(down.back().weights.size()));
    std::vector<float> wide(static_cast<size_t>(std::max(0, endRow - firstRow)) * columns * 4, 0.0f);
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* in = from + static_cast<size_t>(y) * stride;
        float* out = wide.data() + static_cast<size_t>(y - firstRow) * columns * 4;
        for (int x = 0; x < columns; ++x, out += 4) {
            const Taps& t = across[static_cast<size_t>(x)];
            const uint8_t* p = in + static_cast<size_t>(t.first) * 4;
            for (const float w : t.weights) {
                for (int c = 0; c < 4; ++c)
                    out[c] += w * p[c];
                p += 4;
            }
        }
    }
    for (int y = 0; y < rows; ++y) {
        const Taps& t = down[static_cast<size_t>(y)];
        uint8_t* out = to + static_cast<size_t>(y) * toStride;
        for (int x = 0; x < columns; ++x, out += 4) {
            float sum[4] = {0, 0, 0, 0};
            const float* in = wide.data() + (static_cast<size_t>(t.first - firstRow) * columns + x) * 4;
            for (const float w : t.weights) {
                for (int c = 0; c < 4; ++c)
                    sum[c] += w * in[c];
                in += static_cast<size_t>(columns) * 4;
            }
            Store(sum, out);
        }
    }
}

void LayLayerOnGrid(std::vector<uint32_t>& target, int left, int top, int targetWidth, const StampLayer& layer,
    const LayerPlacement& placement, const DisplayGrid& grid)
{
    const int32_t opacity = std::clamp(placement.opacity, 0, 100);
    if (layer.Empty() || opacity == 0 || grid.Empty() || targetWidth <= 0)
        return;
    const int targetHeight = static_cast<int>(target.size() / static_cast<size_t>(targetWidth));
    PixelBounds reach = grid.CellsOver(LayerBounds(layer, placement, grid.pictureWidth, grid.pictureHeight));
    reach.left = std::max<int64_t>(reach.left, left);
    reach.top = std::max<int64_t>(reach.top, top);
    reach.right = std::min<int64_t>(reach.right, int64_t {left} + targetWidth);
    reach.bottom = std::min<int64_t>(reach.bottom, int64_t {top} + targetHeight);
    if (reach.Empty())
        return;

    // The layer at a few times the grid's scale, along the finer of its two
    // axes: a cell then takes a few of its pixels, as a cell of the picture
    // takes the picture's.
    const double kx = grid.ScaleX(), ky = grid.ScaleY();
    const double scale = std::min(1.0, kSamples * std::max(kx, ky));
    const int width = layer.Width(), height = layer.Height();
    StampLayer shrunk;
    const StampLayer* used = &layer;
    if (scale < 1.0) {
        const int w = std::max(1, static_cast<int>(std::ceil(width * scale)));
        const int h = std::max(1, static_cast<int>(std::ceil(height * scale)));
        shrunk = StampLayer(w, h);
        const auto stride = static_cast<size_t>(width + 2) * 4;
        AverageInto(layer.Pixel(0, 0), width, height, stride, 0, 0, static_cast<double>(width) / w,
            static_cast<double>(height) / h, shrunk.Pixel(0, 0), w, h, static_cast<size_t>(w + 2) * 4);
        used = &shrunk;
    }
    const StampLayer& taps = *used;
    const double fx = static_cast<double>(taps.Width()) / width, fy = static_cast<double>(taps.Height()) / height;

    const double radians = placement.degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const bool tiled = placement.tiled;
    const double periodX = std::max(placement.periodX, static_cast<double>(width));
    const double periodY = std::max(placement.periodY, static_cast<double>(height));
    // The repeat's cell is centred on the layer, as the run has it.
    const double cellX = -(periodX - width) / 2, cellY = -(periodY - height) / 2;
    const float strength = static_cast<float>(opacity) / 100.0f;

    // The layer's premultiplied samples at a layer point, bilinearly
    // between its pixels; false where it is clear.
    const double inversePeriodX = 1.0 / periodX, inversePeriodY = 1.0 / periodY;
    // The layer's premultiplied samples at a layer point, repeats folded
    // into the one cell, bilinearly between its pixels; false where clear.
    const auto sampleAt = [&](double lx, double ly, float* sum) {
        const double qx = lx * fx - 0.5, qy = ly * fy - 0.5;
        const double fx0 = Floor(qx), fy0 = Floor(qy);
        if (fx0 < -1 || fy0 < -1 || fx0 >= taps.Width() || fy0 >= taps.Height())
            return false;
        const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
        const uint8_t* p00 = taps.Pixel(x0, y0);
        const uint8_t* p01 = taps.Pixel(x0, y0 + 1);
        if ((p00[3] | p00[7] | p01[3] | p01[7]) == 0)
            return false;
        const auto wx = static_cast<float>(qx - fx0), wy = static_cast<float>(qy - fy0);
        for (int i = 0; i < 4; ++i) {
            const float upper = p00[i] + (p00[i + 4] - p00[i]) * wx;
            const float lower = p01[i] + (p01[i + 4] - p01[i]) * wx;
            sum[i] += upper + (lower - upper) * wy;
        }
        return true;
    };
    // Repeated, a point folded into [cell, cell + period); most steps leave
    // it there or move it one period.
    const auto fold = [](double& at, double cell, double period, double inversePeriod) {
        if (at >= cell + period) {
            at -= period;
            if (at >= cell + period)
                at -= period * Floor((at - cell) * inversePeriod);
        } else if (at < cell) {
            at += period;
            if (at < cell)
                at -= period * Floor((at - cell) * inversePeriod);
        }
    };
    // A few points spread over each cell, so that it takes what lies over
    // all of it rather than at its centre alone; each moves by (stepX,
    // stepY) a cell along a row.
    constexpr int kPoints = kSamples * kSamples;
    double offsetX[kPoints], offsetY[kPoints];
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
            const double ox = (i + 0.5) / kSamples / kx, oy = (j + 0.5) / kSamples / ky;
            offsetX[j * kSamples + i] = ox * c - oy * s;
            offsetY[j * kSamples + i] = ox * s + oy * c;
        }
    const double stepX = c / kx, stepY = s / kx;
    const float share = strength / kPoints;
    const auto lay = [&](int64_t firstRow, int64_t endRow) {
        for (int64_t gy = firstRow; gy < endRow; ++gy) {
            uint32_t* out = target.data() + static_cast<size_t>(gy - top) * targetWidth + (reach.left - left);
            const double dx = static_cast<double>(reach.left) / kx - placement.anchorX;
            const double dy = static_cast<double>(gy) / ky - placement.anchorY;
            const double cornerX = placement.layerAnchorX + dx * c - dy * s;
            const double cornerY = placement.layerAnchorY + dx * s + dy * c;
            double pointX[kPoints], pointY[kPoints];
            for (int k = 0; k < kPoints; ++k) {
                pointX[k] = cornerX + offsetX[k];
                pointY[k] = cornerY + offsetY[k];
                if (tiled) {
                    pointX[k] -= periodX * Floor((pointX[k] - cellX) * inversePeriodX);
                    pointY[k] -= periodY * Floor((pointY[k] - cellY) * inversePeriodY);
                }
            }
            for (int64_t gx = reach.left; gx < reach.right; ++gx, ++out) {
                float sample[4] = {0, 0, 0, 0};
                bool any = false;
                for (int k = 0; k < kPoints; ++k) {
                    any |= sampleAt(pointX[k], pointY[k], sample);
                    pointX[k] += stepX;
                    pointY[k] += stepY;
                    if (tiled) {
                        fold(pointX[k], cellX, periodX, inversePeriodX);
                        fold(pointY[k], cellY, periodY, inversePeriodY);
                    }
                }
                if (!any)
                    continue;
                for (float& v : sample)
                    v *= share;
                const float keep = 1.0f - sample[3] / 255.0f;
                const uint32_t was = *out;
                float result[4];
                for (int i = 0; i < 3; ++i)
                    result[i] = sample[i] + static_cast<float>((was >> (16 - 8 * i)) & 0xFF) * keep;
                result[3] = sample[3] + static_cast<float>(was >> 24) * keep;
                *out = Word(result);
            }
        }
    };
    // A large display is shared among threads by rows.
    const int64_t rows = reach.bottom - reach.top;
    const int threads = static_cast<int>(
        std::clamp<int64_t>(std::min<int64_t>(rows * (reach.right - reach.left) >> 14, rows), 1, ThreadsForLayers()));
    LayInRowBands(reach.top, reach.bottom, threads, lay);
}

} // namespace vellumark
