#pragma once
// A stamp drawn once into a layer of its own, with its coverage, and laid on
// a picture: moved, turned about its anchor, at an opacity, once or repeated
// across the whole picture. Each picture pixel's colour depends on its place
// in the picture alone, so a part of the picture gets the very pixels the
// whole picture gets there.

#include "engine/drawing/TextDrawing.h"
#include "engine/picture/Bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace vellumark {

// Premultiplied red, green, blue and coverage, row by row, with a clear
// border of one pixel so that smoothing at the edges fades to nothing.
class StampLayer {
public:
    StampLayer() = default;
    // width x height clear pixels inside the border.
    StampLayer(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    // Inside the border: (0, 0) is the first pixel of the stamp.
    uint8_t* Pixel(int x, int y) { return data_.get() + Index(x, y); }
    const uint8_t* Pixel(int x, int y) const { return data_.get() + Index(x, y); }

    // The layer of a drawing: draw is called twice, on a black and on a white
    // 24-bit picture of the layer's size, and the two tell each pixel's
    // colour and coverage apart.
    template <class Draw> static StampLayer FromDrawing(int width, int height, Draw draw)
    {
        StampLayer layer(width, height);
        if (layer.Empty())
            return layer;
        Bitmap black, white;
        black.Reset(width, height, PixelLayout::Rgb24);
        white.ResetWhite(width, height);
        draw(black);
        draw(white);
        layer.TakeCoverage(black, white);
        return layer;
    }

private:
    void TakeCoverage(const Bitmap& black, const Bitmap& white);
    void TakeCoverageRows(const Bitmap& black, const Bitmap& white, int first, int end);
    size_t Index(int x, int y) const { return (static_cast<size_t>(y + 1) * (width_ + 2) + (x + 1)) * 4; }

    int width_ = 0;
    int height_ = 0;
    // From calloc: a large layer's zeroed pages come from the kernel as its
    // pixels are first written, on whichever thread writes them.
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> data_;
};

// How a layer lies on the picture.
struct LayerPlacement {
    // The layer point that sits on the picture point (anchorX, anchorY), both
    // in pixels from their top-left corners, and the turn about it in degrees,
    // counter-clockwise.
    double layerAnchorX = 0, layerAnchorY = 0;
    double anchorX = 0, anchorY = 0;
    double degrees = 0;
    // 0 to 100 per cent.
    int32_t opacity = 100;
    // Repeated across the whole picture, one copy every periodX x periodY
    // layer pixels along the turned axes.
    bool tiled = false;
    double periodX = 0, periodY = 0;
};

// Every picture pixel the layer may change, before the cut at the picture's
// edges: the whole picture when tiled.
PixelBounds LayerBounds(const StampLayer& layer, const LayerPlacement& placement, int pictureWidth, int pictureHeight);

// The threads a large layer is laid with: the processors, at most 8.
int ThreadsForLayers();

// Calls lay(first, end) for bands of the rows top to bottom, on threads of
// their own but the first, and returns once every band is laid.
void LayInRowBands(int64_t top, int64_t bottom, int threads, const std::function<void(int64_t, int64_t)>& lay);

// Lays the layer on target, a 24-bit copy of the picture's pixels from
// (left, top) on (the whole picture for 0, 0); turned or moved by parts of a
// pixel it is smoothed bilinearly, else copied pixel for pixel.
void LayLayer(Bitmap& target, int64_t left, int64_t top, const StampLayer& layer, const LayerPlacement& placement,
    int pictureWidth, int pictureHeight);

} // namespace vellumark
