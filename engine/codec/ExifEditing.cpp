#include "engine/codec/ExifEditing.h"

#include "engine/codec/EmbeddedPictures.h"
#include "engine/codec/ExifOrientation.h"
#include "engine/codec/PhotoCredits.h"
#include "engine/codec/TiffReader.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

namespace vellumark {

namespace {

constexpr size_t kExifIdSize = 6;
constexpr uint16_t kTagMake = 0x010F;
constexpr uint16_t kTagMakerNote = 0x927C;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTagArtist = 0x013B;
constexpr uint16_t kTagCopyright = 0x8298;
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};

// IFD0 entries that copy, inside EXIF, blocks that have their own markers in
// a JPEG: XMP, the IPTC record, Photoshop's resources (its thumbnail among
// them). Unedited, they would keep what the edited blocks leave out.
bool CopiesAnotherBlock(uint16_t tag) { return tag == 0x02BC || tag == 0x83BB || tag == 0x8649; }

// Which of the TIFF's bytes the output keeps. Those of the kept IFDs and
// their values are used; the maker note's are kept as a whole but for what
// its edit cuts out of them; every other byte is cleared.
class ByteUse {
public:
    explicit ByteUse(const TiffReader& tiff)
        : tiff_(tiff), used_(tiff.Size(), false), note_(tiff.Size(), false), cut_(tiff.Size(), false)
    {
    }

    void Use(uint64_t offset, uint64_t bytes) { Mark(used_, offset, bytes); }
    void UseIfd(const Ifd& ifd)
    {
        Mark(used_, ifd.at, ifd.complete ? ifd.End() - ifd.at : ifd.NextLinkAt() - ifd.at);
        for (const IfdEntry& entry : ifd.entries) {
            if (!entry.Inline())
                Mark(used_, entry.ValueOffset(tiff_), entry.ValueBytes());
        }
    }
    // The values an IFD points to, not the IFD itself: one written elsewhere.
    void UseValues(const Ifd& ifd)
    {
        for (const IfdEntry& entry : ifd.entries) {
            if (!entry.Inline())
                Mark(used_, entry.ValueOffset(tiff_), entry.ValueBytes());
        }
    }
    void KeepNote(uint64_t offset, uint64_t bytes) { Mark(note_, offset, bytes); }
    void Cut(uint64_t offset, uint64_t bytes) { Mark(cut_, offset, bytes); }

    bool Kept(size_t at) const { return used_[at] || (note_[at] && !cut_[at]); }
    bool AnyUsed(size_t offset, size_t bytes) const
    {
        const size_t end = std::min(offset + bytes, used_.size());
        return std::any_of(used_.begin() + static_cast<ptrdiff_t>(std::min(offset, end)),
            used_.begin() + static_cast<ptrdiff_t>(end), [](bool used) { return used; });
    }
    // A byte that nothing kept uses and that no known picture took: only an
    // unknown pointer could lead there.
    bool Unaccounted(size_t at) const { return !Kept(at) && !cut_[at]; }
    // One past the last byte kept.
    size_t End() const
    {
        for (size_t at = used_.size(); at > 0; --at) {
            if (Kept(at - 1))
                return at;
        }
        return 0;
    }

private:
    static void Mark(std::vector<bool>& bytes, uint64_t offset, uint64_t length)
    {
        // Offsets and counts are at most 32 bits and sizes 8 bytes, so the sum cannot wrap.
        const size_t begin = static_cast<size_t>(std::min<uint64_t>(offset, bytes.size()));
        const size_t end = static_cast<size_t>(std::min<uint64_t>(offset + length, bytes.size()));
        std::fill(bytes.begin() + static_cast<ptrdiff_t>(begin), bytes.begin() + static_cast<ptrdiff_t>(end), true);
    }

    const TiffReader& tiff_;
    std::vector<bool> used_;
    std::vector<bool> note_;
    std::vector<bool> cut_;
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
// or the strips its offsets and lengths point to. Nothing of it is kept;
// marking it tells its picture from one only an unknown pointer leads to.
void CutThumbnail(const TiffReader& tiff, const Ifd& ifd1, ByteUse& use)
{
    use.Cut(ifd1.at, ifd1.NextLinkAt() + 4 - ifd1.at);
    for (const IfdEntry& entry : ifd1.entries) {
        if (!entry.Inline())
            use.Cut(entry.ValueOffset(tiff), entry.ValueBytes());
    }
    const IfdEntry* offset = ifd1.Find(tiff_tag::kThumbnailOffset);
    const IfdEntry* length = ifd1.Find(tiff_tag::kThumbnailLength);
    if (offset && length) {
        const auto at = offset->Number(tiff);
        const auto bytes = length->Number(tiff);
        if (at && bytes)
            use.Cut(*at, *bytes);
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
            use.Cut(*at, *bytes);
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

// A text that IFD0 gets, under its tag; or a SHORT, its two bytes in the
// block's order.
struct NewText {
    uint16_t tag;
    std::string_view text;
    uint16_t type = kTypeAscii;

    uint32_t Count() const { return static_cast<uint32_t>(type == kTypeAscii ? text.size() + 1 : 1); }
    uint32_t Bytes() const { return static_cast<uint32_t>(type == kTypeAscii ? text.size() + 1 : 2); }
};

// The credits IFD0 takes, in the order of their tags: each text for a tag
// that holds no text yet, or, when they replace, for any.
std::vector<NewText> CreditsFor(const TiffReader& tiff, const Ifd& ifd0, const PhotoCredits& credits)
{
    std::vector<NewText> texts;
    for (const NewText credit : {NewText {kTagArtist, credits.artist}, NewText {kTagCopyright, credits.copyright}}) {
        if (credit.text.empty())
            continue;
        const IfdEntry* entry = ifd0.Find(credit.tag);
        if (entry && !credits.replace) {
            const size_t at = entry->ValueOffset(tiff);
            const size_t bytes = static_cast<size_t>(std::min<uint64_t>(entry->ValueBytes(), tiff.Size()));
            if (tiff.Has(at, bytes) && HoldsText({reinterpret_cast<const char*>(tiff.Data() + at), bytes}))
                continue;
        }
        texts.push_back(credit);
    }
    return texts;
}

bool Replaced(uint16_t tag, const std::vector<NewText>& texts)
{
    return std::any_of(texts.begin(), texts.end(), [&](const NewText& t) { return t.tag == tag; });
}

// IFD0 as the output has it: without the dropped entries and those the new
// texts replace, and with an Orientation that is one SHORT held in its entry.
Ifd OutputIfd0(const Ifd& ifd0, bool dropLocation, const std::vector<NewText>& texts)
{
    Ifd kept = ifd0;
    kept.entries.clear();
    for (IfdEntry entry : ifd0.entries) {
        if ((dropLocation && entry.tag == tiff_tag::kGpsIfd) || CopiesAnotherBlock(entry.tag) ||
            Replaced(entry.tag, texts))
            continue;
        if (entry.tag == tiff_tag::kOrientation) {
            entry.type = tiff_type::kShort;
            entry.count = 1;
        }
        kept.entries.push_back(entry);
    }
    return kept;
}

// An entry as the source has it; an Orientation says 1.
void WriteKeptEntry(const uint8_t* sourceTiff, const IfdEntry& entry, size_t at, ExifWriter& out)
{
    std::memcpy(out.Bytes(at), sourceTiff + entry.at, 12);
    if (entry.tag == tiff_tag::kOrientation) {
        out.Put16(at + 2, entry.type);
        out.Put32(at + 4, entry.count);
        out.Put16(at + 8, 1);
        out.Put16(at + 10, 0);
    }
}

// Writes an IFD again in its own place with the kept entries and the given
// link to a next IFD; what it no longer needs at its end is cleared. An
// Orientation among them says 1.
void RewriteIfd(const TiffReader& tiff, const Ifd& ifd, const Ifd& kept, uint32_t nextLink, ExifWriter& out)
{
    const uint8_t* sourceTiff = tiff.Data();
    size_t at = ifd.at + 2;
    // An IFD that runs past the block is cleared up to its end.
    std::memset(out.Bytes(at), 0, std::min(ifd.End(), tiff.Size()) - at);
    out.Put16(ifd.at, static_cast<uint16_t>(kept.entries.size()));
    for (const IfdEntry& entry : kept.entries) {
        WriteKeptEntry(sourceTiff, entry, at, out);
        at += 12;
    }
    out.Put32(at, nextLink);
}

// IFD0 written anew after the block's last byte, with the kept entries and
// the new texts in the order of their tags and the texts' values after it;
// the header points to it. The old IFD's bytes are cleared with what else
// nothing uses. No other byte moves, so every offset stays true.
void AppendIfd0(std::vector<uint8_t>& block, const uint8_t* sourceTiff, bool littleEndian, const Ifd& kept,
    const std::vector<NewText>& texts)
{
    // TIFF offsets are even.
    if ((block.size() - kExifIdSize) % 2 != 0)
        block.push_back(0);
    const size_t at = block.size() - kExifIdSize;
    const size_t count = kept.entries.size() + texts.size();
    size_t valueAt = at + 2 + count * 12 + 4;
    size_t valueBytes = 0;
    for (const NewText& t : texts)
        valueBytes += t.Bytes() > 4 ? (t.Bytes() + 1) & ~uint32_t {1} : 0;
    block.resize(kExifIdSize + valueAt + valueBytes, 0);
    ExifWriter out(block, littleEndian);
    out.Put32(4, static_cast<uint32_t>(at));
    out.Put16(at, static_cast<uint16_t>(count));
    size_t entryAt = at + 2;
    auto next = texts.begin();
    const auto writeText = [&](const NewText& t) {
        const uint32_t bytes = t.Bytes();
        out.Put16(entryAt, t.tag);
        out.Put16(entryAt + 2, t.type);
        out.Put32(entryAt + 4, t.Count());
        size_t textAt = entryAt + 8;
        if (bytes > 4) {
            out.Put32(entryAt + 8, static_cast<uint32_t>(valueAt));
            textAt = valueAt;
            valueAt += (bytes + 1) & ~uint32_t {1};
        }
        std::memcpy(out.Bytes(textAt), t.text.data(), t.text.size());
        entryAt += 12;
    };
    for (const IfdEntry& entry : kept.entries) {
        for (; next != texts.end() && next->tag < entry.tag; ++next)
            writeText(*next);
        WriteKeptEntry(sourceTiff, entry, entryAt, out);
        entryAt += 12;
    }
    for (; next != texts.end(); ++next)
        writeText(*next);
    out.Put32(entryAt, 0);
}

std::string_view MakeOf(const TiffReader& tiff, const Ifd& ifd0)
{
    const IfdEntry* make = ifd0.Find(kTagMake);
    if (!make || make->type != kTypeAscii)
        return {};
    const size_t at = make->ValueOffset(tiff);
    if (!tiff.Has(at, make->count))
        return {};
    const char* text = reinterpret_cast<const char*>(tiff.Data() + at);
    return {text, strnlen(text, make->count)};
}

// The edited block, with the maker note or without it.
std::vector<uint8_t> Build(const uint8_t* app1, size_t length, const TiffReader& tiff, bool dropLocation,
    const ExifPlacement& placement, const PhotoCredits& credits, bool withNote)
{
    IfdWalk walk(tiff);
    const std::optional<Ifd> ifd0 = walk.At(tiff.FirstIfd());
    ByteUse use(tiff);
    use.Use(0, 8);
    const std::optional<Ifd> exif = walk.Linked(ifd0, tiff_tag::kExifIfd);
    const std::optional<Ifd> interop = walk.Linked(exif, tiff_tag::kInteropIfd);
    if (interop)
        use.UseIfd(*interop);
    for (const IfdEntry& entry : ifd0->entries) {
        if (entry.tag != tiff_tag::kGpsIfd || dropLocation)
            continue;
        if (const std::optional<Ifd> gps = walk.Linked(entry))
            use.UseIfd(*gps);
    }
    if (const std::optional<Ifd> ifd1 = walk.At(tiff.U32(ifd0->NextLinkAt())))
        CutThumbnail(tiff, *ifd1, use);

    const std::vector<NewText> texts = CreditsFor(tiff, *ifd0, credits);
    const Ifd keptIfd0 = OutputIfd0(*ifd0, dropLocation, texts);
    // New texts need a larger IFD0, written after the block's end.
    const bool moveIfd0 = !texts.empty();
    if (moveIfd0)
        use.UseValues(keptIfd0);
    else
        use.UseIfd(keptIfd0);

    // The Exif IFD, with its maker note when that may stay. The note's value
    // is the note's own, kept as the note is.
    MakerNoteEdit note;
    std::optional<Ifd> keptExif = exif;
    if (exif) {
        Ifd withoutNote = *exif;
        withoutNote.entries.erase(std::remove_if(withoutNote.entries.begin(), withoutNote.entries.end(),
                                      [](const IfdEntry& e) { return e.tag == kTagMakerNote; }),
            withoutNote.entries.end());
        use.UseIfd(withoutNote);
        use.Use(exif->at, exif->End() - exif->at);
        const IfdEntry* entry = exif->Find(kTagMakerNote);
        if (entry && withNote) {
            const size_t at = entry->ValueOffset(tiff);
            const size_t size = static_cast<size_t>(std::min<uint64_t>(entry->ValueBytes(), tiff.Size()));
            const MakerNoteContext context {
                MakeOf(tiff, *ifd0), dropLocation, ExifOrientation(app1, length) != 1, placement};
            note = EditMakerNote(tiff, at, size, context);
            // A note that shares bytes with the block's own IFDs cannot be
            // written again without breaking them.
            for (const auto& [offset, bytes] : note.patches)
                note.keep = note.keep && !use.AnyUsed(offset, bytes.size());
            if (note.keep) {
                use.KeepNote(at, size);
                for (const auto& [offset, bytes] : note.outside)
                    use.KeepNote(offset, bytes);
                for (const auto& [offset, bytes] : note.cut)
                    use.Cut(offset, bytes);
            } else {
                note = {};
            }
        }
        if (entry && !note.keep) {
            keptExif->entries.erase(std::remove_if(keptExif->entries.begin(), keptExif->entries.end(),
                                        [](const IfdEntry& e) { return e.tag == kTagMakerNote; }),
                keptExif->entries.end());
            // Written again in its place, the Exif IFD must leave the header and IFD0 whole.
            if (exif->at < ifd0->End() && ifd0->at < std::min(exif->End(), tiff.Size()))
                return {};
            if (exif->at < 8)
                return {};
        }
    }
    // A picture that only an unknown pointer of the note can lead to: the
    // note goes, so that nothing points where the output has other bytes.
    if (note.keep) {
        for (size_t at = FindJpegStream(tiff.Data(), tiff.Size()); at != std::string::npos;
             at = FindJpegStream(tiff.Data(), tiff.Size(), at + 1)) {
            if (use.Unaccounted(at))
                return Build(app1, length, tiff, dropLocation, placement, credits, false);
        }
    }

    std::vector<uint8_t> block(app1, app1 + length);
    ExifWriter out(block, tiff.LittleEndian());
    if (!moveIfd0)
        RewriteIfd(tiff, *ifd0, keptIfd0, 0, out);
    // With an entry fewer, the IFD's link and end always lie inside the block.
    if (exif && keptExif->entries.size() != exif->entries.size())
        RewriteIfd(tiff, *exif, *keptExif, exif->complete ? tiff.U32(exif->NextLinkAt()) : 0, out);
    for (const auto& [at, bytes] : note.patches)
        std::memcpy(out.Bytes(at), bytes.data(), bytes.size());
    for (size_t at = 0; at < tiff.Size(); ++at) {
        if (!use.Kept(at))
            *out.Bytes(at) = 0;
    }
    block.resize(kExifIdSize + use.End());
    if (moveIfd0)
        AppendIfd0(block, tiff.Data(), tiff.LittleEndian(), keptIfd0, texts);
    return block;
}

} // namespace

bool ExifCanBeEdited(const uint8_t* app1, size_t length)
{
    const std::optional<TiffReader> tiff = TiffReader::FromExif(app1, length);
    if (!tiff)
        return false;
    // IFD0 is written again in its place, which must not be the header's.
    const std::optional<Ifd> ifd0 = ReadIfd(*tiff, tiff->FirstIfd());
    return ifd0 && ifd0->complete && ifd0->at >= 8;
}

std::vector<uint8_t> ExifForOutput(
    const uint8_t* app1, size_t length, bool dropLocation, const ExifPlacement& placement, const PhotoCredits& credits)
{
    if (!ExifCanBeEdited(app1, length))
        return {};
    const TiffReader tiff = *TiffReader::FromExif(app1, length);
    for (bool withNote : {true, false}) {
        std::vector<uint8_t> block = Build(app1, length, tiff, dropLocation, placement, credits, withNote);
        // A picture still there is one the edit did not know: the note, and
        // failing that the block, goes rather than carry it.
        if (FindJpegStream(block.data(), block.size()) == std::string::npos)
            return block;
    }
    return {};
}

std::vector<uint8_t> ExifWithOrientation(const std::vector<uint8_t>& app1, int orientation)
{
    if (!ExifCanBeEdited(app1.data(), app1.size()))
        return {};
    const TiffReader tiff = *TiffReader::FromExif(app1.data(), app1.size());
    Ifd ifd0 = *ReadIfd(tiff, tiff.FirstIfd());
    std::vector<uint8_t> block = app1;
    std::memset(block.data() + kExifIdSize + ifd0.at, 0, ifd0.End() - ifd0.at);
    std::erase_if(ifd0.entries, [](const IfdEntry& e) { return e.tag == tiff_tag::kOrientation; });
    const char value[2] = {static_cast<char>(tiff.LittleEndian() ? orientation : 0),
        static_cast<char>(tiff.LittleEndian() ? 0 : orientation)};
    const NewText entry {tiff_tag::kOrientation, std::string_view(value, 2), tiff_type::kShort};
    AppendIfd0(block, tiff.Data(), tiff.LittleEndian(), ifd0, {entry});
    return block;
}

std::vector<uint8_t> CreditsOnlyExif(const PhotoCredits& credits)
{
    std::vector<NewText> texts;
    for (const NewText credit : {NewText {kTagArtist, credits.artist}, NewText {kTagCopyright, credits.copyright}}) {
        if (!credit.text.empty())
            texts.push_back(credit);
    }
    if (texts.empty())
        return {};
    std::vector<uint8_t> block(std::begin(kExifHeader), std::end(kExifHeader));
    AppendIfd0(block, nullptr, true, Ifd {}, texts);
    return block;
}

} // namespace vellumark

namespace vellumark {

namespace {

constexpr uint16_t kImageWidth = 0x0100;
constexpr uint16_t kImageLength = 0x0101;
constexpr uint16_t kPixelXDimension = 0xA002;
constexpr uint16_t kPixelYDimension = 0xA003;

void PutU16(uint8_t* at, uint16_t value, bool little)
{
    at[little ? 0 : 1] = static_cast<uint8_t>(value);
    at[little ? 1 : 0] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value, bool little)
{
    PutU16(at + (little ? 0 : 2), static_cast<uint16_t>(value), little);
    PutU16(at + (little ? 2 : 0), static_cast<uint16_t>(value >> 16), little);
}

// One value of the entry, in place; an entry of another form stays as it is.
void SetNumber(uint8_t* tiff, const IfdEntry& entry, uint32_t value, bool little)
{
    if (entry.count != 1 || (entry.type != tiff_type::kShort && entry.type != tiff_type::kLong))
        return;
    uint8_t* at = tiff + entry.at;
    if (entry.type == tiff_type::kShort && value <= 0xFFFF) {
        PutU16(at + 8, static_cast<uint16_t>(value), little);
        PutU16(at + 10, 0, little);
        return;
    }
    PutU16(at + 2, tiff_type::kLong, little);
    PutU32(at + 8, value, little);
}

void SetSizeIn(
    uint8_t* tiff, const Ifd& ifd, uint16_t widthTag, uint16_t heightTag, uint32_t width, uint32_t height, bool little)
{
    if (const IfdEntry* entry = ifd.Find(widthTag))
        SetNumber(tiff, *entry, width, little);
    if (const IfdEntry* entry = ifd.Find(heightTag))
        SetNumber(tiff, *entry, height, little);
}

} // namespace

void SetExifPictureSize(std::vector<uint8_t>& app1, uint32_t width, uint32_t height)
{
    const std::optional<TiffReader> tiff = TiffReader::FromExif(app1.data(), app1.size());
    if (!tiff)
        return;
    // The reader's bytes are the block's own, so the entries it finds are written in place.
    uint8_t* bytes = app1.data() + (tiff->Data() - app1.data());
    const bool little = tiff->LittleEndian();
    const std::optional<Ifd> ifd0 = ReadIfd(*tiff, tiff->FirstIfd());
    if (!ifd0)
        return;
    SetSizeIn(bytes, *ifd0, kImageWidth, kImageLength, width, height, little);
    const IfdEntry* link = ifd0->Find(tiff_tag::kExifIfd);
    const std::optional<uint32_t> exifAt = link ? link->Number(*tiff) : std::nullopt;
    if (!exifAt || *exifAt == tiff->FirstIfd())
        return;
    if (const std::optional<Ifd> exif = ReadIfd(*tiff, *exifAt))
        SetSizeIn(bytes, *exif, kPixelXDimension, kPixelYDimension, width, height, little);
}

} // namespace vellumark
