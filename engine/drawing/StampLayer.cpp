#include "engine/drawing/StampLayer.h"

#include <algorithm>
#include <cmath>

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
    data_.assign(static_cast<size_t>(width + 2) * (height + 2) * 4, 0);
}

void StampLayer::TakeCoverage(const Bitmap& black, const Bitmap& white)
{
    for (int y = 0; y < height_; ++y) {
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
    // The repeat's cell, centred on the layer, so the gap lies around it.
    const double periodX = std::max(placement.periodX, static_cast<double>(width));
    const double periodY = std::max(placement.periodY, static_cast<double>(height));
    const double cellX = -(periodX - width) / 2, cellY = -(periodY - height) / 2;
    const int scale = opacity * 255 / 100 == 255 ? 256 : opacity * 256 / 100;

    const auto fetch = [&](int x, int y, int i) -> int {
        return x < -1 || y < -1 || x > width || y > height ? 0 : layer.Pixel(x, y)[i];
    };
    for (int64_t py = reach.top; py < reach.bottom; ++py) {
        uint8_t* row = target.Row(static_cast<int>(py - top));
        const double dy = static_cast<double>(py) + 0.5 - placement.anchorY;
        for (int64_t px = reach.left; px < reach.right; ++px) {
            // The layer point under the pixel's centre, from its place alone.
            const double dx = static_cast<double>(px) + 0.5 - placement.anchorX;
            double u = placement.layerAnchorX + dx * c - dy * s - 0.5;
            double v = placement.layerAnchorY + dx * s + dy * c - 0.5;
            if (placement.tiled) {
                u -= periodX * std::floor((u + 0.5 - cellX) / periodX);
                v -= periodY * std::floor((v + 0.5 - cellY) / periodY);
            }
            if (!(u > -2 && v > -2 && u < width + 1 && v < height + 1))
                continue;
            const double fu = std::floor(u), fv = std::floor(v);
            const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
            const int wx = static_cast<int>((u - fu) * 256 + 0.5), wy = static_cast<int>((v - fv) * 256 + 0.5);
            int sample[4];
            for (int i = 0; i < 4; ++i) {
                const int top2 = fetch(x0, y0, i) * (256 - wx) + fetch(x0 + 1, y0, i) * wx;
                const int bottom2 = fetch(x0, y0 + 1, i) * (256 - wx) + fetch(x0 + 1, y0 + 1, i) * wx;
                sample[i] = (top2 * (256 - wy) + bottom2 * wy + 32768) >> 16;
            }
            if (sample[3] == 0)
                continue;
            const int alpha = sample[3] * scale >> 8;
            uint8_t* out = row + (px - left) * 3;
            for (int i = 0; i < 3; ++i) {
                const int colour = sample[i] * scale >> 8;
                out[i] = static_cast<uint8_t>(std::min(255, colour + (out[i] * (255 - alpha) + 127) / 255));
            }
        }
    }
}

} // namespace vellumark
