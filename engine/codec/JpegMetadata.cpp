/*
 * Decides which of a source photo's metadata blocks an encoded output carries, and in what order.
 * EXIF, XMP and IPTC take the same path: the source block is edited when it is kept, a block made
 * from the credits alone stands in when that gives nothing, and the result joins the list if it
 * fits one marker. The colour profile is chosen apart from this, by the output's colour space and
 * not by the user's choices.
 */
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
    // A payload that is empty or too long is dropped without notice to the caller; the output then
    // just lacks that marker.
    if (!payload.empty() && payload.size() <= kMaxMarkerPayload)
        out.markers.push_back({code, std::move(payload)});
}

// The block with the credits (the kept one edited, or one of their own),
// else without them.
template <class Edit, class Own>
void AddWithCredits(OutputMetadata& out, int code, bool keep, const PhotoCredits& credits, Edit edit, Own own)
{
    std::vector<uint8_t> block = keep ? edit(credits) : std::vector<uint8_t> {};
    if (block.empty())
        block = own(credits);
    // Only a kept block gets a second try without the credits; an oversized block of credits alone
    // is left for Add to drop.
    if (block.size() > kMaxMarkerPayload && keep)
        block = edit(PhotoCredits {});
    Add(out, code, std::move(block));
}

} // namespace

std::string ProfileColorSpace(const std::vector<uint8_t>& profile)
{
    if (profile.size() < kProfileHeaderBytes)
        return {};
    // The ICC header names the colour space in bytes 16 to 19, padded with blanks, hence "RGB "
    // with its trailing space.
    return std::string(profile.begin() + 16, profile.begin() + 20);
}

OutputMetadata MetadataForOutput(const JpegMetadata& source, const MetadataChoices& choices, bool grayscaleOutput,
    const std::optional<std::pair<uint32_t, uint32_t>>& resizedTo)
{
    OutputMetadata out;
    const PhotoCredits credits {
        CreditText(choices.credits.artist), CreditText(choices.credits.copyright), choices.credits.replace};
    if (choices.keepMetadata || !credits.Empty()) {
        const JpegMetadata& s = source;
        const bool keep = choices.keepMetadata;
        const bool drop = choices.dropLocation;
        AddWithCredits(
            out, kApp1, keep, credits,
            [&](const PhotoCredits& c) {
                std::vector<uint8_t> exif =
                    ExifForOutput(s.exif.data(), s.exif.size(), drop, {s.exifAt, kOutputExifAt}, c);
                // Part of the edit itself, so the retry without credits states the new size too.
                if (resizedTo)
                    SetExifPictureSize(exif, resizedTo->first, resizedTo->second);
                return exif;
            },
            &CreditsOnlyExif);
        AddWithCredits(
            out, kApp1, keep, credits,
            [&](const PhotoCredits& c) { return XmpForOutput(s.xmp.data(), s.xmp.size(), drop, c); }, &CreditsOnlyXmp);
        AddWithCredits(
            out, kApp13, keep, credits,
            [&](const PhotoCredits& c) { return IptcForOutput(s.photoshop.data(), s.photoshop.size(), drop, c); },
            &CreditsOnlyIptc);
    }
    // An empty profile yields an empty name, which matches neither string, so nothing is copied.
    if (source.iccProfile.size() <= kMaxProfileBytes &&
        ProfileColorSpace(source.iccProfile) == (grayscaleOutput ? "GRAY" : "RGB "))
        out.iccProfile = source.iccProfile;
    return out;
}

} // namespace vellumark
