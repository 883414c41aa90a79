#pragma once
// Real photographs for the benchmarks: the wallpaper photos a Debian desktop
// ships (plasma-workspace-wallpapers), scaled to a size with ImageMagick and
// written as quality 90, 4:2:0 JPEGs.

#include <cstdint>
#include <string>
#include <vector>

namespace vellumark::bench {

// Up to count different photos of about pixels pixels each; none when no
// wallpaper or no ImageMagick is found, so that the caller falls back to a
// photo-like picture of its own.
std::vector<std::vector<uint8_t>> RealPhotos(long pixels, int count);

} // namespace vellumark::bench
