/*
 * Finds the first EXIF segment in a JPEG's head and copies its tags into a PhotoTags.
 * ReadPhotoTags picks the segment, and TagsOf walks from the first directory to the EXIF directory
 * it points to. Whatever is absent keeps its empty or zero default.
 */
#include "engine/codec/PhotoTags.h"

#include "engine/codec/JpegSegments.h"
#include "engine/codec/TiffTags.h"

#include <cstring>
#include <tuple>

namespace vellumark {

namespace {

constexpr uint8_t kApp1 = 0xE1;

PhotoTags TagsOf(const uint8_t* app1, size_t length)
{
    const TiffTags tiff(app1, length);
    PhotoTags tags;
    const auto ifd0 = tiff.FirstDirectory();
    if (!ifd0)
        return tags;
    tags.make = tiff.Text(*ifd0, kTagMake).value_or("");
    tags.model = tiff.Text(*ifd0, kTagModel).value_or("");
    tags.artist = tiff.Text(*ifd0, kTagArtist).value_or("");
    tags.copyright = tiff.Text(*ifd0, kTagCopyright).value_or("");
    const auto exif = tiff.Directory(*ifd0, kTagExifDirectory);
    if (!exif)
        return tags;
    tags.dateTimeOriginal = tiff.Text(*exif, kTagDateTimeOriginal).value_or("");
    tags.lensModel = tiff.Text(*exif, kTagLensModel).value_or("");
    const auto rational = [&](uint16_t tag, uint32_t& numerator, uint32_t& denominator) {
        // A missing tag leaves both numbers at 0, which readers take as unknown by the zero
        // denominator.
        if (const auto value = tiff.Rational(*exif, tag))
            std::tie(numerator, denominator) = *value;
    };
    rational(kTagExposureTime, tags.exposureNumerator, tags.exposureDenominator);
    rational(kTagFNumber, tags.fNumberNumerator, tags.fNumberDenominator);
    rational(kTagFocalLength, tags.focalNumerator, tags.focalDenominator);
    tags.iso = tiff.Number(*exif, kTagIsoSpeed).value_or(0);
    return tags;
}

} // namespace

PhotoTags ReadPhotoTags(const uint8_t* jpeg, size_t size)
{
    for (const JpegSegment& segment : SegmentsBeforeScan(jpeg, size)) {
        const uint8_t* payload = jpeg + segment.payloadAt;
        // XMP packets use APP1 too, so the signature decides; the length is tested first to keep
        // memcmp inside the payload.
        if (segment.code == kApp1 && segment.payloadLength >= 6 && std::memcmp(payload, "Exif\0\0", 6) == 0)
            return TagsOf(payload, segment.payloadLength);
    }
    return {};
}

} // namespace vellumark
