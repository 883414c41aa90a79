// Arbitrary bytes as a PNG, TIFF, WebP or HEIF photo: the format is told by
// the first bytes, as loading does, the photo is read, every pixel looked at,
// and its profile and information made ready for a JPEG output with the
// information kept; its EXIF is read alone too, as before a run. Any failure must be one of the engine's exceptions.
//
// Pictures above kMaxFuzzPixels are refused by the readers' own limit before
// their pixels are decoded, so that a few header bytes cannot ask for
// hundreds of megapixels in every run.

#include "base/Errors.h"
#include "engine/codec/JpegMetadata.h"
#include "engine/codec/PhotoReading.h"

#include <vector>

namespace {

constexpr uint64_t kMaxFuzzPixels = 4u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const vellumark::PhotoFormat format = vellumark::PhotoFormatOf(data, size);
    if (format == vellumark::PhotoFormat::Jpeg || format == vellumark::PhotoFormat::Unknown)
        return 0;
    // The EXIF alone, as names made before a run read it; it never throws.
    (void)vellumark::ReadOtherPhotoExif(format, data, size);
    try {
        const vellumark::DecodedPhoto photo = vellumark::ReadOtherPhoto(format, data, size, kMaxFuzzPixels);
        const vellumark::Bitmap& picture = photo.picture;
        // Reading every byte lets the sanitizers see uninitialised or short rows.
        unsigned sum = 0;
        for (int y = 0; y < picture.Height(); ++y) {
            const uint8_t* row = picture.Row(y);
            for (int x = 0; x < picture.Width() * picture.BytesPerPixel(); ++x)
                sum += row[x];
        }
        const vellumark::OutputMetadata output =
            vellumark::MetadataForOutput(photo.metadata, {true, (sum & 1) != 0, false}, (sum & 2) != 0);
        if (output.markers.size() > 16)
            __builtin_trap();
    } catch (const vellumark::Exception&) {
    }
    return 0;
}
