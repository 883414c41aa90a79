#include "engine/drawing/FontMetrics.h"

#include "base/Rounding.h"

#include <algorithm>

namespace vellumark {

namespace {

int ScaledRounded(int units, int em, int unitsPerEm)
{
    return static_cast<int>(RoundHalfAwayFromZero(static_cast<long double>(units) * em / unitsPerEm));
}

CellMetrics ForEm(int em, const DesignMetrics& d)
{
    return {em, ScaledRounded(d.ascent, em, d.unitsPerEm), ScaledRounded(d.descent, em, d.unitsPerEm)};
}

} // namespace

CellMetrics CellMetricsFor(int32_t pixelHeight, const DesignMetrics& design)
{
    DesignMetrics d = design;
    if (d.unitsPerEm <= 0)
        d.unitsPerEm = 2048;
    d.ascent = std::max(d.ascent, 0);
    d.descent = std::max(d.descent, 0);
    if (d.ascent + d.descent == 0)
        d.ascent = d.unitsPerEm;

    if (pixelHeight == 0)
        return ForEm(kDefaultEmPixels, d);
    if (pixelHeight > 0)
        return ForEm(std::min<int32_t>(pixelHeight, kLargestEmPixels), d);

    // -INT32_MIN does not fit in 32 bits.
    const int64_t cell = -static_cast<int64_t>(pixelHeight);
    const int64_t em = RoundHalfAwayFromZero(static_cast<long double>(cell) * d.unitsPerEm / (d.ascent + d.descent));
    if (em > kLargestEmPixels)
        return ForEm(kLargestEmPixels, d);
    CellMetrics metrics;
    metrics.em = static_cast<int>(std::max<int64_t>(em, 1));
    // The cell is what was asked for; the descent is rounded and the ascent
    // takes the rest, so the two always add up to it.
    metrics.descent = std::min(ScaledRounded(d.descent, metrics.em, d.unitsPerEm), static_cast<int>(cell));
    metrics.ascent = static_cast<int>(cell) - metrics.descent;
    return metrics;
}

} // namespace vellumark
