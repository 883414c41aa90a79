/*
 * Looks up one tag at a time straight in the block's bytes, without building a list of entries.
 * The constructor finds the first directory, Entry walks a directory to the tag, and the typed
 * getters check the entry's type before they read its value. An offset from Directory can be
 * passed back as ifd to search the directory it points at.
 */
#include "engine/codec/TiffTags.h"

#include <cstring>

namespace vellumark {

namespace {

constexpr uint16_t kTypeAscii = 2;
constexpr size_t kEntrySize = 12;

} // namespace

TiffTags::TiffTags(const uint8_t* app1, size_t length) : tiff_(TiffReader::FromExif(app1, length))
{
    if (tiff_ && tiff_->Has(tiff_->FirstIfd(), 2))
        ifd0_ = tiff_->FirstIfd();
}

// A returned offset means that tiff_ is set and that all 12 bytes lie inside the block, so callers
// read at +2, +4 and +8 without another check. Of duplicate tags the first wins.
std::optional<size_t> TiffTags::Entry(size_t ifd, uint16_t tag) const
{
    if (!tiff_ || !tiff_->Has(ifd, 2))
        return std::nullopt;
    const unsigned count = tiff_->U16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + static_cast<size_t>(i) * kEntrySize;
        // A directory that runs past the block ends the search.
        if (!tiff_->Has(entry, kEntrySize))
            return std::nullopt;
        if (tiff_->U16(entry) == tag)
            return entry;
    }
    return std::nullopt;
}

std::optional<uint32_t> TiffTags::Number(size_t ifd, uint16_t tag) const
{
    const auto entry = Entry(ifd, tag);
    if (!entry || tiff_->U32(*entry + 4) < 1)
        return std::nullopt;
    const uint16_t type = tiff_->U16(*entry + 2);
    // A lone SHORT fills the first two value bytes in either byte order. Read as a LONG, the
    // big-endian bytes 00 06 00 00 would give 393216 instead of 6.
    if (type == tiff_type::kShort)
        return tiff_->U16(*entry + 8);
    if (type == tiff_type::kLong)
        return tiff_->U32(*entry + 8);
    return std::nullopt;
}

std::optional<std::pair<uint32_t, uint32_t>> TiffTags::Rational(size_t ifd, uint16_t tag) const
{
    const auto entry = Entry(ifd, tag);
    if (!entry || tiff_->U16(*entry + 2) != tiff_type::kRational || tiff_->U32(*entry + 4) < 1)
        return std::nullopt;
    // Eight bytes never fit the entry: the value lies at its offset.
    const size_t at = tiff_->U32(*entry + 8);
    if (!tiff_->Has(at, 8))
        return std::nullopt;
    return std::pair<uint32_t, uint32_t> {tiff_->U32(at), tiff_->U32(at + 4)};
}

std::optional<std::string> TiffTags::Text(size_t ifd, uint16_t tag) const
{
    const auto entry = Entry(ifd, tag);
    if (!entry || tiff_->U16(*entry + 2) != kTypeAscii)
        return std::nullopt;
    const size_t count = tiff_->U32(*entry + 4);
    // Up to four bytes sit in the entry itself; longer texts elsewhere.
    const size_t at = count <= 4 ? *entry + 8 : tiff_->U32(*entry + 8);
    if (!tiff_->Has(at, count))
        return std::nullopt;
    const char* text = reinterpret_cast<const char*>(tiff_->Data() + at);
    // The count bounds the search, so a text without a NUL ends at its last counted byte; a count
    // of 0 gives an empty string, not nullopt.
    return std::string(text, strnlen(text, count));
}

std::optional<size_t> TiffTags::Directory(size_t ifd, uint16_t tag) const
{
    const auto entry = Entry(ifd, tag);
    if (!entry)
        return std::nullopt;
    const uint16_t type = tiff_->U16(*entry + 2);
    if ((type != tiff_type::kLong && type != tiff_type::kIfd) || tiff_->U32(*entry + 4) < 1)
        return std::nullopt;
    const size_t at = tiff_->U32(*entry + 8);
    // Only the entry count is checked here; Entry checks each entry as it gets there.
    if (!tiff_->Has(at, 2))
        return std::nullopt;
    return at;
}

} // namespace vellumark
