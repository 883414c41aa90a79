// HEIF photos (HEIC from phones among them) through libheif: the primary
// picture, turned and mirrored by libheif as its irot and imir boxes say,
// with its colour profile (colr, prof or rICC) and the EXIF and XMP items
// that belong to it.

#include "engine/codec/HeifDeclaredSizes.h"
#include "engine/codec/JpegLimits.h"
#include "engine/codec/PhotoCanvas.h"
#include "engine/codec/PhotoLibraries.h"
#include "engine/codec/PhotoReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace vellumark {

namespace {

constexpr std::string_view kExifSignature {"Exif\0\0", 6};
constexpr std::string_view kXmpSignature {"http://ns.adobe.com/xap/1.0/\0", 29};

// libheif's functions, the library loaded at the first HEIF.
const photolibs::Heif& Libheif() { return photolibs::HeifLibrary(); }

struct ContextFree {
    void operator()(heif_context* context) const { Libheif().heif_context_free(context); }
};
struct HandleFree {
    void operator()(heif_image_handle* handle) const { Libheif().heif_image_handle_release(handle); }
};
struct ImageFree {
    void operator()(heif_image* image) const { Libheif().heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { Libheif().heif_decoding_options_free(options); }
};

void Check(const heif_error& error)
{
    if (error.code != heif_error_Ok)
        throw EPhotoFile(PhotoFormat::Heif, error.message ? error.message : "the file is damaged");
}

std::vector<uint8_t> MetadataBlock(const heif_image_handle* handle, heif_item_id id)
{
    std::vector<uint8_t> bytes(Libheif().heif_image_handle_get_metadata_size(handle, id));
    if (bytes.empty() || Libheif().heif_image_handle_get_metadata(handle, id, bytes.data()).code != heif_error_Ok)
        return {};
    return bytes;
}

void ReadMetadata(const heif_image_handle* handle, JpegMetadata& metadata)
{
    if (Libheif().heif_image_handle_get_color_profile_type(handle) == heif_color_profile_type_prof ||
        Libheif().heif_image_handle_get_color_profile_type(handle) == heif_color_profile_type_rICC) {
        std::vector<uint8_t> profile(Libheif().heif_image_handle_get_raw_color_profile_size(handle));
        if (!profile.empty() &&
            Libheif().heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
            metadata.iccProfile = std::move(profile);
    }

    heif_item_id id = 0;
    if (Libheif().heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) == 1) {
        // Four bytes count from after themselves to the TIFF header; what
        // lies between is usually the JPEG's signature.
        const std::vector<uint8_t> block = MetadataBlock(handle, id);
        if (block.size() > 4) {
            const size_t skip = static_cast<size_t>(block[0]) << 24 | static_cast<size_t>(block[1]) << 16 |
                static_cast<size_t>(block[2]) << 8 | block[3];
            if (skip < block.size() - 4) {
                metadata.exif.assign(kExifSignature.begin(), kExifSignature.end());
                metadata.exif.insert(
                    metadata.exif.end(), block.begin() + 4 + static_cast<ptrdiff_t>(skip), block.end());
            }
        }
    }

    // XMP is a "mime" item of its own content type.
    heif_item_id ids[16];
    const int count = Libheif().heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids, 16);
    for (int i = 0; i < count && metadata.xmp.empty(); ++i) {
        const char* type = Libheif().heif_image_handle_get_metadata_content_type(handle, ids[i]);
        if (!type || std::strcmp(type, "application/rdf+xml") != 0)
            continue;
        const std::vector<uint8_t> packet = MetadataBlock(handle, ids[i]);
        if (packet.empty())
            continue;
        metadata.xmp.assign(kXmpSignature.begin(), kXmpSignature.end());
        metadata.xmp.insert(metadata.xmp.end(), packet.begin(), packet.end());
    }
}

} // namespace

std::vector<uint8_t> ReadHeifExif(const uint8_t* data, size_t size)
{
    // Without the library the block cannot be read; reading the photo says why.
    try {
        Libheif();
    } catch (const EPhotoFile&) {
        return {};
    }
    const std::unique_ptr<heif_context, ContextFree> context(Libheif().heif_context_alloc());
    heif_image_handle* primary = nullptr;
    if (!context ||
        Libheif().heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr).code !=
            heif_error_Ok ||
        Libheif().heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image_handle, HandleFree> handle(primary);
    JpegMetadata metadata;
    ReadMetadata(handle.get(), metadata);
    return metadata.exif;
}

namespace {

// libheif bounds each side of every picture it reads, not their area, and it
// finds sizes by rules of its own (a grid's, an overlay's, a tile's), some of
// which no reading of the boxes here sees. Allowed a square of the limit's
// area, it holds every one of them to the limit. A longer side cannot be
// allowed for one picture without allowing it for all, so a panorama longer
// than that square's side is refused, in its own words.
struct SideRefused {
    int64_t width = 0;
    int64_t height = 0;
};

// libheif's failure, or its refusal of a picture beyond its bound by size.
void CheckWithinBound(const heif_error& error)
{
    long long width = 0;
    long long height = 0;
    const char* size = error.message ? std::strstr(error.message, "Image size ") : nullptr;
    if (error.code == heif_error_Memory_allocation_error && error.subcode == heif_suberror_Security_limit_exceeded &&
        size && std::sscanf(size, "Image size %lldx%lld", &width, &height) == 2)
        throw SideRefused {width, height};
    Check(error);
}

DecodedPhoto ReadHeifWithin(const uint8_t* data, size_t size, uint64_t maxPixels, int longestSide)
{
    const std::unique_ptr<heif_context, ContextFree> context(Libheif().heif_context_alloc());
    if (!context)
        throw EOutOfMemory("Out of memory while decoding a HEIF photo");
    Libheif().heif_context_set_maximum_image_size_limit(context.get(), longestSide);
    CheckWithinBound(Libheif().heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr));
    heif_image_handle* primary = nullptr;
    Check(Libheif().heif_context_get_primary_image_handle(context.get(), &primary));
    const std::unique_ptr<heif_image_handle, HandleFree> handle(primary);

    // The stored size, before any turn, is what the decoder has to hold.
    CheckPhotoSize(PhotoFormat::Heif, Libheif().heif_image_handle_get_ispe_width(handle.get()),
        Libheif().heif_image_handle_get_ispe_height(handle.get()), maxPixels);
    // A tile's or a grid's canvas is allocated by the size it declares, which
    // the primary's ispe does not bound.
    for (const HeifDeclaredSize& declared : HeifDeclaredSizes(data, size))
        if (declared.width != 0 && declared.height != 0)
            CheckPhotoSize(PhotoFormat::Heif, declared.width, declared.height, maxPixels);
    DecodedPhoto photo;
    ReadMetadata(handle.get(), photo.metadata);

    const bool alpha = Libheif().heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(Libheif().heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    heif_image* decodedImage = nullptr;
    CheckWithinBound(Libheif().heif_decode_image(handle.get(), &decodedImage, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
    const std::unique_ptr<heif_image, ImageFree> image(decodedImage);

    int stride = 0;
    const uint8_t* plane = Libheif().heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = Libheif().heif_image_get_primary_width(image.get());
    const int height = Libheif().heif_image_get_primary_height(image.get());
    if (!plane || Libheif().heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8)
        throw EPhotoFile(PhotoFormat::Heif, "the picture could not be decoded to 8-bit colour");
    // libheif has turned and mirrored the picture already; the EXIF
    // Orientation of a HEIF only repeats what those boxes say.
    PhotoCanvas canvas(PhotoFormat::Heif, width, height, alpha ? Samples::Rgba : Samples::Rgb, 1);
    for (int y = 0; y < height; ++y)
        canvas.PutRow(y, plane + static_cast<size_t>(y) * static_cast<size_t>(stride));
    photo.picture = canvas.Finish();
    return photo;
}

} // namespace

DecodedPhoto ReadHeifPhoto(const uint8_t* data, size_t size, uint64_t maxPixels)
{
    const auto longestSide = static_cast<int64_t>(std::sqrt(static_cast<double>(maxPixels)));
    try {
        // libheif refuses a side as long as its bound.
        return ReadHeifWithin(data, size, maxPixels, static_cast<int>(longestSide + 1));
    } catch (const SideRefused& refused) {
        CheckPhotoSize(PhotoFormat::Heif, refused.width, refused.height, maxPixels);
        throw EPhotoFile(PhotoFormat::Heif,
            FormatMessage("the picture is too large: %lld x %lld pixels (the limit is %lld pixels a side)",
                static_cast<long long>(refused.width), static_cast<long long>(refused.height),
                static_cast<long long>(longestSide)));
    }
}

} // namespace vellumark
