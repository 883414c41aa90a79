#pragma once
// TJPEGImage: the codec object over libjpeg-turbo. It holds a compressed
// stream, a picture, or both, six one-byte output options, and what of the
// source's metadata an output may take over. Source and
// destination are in memory; a file is read whole and closed before parsing,
// and written with the whole stream once it is complete. One object belongs
// to one thread at a time; separate objects share nothing.

#include "base/ByteBuffer.h"
#include "engine/codec/JpegBlockStamping.h"
#include "engine/codec/JpegMetadata.h"
#include "engine/codec/PhotoFormat.h"
#include "engine/codec/ReencodeMode.h"
#include "engine/picture/Bitmap.h"
#include "engine/picture/ResizeRule.h"

#include <concepts>
#include <cstddef>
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

    // Reads the whole file and loads its bytes as LoadJpegBytes does.
    // Throws EFOpenError, EReadError, EStreamError or EJPEG.
    void LoadJpegFile(const std::string& path);
    // The bytes become the stream; drops any image and parses the header (an
    // empty stream loads, and fails when decoded). Throws EJPEG or EOutOfMemory.
    void LoadJpegBytes(ByteBuffer bytes);
    // A caller's own vector is copied in.
    template <class Bytes>
    requires std::same_as<Bytes, std::vector<uint8_t>>
    void LoadJpegBytes(const Bytes& bytes) { LoadJpegBytes(ByteBuffer(bytes.begin(), bytes.end())); }
    // Reads the whole file and loads it as LoadPhotoBytes does. Throws as
    // LoadJpegFile, and EPhotoFile.
    void LoadPhotoFile(const std::string& path);
    // As LoadJpegBytes for a JPEG or an empty stream; a photo of another
    // format (told by its first bytes, see PhotoFormat.h) is decoded at once
    // (PhotoReading.h), the object then holding its picture and no stream,
    // as after a decode. Bytes of no known format fail with EPhotoFile.
    void LoadPhotoBytes(ByteBuffer bytes);
    template <class Bytes>
    requires std::same_as<Bytes, std::vector<uint8_t>>
    void LoadPhotoBytes(const Bytes& bytes) { LoadPhotoBytes(ByteBuffer(bytes.begin(), bytes.end())); }
    // The format of the loaded photo: Jpeg unless LoadPhotoBytes found another.
    PhotoFormat SourceFormat() const { return sourceFormat_; }

    // The held image, or the stream decoded at full size. Throws EJPEG or
    // EOutOfMemory. The reference is valid until the object's image next
    // changes (a load, DecodeJpegInto, ReplaceImage) or the object ends.
    const Bitmap& DecodeJpeg();
    // As DecodeJpeg, but the picture is decoded into picture, whose memory is
    // reused when it alone holds enough; the object then counts as holding
    // that decoded picture without keeping a second one in memory: should it
    // be asked for again (Image, DecodeJpeg, EncodeJpeg), it is decoded anew
    // from the stream, which gives the same pixels. On failure the object is
    // as it was and picture's pixels are undefined. Throws as DecodeJpeg.
    void DecodeJpegInto(Bitmap& picture);
    // The last decode found the picture data damaged or cut short and went on
    // with the missing parts filled in (see DecodedData); false until a
    // decode, and again after a load or ReplaceImage.
    bool DecodedDamaged() const { return decodedDamaged_; }
    // The image's size; 0 without an image.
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

    // The size limit a decode of this object applies (ResizedSize): a photo
    // beyond it is decoded smaller, as DecodeJpegBytes says. Off by default.
    // A picture decoded before keeps the limit of then.
    const ResizeLimit& Resizing() const { return resize_; }
    void SetResizing(const ResizeLimit& limit) { resize_ = limit; }
    // The held picture, or the one it was replaced with, was decoded smaller
    // than the loaded stream's frame; false again after a load.
    bool DecodedResized() const { return decodedResized_; }

    // How much of the loaded photo an output encodes anew. With a mode other
    // than All, ReplaceImage keeps the loaded stream for EncodeJpeg: its
    // tables (AllAtOriginalQuality) or its blocks (StampedBlocks) go into
    // the output. All by default.
    Reencode Reencoding() const { return reencode_; }
    void SetReencoding(Reencode mode) { reencode_ = mode; }
    // With StampedBlocks: the part of the upright picture the stamp may have
    // changed; only the MCUs under it are encoded anew. Nothing by default.
    const PictureArea& StampedArea() const { return stampedArea_; }
    void SetStampedArea(const PictureArea& area) { stampedArea_ = area; }
    // With StampedBlocks, a run need not decode the whole picture: a source
    // whose full decode is a plain 24-bit picture (see IndexJpegBlocks) has
    // its scan indexed here instead; Width and Height then give the upright
    // picture's size. False, and nothing changed, for any other source, an
    // object holding an image, or an 8-bit pixel format. A large scan is read
    // on up to threads threads. Throws EOutOfMemory.
    bool IndexBlocks(int threads = 1);
    bool BlocksIndexed() const { return blockIndex_.has_value(); }
    // The indexed picture at an eighth of its size, for a preview
    // (PreviewOfBlocks); empty without an index. One made ahead by
    // MakeBlocksPreview is handed over rather than made again.
    void BlocksPreviewInto(Bitmap& preview);
    // Makes that preview now, so that a worker reading ahead spares the
    // window's thread the work.
    void MakeBlocksPreview();
    // The upright pixels of the MCUs under area, as the full decode gives
    // them (DecodeBlocksPart); false when they cannot be had so.
    bool DecodeBlocksPartOf(const PictureArea& area, BlocksPart& part) const;
    // As ReplaceImage, with the stamped part of the indexed picture in place
    // of the whole picture: the output encodes the part's MCUs anew and
    // copies the rest. Image() is then the whole picture decoded with the
    // part put in.
    void ReplaceBlocksPart(BlocksPart part);
    // The picture the object holds now, without decoding: the stamped part
    // after ReplaceBlocksPart, else what Image() gives.
    const Bitmap& HeldPicture() const { return imageFromPart_ ? blocksPart_.picture : Image(); }
    // Why the last EncodeJpeg encoded every block although StampedBlocks was
    // chosen (WhyBlocksCannotBeKept's words); empty when it kept them.
    const std::string& BlocksNotKeptReason() const { return blocksNotKept_; }

    // The source's colour profile and information, kept by loading. They
    // stay through ReplaceImage: the output takes over what fits it (see
    // MetadataForOutput) when it is encoded. Valid until the next load.
    const JpegMetadata& Metadata() const { return metadata_; }
    const MetadataChoices& ChosenMetadata() const { return metadataChoices_; }
    void SetMetadataChoices(const MetadataChoices& choices) { metadataChoices_ = choices; }
    // The loaded file's modification time, which a save gives the output
    // when keepModificationTime is chosen.
    const std::optional<timespec>& SourceModificationTime() const { return sourceTime_; }

    // Drops the stream (keeping it for EncodeJpeg as Reencoding says); the
    // image becomes a copy of image. The copy shares
    // image's pixels until either is written to (see Bitmap), so later
    // changes to the caller's picture do not reach it.
    void ReplaceImage(const Bitmap& image);
    // Encodes when there is no stream, then writes the stream as the file's
    // whole content (safely: see SafeFileWriter). Throws EJPEG, EStreamError,
    // EFCreateError or EInOutError.
    void SaveJpegFile(const std::string& path);
    // Compresses the image with the options into a new stream. Throws EJPEG,
    // EStreamError or EOutOfMemory. With StampedBlocks, a source that cannot
    // keep its blocks is encoded whole instead (BlocksNotKeptReason says why).
    void EncodeJpeg();
    // Once an encoded stream is written and none is to be written from it
    // again: only its markers before the scan stay, what Stream() and
    // TagBytes() give from then on and what its tags are read from, and the
    // rest goes. HasStream() is then false, so that a save encodes the held
    // image anew. Does nothing without an encoded stream.
    void ReleaseEncodedScan();

    JpegState State() const { return state_; }
    bool HasStream() const { return hasStream_; }
    bool HasImage() const { return hasImage_; }
    // Valid until the stream next changes (a load, ReplaceImage, EncodeJpeg,
    // SaveJpegFile, ReleaseEncodedScan) or the object ends.
    const ByteBuffer& Stream() const { return stream_; }
    // What the photo's EXIF tags are read from (ReadPhotoTags): the stream,
    // or for a photo of another format its EXIF block in a JPEG's APP1
    // marker. Valid as Stream's.
    const ByteBuffer& TagBytes() const { return sourceFormat_ == PhotoFormat::Jpeg ? stream_ : tagBytes_; }
    // The held image (empty without one); a picture that went out through
    // DecodeJpegInto is decoded anew here, which may throw as DecodeJpeg. The
    // reference is valid as DecodeJpeg's.
    const Bitmap& Image() const;

private:
    // The photo decoded again, from its JPEG stream or from the bytes of a
    // photo of another format, at the size its first decode had: for a
    // picture that went out through DecodeJpegInto and is asked for again.
    Bitmap DecodeSourceAgain(bool eightBit) const;

    JpegMetadata metadata_;
    PhotoFormat sourceFormat_ = PhotoFormat::Jpeg;
    // The file of a photo of another format, kept until ReplaceImage.
    ByteBuffer photoBytes_;
    ByteBuffer tagBytes_;
    MetadataChoices metadataChoices_;
    std::optional<timespec> sourceTime_;
    ByteBuffer stream_;
    bool hasStream_ = false;
    // The loaded stream that ReplaceImage kept for a mode other than All.
    ByteBuffer sourceStream_;
    Reencode reencode_ = Reencode::All;
    PictureArea stampedArea_;
    std::string blocksNotKept_;
    std::optional<BlockIndex> blockIndex_;
    // The stamped part that ReplaceBlocksPart gave, which Image() puts in.
    BlocksPart blocksPart_;
    mutable bool imageFromPart_ = false;
    Bitmap blocksPreview_;
    // Decoded anew on demand while the decoded picture lives elsewhere.
    mutable Bitmap image_;
    mutable bool imageElsewhere_ = false;
    bool hasImage_ = false;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    bool decodedEightBit_ = false;
    ResizeLimit resize_;
    ResizeLimit decodedResize_;
    bool decodedResized_ = false;
    bool decodedDamaged_ = false;
    // About how large an encoded stream will be: the size of the last one held.
    size_t expectedStreamSize_ = 0;
    JpegState state_ = JpegState::New;
    uint8_t compressionQuality_ = 90;
    uint8_t grayscale_ = 0;
    uint8_t progressiveEncoding_ = 0;
    uint8_t pixelFormat_ = 0;
    uint8_t performance_ = 0;
    uint8_t progressiveDisplay_ = 0;
};

} // namespace vellumark
