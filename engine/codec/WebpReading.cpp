// WebP photos through libwebp: the first frame's pixels, and the colour
// profile (ICCP), EXIF and XMP chunks the demuxer finds.

#include "engine/codec/ExifOrientation.h"
#include "engine/codec/PhotoCanvas.h"
#include "engine/codec/PhotoLibraries.h"
#include "engine/codec/PhotoReading.h"

#include <memory>
#include <string_view>

namespace vellumark {

namespace {

// The length is given because the literal holds NULs, at the first of which a plain conversion
// would stop.
constexpr std::string_view kExifSignature {"Exif\0\0", 6};
constexpr std::string_view kXmpSignature {"http://ns.adobe.com/xap/1.0/\0", 29};

// libwebp's and its demuxer's functions, loaded at the first WebP.
const photolibs::Webp& Libwebp() { return photolibs::WebpLibrary(); }

// WebPDemux of the header, which is inline over the demuxer's own function.
WebPDemuxer* Demux(const WebPData& whole)
{
    // The 0 asks for a complete file, so a truncated one gives null. The demuxer points into the
    // caller's bytes without copying them, so they must outlive it.
    return Libwebp().WebPDemuxInternal(&whole, 0, nullptr, WEBP_DEMUX_ABI_VERSION);
}

struct DemuxFree {
    void operator()(WebPDemuxer* demux) const { Libwebp().WebPDemuxDelete(demux); }
};

// Copies the first chunk of that name, so the result stays valid after the iterator and the
// demuxer are gone. A missing chunk gives an empty vector.
std::vector<uint8_t> Chunk(WebPDemuxer* demux, const char* fourcc)
{
    WebPChunkIterator chunk;
    if (!Libwebp().WebPDemuxGetChunk(demux, fourcc, 1, &chunk))
        return {};
    std::vector<uint8_t> bytes(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    Libwebp().WebPDemuxReleaseChunkIterator(&chunk);
    return bytes;
}

// Puts a block into the form it has in a JPEG, which TiffReader::FromExif also expects: a 100-byte
// EXIF chunk without the signature becomes 106 bytes. An empty body stays empty, so a missing
// chunk does not turn into a bare signature.
std::vector<uint8_t> Signed(std::string_view signature, std::vector<uint8_t> body)
{
    if (body.empty())
        return body;
    // Some writers put the JPEG's signature before the EXIF anyway.
    if (std::string_view(reinterpret_cast<const char*>(body.data()), body.size()).starts_with(signature))
        return body;
    body.insert(body.begin(), signature.begin(), signature.end());
    return body;
}

} // namespace

// Empty when the library, a readable container or the EXIF chunk is missing; the caller cannot
// tell which.
std::vector<uint8_t> ReadWebpExif(const uint8_t* data, size_t size)
{
    // Without the library the block cannot be read; reading the photo says why.
    try {
        Libwebp();
    } catch (const EPhotoFile&) {
        return {};
    }
    const WebPData whole {data, size};
    const std::unique_ptr<WebPDemuxer, DemuxFree> demux(Demux(whole));
    return demux ? Signed(kExifSignature, Chunk(demux.get(), "EXIF")) : std::vector<uint8_t> {};
}

DecodedPhoto ReadWebpPhoto(const uint8_t* data, size_t size, uint64_t maxPixels)
{
    const WebPData whole {data, size};
    const std::unique_ptr<WebPDemuxer, DemuxFree> demux(Demux(whole));
    if (!demux)
        throw EPhotoFile(PhotoFormat::Webp, "the file is damaged or of an unknown kind");
    DecodedPhoto photo;
    photo.metadata.iccProfile = Chunk(demux.get(), "ICCP");
    photo.metadata.exif = Signed(kExifSignature, Chunk(demux.get(), "EXIF"));
    photo.metadata.xmp = Signed(kXmpSignature, Chunk(demux.get(), "XMP "));
    // Read after Signed has run, from the same block that the metadata keeps.
    const int orientation = ExifOrientation(photo.metadata.exif.data(), photo.metadata.exif.size());

    // An animation's first frame; a still picture is its one frame.
    WebPIterator frame;
    if (!Libwebp().WebPDemuxGetFrame(demux.get(), 1, &frame))
        throw EPhotoFile(PhotoFormat::Webp, "the file holds no picture");
    // The fragment points into data, not into the iterator, so both values remain usable after the
    // release.
    const uint8_t* bytes = frame.fragment.bytes;
    const size_t length = frame.fragment.size;
    Libwebp().WebPDemuxReleaseIterator(&frame);

    // Size and transparency come from the frame's own bitstream, the same bytes that are decoded
    // below.
    WebPBitstreamFeatures features;
    if (Libwebp().WebPGetFeaturesInternal(bytes, length, &features, WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK)
        throw EPhotoFile(PhotoFormat::Webp, "the picture data is damaged");
    // Must come before the buffer is sized, so that a few header bytes cannot ask for more memory
    // than maxPixels allows.
    CheckPhotoSize(PhotoFormat::Webp, features.width, features.height, maxPixels);
    const bool alpha = features.has_alpha != 0;
    const int channels = alpha ? 4 : 3;
    // Rows are packed without padding: 100 pixels take 400 bytes with alpha and 300 without.
    const size_t stride = static_cast<size_t>(features.width) * channels;
    std::vector<uint8_t> rows;
    try {
        rows.resize(stride * static_cast<size_t>(features.height));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while decoding a WebP photo");
    }
    // A WebP side is at most 16384 pixels, so the stride is at most 65536 and fits an int.
    const int stored = static_cast<int>(stride);
    // Each decoder writes into rows and returns that same buffer, or null on failure, so there is
    // nothing of libwebp's to free.
    const uint8_t* decoded = alpha ? Libwebp().WebPDecodeRGBAInto(bytes, length, rows.data(), rows.size(), stored)
                                   : Libwebp().WebPDecodeRGBInto(bytes, length, rows.data(), rows.size(), stored);
    if (!decoded)
        throw EPhotoFile(PhotoFormat::Webp, "the picture data is damaged");

    // The sample kind must match the channels decoded above, since PutRow gets only a pointer to
    // each row. Rows go in as stored, and the orientation goes to the canvas.
    PhotoCanvas canvas(
        PhotoFormat::Webp, features.width, features.height, alpha ? Samples::Rgba : Samples::Rgb, orientation);
    for (int y = 0; y < features.height; ++y)
        canvas.PutRow(y, rows.data() + static_cast<size_t>(y) * stride);
    photo.picture = canvas.Finish();
    return photo;
}

} // namespace vellumark
