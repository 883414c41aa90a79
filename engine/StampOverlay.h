#pragma once
// The preview's stamp layer: what the stamp changes on the shown picture, in
// a form a window can lay over the picture without converting it.

#include <cstdint>
#include <vector>

namespace vellumark {

// The pixels the stamp changes, in a rectangle of the picture: premultiplied
// ARGB words (0xAARRGGBB), row after row. A pixel the stamp changes holds its
// stamped colour, opaque; every other one is clear, so the layer laid over
// the picture at (left, top) shows the stamped picture.
struct StampOverlay {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool Empty() const { return width <= 0 || height <= 0; }
};

} // namespace vellumark
