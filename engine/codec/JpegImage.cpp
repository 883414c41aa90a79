#include "engine/codec/JpegImage.h"

#include "base/Errors.h"
#include "base/FileChecks.h"
#include "base/FileCloser.h"
#include "base/SafeFileWriter.h"
#include "engine/codec/ExifOrientation.h"
#include "engine/codec/JpegDecoding.h"
#include "engine/codec/JpegEncoding.h"
#include "engine/codec/JpegErrorManager.h"
#include "engine/codec/JpegLimits.h"
#include "engine/codec/JpegSegments.h"
#include "engine/codec/PhotoReading.h"
#include "engine/picture/Resampling.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark {

namespace {

// A photo of another format comes upright and whole from its reader; a
// resize limit is applied to that picture.
Bitmap ResizedPicture(Bitmap picture, const ResizeLimit& resize, bool* resized)
{
    const PictureSize full {picture.Width(), picture.Height()};
    const PictureSize target = ResizedSize(full, resize);
    if (target == full)
        return picture;
    Bitmap result;
    ResampleLanczos3(picture, target.width, target.height, result);
    if (resized)
        *resized = true;
    return result;
}

using jpeg::kStreamMemoryMessage;

// ---- reading the file ------------------------------------------------------

ByteBuffer ReadWholeFile(const std::string& path, timespec& modified)
{
    // Non-blocking, so that a named pipe cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFOpenError(path);
    FileCloser closer(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        throw EFOpenError(path);
    // A pipe or a device would read as an empty or endless file; the user
    // learns what the name really is.
    if (!S_ISREG(st.st_mode))
        throw EFOpenError(path, OtherKindName(st.st_mode));
    modified = st.st_mtim;
    if (static_cast<uint64_t>(st.st_size) > kMaxJpegFileBytes) {
        throw EJPEG(40,
            FormatMessage("File too large to open: %llu bytes (the limit is %llu MB)",
                static_cast<unsigned long long>(st.st_size),
                static_cast<unsigned long long>(kMaxJpegFileBytes / 1000000)));
    }
    const size_t size = static_cast<size_t>(st.st_size);
    ByteBuffer bytes;
    try {
        bytes.resize(size); // left as it is: the read below fills it or fails
    } catch (const std::exception&) {
        throw EStreamError(kStreamMemoryMessage);
    }
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got < size)
        throw EReadError();
    return bytes;
}

} // namespace

TJPEGImage::TJPEGImage(uint8_t defaultPixelFormat) : pixelFormat_(defaultPixelFormat) {}

void TJPEGImage::LoadJpegFile(const std::string& path)
{
    timespec modified {};
    ByteBuffer bytes = ReadWholeFile(path, modified);
    LoadJpegBytes(std::move(bytes));
    sourceTime_ = modified;
}

void TJPEGImage::LoadPhotoFile(const std::string& path)
{
    timespec modified {};
    ByteBuffer bytes = ReadWholeFile(path, modified);
    LoadPhotoBytes(std::move(bytes));
    sourceTime_ = modified;
}

void TJPEGImage::LoadPhotoBytes(ByteBuffer bytes)
{
    const PhotoFormat format = PhotoFormatOf(bytes.data(), bytes.size());
    if (format == PhotoFormat::Jpeg || bytes.empty()) {
        LoadJpegBytes(std::move(bytes));
        return;
    }
    DecodedPhoto photo = ReadOtherPhoto(format, bytes.data(), bytes.size());
    LoadJpegBytes(ByteBuffer {});
    sourceFormat_ = format;
    metadata_ = std::move(photo.metadata);
    image_ = ResizedPicture(std::move(photo.picture), resize_, &decodedResized_);
    decodedResize_ = resize_;
    photoBytes_ = std::move(bytes);
    // The text's fields read the tags as a JPEG carries them.
    const std::vector<uint8_t> tags = ExifAsJpegMarkers(metadata_.exif);
    tagBytes_.assign(tags.begin(), tags.end());
    hasStream_ = false;
    hasImage_ = true;
    imageWidth_ = image_.Width();
    imageHeight_ = image_.Height();
    decodedEightBit_ = false;
    // A JPEG of the same picture is about a tenth of the 24-bit picture.
    expectedStreamSize_ = static_cast<size_t>(imageWidth_) * static_cast<size_t>(imageHeight_) * 3 / 10;
    state_ = JpegState::Decoded;
}

Bitmap TJPEGImage::DecodeSourceAgain(bool eightBit) const
{
    Bitmap again;
    if (sourceFormat_ != PhotoFormat::Jpeg)
        again = ResizedPicture(
            ReadOtherPhoto(sourceFormat_, photoBytes_.data(), photoBytes_.size()).picture, decodedResize_, nullptr);
    else
        (void)DecodeJpegBytes(stream_.data(), stream_.size(), eightBit, again, decodedResize_);
    return again;
}

void TJPEGImage::LoadJpegBytes(ByteBuffer bytes)
{
    metadata_ = {};
    sourceFormat_ = PhotoFormat::Jpeg;
    photoBytes_.clear();
    photoBytes_.shrink_to_fit();
    sourceTime_.reset();
    sourceStream_.clear();
    sourceStream_.shrink_to_fit();
    stampedArea_ = {};
    blocksNotKept_.clear();
    blockIndex_.reset();
    blocksPart_ = {};
    imageFromPart_ = false;
    blocksPreview_.Clear();
    image_.Clear();
    imageElsewhere_ = false;
    hasImage_ = false;
    imageWidth_ = imageHeight_ = 0;
    decodedDamaged_ = false;
    decodedResized_ = false;
    stream_ = std::move(bytes);
    hasStream_ = true;
    expectedStreamSize_ = stream_.size();
    state_ = JpegState::Loaded;
    // The library itself refuses an empty source, so an empty file fails only
    // when it is decoded.
    if (!stream_.empty())
        ParseJpegHeader(stream_.data(), stream_.size(), &metadata_);
}

const Bitmap& TJPEGImage::DecodeJpeg()
{
    if (hasImage_)
        return Image();
    const bool eightBit = pixelFormat_ == 1;
    Bitmap picture;
    bool resized = false;
    const DecodedData data = DecodeJpegBytes(stream_.data(), stream_.size(), eightBit, picture, resize_, &resized);
    image_ = std::move(picture);
    decodedDamaged_ = data == DecodedData::Damaged;
    hasImage_ = true;
    imageWidth_ = image_.Width();
    imageHeight_ = image_.Height();
    decodedEightBit_ = eightBit;
    decodedResize_ = resize_;
    decodedResized_ = resized;
    state_ = JpegState::Decoded;
    return image_;
}

void TJPEGImage::DecodeJpegInto(Bitmap& picture)
{
    if (hasImage_ && !imageElsewhere_) {
        // Handed over whole rather than shared, so that drawing on the
        // picture later needs no copy of its own; asked for again, the
        // object decodes it anew, as below.
        picture = std::move(image_);
        image_.Clear();
        imageElsewhere_ = true;
        return;
    }
    if (sourceFormat_ != PhotoFormat::Jpeg) {
        picture = DecodeSourceAgain(false);
        return;
    }
    // Decoded before with the options of then, or now with today's.
    const bool eightBit = hasImage_ ? decodedEightBit_ : pixelFormat_ == 1;
    const ResizeLimit resize = hasImage_ ? decodedResize_ : resize_;
    bool resized = false;
    const DecodedData data = DecodeJpegBytes(stream_.data(), stream_.size(), eightBit, picture, resize, &resized);
    decodedDamaged_ = data == DecodedData::Damaged;
    image_.Clear();
    imageElsewhere_ = true;
    hasImage_ = true;
    imageWidth_ = picture.Width();
    imageHeight_ = picture.Height();
    decodedEightBit_ = eightBit;
    decodedResize_ = resize;
    decodedResized_ = resized;
    state_ = JpegState::Decoded;
}

const Bitmap& TJPEGImage::Image() const
{
    if (imageFromPart_) {
        // The part holds every pixel the stamp changed; the rest is the source's.
        Bitmap whole;
        (void)DecodeJpegBytes(sourceStream_.data(), sourceStream_.size(), false, whole);
        const Bitmap& part = blocksPart_.picture;
        if (!part.Empty() && whole.Layout() == PixelLayout::Rgb24 && blocksPart_.left + part.Width() <= whole.Width() &&
            blocksPart_.top + part.Height() <= whole.Height()) {
            for (int y = 0; y < part.Height(); ++y)
                std::memcpy(whole.Row(static_cast<int>(blocksPart_.top) + y) + 3 * blocksPart_.left, part.Row(y),
                    static_cast<size_t>(3 * part.Width()));
        }
        image_ = std::move(whole);
        imageFromPart_ = false;
        return image_;
    }
    if (imageElsewhere_) {
        // The same stream and the same settings decode to the same pixels.
        image_ = DecodeSourceAgain(decodedEightBit_);
        imageElsewhere_ = false;
    }
    return image_;
}

int TJPEGImage::Width() const { return hasImage_ || blockIndex_ ? imageWidth_ : 0; }

int TJPEGImage::Height() const { return hasImage_ || blockIndex_ ? imageHeight_ : 0; }

bool TJPEGImage::IndexBlocks(int threads)
{
    if (blockIndex_)
        return true;
    if (hasImage_ || !hasStream_ || state_ != JpegState::Loaded || pixelFormat_ == 1 || stream_.empty())
        return blockIndex_.has_value();
    const int orientation = ExifOrientation(metadata_.exif.data(), metadata_.exif.size());
    blockIndex_ = IndexJpegBlocks(stream_.data(), stream_.size(), orientation, threads);
    if (!blockIndex_)
        return false;
    const bool swap = OrientationSwapsSides(orientation);
    imageWidth_ = swap ? blockIndex_->height : blockIndex_->width;
    imageHeight_ = swap ? blockIndex_->width : blockIndex_->height;
    // A photo the resize limit makes smaller has no blocks to keep: it is
    // decoded whole, at its new size.
    const PictureSize upright {imageWidth_, imageHeight_};
    if (ResizedSize(upright, resize_) != upright) {
        blockIndex_.reset();
        imageWidth_ = imageHeight_ = 0;
        return false;
    }
    return true;
}

void TJPEGImage::BlocksPreviewInto(Bitmap& preview)
{
    if (!blocksPreview_.Empty()) {
        preview = std::move(blocksPreview_);
        blocksPreview_.Clear();
    } else if (blockIndex_) {
        PreviewOfBlocks(*blockIndex_, preview);
    } else {
        preview.Clear();
    }
}

void TJPEGImage::MakeBlocksPreview()
{
    if (blockIndex_ && blocksPreview_.Empty())
        PreviewOfBlocks(*blockIndex_, blocksPreview_);
}

bool TJPEGImage::DecodeBlocksPartOf(const PictureArea& area, BlocksPart& part) const
{
    if (!blockIndex_ || !hasStream_)
        return false;
    return DecodeBlocksPart(stream_.data(), stream_.size(), *blockIndex_, area, part);
}

void TJPEGImage::ReplaceBlocksPart(BlocksPart part)
{
    blocksPart_ = std::move(part);
    sourceStream_ = std::move(stream_);
    stream_.clear();
    hasStream_ = false;
    image_.Clear();
    imageElsewhere_ = false;
    imageFromPart_ = true;
    hasImage_ = true;
    decodedDamaged_ = false;
    state_ = JpegState::Replaced;
}

void TJPEGImage::ReplaceImage(const Bitmap& image)
{
    if (&image != &image_)
        image_ = image.SharedCopy();
    imageElsewhere_ = false;
    imageFromPart_ = false;
    blockIndex_.reset();
    blocksPart_ = {};
    blocksPreview_.Clear();
    hasImage_ = true;
    decodedDamaged_ = false;
    imageWidth_ = image_.Width();
    imageHeight_ = image_.Height();
    // An encoded stream is an output: the loaded one, kept before, stays the source.
    if (reencode_ != Reencode::All && hasStream_ && state_ != JpegState::Encoded)
        sourceStream_ = std::move(stream_);
    stream_.clear();
    stream_.shrink_to_fit();
    hasStream_ = false;
    // Nothing asks for the source's own picture any more.
    photoBytes_.clear();
    photoBytes_.shrink_to_fit();
    state_ = JpegState::Replaced;
}

void TJPEGImage::SaveJpegFile(const std::string& path)
{
    // A target that cannot be written fails before the work of encoding. The
    // output replaces the name itself, never what a link there points to.
    CheckTargetWritable(path, LinkHandling::ReplaceLink);
    if (!hasStream_)
        EncodeJpeg();
    const bool keepTime = metadataChoices_.keepModificationTime && sourceTime_;
    WriteFileSafely(
        path, stream_.data(), stream_.size(), LinkHandling::ReplaceLink, keepTime ? &*sourceTime_ : nullptr);
}

void TJPEGImage::EncodeJpeg()
{
    const bool grayscale = grayscale_ != 0;
    const bool progressive = progressiveEncoding_ != 0;
    blocksNotKept_.clear();
    const bool fromSource = reencode_ != Reencode::All && !sourceStream_.empty();
    const int orientation = fromSource ? ExifOrientation(metadata_.exif.data(), metadata_.exif.size()) : 1;
    ByteBuffer encoded;
    bool done = false;
    if (fromSource && reencode_ == Reencode::StampedBlocks && decodedResized_) {
        // Blocks of another size than the picture's cannot be kept.
        blocksNotKept_ = "resized";
    } else if (fromSource && reencode_ == Reencode::StampedBlocks) {
        // The stored frame stays, so every viewer must still be told to turn it.
        const BlockStampSettings settings {grayscale, progressive,
            OrientationKept(MetadataForOutput(metadata_, metadataChoices_, grayscale), orientation)};
        try {
            if (imageFromPart_ && blockIndex_) {
                encoded = StampJpegBlocks(
                    sourceStream_.data(), sourceStream_.size(), stampedArea_, blocksPart_, *blockIndex_, settings);
            } else {
                encoded = StampJpegBlocks(
                    sourceStream_.data(), sourceStream_.size(), stampedArea_, Image(), orientation, settings);
            }
            done = true;
        } catch (const EBlocksNotKept& e) {
            blocksNotKept_ = e.Message();
        }
    }
    if (!done) {
        std::optional<std::pair<uint32_t, uint32_t>> resizedTo;
        if (decodedResized_)
            resizedTo.emplace(static_cast<uint32_t>(imageWidth_), static_cast<uint32_t>(imageHeight_));
        JpegEncodeSettings settings {compressionQuality_, grayscale, progressive,
            MetadataForOutput(metadata_, metadataChoices_, grayscale, resizedTo), {}};
        if (fromSource && reencode_ == Reencode::AllAtOriginalQuality)
            settings.sourceTables = ReadSourceQuantization(sourceStream_.data(), sourceStream_.size(), orientation);
        // The picture is read before the stream it may be decoded from is replaced.
        encoded = EncodeJpegBytes(Image(), settings, expectedStreamSize_);
    }
    stream_ = std::move(encoded);
    hasStream_ = true;
    expectedStreamSize_ = stream_.size();
    state_ = JpegState::Encoded;
}

void TJPEGImage::ReleaseEncodedScan()
{
    if (state_ != JpegState::Encoded || !hasStream_)
        return;
    const std::vector<JpegSegment> segments = SegmentsBeforeScan(stream_.data(), stream_.size());
    const size_t markersEnd = std::min(
        stream_.size(), segments.empty() ? size_t {2} : segments.back().payloadAt + segments.back().payloadLength);
    ByteBuffer markers(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(markersEnd));
    markers.push_back(0xFF);
    markers.push_back(0xD9);
    stream_ = std::move(markers);
    hasStream_ = false;
}

} // namespace vellumark
