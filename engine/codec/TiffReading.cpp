// TIFF photos through libtiff: the first page's pixels in any of the forms
// libtiff's RGBA reader knows (8 or 16 bits, palette, gray, YCbCr, CMYK,
// transparency), with the colour profile, XMP and Photoshop (IPTC) tags and, for the EXIF
// block, the page's photo tags and its EXIF and GPS directories copied into
// a TIFF structure of their own.

#include "engine/codec/ExifBlockOfTiff.h"
#include "engine/codec/PhotoCanvas.h"
#include "engine/codec/PhotoLibraries.h"
#include "engine/codec/PhotoReading.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace vellumark {

namespace {

constexpr std::string_view kXmpSignature {"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kPhotoshopSignature {"Photoshop 3.0\0", 14};

// The name libtiff is given for the file, and puts before its messages.
constexpr const char* kClient = "photo";
constexpr std::string_view kClientName = "photo: ";

// libtiff's functions, the library loaded at the first TIFF.
const photolibs::Tiff& Libtiff() { return photolibs::TiffLibrary(); }

// A read-only file in memory for libtiff's client interface.
struct MemoryFile {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    std::string error;
};

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (count < 0)
        return 0;
    const size_t left = file->at < file->size ? file->size - file->at : 0;
    const size_t n = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
    std::memcpy(buffer, file->data + file->at, n);
    file->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const uint64_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->size : 0;
    const uint64_t to = base + offset;
    if (to > file->size)
        return static_cast<toff_t>(-1);
    file->at = static_cast<size_t>(to);
    return to;
}

int CloseNothing(thandle_t) { return 0; }

toff_t SizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }

// The first error is the one that says what went wrong.
int KeepError(TIFF*, void* user, const char*, const char* format, va_list arguments)
{
    auto* file = static_cast<MemoryFile*>(user);
    if (file->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        // libtiff puts the name it was given before its words; the message
        // names the file itself.
        const std::string_view words(text);
        file->error = words.starts_with(kClientName) ? words.substr(kClientName.size()) : words;
    }
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* tiff) const { Libtiff().TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { Libtiff().TIFFOpenOptionsFree(options); }
};

[[noreturn]] void Fail(const MemoryFile& file, const char* otherwise)
{
    throw EPhotoFile(PhotoFormat::Tiff, file.error.empty() ? otherwise : file.error);
}

// libtiff's reader turns the picture as it is asked to; asked for the
// orientation it is stored in, it turns nothing, and the canvas places each
// pixel as for a JPEG. Orientations 5 to 8 count as 1 to 4 to libtiff.
uint16_t StoredOrder(int orientation)
{
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP:
        return ORIENTATION_TOPRIGHT;
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
        return ORIENTATION_BOTRIGHT;
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
        return ORIENTATION_BOTLEFT;
    default:
        return ORIENTATION_TOPLEFT;
    }
}

struct RgbaImageEnd {
    void operator()(TIFFRGBAImage* image) const { Libtiff().TIFFRGBAImageEnd(image); }
};

void ReadTags(TIFF* tiff, const uint8_t* data, size_t size, JpegMetadata& metadata)
{
    uint32_t length = 0;
    void* bytes = nullptr;
    if (Libtiff().TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &bytes) == 1 && bytes && length > 0) {
        const auto* profile = static_cast<const uint8_t*>(bytes);
        metadata.iccProfile.assign(profile, profile + length);
    }
    if (Libtiff().TIFFGetField(tiff, TIFFTAG_XMLPACKET, &length, &bytes) == 1 && bytes && length > 0) {
        const auto* packet = static_cast<const uint8_t*>(bytes);
        metadata.xmp.assign(kXmpSignature.begin(), kXmpSignature.end());
        metadata.xmp.insert(metadata.xmp.end(), packet, packet + length);
    }
    // Photoshop's image resources, the IPTC record among them, as a JPEG's APP13 holds them.
    if (Libtiff().TIFFGetField(tiff, TIFFTAG_PHOTOSHOP, &length, &bytes) == 1 && bytes && length > 0) {
        const auto* resources = static_cast<const uint8_t*>(bytes);
        metadata.photoshop.assign(kPhotoshopSignature.begin(), kPhotoshopSignature.end());
        metadata.photoshop.insert(metadata.photoshop.end(), resources, resources + length);
    }
    metadata.exif = ExifBlockOfTiff(data, size);
}

} // namespace

DecodedPhoto ReadTiffPhoto(const uint8_t* data, size_t size, uint64_t maxPixels)
{
    MemoryFile file {data, size, 0, {}};
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(Libtiff().TIFFOpenOptionsAlloc());
    if (!options)
        throw EOutOfMemory("Out of memory while decoding a TIFF photo");
    Libtiff().TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &file);
    Libtiff().TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // A strip or tile that a few header bytes declare huge is refused
    // rather than allocated: none of a picture within the limit needs more.
    Libtiff().TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(maxPixels * 8));
    // "m": no memory mapping, the bytes are in memory already.
    const std::unique_ptr<TIFF, TiffClose> tiff(Libtiff().TIFFClientOpenExt(kClient, "rm", &file, ReadMemory,
        WriteNothing, SeekMemory, CloseNothing, SizeOfMemory, nullptr, nullptr, options.get()));
    if (!tiff)
        Fail(file, "the file is damaged");

    uint32_t width = 0;
    uint32_t height = 0;
    Libtiff().TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    Libtiff().TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    CheckPhotoSize(PhotoFormat::Tiff, width, height, maxPixels);

    DecodedPhoto photo;
    ReadTags(tiff.get(), data, size, photo.metadata);

    char why[1024] = "";
    TIFFRGBAImage image {};
    if (!Libtiff().TIFFRGBAImageOK(tiff.get(), why) || !Libtiff().TIFFRGBAImageBegin(&image, tiff.get(), 0, why))
        throw EPhotoFile(PhotoFormat::Tiff, why[0] ? why : "the picture is of a kind this program cannot read");
    const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> ending(&image);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    Libtiff().TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    image.req_orientation = StoredOrder(orientation);

    std::vector<uint32_t> raster;
    try {
        raster.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while decoding a TIFF photo");
    }
    if (!Libtiff().TIFFRGBAImageGet(&image, raster.data(), width, height))
        Fail(file, "the picture data is damaged");

    // One gray sample with no colour of its own stays gray, as a gray JPEG does.
    const bool gray = (image.photometric == PHOTOMETRIC_MINISBLACK || image.photometric == PHOTOMETRIC_MINISWHITE) &&
        image.samplesperpixel - (image.alpha != 0 ? 1 : 0) == 1;
    PhotoCanvas canvas(PhotoFormat::Tiff, static_cast<int>(width), static_cast<int>(height),
        gray ? Samples::Gray : Samples::Rgb, orientation);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* in = raster.data() + static_cast<size_t>(y) * width;
        uint8_t* out = row.data();
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t pixel = in[x];
            // The reader's colour is premultiplied by its coverage, so white
            // shows through by what the coverage leaves.
            const uint8_t clear = static_cast<uint8_t>(255 - TIFFGetA(pixel));
            const uint8_t red = static_cast<uint8_t>(TIFFGetR(pixel) + clear < 255 ? TIFFGetR(pixel) + clear : 255);
            if (gray) {
                *out++ = red;
                continue;
            }
            const uint32_t green = TIFFGetG(pixel) + clear;
            const uint32_t blue = TIFFGetB(pixel) + clear;
            *out++ = red;
            *out++ = static_cast<uint8_t>(green < 255 ? green : 255);
            *out++ = static_cast<uint8_t>(blue < 255 ? blue : 255);
        }
        canvas.PutRow(static_cast<int>(y), row.data());
    }
    photo.picture = canvas.Finish();
    return photo;
}

} // namespace vellumark
