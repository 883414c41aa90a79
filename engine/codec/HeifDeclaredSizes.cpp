/*
 * Walks a HEIF file's nested boxes and gathers the sizes they state, copying no more than the
 * first bytes of an item's data. NextBox cuts each box's payload out of its parent as a reader of
 * its own, and the Read functions below use those readers to fill one shared MetaBoxes. Sizes are
 * put together only once the whole meta box has been walked, because the tables refer to one
 * another by item id and property index and may come in any order. Readers and type names point
 * into the caller's buffer, which has to stay in place throughout.
 */
#include "engine/codec/HeifDeclaredSizes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace vellumark {

namespace {

// A grid's or overlay's canvas size lies in its data's first 18 bytes (an
// overlay's, with 32-bit fields: version, flags, four fill values, width and
// height).
constexpr size_t kHeadBytes = 18;
// Extents past this many are still parsed but not stored. When the iloc field sizes are all zero
// an extent takes up no bytes, so the box's own length would not bound how many are kept.
constexpr size_t kKeptExtents = 16;

// A bounded big-endian reader over one box's payload.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The position never passes the size, so this subtraction cannot wrap, whereas adding count to
    // the position could.
    bool Has(size_t count) const { return size_ - position_ >= count; }
    size_t Position() const { return position_; }
    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }

    // 0, 1, 2, 4 or 8 bytes; false past the end.
    bool Read(size_t count, uint64_t& value)
    {
        if (!Has(count))
            return false;
        value = 0;
        // Big-endian: the bytes 01 02 give 0x0102. A count of 0 succeeds with the value 0, which
        // the optional iloc fields rely on.
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | data_[position_ + i];
        position_ += count;
        return true;
    }
    bool Skip(size_t count)
    {
        if (!Has(count))
            return false;
        position_ += count;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

struct Box {
    std::string_view type;
    Bytes payload;
};

// The next box at the reader's position, its payload bounded by its size.
std::optional<Box> NextBox(Bytes& bytes)
{
    const size_t start = bytes.Position();
    uint64_t size = 0;
    if (!bytes.Read(4, size) || !bytes.Has(4))
        return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(bytes.Data() + bytes.Position()), 4);
    bytes.Skip(4);
    // A size of 1 means that the real size follows the type as 64 bits, making the header 16 bytes
    // instead of 8.
    if (size == 1 && !bytes.Read(8, size))
        return std::nullopt;
    // A size of 0 means that the box runs to the end of its parent.
    if (size == 0)
        size = bytes.Size() - start;
    const size_t header = bytes.Position() - start;
    // The size counts the header too: 24 with an 8-byte header leaves 16 bytes of payload. Testing
    // it against the header first keeps the subtraction from wrapping, and means that each box
    // returned moves the reader on by at least 8 bytes, so the loops over boxes end.
    if (size < header || size - header > bytes.Size() - bytes.Position())
        return std::nullopt;
    const size_t length = static_cast<size_t>(size - header);
    Box box {type, Bytes(bytes.Data() + bytes.Position(), length)};
    bytes.Skip(length);
    return box;
}

// The version byte of a full box; its flags are left in flags.
std::optional<uint8_t> FullBoxHeader(Bytes& payload, uint32_t& flags)
{
    uint64_t word = 0;
    if (!payload.Read(4, word))
        return std::nullopt;
    // The version is the top byte and the flags the low 24 bits: 0x02000001 is version 2 with
    // flags 1.
    flags = static_cast<uint32_t>(word & 0xFFFFFF);
    return static_cast<uint8_t>(word >> 24);
}

struct Extent {
    int method = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// What the meta box's children say, keyed by item id unless noted. The string views and idat refer
// to the file's bytes and own nothing.
struct MetaBoxes {
    std::map<uint32_t, std::string_view> itemTypes;
    std::map<uint32_t, std::vector<Extent>> extents; // the first few of each item
    std::optional<Bytes> idat;
    std::map<uint32_t, HeifDeclaredSize> spatialExtents; // by property index, from 1
    std::vector<std::pair<uint32_t, uint32_t>> associations; // item, property index
};

void ReadItemInfo(Bytes payload, MetaBoxes& meta)
{
    uint32_t flags = 0;
    const auto version = FullBoxHeader(payload, flags);
    uint64_t count = 0;
    // The count is read only to get past it; the loop takes entries until the box ends.
    if (!version || !payload.Read(*version == 0 ? 2 : 4, count))
        return;
    while (auto entry = NextBox(payload)) {
        if (entry->type != "infe")
            continue;
        Bytes& infe = entry->payload;
        uint32_t entryFlags = 0;
        const auto entryVersion = FullBoxHeader(infe, entryFlags);
        uint64_t id = 0;
        // Entries before version 2 carry no four-character item type. Version 2 has a 16-bit id
        // and later ones 32 bits; the two bytes skipped are the protection index.
        if (!entryVersion || *entryVersion < 2 || !infe.Read(*entryVersion == 2 ? 2 : 4, id) || !infe.Skip(2) ||
            !infe.Has(4))
            continue;
        meta.itemTypes[static_cast<uint32_t>(id)] =
            std::string_view(reinterpret_cast<const char*>(infe.Data() + infe.Position()), 4);
    }
}

void ReadItemLocations(Bytes payload, MetaBoxes& meta)
{
    uint32_t flags = 0;
    const auto version = FullBoxHeader(payload, flags);
    uint64_t sizes = 0;
    uint64_t count = 0;
    if (!version || *version > 2 || !payload.Read(2, sizes) || !payload.Read(*version < 2 ? 2 : 4, count))
        return;
    // Four widths in bytes, packed as nibbles: 0x4400 means 4-byte offsets, 4-byte lengths, and no
    // base or index field.
    const size_t offsetSize = (sizes >> 12) & 0xF;
    const size_t lengthSize = (sizes >> 8) & 0xF;
    const size_t baseSize = (sizes >> 4) & 0xF;
    // In version 0 the last nibble is reserved, so it must not be taken as a width.
    const size_t indexSize = *version == 0 ? 0 : sizes & 0xF;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t id = 0;
        uint64_t method = 0;
        uint64_t base = 0;
        uint64_t extents = 0;
        if (!payload.Read(*version < 2 ? 2 : 4, id) || (*version != 0 && !payload.Read(2, method)) ||
            !payload.Skip(2) || !payload.Read(baseSize, base) || !payload.Read(2, extents))
            return;
        for (uint64_t e = 0; e < extents; ++e) {
            uint64_t index = 0;
            uint64_t offset = 0;
            uint64_t length = 0;
            if (!payload.Read(indexSize, index) || !payload.Read(offsetSize, offset) ||
                !payload.Read(lengthSize, length))
                return;
            // Each extent has to be read even when the list is full, or the next item would be
            // read from the wrong place.
            std::vector<Extent>& kept = meta.extents[static_cast<uint32_t>(id)];
            if (kept.size() < kKeptExtents)
                kept.push_back({static_cast<int>(method & 0xF), base + offset, length});
        }
    }
}

void ReadItemProperties(Bytes payload, MetaBoxes& meta)
{
    while (auto box = NextBox(payload)) {
        if (box->type == "ipco") {
            uint32_t index = 0;
            while (auto property = NextBox(box->payload)) {
                // Associations number properties by their place in ipco, so those of other types
                // count as well: an ispe that comes second is stored under 2.
                ++index;
                uint32_t flags = 0;
                uint64_t width = 0;
                uint64_t height = 0;
                if (property->type == "ispe" && FullBoxHeader(property->payload, flags) &&
                    property->payload.Read(4, width) && property->payload.Read(4, height))
                    meta.spatialExtents[index] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
            }
        } else if (box->type == "ipma") {
            Bytes& ipma = box->payload;
            uint32_t flags = 0;
            const auto version = FullBoxHeader(ipma, flags);
            uint64_t count = 0;
            if (!version || !ipma.Read(4, count))
                continue;
            for (uint64_t i = 0; i < count; ++i) {
                uint64_t id = 0;
                uint64_t associations = 0;
                if (!ipma.Read(*version < 1 ? 2 : 4, id) || !ipma.Read(1, associations))
                    break;
                for (uint64_t a = 0; a < associations; ++a) {
                    uint64_t entry = 0;
                    if (!ipma.Read((flags & 1) != 0 ? 2 : 1, entry))
                        break;
                    // The top bit marks a property as essential and is no part of the index: 0x82
                    // refers to property 2.
                    const uint64_t indexMask = (flags & 1) != 0 ? 0x7FFF : 0x7F;
                    meta.associations.emplace_back(static_cast<uint32_t>(id), static_cast<uint32_t>(entry & indexMask));
                }
            }
        }
    }
}

// The first bytes of an item's data, its extents joined, where they lie in
// the file or in idat.
std::vector<uint8_t> ItemHead(const MetaBoxes& meta, uint32_t id, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> head;
    const auto found = meta.extents.find(id);
    if (found == meta.extents.end())
        return head;
    for (const Extent& extent : found->second) {
        const uint8_t* base = data;
        size_t available = size;
        if (extent.method == 1 && meta.idat) {
            // libheif reads an idat extent on into the bytes after the box,
            // up to the file's end, and so does this.
            base = meta.idat->Data();
            available = size - static_cast<size_t>(base - data);
        } else if (extent.method != 0) {
            break;
        }
        // Checked before the subtraction below, which would otherwise wrap. What was joined so far
        // is still returned, and CanvasSize turns it down if it is too short.
        if (extent.offset > available)
            break;
        const uint64_t rest = available - extent.offset;
        // A length of 0 stands for all the rest; a length that runs past the end is cut there.
        const uint64_t length = extent.length == 0 || extent.length > rest ? rest : extent.length;
        // Extents of 10 and 12 bytes give 10, then 8.
        const size_t taken = static_cast<size_t>(std::min<uint64_t>(length, kHeadBytes - head.size()));
        head.insert(head.end(), base + extent.offset, base + extent.offset + taken);
        if (head.size() == kHeadBytes)
            break;
    }
    return head;
}

// The output canvas of a grid or overlay item.
std::optional<HeifDeclaredSize> CanvasSize(const std::vector<uint8_t>& head, bool overlay)
{
    Bytes item(head.data(), head.size());
    uint64_t version = 0;
    uint64_t flags = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    // An overlay's four 16-bit fill values stand where a grid's rows and
    // columns are.
    if (!item.Read(1, version) || !item.Read(1, flags) || !item.Skip(overlay ? 8 : 2))
        return std::nullopt;
    // Bit 0 of the flags chooses 32-bit sides over 16-bit ones, so a grid needs 8 or 12 bytes and
    // an overlay 14 or 18.
    const size_t sizeField = (flags & 1) != 0 ? 4 : 2;
    if (!item.Read(sizeField, width) || !item.Read(sizeField, height))
        return std::nullopt;
    return HeifDeclaredSize {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

} // namespace

std::vector<HeifDeclaredSize> HeifDeclaredSizes(const uint8_t* data, size_t size)
{
    std::vector<HeifDeclaredSize> sizes;
    Bytes file(data, size);
    std::optional<Box> metaBox;
    while (auto box = NextBox(file)) {
        if (box->type == "meta") {
            metaBox = box;
            break;
        }
    }
    uint32_t flags = 0;
    // Meta is a full box: its version and flags have to be read off before its children can be.
    if (!metaBox || !FullBoxHeader(metaBox->payload, flags))
        return sizes;
    MetaBoxes meta;
    while (auto box = NextBox(metaBox->payload)) {
        if (box->type == "iinf")
            ReadItemInfo(box->payload, meta);
        else if (box->type == "iloc")
            ReadItemLocations(box->payload, meta);
        else if (box->type == "idat" && !meta.idat)
            meta.idat = box->payload;
        else if (box->type == "iprp")
            ReadItemProperties(box->payload, meta);
    }
    // A property shared by several items is listed once for each of them, and an ispe that no item
    // refers to is left out.
    for (const auto& [item, index] : meta.associations) {
        const auto found = meta.spatialExtents.find(index);
        if (found != meta.spatialExtents.end())
            sizes.push_back(found->second);
    }
    for (const auto& [id, type] : meta.itemTypes) {
        if (type != "grid" && type != "iovl")
            continue;
        if (const auto canvas = CanvasSize(ItemHead(meta, id, data, size), type == "iovl"))
            sizes.push_back(*canvas);
    }
    return sizes;
}

} // namespace vellumark
