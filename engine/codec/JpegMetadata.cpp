#include "engine/codec/JpegMetadata.h"

#include "engine/codec/ExifEditing.h"
#include "engine/codec/IptcEditing.h"
#include "engine/codec/MetadataMarkers.h"
#include "engine/codec/XmpEditing.h"

namespace vellumark {

namespace {

constexpr int kApp1 = 0xE1;
constexpr int kApp13 = 0xED;

// A marker's length field counts itself, two bytes, within 16 bits.
constexpr size_t kMaxMarkerPayload = 65533;
// The profile's chunks are numbered in one byte, each holding at most this much.
constexpr size_t kMaxProfileBytes = size_t {255} * 65519;
constexpr size_t kProfileHeaderBytes = 128;

void Add(OutputMetadata& out, int code, std::vector<uint8_t> payload)
{
    if (!payload.empty() && payload.size() <= kMaxMarkerPayload)
        out.markers.push_back({code, std::move(payload)});
}

} // namespace

std::string ProfileColorSpace(const std::vector<uint8_t>& profile)
{
    if (profile.size() < kProfileHeaderBytes)
        return {};
    return std::string(profile.begin() + 16, profile.begin() + 20);
}

OutputMetadata MetadataForOutput(const JpegMetadata& source, const MetadataChoices& choices, bool grayscaleOutput,
    const std::optional<std::pair<uint32_t, uint32_t>>& resizedTo)
{
    OutputMetadata out;
    if (choices.keepMetadata) {
        const JpegMetadata& s = source;
        std::vector<uint8_t> exif =
            ExifForOutput(s.exif.data(), s.exif.size(), choices.dropLocation, {s.exifAt, kOutputExifAt});
        if (resizedTo)
            SetExifPictureSize(exif, resizedTo->first, resizedTo->second);
        Add(out, kApp1, std::move(exif));
        Add(out, kApp1, XmpForOutput(s.xmp.data(), s.xmp.size(), choices.dropLocation));
        Add(out, kApp13, IptcForOutput(s.photoshop.data(), s.photoshop.size(), choices.dropLocation));
    }
    if (source.iccProfile.size() <= kMaxProfileBytes &&
        ProfileColorSpace(source.iccProfile) == (grayscaleOutput ? "GRAY" : "RGB "))
        out.iccProfile = source.iccProfile;
    return out;
}

} // namespace vellumark
