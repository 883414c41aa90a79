#pragma once
// Stamps drawn for a picture shown smaller than its own size: on a grid of
// cells over the whole picture, one cell for each pixel of the display. What
// a cell gets is what the picture's pixels under it get, averaged, so that a
// stamp keeps its place, size and look within a cell, and the cost follows
// the display rather than the photo.

#include "engine/drawing/StampLayer.h"
#include "engine/drawing/TextDrawing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// columns x rows cells over a picture of pictureWidth x pictureHeight pixels.
struct DisplayGrid {
    int pictureWidth = 0;
    int pictureHeight = 0;
    int columns = 0;
    int rows = 0;

    bool Empty() const { return pictureWidth <= 0 || pictureHeight <= 0 || columns <= 0 || rows <= 0; }
    // Cells per picture pixel along each axis.
    double ScaleX() const { return static_cast<double>(columns) / pictureWidth; }
    double ScaleY() const { return static_cast<double>(rows) / pictureHeight; }
    // The cells that hold any of the picture's pixels in bounds, within the grid.
    PixelBounds CellsOver(const PixelBounds& bounds) const;
};

// Averages a picture of four premultiplied samples a pixel (any order of
// the four), width x height pixels with rows stride bytes apart, into
// columns x rows pixels: new pixel (i, j) takes the old pixels that lie in
// [originX + i stepX, originX + (i + 1) stepX) x [originY + j stepY, ...),
// each by its share of it; pixels beyond the old picture are clear.
void AverageInto(const uint8_t* from, int width, int height, size_t stride, double originX, double originY,
    double stepX, double stepY, uint8_t* to, int columns, int rows, size_t toStride);

// Lays the layer, placed on the picture as the run places it, on target:
// premultiplied ARGB words (0xAARRGGBB) for the grid's cells from (left,
// top) on, targetWidth a row. The layer is first averaged to the grid's
// scale, so that a cell shows the stamp as the pixels under it have it.
void LayLayerOnGrid(std::vector<uint32_t>& target, int left, int top, int targetWidth, const StampLayer& layer,
    const LayerPlacement& placement, const DisplayGrid& grid);

} // namespace vellumark
