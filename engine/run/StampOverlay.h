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
//
// For a picture shown smaller than its own size the layer may be made for
// the display instead: its pixels are the cells of a grid of gridWidth x
// gridHeight over the whole picture, left, top, width and height count
// cells, and a cell holds the stamp as the picture's pixels under it have
// it, averaged, its coverage in the alpha.
struct StampOverlay {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // The grid's size; the picture's own, or none, for a layer of its pixels.
    int gridWidth = 0;
    int gridHeight = 0;
    // Every pixel the stamp would change before the cut at the picture's
    // edges, [inkLeft, inkRight) x [inkTop, inkBottom) in the picture's
    // pixels, and the picture's size: how far the text runs past an edge.
    // Set whenever there is ink, also when none of it falls on the picture.
    int64_t inkLeft = 0;
    int64_t inkTop = 0;
    int64_t inkRight = 0;
    int64_t inkBottom = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    // Whether the layer's pixels are cells of a grid coarser than the picture.
    bool OnGrid() const
    {
        return gridWidth > 0 && gridHeight > 0 && (gridWidth != pictureWidth || gridHeight != pictureHeight);
    }
};

} // namespace vellumark
