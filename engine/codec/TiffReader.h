#pragma once
// Reading the TIFF structure of an EXIF block. The block comes from any file,
// so every offset and count is checked against its size before a byte is
// read: nothing reads past the block, whatever its numbers say.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vellumark {

// The TIFF header and everything after it; offsets count from its first byte.
class TiffReader {
public:
    TiffReader(const uint8_t* data, size_t size, bool littleEndian) : data_(data), size_(size), little_(littleEndian) {}
    // The TIFF of an APP1 payload that begins with "Exif\0\0": a byte order
    // mark, the number 42 and the offset of IFD0. None when it is not one.
    static std::optional<TiffReader> FromExif(const uint8_t* app1, size_t length);

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    bool LittleEndian() const { return little_; }
    bool Has(size_t offset, size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
    // Callers check Has first.
    uint16_t U16(size_t at) const
    {
        return little_ ? static_cast<uint16_t>(data_[at] | data_[at + 1] << 8)
                       : static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]);
    }
    uint32_t U32(size_t at) const
    {
        const uint32_t a = U16(at), b = U16(at + 2);
        return little_ ? (b << 16 | a) : (a << 16 | b);
    }
    size_t FirstIfd() const { return U32(4); }

private:
    const uint8_t* data_;
    size_t size_;
    bool little_;
};

// One 12-byte entry of an IFD.
struct IfdEntry {
    size_t at = 0; // offset of the entry itself
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;

    // The value's size in bytes; 0 for a type TIFF does not define.
    uint64_t ValueBytes() const;
    // A value of up to four bytes is held in the entry itself, at at + 8;
    // a longer one lies at the offset written there.
    bool Inline() const { return ValueBytes() <= 4; }
    size_t ValueOffset(const TiffReader& tiff) const { return Inline() ? at + 8 : tiff.U32(at + 8); }
    // Element index of a SHORT, LONG or IFD value (the types TIFF offsets and
    // lengths take); none when it is of another type or lies outside the block.
    std::optional<uint32_t> Number(const TiffReader& tiff, uint32_t index = 0) const;
};

// An IFD: its entries that lie wholly inside the block, in their order.
struct Ifd {
    size_t at = 0;
    std::vector<IfdEntry> entries;
    // False when the count promises entries or a next-IFD link past the block.
    bool complete = false;

    size_t NextLinkAt() const { return at + 2 + entries.size() * 12; }
    size_t End() const { return NextLinkAt() + 4; }
    const IfdEntry* Find(uint16_t tag) const;
};

// None when not even the entry count lies inside the block.
std::optional<Ifd> ReadIfd(const TiffReader& tiff, size_t offset);

// TIFF tags that the EXIF readers and editors look for.
namespace tiff_tag {
constexpr uint16_t kOrientation = 0x0112;
constexpr uint16_t kStripOffsets = 0x0111;
constexpr uint16_t kStripByteCounts = 0x0117;
constexpr uint16_t kThumbnailOffset = 0x0201; // JPEGInterchangeFormat
constexpr uint16_t kThumbnailLength = 0x0202; // JPEGInterchangeFormatLength
constexpr uint16_t kExifIfd = 0x8769;
constexpr uint16_t kGpsIfd = 0x8825;
constexpr uint16_t kInteropIfd = 0xA005;
} // namespace tiff_tag

namespace tiff_type {
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;
constexpr uint16_t kIfd = 13;
} // namespace tiff_type

} // namespace vellumark
