#pragma once
// TJPEGImage: the codec object over libjpeg-turbo. It holds a compressed
// stream, a picture, or both, six one-byte output options, and what of the
// source's metadata an output may take over. Source and destination are in
// memory; a file is read whole and closed before parsing.

#include "engine/Bitmap.h"
#include "engine/JpegMetadata.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vellumark {

enum class JpegState { New, Loaded, Decoded, Replaced, Encoded };

class TJPEGImage {
public:
    // defaultPixelFormat: 1 when the display had 8 or fewer bits per pixel at
    // start, else 0 (see DefaultPixelFormatForDepth).
    explicit TJPEGImage(uint8_t defaultPixelFormat = 0);

    static uint8_t DefaultPixelFormatForDepth(int bitsPerPixel) { return bitsPerPixel <= 8 ? 1 : 0; }

    // Reads the whole file, drops any image and metadata and parses the header.
    // Throws EFOpenError, EReadError, EStreamError or EJPEG.
    void LoadJpegFile(const std::string& path);
    // The held image, or the stream decoded at full size. Throws EJPEG.
    const Bitmap& DecodeJpeg();
    int Width() const;
    int Height() const;

    // Each option keeps the low 8 bits of what is written.
    uint8_t CompressionQuality() const { return compressionQuality_; }
    void SetCompressionQuality(int value) { compressionQuality_ = static_cast<uint8_t>(value); }
    uint8_t Grayscale() const { return grayscale_; }
    void SetGrayscale(int value) { grayscale_ = static_cast<uint8_t>(value); }
    uint8_t ProgressiveEncoding() const { return progressiveEncoding_; }
    void SetProgressiveEncoding(int value) { progressiveEncoding_ = static_cast<uint8_t>(value); }
    uint8_t PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(int value) { pixelFormat_ = static_cast<uint8_t>(value); }
    uint8_t Performance() const { return performance_; }
    void SetPerformance(int value) { performance_ = static_cast<uint8_t>(value); }
    uint8_t ProgressiveDisplay() const { return progressiveDisplay_; }
    void SetProgressiveDisplay(int value) { progressiveDisplay_ = static_cast<uint8_t>(value); }

    // The source's colour profile and information, kept by decoding. They
    // stay through ReplaceImage: the output takes over what fits it (see
    // MetadataForOutput) when it is encoded.
    const JpegMetadata& Metadata() const { return metadata_; }
    const MetadataChoices& ChosenMetadata() const { return metadataChoices_; }
    void SetMetadataChoices(const MetadataChoices& choices) { metadataChoices_ = choices; }
    // The loaded file's modification time, which a save gives the output
    // when keepModificationTime is chosen.
    const std::optional<timespec>& SourceModificationTime() const { return sourceTime_; }

    // Drops the stream; the image becomes a copy of image.
    void ReplaceImage(const Bitmap& image);
    // Encodes when there is no stream, then writes the stream as the file's
    // whole content (safely: see SafeFileWriter). Throws EJPEG, EStreamError,
    // EFCreateError or EInOutError.
    void SaveJpegFile(const std::string& path);
    // Compresses the image with the options into a new stream. Throws EJPEG.
    void EncodeJpeg();

    JpegState State() const { return state_; }
    bool HasStream() const { return hasStream_; }
    bool HasImage() const { return hasImage_; }
    const std::vector<uint8_t>& Stream() const { return stream_; }
    const Bitmap& Image() const { return image_; }

private:
    std::vector<uint8_t> stream_;
    bool hasStream_ = false;
    Bitmap image_;
    bool hasImage_ = false;
    JpegState state_ = JpegState::New;
    uint8_t compressionQuality_ = 90;
    uint8_t grayscale_ = 0;
    uint8_t progressiveEncoding_ = 0;
    uint8_t pixelFormat_ = 0;
    uint8_t performance_ = 0;
    uint8_t progressiveDisplay_ = 0;
    JpegMetadata metadata_;
    MetadataChoices metadataChoices_;
    std::optional<timespec> sourceTime_;
};

} // namespace vellumark
