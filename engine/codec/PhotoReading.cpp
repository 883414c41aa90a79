/*
 * Sends a photo that is not a JPEG to the reader of its format, for its picture or for its EXIF
 * block alone. The two dispatchers differ on failure: ReadOtherPhoto lets exceptions through,
 * ReadOtherPhotoExif turns them into an empty block. ExifAsJpegMarkers then wraps such a block so
 * that ReadPhotoTags can read it as a JPEG's head.
 */
#include "engine/codec/PhotoReading.h"

#include "engine/codec/ExifBlockOfTiff.h"

namespace vellumark {

EPhotoFile::EPhotoFile(PhotoFormat format, const std::string& reason)
    : EInvalidGraphic(std::string(PhotoFormatName(format)) + " error: " + reason)
{
}

DecodedPhoto ReadOtherPhoto(PhotoFormat format, const uint8_t* data, size_t size, uint64_t maxPixels)
{
    switch (format) {
    case PhotoFormat::Png:
        return ReadPngPhoto(data, size, maxPixels);
    case PhotoFormat::Tiff:
        return ReadTiffPhoto(data, size, maxPixels);
    case PhotoFormat::Webp:
        return ReadWebpPhoto(data, size, maxPixels);
    case PhotoFormat::Heif:
        return ReadHeifPhoto(data, size, maxPixels);
    case PhotoFormat::Jpeg:
    case PhotoFormat::Unknown:
        break;
    }
    throw EPhotoFile("Unknown picture format: the file is no JPEG, PNG, TIFF, WebP or HEIF photo");
}

std::vector<uint8_t> ReadOtherPhotoExif(PhotoFormat format, const uint8_t* data, size_t size)
{
    try {
        switch (format) {
        case PhotoFormat::Png:
            return ReadPngExif(data, size);
        case PhotoFormat::Tiff:
            return ExifBlockOfTiff(data, size);
        case PhotoFormat::Webp:
            return ReadWebpExif(data, size);
        case PhotoFormat::Heif:
            return ReadHeifExif(data, size);
        case PhotoFormat::Jpeg:
        case PhotoFormat::Unknown:
            break;
        }
    } catch (const std::exception&) {
    }
    return {};
}

std::vector<uint8_t> ExifAsJpegMarkers(const std::vector<uint8_t>& exif)
{
    // The marker's 16-bit length counts its own two bytes, so the largest block that fits is 65533
    // bytes.
    if (exif.empty() || exif.size() + 2 > 0xFFFF)
        return {};
    const size_t length = exif.size() + 2;
    // Big-endian: a block of 300 bytes gives length 302, written as 0x01 0x2E. The block must
    // already begin with the Exif signature, as none is added.
    std::vector<uint8_t> markers {
        0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    markers.insert(markers.end(), exif.begin(), exif.end());
    markers.insert(markers.end(), {0xFF, 0xD9});
    return markers;
}

} // namespace vellumark
