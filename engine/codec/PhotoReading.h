#pragma once
// Reading a photo that is not a JPEG (PNG, TIFF, WebP, HEIF) into the same
// upright picture and the same kept information a JPEG gives, so that the
// stamp, the preview and the output treat it as they treat a JPEG:
// - the picture stands as the file says it is shown (the EXIF Orientation of
//   a PNG, TIFF or WebP; a HEIF's own rotation and mirroring);
// - 16-bit samples become 8-bit, transparency is laid over white, a palette
//   becomes colour; a gray photo becomes 236 dithered gray levels, as a gray
//   JPEG does;
// - of a file with several pictures (a multi-page TIFF, a HEIF collection,
//   an animated WebP) the first, or the one the file marks as primary, is read;
// - the colour profile and the EXIF and XMP blocks are kept in the JPEG's
//   form (JpegMetadata), with a TIFF's IPTC record, for MetadataForOutput to
//   carry over by its rules.
// Each call touches nothing but its arguments, so calls may run on
// different threads.

#include "base/Errors.h"
#include "engine/codec/JpegLimits.h"
#include "engine/codec/JpegMetadata.h"
#include "engine/codec/PhotoFormat.h"
#include "engine/picture/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vellumark {

// A photo its decoder refused: "PNG error: …", "HEIF error: …", with the
// library's reason; or "Unknown picture format: …" for bytes of no format
// this program reads.
class EPhotoFile : public EInvalidGraphic {
public:
    EPhotoFile(PhotoFormat format, const std::string& reason);
    explicit EPhotoFile(const std::string& message) : EInvalidGraphic(message) {}
};

struct DecodedPhoto {
    Bitmap picture;
    JpegMetadata metadata;
};

// The photo in data, of the given format (not Jpeg). Throws EPhotoFile
// (a picture of more than maxPixels among them, refused before its pixels
// are decoded) or EOutOfMemory. maxPixels is at most kMaxJpegPixels, the
// JPEG's own limit; the fuzzers ask for fewer.
DecodedPhoto ReadOtherPhoto(PhotoFormat format, const uint8_t* data, size_t size, uint64_t maxPixels = kMaxJpegPixels);

// The EXIF block of a photo of another format, read without its pixels
// (for names made of the photo's date and camera before a run); empty when
// it has none or cannot be read.
std::vector<uint8_t> ReadOtherPhotoExif(PhotoFormat format, const uint8_t* data, size_t size);

// An EXIF block as the markers of a JPEG's head (start of image, APP1, end of
// image), for the readers of a JPEG's tags (ReadPhotoTags); empty for an
// empty block or one too large for a marker.
std::vector<uint8_t> ExifAsJpegMarkers(const std::vector<uint8_t>& exif);

// The readers ReadOtherPhoto picks from, one a format, and their EXIF alone.
DecodedPhoto ReadPngPhoto(const uint8_t* data, size_t size, uint64_t maxPixels = kMaxJpegPixels);
DecodedPhoto ReadTiffPhoto(const uint8_t* data, size_t size, uint64_t maxPixels = kMaxJpegPixels);
DecodedPhoto ReadWebpPhoto(const uint8_t* data, size_t size, uint64_t maxPixels = kMaxJpegPixels);
DecodedPhoto ReadHeifPhoto(const uint8_t* data, size_t size, uint64_t maxPixels = kMaxJpegPixels);
std::vector<uint8_t> ReadPngExif(const uint8_t* data, size_t size);
std::vector<uint8_t> ReadWebpExif(const uint8_t* data, size_t size);
std::vector<uint8_t> ReadHeifExif(const uint8_t* data, size_t size);

} // namespace vellumark
