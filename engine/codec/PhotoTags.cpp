#include "engine/codec/PhotoTags.h"

#include "engine/codec/TiffTags.h"

#include <cstring>

namespace vellumark {

namespace {

constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kApp1 = 0xE1;

// Markers that stand alone, without a length: TEM and the restart markers.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

PhotoTags TagsOf(const uint8_t* app1, size_t length)
{
    const TiffTags tiff(app1, length);
    PhotoTags tags;
    const auto ifd0 = tiff.FirstDirectory();
    if (!ifd0)
        return tags;
    tags.make = tiff.Text(*ifd0, kTagMake).value_or("");
    tags.model = tiff.Text(*ifd0, kTagModel).value_or("");
    if (const auto exif = tiff.Directory(*ifd0, kTagExifDirectory))
        tags.dateTimeOriginal = tiff.Text(*exif, kTagDateTimeOriginal).value_or("");
    return tags;
}

} // namespace

PhotoTags ReadPhotoTags(const uint8_t* jpeg, size_t size)
{
    if (!jpeg || size < 4 || jpeg[0] != 0xFF || jpeg[1] != kStartOfImage)
        return {};
    size_t at = 2;
    // Each step moves on by at least one byte, so the walk ends within the stream.
    while (at < size) {
        if (jpeg[at] != 0xFF)
            return {};
        // Fill bytes: any number of 0xFF before the marker code.
        while (at < size && jpeg[at] == 0xFF)
            ++at;
        if (at >= size)
            return {};
        const uint8_t marker = jpeg[at++];
        if (marker == kStartOfScan || marker == kEndOfImage)
            return {};
        if (StandsAlone(marker))
            continue;
        if (size - at < 2)
            return {};
        const size_t length = static_cast<size_t>(jpeg[at]) << 8 | jpeg[at + 1];
        if (length < 2 || length > size - at)
            return {};
        const uint8_t* payload = jpeg + at + 2;
        const size_t payloadLength = length - 2;
        if (marker == kApp1 && payloadLength >= 6 && std::memcmp(payload, "Exif\0\0", 6) == 0)
            return TagsOf(payload, payloadLength);
        at += length;
    }
    return {};
}

} // namespace vellumark
