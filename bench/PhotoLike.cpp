#include "bench/PhotoLike.h"

#include <algorithm>

namespace vellumark::bench {

test::JpegFixture PhotoLike(int width, int height, int quality)
{
    test::JpegFixture f;
    f.width = width;
    f.height = height;
    f.quality = quality;
    f.pixel = [width, height](int x, int y, uint8_t* out) {
        uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 2246822519u;
        h ^= h >> 15;
        const int grain = static_cast<int>(h & 31) - 16;
        const bool edge = ((x * 13 / width) + (y * 9 / height)) % 2 == 0;
        const int base = (x * 255 / width + y * 255 / height) / 2 + (edge ? 40 : 0);
        out[0] = static_cast<uint8_t>(std::clamp(base + grain, 0, 255));
        out[1] = static_cast<uint8_t>(std::clamp(base / 2 + 60 + grain, 0, 255));
        out[2] = static_cast<uint8_t>(std::clamp(220 - base / 2 + grain, 0, 255));
    };
    return f;
}

} // namespace vellumark::bench
