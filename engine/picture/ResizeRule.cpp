#include "engine/picture/ResizeRule.h"

#include <algorithm>
#include <cmath>

namespace vellumark {

namespace {

// side * to / from, to the nearest whole number (half up), at least one.
int32_t InProportion(int32_t side, int32_t to, int32_t from)
{
    const int64_t scaled = (static_cast<int64_t>(side) * to * 2 + from) / (static_cast<int64_t>(from) * 2);
    return static_cast<int32_t>(std::max<int64_t>(1, scaled));
}

PictureSize WithinPixels(PictureSize size, int64_t most)
{
    const int64_t pixels = static_cast<int64_t>(size.width) * size.height;
    if (pixels <= most)
        return size;
    // The wider side by the square root of the ratio, the other in
    // proportion to it; a rounding up that passes the limit takes a row off.
    const double factor = std::sqrt(static_cast<double>(most) / static_cast<double>(pixels));
    const bool wide = size.width >= size.height;
    const int32_t longSide = wide ? size.width : size.height;
    const int32_t shortSide = wide ? size.height : size.width;
    int32_t newLong = std::clamp(static_cast<int32_t>(std::floor(longSide * factor)), 1, longSide);
    int32_t newShort = std::min(InProportion(shortSide, newLong, longSide), shortSide);
    while (static_cast<int64_t>(newLong) * newShort > most) {
        if (newShort > 1)
            --newShort;
        else
            newLong = static_cast<int32_t>(std::max<int64_t>(1, most));
    }
    return wide ? PictureSize {newLong, newShort} : PictureSize {newShort, newLong};
}

} // namespace

PictureSize ResizedSize(PictureSize upright, const ResizeLimit& limit)
{
    if (upright.width < 1 || upright.height < 1 || limit.limit < 1)
        return upright;
    const int32_t n = limit.limit;
    switch (limit.mode) {
    case ResizeMode::Off:
        return upright;
    case ResizeMode::LongEdge:
        if (upright.width >= upright.height)
            return upright.width <= n ? upright : PictureSize {n, InProportion(upright.height, n, upright.width)};
        return upright.height <= n ? upright : PictureSize {InProportion(upright.width, n, upright.height), n};
    case ResizeMode::Width:
        return upright.width <= n ? upright : PictureSize {n, InProportion(upright.height, n, upright.width)};
    case ResizeMode::Megapixels:
        return WithinPixels(upright, static_cast<int64_t>(n) * 1000000);
    }
    return upright;
}

} // namespace vellumark
