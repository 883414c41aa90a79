#include "engine/codec/ExifBlockOfTiff.h"

#include "engine/codec/TiffReader.h"

#include <algorithm>
#include <string_view>

namespace vellumark {

namespace {

constexpr std::string_view kExifSignature {"Exif\0\0", 6};
constexpr uint16_t kMakerNote = 0x927C;
// A JPEG marker's payload holds at most 65533 bytes.
constexpr size_t kLargestBlock = 65533;

// IFD0's tags about the photo rather than its pixels.
bool IsPhotoTag(uint16_t tag)
{
    static constexpr uint16_t kTags[] = {0x010D, 0x010E, 0x010F, 0x0110, 0x0112, 0x011A, 0x011B, 0x0128, 0x0131, 0x0132,
        0x013B, 0x013C, 0x013E, 0x013F, 0x8298, tiff_tag::kExifIfd, tiff_tag::kGpsIfd};
    return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

class BlockWriter {
public:
    BlockWriter(const TiffReader& source) : source_(source)
    {
        out_.assign(source.Data(), source.Data() + 4); // the byte order mark and 42
        Put32(0);
    }

    // Appends a copy of the entries of ifd that keep accepts, with their
    // values; returns where it begins. Entries for the EXIF and GPS
    // directories are filled in by LinkAt.
    template <class Keep> size_t Copy(const Ifd& ifd, Keep keep)
    {
        std::vector<const IfdEntry*> kept;
        for (const IfdEntry& entry : ifd.entries) {
            const uint64_t bytes = entry.ValueBytes();
            if (!keep(entry.tag) || bytes == 0 || entry.tag == kMakerNote)
                continue;
            if (!entry.Inline() && !source_.Has(entry.ValueOffset(source_), bytes))
                continue;
            kept.push_back(&entry);
        }
        Align();
        const size_t start = out_.size();
        Put16(static_cast<uint16_t>(kept.size()));
        const size_t entries = out_.size();
        out_.resize(entries + kept.size() * 12 + 4, 0);
        for (size_t i = 0; i < kept.size(); ++i) {
            const IfdEntry& entry = *kept[i];
            const size_t at = entries + i * 12;
            // Tag, type and count keep the source's bytes, in its byte order.
            std::copy_n(source_.Data() + entry.at, 8, out_.begin() + static_cast<ptrdiff_t>(at));
            if (entry.tag == tiff_tag::kExifIfd || entry.tag == tiff_tag::kGpsIfd) {
                links_.push_back({entry.tag, at + 8});
            } else if (entry.Inline()) {
                std::copy_n(source_.Data() + entry.at + 8, 4, out_.begin() + static_cast<ptrdiff_t>(at + 8));
            } else {
                Align();
                const size_t value = out_.size();
                const uint8_t* from = source_.Data() + entry.ValueOffset(source_);
                out_.insert(out_.end(), from, from + entry.ValueBytes());
                Set32(at + 8, static_cast<uint32_t>(value));
            }
        }
        return start;
    }

    // Where the entry for tag's directory keeps its offset; 0 without one.
    size_t LinkAt(uint16_t tag) const
    {
        for (const auto& [linkTag, at] : links_)
            if (linkTag == tag)
                return at;
        return 0;
    }
    void Set32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i) {
            const int shift = source_.LittleEndian() ? 8 * i : 8 * (3 - i);
            out_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> shift);
        }
    }
    std::vector<uint8_t>& Bytes() { return out_; }

private:
    void Align()
    {
        if (out_.size() % 2 != 0)
            out_.push_back(0);
    }
    void Put16(uint16_t value)
    {
        const uint8_t high = static_cast<uint8_t>(value >> 8), low = static_cast<uint8_t>(value);
        out_.push_back(source_.LittleEndian() ? low : high);
        out_.push_back(source_.LittleEndian() ? high : low);
    }
    void Put32(uint32_t value)
    {
        out_.resize(out_.size() + 4);
        Set32(out_.size() - 4, value);
    }

    const TiffReader& source_;
    std::vector<uint8_t> out_;
    std::vector<std::pair<uint16_t, size_t>> links_;
};

} // namespace

std::vector<uint8_t> ExifBlockOfTiff(const uint8_t* file, size_t size)
{
    if (size < 8 ||
        !((file[0] == 'I' && file[1] == 'I' && file[2] == 42 && file[3] == 0) ||
            (file[0] == 'M' && file[1] == 'M' && file[2] == 0 && file[3] == 42)))
        return {};
    const TiffReader source(file, size, file[0] == 'I');
    const std::optional<Ifd> first = ReadIfd(source, source.FirstIfd());
    if (!first)
        return {};
    BlockWriter writer(source);
    const size_t ifd0 = writer.Copy(*first, IsPhotoTag);
    writer.Set32(4, static_cast<uint32_t>(ifd0));
    bool any = !writer.Bytes().empty() && ifd0 + 2 < writer.Bytes().size() &&
        (writer.Bytes()[ifd0] != 0 || writer.Bytes()[ifd0 + 1] != 0);
    for (uint16_t tag : {tiff_tag::kExifIfd, tiff_tag::kGpsIfd}) {
        const size_t link = writer.LinkAt(tag);
        const IfdEntry* entry = first->Find(tag);
        const std::optional<uint32_t> offset = entry ? entry->Number(source) : std::nullopt;
        const std::optional<Ifd> sub = offset ? ReadIfd(source, *offset) : std::nullopt;
        if (link == 0)
            continue;
        // The interoperability directory is not carried, so no entry points
        // at it; a directory that cannot be read is carried empty.
        const size_t at = writer.Copy(sub ? *sub : Ifd {}, [](uint16_t t) { return t != tiff_tag::kInteropIfd; });
        writer.Set32(link, static_cast<uint32_t>(at));
    }
    if (!any)
        return {};
    std::vector<uint8_t> block(kExifSignature.begin(), kExifSignature.end());
    block.insert(block.end(), writer.Bytes().begin(), writer.Bytes().end());
    if (block.size() > kLargestBlock)
        return {};
    return block;
}

} // namespace vellumark
