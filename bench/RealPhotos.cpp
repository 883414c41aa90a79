#include "bench/RealPhotos.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vellumark::bench {

namespace fs = std::filesystem;

namespace {

// The largest picture of each wallpaper (its file is named after its size).
std::vector<fs::path> Wallpapers()
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& theme : fs::directory_iterator("/usr/share/wallpapers", ec)) {
        fs::path best;
        long bestPixels = 0;
        for (const auto& image : fs::directory_iterator(theme.path() / "contents/images", ec)) {
            int width = 0, height = 0;
            if (image.path().extension() != ".jpg" ||
                std::sscanf(image.path().stem().c_str(), "%dx%d", &width, &height) != 2)
                continue;
            if (static_cast<long>(width) * height > bestPixels) {
                bestPixels = static_cast<long>(width) * height;
                best = image.path();
            }
        }
        if (!best.empty())
            found.push_back(best);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

std::vector<std::vector<uint8_t>> RealPhotos(long pixels, int count)
{
    std::vector<std::vector<uint8_t>> photos;
    test::TempDir scratch;
    for (const fs::path& wallpaper : Wallpapers()) {
        if (static_cast<int>(photos.size()) == count)
            break;
        const std::string out = scratch.File("photo.jpg");
        // "N@" scales to about N pixels, up or down, keeping the shape.
        const std::string command = "convert " + Quoted(wallpaper.string()) + " -resize " + std::to_string(pixels) +
            "@ -quality 90 -sampling-factor 2x2 " + Quoted(out) + " 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            break;
        photos.push_back(test::ReadBytes(out));
    }
    return photos;
}

} // namespace vellumark::bench
