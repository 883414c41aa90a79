#include "engine/codec/ExifEditing.h"

#include "engine/codec/TiffReader.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace vellumark {

namespace {

constexpr size_t kExifIdSize = 6;

// The TIFF's bytes that stay in use and those an edit takes away. A byte
// both kept and dropped (structures that share data) is kept.
class ByteUse {
public:
    explicit ByteUse(const TiffReader& tiff) : tiff_(tiff), kept_(tiff.Size(), false), dropped_(tiff.Size(), false) {}

    void Keep(uint64_t offset, uint64_t bytes) { Mark(kept_, offset, bytes); }
    void Drop(uint64_t offset, uint64_t bytes) { Mark(dropped_, offset, bytes); }

    // The IFD's own bytes and every value it holds outside its entries.
    void KeepIfd(const Ifd& ifd) { MarkIfd(kept_, ifd); }
    void DropIfd(const Ifd& ifd) { MarkIfd(dropped_, ifd); }

    bool Cleared(size_t at) const { return dropped_[at] && !kept_[at]; }
    // One past the last byte in use.
    size_t End() const
    {
        const auto last = std::find(kept_.rbegin(), kept_.rend(), true);
        return static_cast<size_t>(kept_.rend() - last);
    }

private:
    void Mark(std::vector<bool>& bytes, uint64_t offset, uint64_t length)
    {
        // Offsets and counts are at most 32 bits and sizes 8 bytes, so the sum cannot wrap.
        const size_t begin = static_cast<size_t>(std::min<uint64_t>(offset, bytes.size()));
        const size_t end = static_cast<size_t>(std::min<uint64_t>(offset + length, bytes.size()));
        std::fill(bytes.begin() + static_cast<ptrdiff_t>(begin), bytes.begin() + static_cast<ptrdiff_t>(end), true);
    }

    void MarkIfd(std::vector<bool>& bytes, const Ifd& ifd)
    {
        Mark(bytes, ifd.at, ifd.complete ? ifd.End() - ifd.at : ifd.NextLinkAt() - ifd.at);
        for (const IfdEntry& entry : ifd.entries) {
            if (!entry.Inline())
                Mark(bytes, entry.ValueOffset(tiff_), entry.ValueBytes());
        }
    }

    const TiffReader& tiff_;
    std::vector<bool> kept_;
    std::vector<bool> dropped_;
};

// Follows each IFD link once, so that links that point back cannot loop.
class IfdWalk {
public:
    explicit IfdWalk(const TiffReader& tiff) : tiff_(tiff) {}

    std::optional<Ifd> At(size_t offset)
    {
        if (offset == 0 || !visited_.insert(offset).second)
            return std::nullopt;
        return ReadIfd(tiff_, offset);
    }
    std::optional<Ifd> Linked(const IfdEntry& link)
    {
        const std::optional<uint32_t> offset = link.Number(tiff_);
        return offset ? At(*offset) : std::nullopt;
    }
    std::optional<Ifd> Linked(const std::optional<Ifd>& parent, uint16_t tag)
    {
        const IfdEntry* link = parent ? parent->Find(tag) : nullptr;
        return link ? Linked(*link) : std::nullopt;
    }

private:
    const TiffReader& tiff_;
    std::set<size_t> visited_;
};

// What only the thumbnail uses: IFD1, its values, and the compressed picture
// or the strips its offsets and lengths point to.
void DropThumbnail(const TiffReader& tiff, const Ifd& ifd1, ByteUse& use)
{
    use.DropIfd(ifd1);
    const IfdEntry* offset = ifd1.Find(tiff_tag::kThumbnailOffset);
    const IfdEntry* length = ifd1.Find(tiff_tag::kThumbnailLength);
    if (offset && length) {
        const auto at = offset->Number(tiff);
        const auto bytes = length->Number(tiff);
        if (at && bytes)
            use.Drop(*at, *bytes);
    }
    const IfdEntry* strips = ifd1.Find(tiff_tag::kStripOffsets);
    const IfdEntry* stripBytes = ifd1.Find(tiff_tag::kStripByteCounts);
    if (strips && stripBytes) {
        // Each index is looked up in the block, so the loop ends with it.
        for (uint32_t i = 0; i < strips->count && i < stripBytes->count; ++i) {
            const auto at = strips->Number(tiff, i);
            const auto bytes = stripBytes->Number(tiff, i);
            if (!at || !bytes)
                break;
            use.Drop(*at, *bytes);
        }
    }
}

class ExifWriter {
public:
    ExifWriter(std::vector<uint8_t>& block, bool littleEndian)
        : tiff_(block.data() + kExifIdSize), little_(littleEndian)
    {
    }
    void Put16(size_t at, uint16_t value)
    {
        tiff_[at + (little_ ? 0 : 1)] = static_cast<uint8_t>(value);
        tiff_[at + (little_ ? 1 : 0)] = static_cast<uint8_t>(value >> 8);
    }
    void Put32(size_t at, uint32_t value)
    {
        Put16(at + (little_ ? 0 : 2), static_cast<uint16_t>(value));
        Put16(at + (little_ ? 2 : 0), static_cast<uint16_t>(value >> 16));
    }
    uint8_t* Bytes(size_t at) { return tiff_ + at; }

private:
    uint8_t* tiff_;
    bool little_;
};

// IFD0 as the output has it: without the dropped entries, and with an
// Orientation that is one SHORT held in its entry.
Ifd OutputIfd0(const Ifd& ifd0, bool dropLocation)
{
    Ifd kept = ifd0;
    kept.entries.clear();
    for (IfdEntry entry : ifd0.entries) {
        if (dropLocation && entry.tag == tiff_tag::kGpsIfd)
            continue;
        if (entry.tag == tiff_tag::kOrientation) {
            entry.type = tiff_type::kShort;
            entry.count = 1;
        }
        kept.entries.push_back(entry);
    }
    return kept;
}

// Writes IFD0 again in its own place with the kept entries, an Orientation
// of 1 and no link to a next IFD; what it no longer needs at its end is cleared.
void RewriteIfd0(const uint8_t* sourceTiff, const Ifd& ifd0, const Ifd& kept, ExifWriter& out)
{
    size_t at = ifd0.at + 2;
    std::memset(out.Bytes(at), 0, ifd0.End() - at);
    out.Put16(ifd0.at, static_cast<uint16_t>(kept.entries.size()));
    for (const IfdEntry& entry : kept.entries) {
        std::memcpy(out.Bytes(at), sourceTiff + entry.at, 12);
        if (entry.tag == tiff_tag::kOrientation) {
            out.Put16(at + 2, entry.type);
            out.Put32(at + 4, entry.count);
            out.Put16(at + 8, 1);
            out.Put16(at + 10, 0);
        }
        at += 12;
    }
}

} // namespace

std::vector<uint8_t> ExifForOutput(const uint8_t* app1, size_t length, bool dropLocation)
{
    const std::optional<TiffReader> found = TiffReader::FromExif(app1, length);
    if (!found)
        return {};
    const TiffReader& tiff = *found;
    IfdWalk walk(tiff);
    // IFD0 is written again in its place, which must not be the header's.
    const std::optional<Ifd> ifd0 = walk.At(tiff.FirstIfd());
    if (!ifd0 || !ifd0->complete || ifd0->at < 8)
        return {};

    ByteUse use(tiff);
    use.Keep(0, 8);
    const std::optional<Ifd> exif = walk.Linked(ifd0, tiff_tag::kExifIfd);
    const std::optional<Ifd> interop = walk.Linked(exif, tiff_tag::kInteropIfd);
    for (const std::optional<Ifd>& ifd : {exif, interop}) {
        if (ifd)
            use.KeepIfd(*ifd);
    }
    for (const IfdEntry& entry : ifd0->entries) {
        if (entry.tag != tiff_tag::kGpsIfd)
            continue;
        if (const std::optional<Ifd> gps = walk.Linked(entry)) {
            if (dropLocation)
                use.DropIfd(*gps);
            else
                use.KeepIfd(*gps);
        }
    }
    if (const std::optional<Ifd> ifd1 = walk.At(tiff.U32(ifd0->NextLinkAt())))
        DropThumbnail(tiff, *ifd1, use);

    const Ifd keptIfd0 = OutputIfd0(*ifd0, dropLocation);
    use.KeepIfd(keptIfd0);

    std::vector<uint8_t> block(app1, app1 + length);
    ExifWriter out(block, tiff.LittleEndian());
    RewriteIfd0(app1 + kExifIdSize, *ifd0, keptIfd0, out);
    for (size_t at = 0; at < tiff.Size(); ++at) {
        if (use.Cleared(at))
            *out.Bytes(at) = 0;
    }
    block.resize(kExifIdSize + use.End());
    return block;
}

} // namespace vellumark
