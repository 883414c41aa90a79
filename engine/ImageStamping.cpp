// Loading a file into the working image, placing the text and drawing it.

#include "engine/StampEngine.h"

#include "base/Rounding.h"

#include <cstring>

namespace vellumark {

TextAnchorPoint ComputeTextAnchor(OffsetUnitKind unit, int32_t offsetX, int32_t offsetY, int32_t width,
                                  int32_t height)
{
    if (unit == OffsetUnitKind::Pixels) {
        // A 32-bit subtraction that wraps, as the anchor keeps 32 bits.
        const uint32_t y = static_cast<uint32_t>(height) - static_cast<uint32_t>(offsetY);
        return {offsetX, static_cast<int32_t>(y)};
    }
    // Each operation on its own statement so that every intermediate is an
    // extended value rounded once; near-halves depend on it (59 x 50 % is 29).
    const long double qx = static_cast<long double>(width) / 100.0L;
    const long double px = static_cast<long double>(offsetX) * qx;
    const long double qy = static_cast<long double>(height) / 100.0L;
    const long double py = static_cast<long double>(offsetY) * qy;
    const long double dy = static_cast<long double>(height) - py;
    return {RoundHalfEvenToInt32(px), RoundHalfEvenToInt32(dy)};
}

void StampEngine::LoadWorkingImage(const std::string& path)
{
    // A preview click while a run is in progress must not replace the
    // running file's picture or codec object.
    if (running_)
        return;
    LoadWorkingImageNow(path);
}

void StampEngine::LoadWorkingImageNow(const std::string& path)
{
    // A parallel run may have read the file ahead into a codec object of its own.
    std::unique_ptr<TJPEGImage> readAhead = TakeReadAhead(path);
    const bool wasReadAhead = readAhead != nullptr;
    workingJpeg_ = wasReadAhead ? std::move(readAhead) : std::make_unique<TJPEGImage>(defaultPixelFormat_);
    TJPEGImage& jpeg = *workingJpeg_;
    if (!wasReadAhead)
        jpeg.LoadJpegFile(path);
    hasHeldPicture_ = true;
    CopyIntoWorkingImage(jpeg.DecodeJpeg());
    host_.PictureChanged();

    const int32_t height = jpeg.Height();
    const int32_t width = jpeg.Width();
    const OffsetUnitKind unit = options_.OffsetUnit();
    const int32_t offsetX = options_.OffsetX();
    const int32_t offsetY = options_.OffsetY();
    anchor_ = ComputeTextAnchor(unit, offsetX, offsetY, width, height);
    keptHeight_ = height;
    keptWidth_ = width;

    host_.RepaintPreview();
    host_.ProcessEvents();
}

void StampEngine::CopyIntoWorkingImage(const Bitmap& picture)
{
    const bool sameShape = !picture.Empty() && workingImage_.Layout() == picture.Layout() &&
                           workingImage_.Width() == picture.Width() && workingImage_.Height() == picture.Height();
    if (sameShape) {
        // A batch of photos from one camera keeps one size: reusing the memory
        // spares a fresh full-size allocation and its zeroing for every file.
        std::memcpy(workingImage_.Bits(), picture.Bits(), picture.Stride() * static_cast<size_t>(picture.Height()));
        workingImage_.SetPalette(picture.Palette());
        return;
    }
    // Copied first, so that a failure (memory) leaves the previous picture.
    Bitmap copy = picture;
    workingImage_ = std::move(copy);
}

void StampEngine::DrawStampText()
{
    const std::string text = options_.StampText();
    TextAttributes attributes = attributes_;
    attributes.TextColor = ResolveColor(textColorValue_);
    attributes.BoxColor = ResolveColor(boxColorValue_);
    renderer_.Draw(workingImage_, attributes, anchor_.X, anchor_.Y, text);
    host_.InvalidatePreview();
}

} // namespace vellumark
