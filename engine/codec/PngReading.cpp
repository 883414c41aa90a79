// PNG photos through libpng's simplified reader, which turns every kind of
// PNG (palette, gray, 16-bit, transparency, interlacing) into 8-bit samples
// and lays transparency over a background in linear light. What it does not
// read, the colour profile (iCCP), the EXIF block (eXIf) and the XMP packet
// (iTXt "XML:com.adobe.xmp"), is taken from the chunks here.

#include "engine/codec/ExifOrientation.h"
#include "engine/codec/PhotoCanvas.h"
#include "engine/codec/PhotoReading.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace vellumark {

namespace {

constexpr std::string_view kExifSignature {"Exif\0\0", 6};
constexpr std::string_view kXmpSignature {"http://ns.adobe.com/xap/1.0/\0", 29};

// No profile or packet a photo carries comes near this; a zlib bomb in a
// chunk stops here.
constexpr size_t kLargestInflated = size_t {64} << 20;

uint32_t BigEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
        p[3];
}

// Empty when the data is no whole zlib stream within the cap.
std::vector<uint8_t> Inflate(const uint8_t* data, size_t size)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return {};
    std::vector<uint8_t> out;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() >= kLargestInflated) {
            out.clear();
            break;
        }
        const size_t done = out.size();
        out.resize(done + 65536);
        stream.next_out = out.data() + done;
        stream.avail_out = 65536;
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(done + 65536 - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        out.clear();
    return out;
}

void ReadIccp(const uint8_t* data, size_t size, JpegMetadata& metadata)
{
    // A name of 1 to 79 bytes, its terminator, the method (0, zlib), the profile.
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size < 80 ? size : 80));
    if (!end || end == data || static_cast<size_t>(end - data) + 2 > size || end[1] != 0)
        return;
    const size_t at = static_cast<size_t>(end - data) + 2;
    metadata.iccProfile = Inflate(data + at, size - at);
}

void ReadExif(const uint8_t* data, size_t size, JpegMetadata& metadata)
{
    // The chunk holds the TIFF structure; some writers put the JPEG's
    // signature before it anyway.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    metadata.exif.assign(kExifSignature.begin(), kExifSignature.end());
    if (bytes.starts_with(kExifSignature))
        metadata.exif.clear();
    metadata.exif.insert(metadata.exif.end(), data, data + size);
}

void ReadXmp(const uint8_t* data, size_t size, JpegMetadata& metadata)
{
    // keyword \0, compression flag, method, language \0, translated keyword \0, text
    constexpr std::string_view kKeyword {"XML:com.adobe.xmp\0", 18};
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.starts_with(kKeyword) || size < kKeyword.size() + 2)
        return;
    const bool compressed = data[kKeyword.size()] != 0;
    size_t at = kKeyword.size() + 2;
    for (int skip = 0; skip < 2; ++skip) {
        const size_t nul = bytes.find('\0', at);
        if (nul == std::string_view::npos)
            return;
        at = nul + 1;
    }
    std::vector<uint8_t> packet =
        compressed ? Inflate(data + at, size - at) : std::vector<uint8_t>(data + at, data + size);
    if (packet.empty())
        return;
    metadata.xmp.assign(kXmpSignature.begin(), kXmpSignature.end());
    metadata.xmp.insert(metadata.xmp.end(), packet.begin(), packet.end());
}

// The first chunk of each kind counts, as the first block of each kind of a JPEG does.
JpegMetadata ReadPngChunks(const uint8_t* data, size_t size)
{
    JpegMetadata metadata;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = BigEndian32(data + at);
        if (length > size - at - 12)
            break;
        const std::string_view type(reinterpret_cast<const char*>(data + at + 4), 4);
        const uint8_t* body = data + at + 8;
        if (type == "iCCP" && metadata.iccProfile.empty())
            ReadIccp(body, length, metadata);
        else if (type == "eXIf" && metadata.exif.empty())
            ReadExif(body, length, metadata);
        else if (type == "iTXt" && metadata.xmp.empty())
            ReadXmp(body, length, metadata);
        else if (type == "IEND")
            break;
        at += 12 + static_cast<size_t>(length);
    }
    return metadata;
}

// Up to the end of the last chunk the data holds whole. libpng takes a
// chunk's length as it is written and asks for that much memory before it
// finds the data ends: a few bytes could make it ask for gigabytes.
size_t WholeChunksLength(const uint8_t* data, size_t size)
{
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = BigEndian32(data + at);
        if (length > size - at - 12)
            break;
        at += 12 + static_cast<size_t>(length);
    }
    return at < size ? at : size;
}

struct PngImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};

} // namespace

std::vector<uint8_t> ReadPngExif(const uint8_t* data, size_t size) { return ReadPngChunks(data, size).exif; }

DecodedPhoto ReadPngPhoto(const uint8_t* data, size_t size, uint64_t maxPixels)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, WholeChunksLength(data, size)))
        throw EPhotoFile(PhotoFormat::Png, image.message);
    // A 16-bit photo that does not say its gamma is sRGB as every other
    // photo, as viewers show it; libpng would take it for linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    const std::unique_ptr<png_image, PngImageFree> freeing(&image);
    CheckPhotoSize(PhotoFormat::Png, image.width, image.height, maxPixels);

    DecodedPhoto photo;
    photo.metadata = ReadPngChunks(data, size);
    const int orientation = ExifOrientation(photo.metadata.exif.data(), photo.metadata.exif.size());

    const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    const size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    std::vector<uint8_t> rows;
    try {
        rows.resize(PNG_IMAGE_BUFFER_SIZE(image, stride));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while decoding a PNG photo");
    }
    // Transparent pixels are laid over white, the colour of paper.
    const png_color white {255, 255, 255};
    if (!png_image_finish_read(&image, &white, rows.data(), static_cast<png_int_32>(stride), nullptr))
        throw EPhotoFile(PhotoFormat::Png, image.message);

    PhotoCanvas canvas(PhotoFormat::Png, width, height, colour ? Samples::Rgb : Samples::Gray, orientation);
    for (int y = 0; y < height; ++y)
        canvas.PutRow(y, rows.data() + static_cast<size_t>(y) * stride);
    photo.picture = canvas.Finish();
    return photo;
}

} // namespace vellumark
