#include "engine/drawing/StampLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <thread>
#include <vector>

namespace vellumark {

namespace {

// The cosine and sine of a turn, exact for the quarter turns so that an
// upright or quarter-turned stamp is copied pixel for pixel.
void CosSin(double degrees, double& c, double& s)
{
    const double turn = std::fmod(degrees, 360.0);
    const double whole = turn < 0 ? turn + 360.0 : turn;
    if (whole == 0.0) {
        c = 1, s = 0;
    } else if (whole == 90.0) {
        c = 0, s = 1;
    } else if (whole == 180.0) {
        c = -1, s = 0;
    } else if (whole == 270.0) {
        c = 0, s = -1;
    } else {
        const double radians = whole * 3.14159265358979323846 / 180.0;
        c = std::cos(radians);
        s = std::sin(radians);
    }
}

int32_t ClampedOpacity(int32_t opacity) { return std::clamp(opacity, 0, 100); }

} // namespace

StampLayer::StampLayer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    width_ = width;
    height_ = height;
    data_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width + 2) * (height + 2), 4)));
    if (!data_)
        throw std::bad_alloc();
}

void StampLayer::TakeCoverage(const Bitmap& black, const Bitmap& white)
{
    // A large layer by bands of rows on several threads; each pixel is the
    // same whoever works it.
    const int threads = static_cast<int>(
        std::clamp<int64_t>(std::min<int64_t>(int64_t {width_} * height_ >> 16, height_), 1, ThreadsForLayers()));
    if (threads == 1) {
        TakeCoverageRows(black, white, 0, height_);
        return;
    }
    const int band = (height_ + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (int first = band; first < height_; first += band)
        helpers.emplace_back([this, &black, &white, first, end = std::min(height_, first + band)] {
            TakeCoverageRows(black, white, first, end);
        });
    TakeCoverageRows(black, white, 0, std::min(height_, band));
    for (std::thread& helper : helpers)
        helper.join();
}

void StampLayer::TakeCoverageRows(const Bitmap& black, const Bitmap& white, int first, int end)
{
    for (int y = first; y < end; ++y) {
        const uint8_t* b = black.Row(y);
        const uint8_t* w = white.Row(y);
        for (int x = 0; x < width_; ++x, b += 3, w += 3) {
            // Over black a pixel is its colour times its coverage; over white
            // that plus the white left uncovered.
            int difference = 0;
            for (int i = 0; i < 3; ++i)
                difference += std::max(0, w[i] - b[i]);
            const int coverage = std::clamp(255 - (difference + 1) / 3, 0, 255);
            uint8_t* out = Pixel(x, y);
            for (int i = 0; i < 3; ++i)
                out[i] = static_cast<uint8_t>(std::min<int>(b[i], coverage));
            out[3] = static_cast<uint8_t>(coverage);
        }
    }
}

PixelBounds LayerBounds(const StampLayer& layer, const LayerPlacement& placement, int pictureWidth, int pictureHeight)
{
    if (layer.Empty() || ClampedOpacity(placement.opacity) == 0)
        return {};
    if (placement.tiled)
        return {0, 0, pictureWidth, pictureHeight};
    double c = 1, s = 0;
    CosSin(placement.degrees, c, s);
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    // The layer's corners with its border, turned onto the picture.
    for (const double u : {-1.0, layer.Width() + 1.0})
        for (const double v : {-1.0, layer.Height() + 1.0}) {
            const double du = u - placement.layerAnchorX, dv = v - placement.layerAnchorY;
            const double x = placement.anchorX + du * c + dv * s;
            const double y = placement.anchorY - du * s + dv * c;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    // Far beyond any picture: nothing of it shows.
    constexpr double kFar = 1e15;
    if (!(maxX > -kFar && minX < kFar && maxY > -kFar && minY < kFar))
        return {};
    return {static_cast<int64_t>(std::floor(minX)) - 1, static_cast<int64_t>(std::floor(minY)) - 1,
        static_cast<int64_t>(std::ceil(maxX)) + 1, static_cast<int64_t>(std::ceil(maxY)) + 1};
}

namespace {

constexpr int kFraction = 16;
constexpr int64_t kOne = int64_t {1} << kFraction;

// Floor modulo for a positive period.
int64_t Wrapped(int64_t value, int64_t period)
{
    const int64_t r = value % period;
    return r < 0 ? r + period : r;
}

// Where the layer lies, in fixed point: the layer point under a picture
// pixel's centre is (u0 + x * du - y * dv, v0 + x * dv + y * du) in 1/65536
// of a layer pixel, exact in whole numbers, so that any part of the picture
// maps each of its pixels just as the whole picture does.
struct FixedMapping {
    int64_t u0 = 0, v0 = 0, du = 0, dv = 0;
    bool tiled = false;
    int64_t periodU = 0, periodV = 0; // the repeat, and where its cell starts
    int64_t cellU = 0, cellV = 0;
};

// For the taps' top-left corners (x0, y0) from (-1, -1) on, in blocks of
// 8 x 8 corners: whether any of the four taps of any corner of the block
// holds coverage. A corner in a clear block changes no pixel.
class CoveredBlocks {
public:
    explicit CoveredBlocks(const StampLayer& layer)
        : columns_(layer.Width() / kSide + 1), any_(static_cast<size_t>(columns_) * (layer.Height() / kSide + 1), 0)
    {
        const int width = layer.Width(), height = layer.Height();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (layer.Pixel(x, y)[3] == 0)
                    continue;
                // Pixel (x, y) is tapped from the corners x - 1 and x, y - 1 and y.
                for (const int cy : {y - 1, y})
                    for (const int cx : {x - 1, x})
                        any_[static_cast<size_t>((cy + 1) / kSide) * columns_ + (cx + 1) / kSide] = 1;
            }
    }
    // For a corner in [-1, width) x [-1, height).
    bool Any(int64_t x0, int64_t y0) const
    {
        return any_[static_cast<size_t>((y0 + 1) / kSide) * columns_ + static_cast<size_t>((x0 + 1) / kSide)] != 0;
    }

private:
    static constexpr int kSide = 8;
    int columns_ = 0;
    std::vector<uint8_t> any_;
};

// How many steps from u on keep u on its side of low, of high and of the
// ends of [0, period): at least one. u lies in [0, period).
int64_t StepsAlike(int64_t u, int64_t step, int64_t low, int64_t high, int64_t period)
{
    if (step > 0) {
        int64_t next = period;
        for (const int64_t bound : {low, high})
            if (bound > u)
                next = std::min(next, bound);
        return (next - u + step - 1) / step;
    }
    if (step < 0) {
        int64_t next = 0;
        for (const int64_t bound : {low, high})
            if (bound <= u)
                next = std::max(next, bound);
        return (u - next) / -step + 1;
    }
    return std::numeric_limits<int64_t>::max();
}

// Blends the layer's taps around layer point (su, sv) into one pixel.
inline void LayPixel(
    uint8_t* out, int64_t su, int64_t sv, const StampLayer& layer, int scale, const CoveredBlocks& covered)
{
    const int64_t x0 = su >> kFraction, y0 = sv >> kFraction;
    // Taps beyond the clear border add nothing.
    if (x0 < -1 || y0 < -1 || x0 >= layer.Width() || y0 >= layer.Height() || !covered.Any(x0, y0))
        return;
    const uint8_t* p00 = layer.Pixel(static_cast<int>(x0), static_cast<int>(y0));
    const uint8_t* p10 = p00 + 4;
    const uint8_t* p01 = layer.Pixel(static_cast<int>(x0), static_cast<int>(y0) + 1);
    const uint8_t* p11 = p01 + 4;
    if ((p00[3] | p10[3] | p01[3] | p11[3]) == 0)
        return;
    const int wx = static_cast<int>((su & (kOne - 1)) >> 8), wy = static_cast<int>((sv & (kOne - 1)) >> 8);
    int sample[4];
    for (int i = 0; i < 4; ++i) {
        const int upper = p00[i] * (256 - wx) + p10[i] * wx;
        const int lower = p01[i] * (256 - wx) + p11[i] * wx;
        sample[i] = (upper * (256 - wy) + lower * wy + 32768) >> 16;
    }
    if (sample[3] == 0)
        return;
    const int alpha = sample[3] * scale >> 8;
    for (int i = 0; i < 3; ++i) {
        const int colour = sample[i] * scale >> 8;
        out[i] = static_cast<uint8_t>(std::min(255, colour + (out[i] * (255 - alpha) + 127) / 255));
    }
}

// The rows of a layer that lies upright on whole pixels: the very pixels
// LayRows gives, whose taps then weigh the top-left pixel alone.
void LayWholeRows(Bitmap& target, int64_t left, int64_t top, const StampLayer& layer, const FixedMapping& m, int scale,
    const PixelBounds& reach, int64_t firstRow, int64_t endRow)
{
    for (int64_t py = firstRow; py < endRow; ++py) {
        const int64_t y0 = (m.v0 >> kFraction) + py;
        if (y0 < -1 || y0 >= layer.Height())
            continue;
        uint8_t* out = target.Row(static_cast<int>(py - top)) + (reach.left - left) * 3;
        int64_t x0 = (m.u0 >> kFraction) + reach.left;
        for (int64_t px = reach.left; px < reach.right; ++px, ++x0, out += 3) {
            if (x0 < -1 || x0 >= layer.Width())
                continue;
            const uint8_t* sample = layer.Pixel(static_cast<int>(x0), static_cast<int>(y0));
            if (sample[3] == 0)
                continue;
            const int alpha = sample[3] * scale >> 8;
            for (int i = 0; i < 3; ++i) {
                const int colour = sample[i] * scale >> 8;
                out[i] = static_cast<uint8_t>(std::min(255, colour + (out[i] * (255 - alpha) + 127) / 255));
            }
        }
    }
}

template <bool Tiled>
void LayRows(Bitmap& target, int64_t left, int64_t top, const StampLayer& layer, const FixedMapping& m, int scale,
    const PixelBounds& reach, int64_t firstRow, int64_t endRow, const CoveredBlocks& covered)
{
    // Repeated, the wrapped layer points whose taps may fall on the layer
    // lie in [lowU, highU) x [lowV, highV); the stretches of a row between
    // them are passed over in one step each.
    const int64_t lowU = -kOne - m.cellU, highU = int64_t {layer.Width()} * kOne - m.cellU;
    const int64_t lowV = -kOne - m.cellV, highV = int64_t {layer.Height()} * kOne - m.cellV;
    for (int64_t py = firstRow; py < endRow; ++py) {
        uint8_t* out = target.Row(static_cast<int>(py - top)) + (reach.left - left) * 3;
        int64_t u = m.u0 + reach.left * m.du - py * m.dv;
        int64_t v = m.v0 + reach.left * m.dv + py * m.du;
        if constexpr (!Tiled) {
            for (int64_t px = reach.left; px < reach.right; ++px, out += 3, u += m.du, v += m.dv)
                LayPixel(out, u, v, layer, scale, covered);
            continue;
        }
        u = Wrapped(u - m.cellU, m.periodU);
        v = Wrapped(v - m.cellV, m.periodV);
        for (int64_t px = reach.left; px < reach.right;) {
            const int64_t run = std::min({StepsAlike(u, m.du, lowU, highU, m.periodU),
                StepsAlike(v, m.dv, lowV, highV, m.periodV), reach.right - px});
            if (u < lowU || u >= highU || v < lowV || v >= highV) {
                // Every point of the stretch is wrapped as one step at a time wraps it.
                u = Wrapped(u + run * m.du, m.periodU);
                v = Wrapped(v + run * m.dv, m.periodV);
                px += run;
                out += 3 * run;
                continue;
            }
            for (const int64_t end = px + run; px < end; ++px, out += 3) {
                const int64_t su = u + m.cellU, sv = v + m.cellV;
                u += m.du;
                v += m.dv;
                // Steps are below one period, so one turn wraps them.
                if (u >= m.periodU)
                    u -= m.periodU;
                else if (u < 0)
                    u += m.periodU;
                if (v >= m.periodV)
                    v -= m.periodV;
                else if (v < 0)
                    v += m.periodV;
                LayPixel(out, su, sv, layer, scale, covered);
            }
        }
    }
}

} // namespace

void LayLayer(Bitmap& target, int64_t left, int64_t top, const StampLayer& layer, const LayerPlacement& placement,
    int pictureWidth, int pictureHeight)
{
    const int32_t opacity = ClampedOpacity(placement.opacity);
    if (target.Layout() != PixelLayout::Rgb24 || layer.Empty() || opacity == 0)
        return;
    PixelBounds reach = LayerBounds(layer, placement, pictureWidth, pictureHeight);
    reach.left = std::max<int64_t>({reach.left, left, 0});
    reach.top = std::max<int64_t>({reach.top, top, 0});
    reach.right = std::min<int64_t>({reach.right, left + target.Width(), pictureWidth});
    reach.bottom = std::min<int64_t>({reach.bottom, top + target.Height(), pictureHeight});
    if (reach.Empty())
        return;

    double c = 1, s = 0;
    CosSin(placement.degrees, c, s);
    const int width = layer.Width(), height = layer.Height();
    // The layer point under the centre of picture pixel (x, y), less half a
    // pixel (sample positions count from pixel centres): a + x c - y s and
    // b + x s + y c.
    double a = placement.layerAnchorX + (0.5 - placement.anchorX) * c - (0.5 - placement.anchorY) * s - 0.5;
    double b = placement.layerAnchorY + (0.5 - placement.anchorX) * s + (0.5 - placement.anchorY) * c - 0.5;
    FixedMapping m;
    m.du = std::llround(c * kOne);
    m.dv = std::llround(s * kOne);
    m.tiled = placement.tiled;
    if (m.tiled) {
        // The repeat's cell is centred on the layer, so the gap lies around it.
        const double periodX = std::max(placement.periodX, static_cast<double>(width));
        const double periodY = std::max(placement.periodY, static_cast<double>(height));
        constexpr double kLongestPeriod = double {int64_t {1} << 30};
        m.periodU = std::llround(std::min(periodX, kLongestPeriod) * kOne);
        m.periodV = std::llround(std::min(periodY, kLongestPeriod) * kOne);
        m.cellU = std::llround((-(periodX - width) / 2 - 0.5) * kOne);
        m.cellV = std::llround((-(periodY - height) / 2 - 0.5) * kOne);
        // Whole periods less keep the numbers small; the same for every part.
        a -= periodX * std::floor(a / periodX);
        b -= periodY * std::floor(b / periodY);
    }
    constexpr double kFarthest = double {int64_t {1} << 40};
    if (!(std::fabs(a) < kFarthest && std::fabs(b) < kFarthest))
        return;
    m.u0 = std::llround(a * kOne);
    m.v0 = std::llround(b * kOne);
    const int scale = opacity == 100 ? 256 : opacity * 256 / 100;

    // A large reach is shared among threads by rows; each pixel is the same
    // whoever lays it.
    const int64_t rows = reach.bottom - reach.top;
    const int64_t area = rows * (reach.right - reach.left);
    const int threads =
        static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(area >> 16, rows), 1, ThreadsForLayers()));
    const CoveredBlocks covered(layer);
    // Upright and moved by whole pixels, each pixel takes one layer pixel
    // whole: the smoothing's weights are 0 and 1.
    const bool whole = !m.tiled && m.du == kOne && m.dv == 0 && (m.u0 & (kOne - 1)) == 0 && (m.v0 & (kOne - 1)) == 0;
    const auto lay = [&](int64_t first, int64_t end) {
        if (whole)
            LayWholeRows(target, left, top, layer, m, scale, reach, first, end);
        else if (m.tiled)
            LayRows<true>(target, left, top, layer, m, scale, reach, first, end, covered);
        else
            LayRows<false>(target, left, top, layer, m, scale, reach, first, end, covered);
    };
    // Detached pixels before any thread writes, so that they write to one copy.
    if (threads > 1)
        target.Detach();
    LayInRowBands(reach.top, reach.bottom, threads, lay);
}

void LayInRowBands(int64_t top, int64_t bottom, int threads, const std::function<void(int64_t, int64_t)>& lay)
{
    if (threads <= 1) {
        lay(top, bottom);
        return;
    }
    std::vector<std::thread> helpers;
    const int64_t band = (bottom - top + threads - 1) / threads;
    for (int i = 1; i < threads; ++i) {
        const int64_t first = top + band * i;
        const int64_t end = std::min(bottom, first + band);
        if (first < end)
            helpers.emplace_back([&lay, first, end] { lay(first, end); });
    }
    lay(top, std::min(bottom, top + band));
    for (std::thread& helper : helpers)
        helper.join();
}

int ThreadsForLayers()
{
    static const int count = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    return count;
}

} // namespace vellumark
