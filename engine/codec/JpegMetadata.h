#pragma once
// What a JPEG carries beside its picture that its stamped output may take
// over: the colour profile, which the output's colours need, and the photo's
// information (EXIF, XMP, IPTC), which the user may ask to keep.

#include "engine/codec/PhotoCredits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumark {

// The source's blocks as the codec found them at decoding, each the payload
// of its marker (signature included); empty when the source had none.
struct JpegMetadata {
    // Whole, put together from its APP2 "ICC_PROFILE" chunks.
    std::vector<uint8_t> iccProfile;
    // The first APP1 "Exif\0\0" block whose IFD0 can be read.
    std::vector<uint8_t> exif;
    // Where that block's payload lies in the source file (0: not known), for
    // the offsets some maker notes count from the file's start.
    size_t exifAt = 0;
    // The first APP1 "http://ns.adobe.com/xap/1.0/\0" block.
    std::vector<uint8_t> xmp;
    // The first APP13 "Photoshop 3.0\0" block, which holds the IPTC record.
    std::vector<uint8_t> photoshop;

    bool operator==(const JpegMetadata&) const = default;
};

// The user's choices for the photo's information; the colour profile needs none.
struct MetadataChoices {
    bool keepMetadata = false;
    bool dropLocation = false;
    bool keepModificationTime = false;
    // Written into the output whether or not the rest is kept.
    PhotoCredits credits {};

    bool operator==(const MetadataChoices&) const = default;
};

// One marker of an output: its code (JPEG_APP0 + n) and its payload.
struct JpegMarker {
    int code = 0;
    std::vector<uint8_t> payload;

    bool operator==(const JpegMarker&) const = default;
};

// What the encoder writes after the JFIF header: the markers in their order,
// and the colour profile, which the library splits into APP2 chunks itself.
struct OutputMetadata {
    std::vector<JpegMarker> markers;
    std::vector<uint8_t> iccProfile;
};

// The profile goes on when it describes the output's colour space: RGB for
// colour output, gray for grayscale output (a profile of the other kind would
// misdescribe every pixel). With keepMetadata, the EXIF, XMP and IPTC blocks
// follow, edited to agree with the upright, stamped picture (ExifEditing.h,
// XmpEditing.h, IptcEditing.h); a block that cannot be edited is left out.
// The credits go into the kept blocks, and into blocks of their own where
// none is kept (CreditText makes their texts fit); a block they would make
// too large for its marker goes on without them. A picture resized from its
// source gives its size in resizedTo, which the kept EXIF block then states
// (SetExifPictureSize).
OutputMetadata MetadataForOutput(const JpegMetadata& source, const MetadataChoices& choices, bool grayscaleOutput,
    const std::optional<std::pair<uint32_t, uint32_t>>& resizedTo = std::nullopt);

// The colour space a profile's header names: "RGB ", "GRAY", "CMYK"…; empty
// when the data is too short to be a profile.
std::string ProfileColorSpace(const std::vector<uint8_t>& profile);

} // namespace vellumark
