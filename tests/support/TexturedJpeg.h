#pragma once
// A photo-like JPEG made with the codec library, for the tests of reading,
// splicing and stamping a scan by blocks: gradients with a little texture,
// so that every block holds coefficients of its own and codes of many
// lengths occur, in any sampling, restart interval and coding.

#include <cstdint>
#include <utility>
#include <vector>

namespace vellumark::barejpeg {

struct TexturedSource {
    const char* name;
    int width;
    int height;
    int h; // the luminance's sampling factors; 0 for a gray source
    int v;
    int restartInterval = 0;
    bool progressive = false;
    int quality = 85;
    bool optimized = false; // Huffman tables fitted to the picture
};

// With the markers given (code, payload) written after the frame's own.
std::vector<uint8_t> MakeTexturedJpeg(
    const TexturedSource& s, const std::vector<std::pair<int, std::vector<uint8_t>>>& markers = {});

} // namespace vellumark::barejpeg
