#pragma once
// A bounded reader of the TIFF structure inside an EXIF block: the entries of
// an image file directory (IFD) by tag, as numbers, texts or the offset of a
// further directory. Every offset is checked against the block, so nothing
// outside it is read, and a broken block reads as one without the tag.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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
    // An ASCII entry's text up to its first NUL.
    std::optional<std::string> Text(size_t ifd, uint16_t tag) const;
    // A LONG or IFD entry that points at a further directory inside the block.
    std::optional<size_t> Directory(size_t ifd, uint16_t tag) const;

private:
    // The offset of the tag's 12-byte entry in the directory.
    std::optional<size_t> Entry(size_t ifd, uint16_t tag) const;
    bool Has(size_t offset, size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
    uint16_t U16(size_t at) const;
    uint32_t U32(size_t at) const;

    const uint8_t* tiff_ = nullptr;
    size_t size_ = 0;
    bool little_ = true;
    std::optional<size_t> ifd0_;
};

// Tags this program reads.
inline constexpr uint16_t kTagMake = 0x010F;
inline constexpr uint16_t kTagModel = 0x0110;
inline constexpr uint16_t kTagOrientation = 0x0112;
inline constexpr uint16_t kTagExifDirectory = 0x8769;
inline constexpr uint16_t kTagDateTimeOriginal = 0x9003;

} // namespace vellumark
