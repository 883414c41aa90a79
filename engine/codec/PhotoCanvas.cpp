/*
 * Builds an upright bitmap from rows in the file's own order. The constructor checks the size and
 * lays out the bitmap for the orientation, PutRow writes each stored row straight to its final
 * place, and Finish turns gray values into palette indices and hands the bitmap over. All rows
 * must be put before Finish, which moves the bitmap out.
 */
#include "engine/codec/PhotoCanvas.h"

#include "engine/codec/ExifOrientation.h"
#include "engine/codec/GrayDither.h"
#include "engine/codec/JpegLimits.h"
#include "engine/codec/PhotoReading.h"

#include <utility>

namespace vellumark {

namespace {

// A sample seen through coverage alpha over white.
inline uint8_t OverWhite(uint8_t value, uint8_t alpha)
{
    // Adding 127 before the division rounds to the nearest value. A sample of 100 at alpha 128
    // gives (12800 + 32385 + 127) / 255 = 177; alpha 255 returns the sample itself and alpha 0
    // gives 255.
    return static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

} // namespace

void CheckPhotoSize(PhotoFormat format, int64_t width, int64_t height, uint64_t maxPixels)
{
    if (width <= 0 || height <= 0)
        throw EPhotoFile(format, "the picture has no pixels");
    // Both sides are above zero here, so the casts to unsigned change no value.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > maxPixels) {
        throw EPhotoFile(format,
            FormatMessage("the picture is too large: %lld x %lld pixels (the limit is %llu megapixels)",
                static_cast<long long>(width), static_cast<long long>(height),
                static_cast<unsigned long long>(maxPixels / 1000000)));
    }
}

PhotoCanvas::PhotoCanvas(PhotoFormat format, int storedWidth, int storedHeight, Samples samples, int orientation)
    : width_(storedWidth),
      height_(storedHeight),
      samples_(samples),
      gray_(samples == Samples::Gray || samples == Samples::GrayAlpha),
      orientation_(orientation >= 2 && orientation <= 8 ? orientation : 1)
{
    CheckPhotoSize(format, storedWidth, storedHeight);
    // Orientation 6, a quarter turn, makes a stored 4000 x 3000 picture 3000 wide and 4000 high;
    // width_ and height_ stay as stored, because PutRow counts in stored pixels.
    const bool swap = OrientationSwapsSides(orientation_);
    // A gray picture holds its gray values as indices until Finish dithers them.
    picture_.ResetForOverwrite(
        swap ? height_ : width_, swap ? width_ : height_, gray_ ? PixelLayout::Indexed8 : PixelLayout::Rgb24);
}

void PhotoCanvas::PutRow(int y, const uint8_t* in)
{
    const int bytes = picture_.BytesPerPixel();
    // One stored pixel further is stepX bytes in the bitmap, which need not be the next pixel: a
    // quarter turn runs a stored row along a column, and a half turn runs it backwards.
    const UprightPlacement place = PlaceUpright(orientation_, width_, height_, picture_.Stride(), bytes);
    uint8_t* out = picture_.Bits() + place.origin + y * place.stepY;
    switch (samples_) {
    case Samples::Gray:
        for (int x = 0; x < width_; ++x, out += place.stepX)
            *out = in[x];
        break;
    case Samples::GrayAlpha:
        for (int x = 0; x < width_; ++x, out += place.stepX, in += 2)
            *out = OverWhite(in[0], in[1]);
        break;
    case Samples::Rgb:
        for (int x = 0; x < width_; ++x, out += place.stepX, in += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        break;
    case Samples::Rgba:
        for (int x = 0; x < width_; ++x, out += place.stepX, in += 4) {
            out[0] = OverWhite(in[0], in[3]);
            out[1] = OverWhite(in[1], in[3]);
            out[2] = OverWhite(in[2], in[3]);
        }
        break;
    }
}

Bitmap PhotoCanvas::Finish()
{
    if (gray_) {
        GrayDither dither(picture_.Width(), kQuantizedColors);
        // Dithering waits until now because it goes through the upright picture row by row, while
        // PutRow may have filled it by columns or from the bottom.
        for (int y = 0; y < picture_.Height(); ++y)
            dither.QuantizeRow(picture_.Row(y));
        std::vector<PaletteEntry> palette;
        for (uint8_t level : dither.Levels())
            palette.push_back({level, level, level});
        picture_.SetPalette(std::move(palette));
    }
    // A member is not moved by a plain return, so the move is spelled out.
    return std::move(picture_);
}

} // namespace vellumark
