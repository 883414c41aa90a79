// Loading a file into the working image, placing the text and drawing the
// stamp that StampPlan works out for it.

#include "base/Errors.h"
#include "engine/run/ReducedPreview.h"
#include "engine/run/StampEngine.h"
#include "engine/run/StampPlan.h"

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
    const std::optional<FileIdentity> identity = readAhead ? std::nullopt : RegularFileIdentity(path);
    // A run decodes at the size its start chose; a preview at the size the
    // Options dialog says now.
    const ResizeLimit resize = running_ ? extras_.Resizing() : options_.Extras().Resizing();
    // The same file, unchanged since the preview decoded it at this size: a
    // new codec object would read and decode the same bytes to the same
    // pixels, so the ones held are taken as they are, and no second picture
    // is made.
    const bool alreadyHeld =
        identity && identity == undrawnDecodeOf_ && workingJpeg_ && workingJpeg_->Resizing() == resize;
    undrawnDecodeOf_.reset();
    partOnly_ = false;
    stampedPart_ = {};
    std::optional<DecodedStartPhoto> atStart;
    if (startPhoto_) {
        // Decoded as a JPEG at its full size: taken only by a load that
        // would read it so.
        if (!alreadyHeld && !readAhead && !readsAllPhotos_)
            atStart = startPhoto_->Take(identity, defaultPixelFormat_);
        if (atStart && atStart->jpeg->Resizing() != resize)
            atStart.reset();
        startPhoto_.reset();
    }
    if (atStart) {
        workingJpeg_ = std::move(atStart->jpeg);
        hasHeldPicture_ = true;
        stampedArea_ = {};
        spareImage_ = std::move(atStart->picture);
        std::swap(workingImage_, spareImage_);
        // Nothing was decoded into the picture before, which is only let go.
        spareImage_.Clear();
    } else if (!alreadyHeld) {
        const bool wasReadAhead = readAhead != nullptr;
        workingJpeg_ = wasReadAhead ? std::move(readAhead) : std::make_unique<TJPEGImage>(defaultPixelFormat_);
        TJPEGImage& fresh = *workingJpeg_;
        fresh.SetResizing(resize);
        NamingFile(path, [&] {
            if (!wasReadAhead && readsAllPhotos_)
                fresh.LoadPhotoFile(path);
            else if (!wasReadAhead)
                fresh.LoadJpegFile(path);
            hasHeldPicture_ = true;
            stampedArea_ = {};
            // Decoded into the picture not on show, so that a failure leaves
            // the preview as it was; the two then change places. The codec
            // object keeps the stream rather than a second copy of the pixels.
            partOnly_ = LoadPartOnly(fresh);
            if (!partOnly_)
                fresh.DecodeJpegInto(spareImage_);
        });
        std::swap(workingImage_, spareImage_);
    }
    TJPEGImage& jpeg = *workingJpeg_;
    loadedDamaged_ = jpeg.DecodedDamaged();
    host_.PictureChanged();

    const int32_t height = jpeg.Height();
    const int32_t width = jpeg.Width();
    offsets_ = ReadStampOffsets(options_);
    anchor_ = ComputeTextAnchor(offsets_.unit, offsets_.x, offsets_.y, width, height);
    keptHeight_ = height;
    keptWidth_ = width;
    loadedPath_ = path;
    // Only what was read is the file's when the name still has it after; a
    // reduced preview is no decode of the file to take again.
    if (!partOnly_ && identity && RegularFileIdentity(path) == identity)
        undrawnDecodeOf_ = identity;

    host_.RepaintPreview();
    host_.ProcessEvents();
}

bool StampEngine::LoadPartOnly(TJPEGImage& fresh)
{
    if (!running_ || extras_.reencode != Reencode::StampedBlocks || !fresh.IndexBlocks(IndexThreads()))
        return false;
    // Only the part under the stamp is decoded at full size; a window shows
    // the photo at a fraction of it.
    if (!host_.ShowsPicture()) {
        spareImage_.Clear();
        previewReduction_ = 1;
        return true;
    }
    previewReduction_ = 8;
    fresh.BlocksPreviewInto(spareImage_);
    return true;
}

bool StampEngine::DrawOnStampedPart(const StampPlan& plan)
{
    BlocksPart part;
    if (!workingJpeg_->DecodeBlocksPartOf(stampedArea_, part))
        return false;
    if (!part.picture.Empty() && !plan.DrawOnPart(part.picture, renderer_, part.left, part.top))
        return false;
    stampedPart_ = std::move(part);
    PutPartReduced(workingImage_, stampedPart_, previewReduction_);
    return true;
}

void StampEngine::DrawStampText()
{
    // From here on the working image may differ from the file's decode.
    undrawnDecodeOf_.reset();
    std::string text = options_.StampText();
    SettleTypedFontName(choices_, renderer_);
    // The run's choices with the Options dialog's, on this file.
    static const ByteBuffer kNoBytes;
    const StampedFile photo {loadedPath_, workingJpeg_ ? workingJpeg_->TagBytes() : kNoBytes, keptWidth_, keptHeight_,
        offsets_, anchor_, fileNumber_};
    const StampPlan plan(choices_, extras_, photo, std::move(text), host_, renderer_, &stampImages_);
    stampedArea_ = {};
    // A run that encodes every block anew needs no measure of the stamp.
    if (!plan.Empty() && (extras_.reencode == Reencode::StampedBlocks || !running_)) {
        const PixelBounds ink = plan.InkBounds(renderer_);
        stampedArea_ = {ink.left, ink.top, ink.right, ink.bottom};
    }
    if (partOnly_ && DrawOnStampedPart(plan)) {
        host_.InvalidatePreview();
        return;
    }
    if (partOnly_) {
        // The part could not be had alone: the whole picture, as by default.
        partOnly_ = false;
        stampedPart_ = {};
        workingJpeg_->DecodeJpegInto(workingImage_);
        loadedDamaged_ = workingJpeg_->DecodedDamaged();
        host_.PictureChanged();
    }
    if (!plan.Empty()) {
        // A picture turned 24-bit has new pixels for the preview to wrap.
        if (plan.PreparePicture(workingImage_))
            host_.PictureChanged();
        const uint8_t* shown = std::as_const(workingImage_).Bits();
        plan.Draw(workingImage_, renderer_);
        // Drawing on a picture that the codec object shares gives the working
        // image pixels of its own; the preview then has to wrap those.
        if (std::as_const(workingImage_).Bits() != shown)
            host_.PictureChanged();
    }
    host_.InvalidatePreview();
}

} // namespace vellumark
