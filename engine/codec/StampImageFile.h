#pragma once
// The picture of an image stamp read from its file: a PNG with its
// transparency (libpng), or an SVG drawn at the size it is stamped at
// (librsvg). Failures are EStampImage, naming the file.

#include "base/Errors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellumark {

class EStampImage : public Exception {
public:
    using Exception::Exception;
};

// The most pixels a stamp's picture may have, either side or in all.
inline constexpr int64_t kLargestStampImageSide = 16384;
inline constexpr int64_t kLargestStampImagePixels = int64_t {64} << 20;

// Premultiplied red, green, blue and coverage, row after row, no padding.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// True for a name that ends in ".svg", in any case.
bool IsSvgName(const std::string& path);

// The PNG's pixels, or for an SVG its size in pixels with no pixels drawn.
// Throws EStampImage when the file is missing, unreadable, of another kind
// or larger than the limits.
RgbaPicture ReadStampImage(const std::string& path);

// The SVG drawn to fill width x height.
RgbaPicture DrawSvg(const std::string& path, int width, int height);

} // namespace vellumark
