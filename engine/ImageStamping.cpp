// Loading a file into the working image, placing the text and drawing it.

#include "engine/StampEngine.h"
#include "engine/StampExtras.h"

#include <cstring>

namespace vellumark {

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
    workingJpeg_ = std::make_unique<TJPEGImage>(defaultPixelFormat_);
    TJPEGImage& jpeg = *workingJpeg_;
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
    offsets_ = {unit, offsetX, offsetY};
    loadedPath_ = path;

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
    std::string text = options_.StampText();
    TextAttributes attributes = attributes_;
    attributes.TextColor = ResolveColor(textColorValue_);
    attributes.BoxColor = ResolveColor(boxColorValue_);
    // The Options dialog's choices, per file: fields, relative size, effects, corner.
    static const std::vector<uint8_t> kNoBytes;
    const StampedFile file{loadedPath_, workingJpeg_ ? workingJpeg_->Stream() : kNoBytes,
                           keptWidth_, keptHeight_, offsets_, anchor_, fileNumber_};
    const StampBasis basis{fontSize_, ResolveColor(extras_.effectColor)};
    if (const auto at = ApplyExtras(extras_, basis, file, renderer_, attributes, text)) {
        if (!text.empty() && workingImage_.Layout() == PixelLayout::Indexed8 && DrawsNonGrayColor(attributes)) {
            // The output is a colour JPEG unless grayscale output is chosen, so
            // the asked colours are drawn in full, not as the nearest palette
            // entries (red text in a blue box on a gray palette is one gray).
            // Every pixel keeps its colour, so only the text changes what the
            // encoder reads.
            workingImage_.PromoteToRgb24();
            host_.PictureChanged();
        }
        renderer_.Draw(workingImage_, attributes, at->X, at->Y, text);
    }
    host_.InvalidatePreview();
}

} // namespace vellumark
