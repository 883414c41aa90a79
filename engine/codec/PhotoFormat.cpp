/*
 * Matches the start of the data against each format's signature in turn and returns the first that
 * fits. Each test checks the size before it reads, so short or empty data falls through to
 * Unknown.
 */
#include "engine/codec/PhotoFormat.h"

#include <cstring>
#include <string_view>

namespace vellumark {

namespace {

bool StartsWith(const uint8_t* data, size_t size, size_t at, std::string_view text)
{
    return size >= at + text.size() && std::memcmp(data + at, text.data(), text.size()) == 0;
}

// An ISO base media file whose major brand, or one of its compatible brands,
// is a HEIF still image (HEVC, or the format's generic brands).
bool IsHeif(const uint8_t* data, size_t size)
{
    if (!StartsWith(data, size, 4, "ftyp") || size < 16)
        return false;
    // The box size is big-endian. The test for 16 also refuses 0 and 1, which the container format
    // uses for a box that runs to the file's end and for a 64-bit size.
    const size_t boxSize = static_cast<size_t>(data[0]) << 24 | static_cast<size_t>(data[1]) << 16 |
        static_cast<size_t>(data[2]) << 8 | data[3];
    if (boxSize < 16)
        return false;
    // Brands count only inside both the box and the bytes at hand, so a truncated start is not
    // read past its end.
    const size_t end = boxSize < size ? boxSize : size;
    static constexpr std::string_view kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    auto isBrand = [&](size_t at) {
        for (std::string_view brand : kBrands)
            if (StartsWith(data, end, at, brand))
                return true;
        return false;
    };
    // Bytes 12 to 15, the version, are not compared. A box of 24 bytes has compatible brands at 16
    // and 20.
    if (isBrand(8))
        return true;
    // Past the major brand and its version come the compatible brands.
    for (size_t at = 16; at + 4 <= end; at += 4)
        if (isBrand(at))
            return true;
    return false;
}

} // namespace

PhotoFormat PhotoFormatOf(const uint8_t* data, size_t size)
{
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return PhotoFormat::Jpeg;
    if (StartsWith(data, size, 0, "\x89PNG\r\n\x1A\n"))
        return PhotoFormat::Png;
    // The lengths are given because a NUL would end the text early. The four cover classic TIFF
    // (42, "*") and BigTIFF (43, "+") in both byte orders.
    if (StartsWith(data, size, 0, std::string_view("II*\0", 4)) ||
        StartsWith(data, size, 0, std::string_view("MM\0*", 4)) ||
        StartsWith(data, size, 0, std::string_view("II+\0", 4)) ||
        StartsWith(data, size, 0, std::string_view("MM\0+", 4)))
        return PhotoFormat::Tiff;
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file and is not looked at.
    if (StartsWith(data, size, 0, "RIFF") && StartsWith(data, size, 8, "WEBP"))
        return PhotoFormat::Webp;
    if (IsHeif(data, size))
        return PhotoFormat::Heif;
    return PhotoFormat::Unknown;
}

const char* PhotoFormatName(PhotoFormat format)
{
    // Without a default label a compiler can warn when a new format has no name here.
    switch (format) {
    case PhotoFormat::Jpeg:
        return "JPEG";
    case PhotoFormat::Png:
        return "PNG";
    case PhotoFormat::Tiff:
        return "TIFF";
    case PhotoFormat::Webp:
        return "WebP";
    case PhotoFormat::Heif:
        return "HEIF";
    case PhotoFormat::Unknown:
        break;
    }
    return "unknown";
}

} // namespace vellumark
