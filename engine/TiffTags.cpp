#include "engine/TiffTags.h"

#include <cstring>

namespace vellumark {

namespace {

constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeIfd = 13;
constexpr size_t kEntrySize = 12;

} // namespace

TiffTags::TiffTags(const uint8_t* app1, size_t length)
{
    static const uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!app1 || length < sizeof kExifId + 8 || std::memcmp(app1, kExifId, sizeof kExifId) != 0)
        return;
    const uint8_t* tiff = app1 + sizeof kExifId;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little_ = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little_ = false;
    else
        return;
    tiff_ = tiff;
    size_ = length - sizeof kExifId;
    if (U16(2) != 42) {
        size_ = 0;
        return;
    }
    const size_t ifd = U32(4);
    if (Has(ifd, 2))
        ifd0_ = ifd;
}

uint16_t TiffTags::U16(size_t at) const
{
    return little_ ? static_cast<uint16_t>(tiff_[at] | tiff_[at + 1] << 8)
                   : static_cast<uint16_t>(tiff_[at] << 8 | tiff_[at + 1]);
}

uint32_t TiffTags::U32(size_t at) const
{
    const uint32_t a = U16(at), b = U16(at + 2);
    return little_ ? (b << 16 | a) : (a << 16 | b);
}

std::optional<size_t> TiffTags::Entry(size_t ifd, uint16_t tag) const
{
    if (!Has(ifd, 2))
        return std::nullopt;
    const unsigned count = U16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + static_cast<size_t>(i) * kEntrySize;
        // A directory that runs past the block ends the search.
        if (!Has(entry, kEntrySize))
            return std::nullopt;
        if (U16(entry) == tag)
            return entry;
    }
    return std::nullopt;
}

std::optional<uint32_t> TiffTags::Number(size_t ifd, uint16_t tag) const
{
    const auto entry = Entry(ifd, tag);
    if (!entry || U32(*entry + 4) < 1)
        return std::nullopt;
    const uint16_t type = U16(*entry + 2);
    if (type == kTypeShort)
        return U16(*entry + 8);
    if (type == kTypeLong)
        return U32(*entry + 8);
    return std::nullopt;
}

std::optional<std::string> TiffTags::Text(size_t ifd, uint16_t tag) const
{
    const auto entry = Entry(ifd, tag);
    if (!entry || U16(*entry + 2) != kTypeAscii)
        return std::nullopt;
    const size_t count = U32(*entry + 4);
    // Up to four bytes sit in the entry itself; longer texts elsewhere.
    const size_t at = count <= 4 ? *entry + 8 : U32(*entry + 8);
    if (!Has(at, count))
        return std::nullopt;
    const char* text = reinterpret_cast<const char*>(tiff_ + at);
    return std::string(text, strnlen(text, count));
}

std::optional<size_t> TiffTags::Directory(size_t ifd, uint16_t tag) const
{
    const auto entry = Entry(ifd, tag);
    if (!entry)
        return std::nullopt;
    const uint16_t type = U16(*entry + 2);
    if ((type != kTypeLong && type != kTypeIfd) || U32(*entry + 4) < 1)
        return std::nullopt;
    const size_t at = U32(*entry + 8);
    if (!Has(at, 2))
        return std::nullopt;
    return at;
}

} // namespace vellumark
