#pragma once
// The tags of an EXIF block by name: the entries of an image file directory
// (IFD) as numbers, texts or the offset of a further directory, read through
// the bounded TiffReader. Every offset is checked against the block, so
// nothing outside it is read, and a broken block reads as one without the tag.

#include "engine/codec/TiffReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vellumark {

class TiffTags {
public:
    // app1 is an APP1 payload that begins with "Exif\0\0"; any other block,
    // or one whose TIFF header is broken, gives a reader that finds nothing.
    TiffTags(const uint8_t* app1, size_t length);

    // The offset of the first directory (IFD0); nullopt when there is none.
    std::optional<size_t> FirstDirectory() const { return ifd0_; }

    // A SHORT or LONG entry's first value.
    std::optional<uint32_t> Number(size_t ifd, uint16_t tag) const;
    // A RATIONAL entry's first value as numerator and denominator.
    std::optional<std::pair<uint32_t, uint32_t>> Rational(size_t ifd, uint16_t tag) const;
    // An ASCII entry's text up to its first NUL.
    std::optional<std::string> Text(size_t ifd, uint16_t tag) const;
    // A LONG or IFD entry that points at a further directory inside the block.
    std::optional<size_t> Directory(size_t ifd, uint16_t tag) const;

private:
    // The offset of the tag's 12-byte entry in the directory.
    std::optional<size_t> Entry(size_t ifd, uint16_t tag) const;

    std::optional<TiffReader> tiff_;
    std::optional<size_t> ifd0_;
};

// Tags this program reads.
inline constexpr uint16_t kTagMake = 0x010F;
inline constexpr uint16_t kTagModel = 0x0110;
inline constexpr uint16_t kTagOrientation = tiff_tag::kOrientation;
inline constexpr uint16_t kTagExifDirectory = tiff_tag::kExifIfd;
inline constexpr uint16_t kTagDateTimeOriginal = 0x9003;
inline constexpr uint16_t kTagArtist = 0x013B;
inline constexpr uint16_t kTagCopyright = 0x8298;
inline constexpr uint16_t kTagExposureTime = 0x829A;
inline constexpr uint16_t kTagFNumber = 0x829D;
inline constexpr uint16_t kTagIsoSpeed = 0x8827;
inline constexpr uint16_t kTagFocalLength = 0x920A;
inline constexpr uint16_t kTagLensModel = 0xA434;

} // namespace vellumark
