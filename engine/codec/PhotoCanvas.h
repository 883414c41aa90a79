#pragma once
// The upright picture a non-JPEG decoder fills: rows of 8-bit samples go in
// as the file stores them, each pixel goes where the orientation puts it,
// transparency is laid over white, and a gray photo ends as the 236 dithered
// gray levels a gray JPEG decodes to.

#include "engine/codec/JpegLimits.h"
#include "engine/codec/PhotoFormat.h"
#include "engine/picture/Bitmap.h"

#include <cstdint>

namespace vellumark {

// What one stored pixel holds, in this order, a byte each.
enum class Samples { Gray = 1, GrayAlpha = 2, Rgb = 3, Rgba = 4 };

// Throws EPhotoFile when width x height is no picture (a side of 0 or less)
// or more pixels than maxPixels.
void CheckPhotoSize(PhotoFormat format, int64_t width, int64_t height, uint64_t maxPixels = kMaxJpegPixels);

class PhotoCanvas {
public:
    // storedWidth x storedHeight as the file stores the picture; orientation
    // is an EXIF Orientation (anything outside 2..8 counts as 1). Checks the
    // size as CheckPhotoSize does; throws EOutOfMemory.
    PhotoCanvas(PhotoFormat format, int storedWidth, int storedHeight, Samples samples, int orientation);

    // Stored row y (0 is the file's first), storedWidth pixels.
    void PutRow(int y, const uint8_t* samples);
    // The picture; the canvas is empty after.
    Bitmap Finish();

private:
    int width_;
    int height_;
    Samples samples_;
    bool gray_;
    int orientation_;
    Bitmap picture_;
};

} // namespace vellumark
