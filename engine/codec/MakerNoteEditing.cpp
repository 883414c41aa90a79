/*
 * Works out how a camera maker's note inside an EXIF block must change before it can go into an
 * output: embedded previews are cut out and offsets counted from the file's start are adjusted.
 * The source bytes are only read; the result lists patches, ranges to cut and values outside the
 * note, all as offsets in the block's TIFF data. EditMakerNote checks the note's range, then
 * NoteEditor finds the note's kind, reads its main IFD through a view with the right base and byte
 * order, and collects the edits. An error on the way returns an empty edit instead of a
 * half-finished one.
 */
#include "engine/codec/MakerNoteEditing.h"

#include "engine/codec/MakerNoteKinds.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace vellumark {

namespace {

// The "Exif\0\0" signature that precedes the TIFF header in the marker's payload.
constexpr size_t kExifIdSize = 6;
constexpr uint16_t kPreviewStart = 0x0201;
constexpr uint16_t kPreviewLength = 0x0202;
constexpr uint16_t kCanonDecisionData = 0x0083;
constexpr uint16_t kCanonRecipeData = 0x00d0;
constexpr uint16_t kHighestType = 13;

// The note's IFDs as its kind reads them: offsets count from `base`, a TIFF
// offset, in the note's byte order.
struct NoteView {
    TiffReader reader;
    // Added to an offset read through reader, it gives the position in the block.
    size_t base;
};

// Writes without a bounds check, so the caller must provide two bytes at the position. 0x0201
// becomes 01 02 in little-endian order and 02 01 in big-endian order.
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value, bool little)
{
    bytes[at + (little ? 0 : 1)] = static_cast<uint8_t>(value);
    bytes[at + (little ? 1 : 0)] = static_cast<uint8_t>(value >> 8);
}

// The low half goes first in little-endian order and second in big-endian order; Put16 then orders
// the bytes within each half.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value, bool little)
{
    Put16(bytes, at + (little ? 0 : 2), static_cast<uint16_t>(value), little);
    Put16(bytes, at + (little ? 2 : 0), static_cast<uint16_t>(value >> 16), little);
}

class NoteEditor {
public:
    // The reader and the context are held by reference, so both must outlive the editor.
    NoteEditor(const TiffReader& tiff, size_t at, size_t size, const MakerNoteContext& context)
        : tiff_(tiff), at_(at), size_(size), context_(context)
    {
    }

    MakerNoteEdit Run()
    {
        // Comes before the kind is looked up, so in these two cases even a note of unknown kind is
        // given up.
        if (context_.dropLocation || context_.turned)
            return {};
        const MakerNoteKind* kind = KindOfMakerNote(tiff_.Data() + at_, size_, context_.make);
        // A note of unknown kind is kept as it stands, with no patches or cuts, since nothing here
        // can tell where its offsets are.
        if (!kind) {
            edit_.keep = true;
            return edit_;
        }
        const std::optional<NoteView> view = ViewOf(*kind);
        if (!view)
            return {};
        // The kind counts its IFD from the note's start, the view from its base. With a base 10
        // bytes into the note and an IFD at byte 18, the view reads it at 8.
        const size_t ifdAt = at_ + kind->ifdAt - view->base;
        const std::optional<Ifd> ifd = ReadIfd(view->reader, ifdAt);
        if (!ifd || !Plausible(*view, *ifd))
            return {};
        // The overlap test needs the full list of patches and cuts, so it must follow the edit.
        if (!EditMainIfd(*kind, *view, *ifd) || Tangled())
            return {};
        edit_.keep = true;
        return edit_;
    }

private:
    std::optional<NoteView> ViewOf(const MakerNoteKind& kind) const
    {
        const uint8_t* note = tiff_.Data() + at_;
        // At least the IFD's two-byte entry count must lie inside the note.
        if (size_ < kind.ifdAt + 2)
            return std::nullopt;
        bool little = tiff_.LittleEndian();
        if (kind.alwaysLittle) {
            little = true;
        } else if (kind.orderAt) {
            const uint8_t* order = note + *kind.orderAt;
            if (order[0] == 'I' && order[1] == 'I')
                little = true;
            else if (order[0] == 'M' && order[1] == 'M')
                little = false;
            else if (!(order[0] == ' ' && order[1] == ' ')) // Pentax's blanks: the block's order
                return std::nullopt;
        }
        // With neither of the bases below, offsets count from the block's own TIFF header.
        size_t base = 0;
        if (kind.base == NoteBase::Note)
            base = at_;
        else if (kind.base == NoteBase::NoteTiff)
            base = at_ + 10;
        // The view runs to the end of the block, not of the note, because values may lie behind
        // the note.
        const TiffReader reader(tiff_.Data() + base, tiff_.Size() - base, little);
        // The note's own TIFF header must say where its IFD is as the kind has it.
        if (kind.base == NoteBase::NoteTiff && (reader.U16(2) != 42 || reader.U32(4) != kind.ifdAt - 10))
            return std::nullopt;
        return NoteView {reader, base};
    }

    // An IFD of entries of TIFF's types, wholly inside the note: read in the
    // wrong order or at the wrong place, a note shows neither.
    bool Plausible(const NoteView& view, const Ifd& ifd) const
    {
        // The IFD's positions are in the view's terms and the note's in the block's, so the base
        // is added before they are compared.
        if (!ifd.complete || ifd.entries.empty() || view.base + ifd.at < at_ || view.base + ifd.End() > at_ + size_)
            return false;
        return std::all_of(ifd.entries.begin(), ifd.entries.end(),
            [](const IfdEntry& e) { return e.type >= 1 && e.type <= kHighestType; });
    }

    // IFDs written again over each other or over what is cut out: only a
    // damaged note has them, and no edit of it could be trusted.
    bool Tangled() const
    {
        // Ranges are half open, so neighbours do not overlap: 10 bytes at 10 and a range starting
        // at 20 pass.
        auto overlap = [](size_t a, size_t aBytes, size_t b, size_t bBytes) {
            return a < b + bBytes && b < a + aBytes;
        };
        // Each patch is held against the later patches and against the cuts. Two cuts may overlap,
        // as that clears the same bytes twice at worst.
        for (size_t i = 0; i < edit_.patches.size(); ++i) {
            const auto& [at, bytes] = edit_.patches[i];
            for (size_t j = i + 1; j < edit_.patches.size(); ++j) {
                if (overlap(at, bytes.size(), edit_.patches[j].first, edit_.patches[j].second.size()))
                    return true;
            }
            for (const auto& [cutAt, cutBytes] : edit_.cut) {
                if (overlap(at, bytes.size(), cutAt, cutBytes))
                    return true;
            }
        }
        return false;
    }

    // The kept entries' values that lie in the block but not in the note.
    void KeepOutside(const NoteView& view, const Ifd& ifd, const std::set<size_t>& gone)
    {
        // An entry is known by its position, not its tag, so a repeated tag cannot confuse which
        // one goes. A value that lies only partly outside the note is listed too.
        for (const IfdEntry& entry : ifd.entries) {
            const auto range = ValueRange(view, entry);
            if (gone.count(entry.at) || !range || entry.Inline())
                continue;
            if (range->first < at_ || range->first + range->second > at_ + size_)
                edit_.outside.push_back(*range);
        }
    }

    // A value's bytes in the note's view, as a TIFF range; none when they lie outside the block.
    std::optional<std::pair<size_t, size_t>> ValueRange(const NoteView& view, const IfdEntry& entry) const
    {
        // An inline value sits in the last four bytes of the 12-byte entry.
        if (entry.Inline())
            return std::pair<size_t, size_t> {view.base + entry.at + 8, static_cast<size_t>(entry.ValueBytes())};
        const size_t offset = entry.ValueOffset(view.reader);
        if (!view.reader.Has(offset, static_cast<size_t>(entry.ValueBytes())))
            return std::nullopt;
        return std::pair<size_t, size_t> {view.base + offset, static_cast<size_t>(entry.ValueBytes())};
    }

    // Does nothing when a number is missing or the range leaves the block; the entries that named
    // it can still be removed by the caller.
    void Cut(const NoteView& view, std::optional<uint32_t> offset, std::optional<uint32_t> length)
    {
        if (offset && length && view.reader.Has(*offset, *length))
            edit_.cut.push_back({view.base + *offset, *length});
    }

    // An inline value needs no cut, as it disappears with its entry.
    void CutValue(const NoteView& view, const IfdEntry& entry)
    {
        if (const auto range = ValueRange(view, entry); range && !entry.Inline())
            edit_.cut.push_back(*range);
    }

    // For a sub-IFD that goes as a whole: its own bytes and the values its entries point to.
    void CutIfd(const NoteView& view, const Ifd& ifd)
    {
        edit_.cut.push_back({view.base + ifd.at, ifd.End() - ifd.at});
        for (const IfdEntry& entry : ifd.entries)
            CutValue(view, entry);
    }

    // The IFD written again in its place without the entries that go, with
    // new values for some; the bytes it no longer takes are cleared.
    void Rewrite(
        const NoteView& view, const Ifd& ifd, const std::set<size_t>& gone, const std::map<size_t, uint32_t>& values)
    {
        const bool little = view.reader.LittleEndian();
        // The size stays the same, so nothing behind the IFD moves and other offsets remain right.
        // Dropping 2 of 5 entries from the 66 bytes leaves a count of 3, entries up to byte 38,
        // the link to the next IFD up to 42, and 24 zero bytes.
        std::vector<uint8_t> bytes(ifd.End() - ifd.at, 0);
        size_t out = 2;
        for (const IfdEntry& entry : ifd.entries) {
            if (gone.count(entry.at))
                continue;
            // Entries are copied raw, as the note keeps its byte order.
            std::memcpy(bytes.data() + out, view.reader.Data() + entry.at, 12);
            // A new value replaces the entry's four value bytes, so it suits only an entry holding
            // a single LONG there.
            if (const auto value = values.find(entry.at); value != values.end())
                Put32(bytes, out + 8, value->second, little);
            out += 12;
        }
        // Known only once the kept entries are copied; with out at 38 it is 36 / 12 = 3.
        Put16(bytes, 0, static_cast<uint16_t>((out - 2) / 12), little);
        std::memcpy(bytes.data() + out, view.reader.Data() + ifd.NextLinkAt(), 4);
        edit_.patches.push_back({view.base + ifd.at, std::move(bytes)});
    }

    // The settings IFD without the preview's offset, length and flag.
    bool EditSettingsIfd(const NoteView& view, const IfdEntry& entry, uint16_t lengthTag)
    {
        // A single LONG or IFD value points to the settings IFD. With other types the value itself
        // is the IFD, so the place where it lies is taken.
        size_t subAt = 0;
        if ((entry.type == tiff_type::kLong || entry.type == tiff_type::kIfd) && entry.count == 1)
            subAt = entry.Number(view.reader).value_or(0);
        else if (!entry.Inline())
            subAt = entry.ValueOffset(view.reader);
        const std::optional<Ifd> sub = ReadIfd(view.reader, subAt);
        // Failing here makes the caller give up the whole note, since a preview might remain in
        // settings that cannot be read.
        if (!sub || !Plausible(view, *sub))
            return false;
        // The three tags are consecutive, the length last: for lengthTag 0x0102, the offset is
        // 0x0101 and the flag 0x0100. All three go even if the offset or length is missing and
        // nothing can be cut.
        const IfdEntry* start = sub->Find(static_cast<uint16_t>(lengthTag - 1));
        const IfdEntry* length = sub->Find(lengthTag);
        if (start && length)
            Cut(view, start->Number(view.reader), length->Number(view.reader));
        std::set<size_t> gone;
        for (const IfdEntry& e : sub->entries) {
            if (e.tag >= lengthTag - 2 && e.tag <= lengthTag)
                gone.insert(e.at);
        }
        KeepOutside(view, *sub, gone);
        Rewrite(view, *sub, gone, {});
        return true;
    }

    // Canon counts the offset of its decision data from the file's start, so
    // it moves with the block; the recipe data it points to lies in a trailer
    // of the file, which no output has.
    std::optional<uint32_t> CanonOffset(const NoteView& view, const IfdEntry& entry) const
    {
        // No value means the entry stays as it is, while 0 overwrites an offset that would point
        // nowhere in the output.
        if (entry.type != tiff_type::kLong || entry.count != 1)
            return std::nullopt;
        const uint32_t value = view.reader.U32(entry.at + 8);
        if (value == 0 || entry.tag == kCanonRecipeData)
            return 0;
        const ExifPlacement& place = context_.placement;
        // File offsets become block offsets by taking off the TIFF header's place in the source.
        // With the payload at 30, the header is at 36 and a value of 1036 means 1000; with the
        // output's payload at 24, it becomes 1000 + 24 + 6 = 1030.
        const size_t tiffStart = place.sourceAt + kExifIdSize;
        // A position of 0 means not known, and a value before the TIFF header would wrap around in
        // the subtraction below.
        if (place.sourceAt == 0 || place.outputAt == 0 || value < tiffStart)
            return 0;
        const size_t data = value - tiffStart;
        // The offset is trusted only if it leads into the note and to these opening bytes;
        // otherwise it is set to 0.
        static const uint8_t kDecisionDataStart[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        if (data < at_ || data >= at_ + size_ || !tiff_.Has(data, 4) ||
            std::memcmp(tiff_.Data() + data, kDecisionDataStart, 4) != 0)
            return 0;
        return static_cast<uint32_t>(data + place.outputAt + kExifIdSize);
    }

    bool EditMainIfd(const MakerNoteKind& kind, const NoteView& view, const Ifd& ifd)
    {
        // Both collections are keyed by the entry's position in the view, as Rewrite looks them
        // up. An entry found in both is dropped, because Rewrite tests gone first.
        std::set<size_t> gone;
        std::map<size_t, uint32_t> values;
        for (const IfdEntry& entry : ifd.entries) {
            // An entry whose value lies outside the block points at other bytes in the output.
            if (!ValueRange(view, entry))
                gone.insert(entry.at);
            if (kind.fileOffsets && (entry.tag == kCanonDecisionData || entry.tag == kCanonRecipeData)) {
                if (const auto value = CanonOffset(view, entry))
                    values[entry.at] = *value;
            }
        }
        for (const PreviewTag& preview : kind.previews) {
            const IfdEntry* entry = preview.form == PreviewTag::Form::None ? nullptr : ifd.Find(preview.tag);
            // Offset and length are two entries here. Either one found is removed, but the
            // preview's bytes can be cut only when both are there.
            if (preview.form == PreviewTag::Form::Offset) {
                const IfdEntry* length = ifd.Find(preview.lengthTag);
                if (entry && length)
                    Cut(view, entry->Number(view.reader), length->Number(view.reader));
                for (const IfdEntry* e : {entry, length}) {
                    if (e)
                        gone.insert(e->at);
                }
                continue;
            }
            if (!entry)
                continue;
            // Removal is the rule for the forms below; the settings form takes it back.
            gone.insert(entry->at);
            switch (preview.form) {
            case PreviewTag::Form::Value:
                CutValue(view, *entry);
                break;
            case PreviewTag::Form::Array:
                // The array holds the preview's offset and length among its numbers, so both the
                // array and the bytes it points to are cut.
                CutValue(view, *entry);
                Cut(view, entry->Number(view.reader, preview.offsetIndex),
                    entry->Number(view.reader, preview.lengthIndex));
                break;
            case PreviewTag::Form::PreviewIfd:
                if (const auto offset = entry->Number(view.reader)) {
                    // If the preview's IFD cannot be read in full, only the entry pointing to it
                    // goes.
                    if (const std::optional<Ifd> sub = ReadIfd(view.reader, *offset); sub && sub->complete) {
                        const IfdEntry* start = sub->Find(kPreviewStart);
                        const IfdEntry* length = sub->Find(kPreviewLength);
                        if (start && length)
                            Cut(view, start->Number(view.reader), length->Number(view.reader));
                        CutIfd(view, *sub);
                    }
                }
                break;
            case PreviewTag::Form::SettingsIfd:
                // The settings stay; only the preview goes out of them.
                gone.erase(entry->at);
                if (!EditSettingsIfd(view, *entry, preview.lengthTag))
                    return false;
                break;
            default:
                break;
            }
        }
        // Must wait for the loops above: a value whose entry is removed later would otherwise be
        // listed as one to preserve.
        KeepOutside(view, ifd, gone);
        Rewrite(view, ifd, gone, values);
        return true;
    }

    const TiffReader& tiff_;
    // Offset of the note in the block's TIFF data.
    size_t at_;
    size_t size_;
    const MakerNoteContext& context_;
    // Filled step by step; Run hands it out only after setting keep.
    MakerNoteEdit edit_;
};

} // namespace

MakerNoteEdit EditMakerNote(const TiffReader& tiff, size_t at, size_t size, const MakerNoteContext& context)
{
    // The editor reads the note through raw pointers, so its range must be known to lie inside the
    // block first.
    if (!tiff.Has(at, size) || size == 0)
        return {};
    return NoteEditor(tiff, at, size, context).Run();
}

} // namespace vellumark
