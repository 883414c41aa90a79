/*
 * Turns the raw bytes of an EXIF block into directories of entries and fetches single numbers from
 * them. FromExif settles the byte order that later reads depend on, ReadIfd collects the entries
 * at an offset, and Find and Number look up a tag and its value. Entries keep offsets, not values,
 * so Number needs the reader that ReadIfd was given.
 */
#include "engine/codec/TiffReader.h"

#include <algorithm>
#include <cstring>

namespace vellumark {

std::optional<TiffReader> TiffReader::FromExif(const uint8_t* app1, size_t length)
{
    static const uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    // Eight bytes past the signature make a whole TIFF header, so U16(2) here and FirstIfd, which
    // reads bytes 4 to 7, stay inside the block.
    if (!app1 || length < sizeof kExifId + 8 || std::memcmp(app1, kExifId, sizeof kExifId) != 0)
        return std::nullopt;
    const uint8_t* tiff = app1 + sizeof kExifId;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return std::nullopt;
    const TiffReader reader(tiff, length - sizeof kExifId, little);
    if (reader.U16(2) != 42)
        return std::nullopt;
    return reader;
}

uint64_t IfdEntry::ValueBytes() const
{
    // BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED, SSHORT, SLONG,
    // SRATIONAL, FLOAT, DOUBLE, IFD.
    static const uint8_t kSizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizeof kSizes ? uint64_t {kSizes[type]} * count : 0;
}

std::optional<uint32_t> IfdEntry::Number(const TiffReader& tiff, uint32_t index) const
{
    if ((type != tiff_type::kShort && type != tiff_type::kLong && type != tiff_type::kIfd) || index >= count)
        return std::nullopt;
    const size_t size = type == tiff_type::kShort ? 2 : 4;
    const size_t base = ValueOffset(tiff);
    // The distance is compared in 64 bits before the sum is formed, so a huge index cannot wrap
    // round to a small offset.
    if (base > tiff.Size() || uint64_t {index} * size > tiff.Size() - base || !tiff.Has(base + index * size, size))
        return std::nullopt;
    const size_t at = base + index * size;
    return size == 2 ? tiff.U16(at) : tiff.U32(at);
}

const IfdEntry* Ifd::Find(uint16_t tag) const
{
    for (const IfdEntry& entry : entries) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}

std::optional<Ifd> ReadIfd(const TiffReader& tiff, size_t offset)
{
    if (!tiff.Has(offset, 2))
        return std::nullopt;
    Ifd ifd;
    ifd.at = offset;
    const unsigned count = tiff.U16(offset);
    // A count of 65535 at offset 8 of a 100-byte block reserves 7 entries.
    ifd.entries.reserve(std::min<size_t>(count, (tiff.Size() - offset) / 12));
    for (unsigned i = 0; i < count; ++i) {
        const size_t at = offset + 2 + static_cast<size_t>(i) * 12;
        if (!tiff.Has(at, 12))
            return ifd;
        ifd.entries.push_back({at, tiff.U16(at), tiff.U16(at + 2), tiff.U32(at + 4)});
    }
    // Reached only when each promised entry fitted; the early return above leaves complete false.
    ifd.complete = tiff.Has(ifd.NextLinkAt(), 4);
    return ifd;
}

} // namespace vellumark
