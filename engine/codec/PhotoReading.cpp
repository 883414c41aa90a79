#include "engine/codec/PhotoReading.h"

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

} // namespace vellumark
