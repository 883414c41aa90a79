// Loading a file into the working image, placing the text and drawing it.

#include "base/Errors.h"
#include "engine/StampEngine.h"
#include "engine/StampExtras.h"

#include <utility>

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
    // A parallel run may have read the file ahead into a codec object of its own.
    std::unique_ptr<TJPEGImage> readAhead = TakeReadAhead(path);
    const bool wasReadAhead = readAhead != nullptr;
    workingJpeg_ = wasReadAhead ? std::move(readAhead) : std::make_unique<TJPEGImage>(defaultPixelFormat_);
    TJPEGImage& jpeg = *workingJpeg_;
    NamingFile(path, [&] {
        if (!wasReadAhead)
            jpeg.LoadJpegFile(path);
        hasHeldPicture_ = true;
        // Decoded into the picture not on show, so that a failure leaves the
        // preview as it was; the two then change places. The codec object
        // keeps the stream rather than a second copy of the pixels.
        jpeg.DecodeJpegInto(spareImage_);
    });
    loadedDamaged_ = jpeg.DecodedDamaged();
    std::swap(workingImage_, spareImage_);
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

void StampEngine::DrawStampText()
{
    std::string text = options_.StampText();
    TextAttributes attributes = attributes_;
    attributes.TextColor = ResolveColor(textColorValue_);
    attributes.BoxColor = ResolveColor(boxColorValue_);
    // The Options dialog's choices, per file: fields, relative size, effects, corner.
    static const std::vector<uint8_t> kNoBytes;
    const StampedFile file {loadedPath_, workingJpeg_ ? workingJpeg_->Stream() : kNoBytes, keptWidth_, keptHeight_,
        offsets_, anchor_, fileNumber_};
    const StampBasis basis {fontSize_, ResolveColor(extras_.effectColor)};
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
        const uint8_t* shown = std::as_const(workingImage_).Bits();
        renderer_.Draw(workingImage_, attributes, at->X, at->Y, text);
        // Drawing on a picture that the codec object shares gives the working
        // image pixels of its own; the preview then has to wrap those.
        if (std::as_const(workingImage_).Bits() != shown)
            host_.PictureChanged();
    }
    host_.InvalidatePreview();
}

} // namespace vellumark
