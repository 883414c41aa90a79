// Maker notes through the EXIF editor: each known kind made with a preview
// where its cameras put one, and notes of no known kind.

#include "engine/codec/MakerNoteEditing.h"

#include "engine/codec/EmbeddedPictures.h"
#include "engine/codec/ExifEditing.h"
#include "tests/support/MetadataFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vellumark;
using namespace vellumark::test;

namespace {

constexpr size_t kExifId = 6;
constexpr uint16_t kAscii = 2, kLong = 4, kUndefined = 7, kIfdType = 13;
const std::vector<uint8_t> kKeepMe = {'k', 'e', 'e', 'p', ' ', 'm', 'e', 0};
constexpr uint16_t kKeepTag = 0x0E01;

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

uint32_t Size(const std::vector<uint8_t>& bytes) { return static_cast<uint32_t>(bytes.size()); }

// Where a case's note keeps its main IFD once the block is made.
struct NoteIfd {
    size_t base = 0; // TIFF offset its offsets count from
    size_t at = 0; // the IFD's offset from the base
    bool little = true;
};

struct NoteCase {
    const char* what;
    std::string make;
    std::function<std::vector<uint8_t>(const NotePlace&)> note;
    std::vector<uint8_t> trailer;
    bool kept;
    std::function<NoteIfd(const NotePlace&)> ifd;
    // Tags that must have gone from the kept note's IFD.
    std::vector<uint16_t> gone;
};

const std::vector<uint8_t> kPreview = PreviewJpeg(1);
const std::vector<uint8_t> kOther = PreviewJpeg(2);

// The end of a picture's entropy-coded data, found in no other picture.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& jpeg) { return {jpeg.end() - 40, jpeg.end() - 2}; }

std::vector<NoteCase> Cases()
{
    std::vector<NoteCase> cases;
    // Nikon: a TIFF of its own; the preview IFD points at the picture inside the note.
    cases.push_back({"Nikon", "NIKON CORPORATION",
        [](const NotePlace&) {
            const std::vector<IfdEntryFixture> main = {{0x0001, kUndefined, 4, Text("0210")},
                {0x0011, kLong, 1, Bytes32(true, 0)}, {kKeepTag, kAscii, 8, kKeepMe}};
            const size_t subAt = 8 + MakeIfd(true, 8, main).size();
            std::vector<IfdEntryFixture> withLink = main;
            withLink[1].value = Bytes32(true, uint32_t(subAt));
            const std::vector<uint8_t> sub = MakeIfd(true, subAt,
                {{0x0201, kLong, 1, Bytes32(true, uint32_t(subAt + 30))},
                    {0x0202, kLong, 1, Bytes32(true, Size(kPreview))}});
            return Join({Text(std::string("Nikon\0\x02\x10\0\0", 10)), Text(std::string("MM\0\x2A\0\0\0\x08", 8)),
                MakeIfd(true, 8, withLink), sub, kPreview});
        },
        {}, true,
        [](const NotePlace& p) {
            return NoteIfd {p.noteAt + 10, 8, false};
        },
        {0x0011}});
    // Canon: the preview's offset and length in an array, the picture after the block's structures.
    cases.push_back({"Canon", "Canon",
        [](const NotePlace& p) {
            std::vector<uint8_t> info;
            for (uint32_t v : {24u, 1u, Size(kPreview), 24u, 16u, uint32_t(p.trailerAt)}) {
                const auto b = Bytes32(false, v);
                info.insert(info.end(), b.begin(), b.end());
            }
            return MakeIfd(false, p.noteAt, {{kKeepTag, kAscii, 8, kKeepMe}, {0x00b6, kLong, 6, info}});
        },
        kPreview, true,
        [](const NotePlace& p) {
            return NoteIfd {0, p.noteAt, true};
        },
        {0x00b6}});
    // Olympus: the thumbnail as a value, and the preview's offset in the camera settings.
    cases.push_back({"Olympus", "OLYMPUS CORPORATION",
        [](const NotePlace& p) {
            std::vector<IfdEntryFixture> main = {{0x0100, kUndefined, Size(kPreview), kPreview},
                {kKeepTag, kAscii, 8, kKeepMe}, {0x2020, kIfdType, 1, Bytes32(false, 0)}};
            const size_t subAt = 12 + MakeIfd(false, 12, main).size();
            main[2].value = Bytes32(false, uint32_t(subAt));
            const std::vector<uint8_t> sub = MakeIfd(false, subAt,
                {{0x0100, kLong, 1, Bytes32(false, 1)},
                    {0x0101, kLong, 1, Bytes32(false, uint32_t(p.trailerAt - p.noteAt))},
                    {0x0102, kLong, 1, Bytes32(false, Size(kOther))}, {0x0200, kLong, 1, Bytes32(false, 2)}});
            return Join({Text(std::string("OLYMPUS\0II\x03\0", 12)), MakeIfd(false, 12, main), sub});
        },
        kOther, true,
        [](const NotePlace& p) {
            return NoteIfd {p.noteAt, 12, true};
        },
        {0x0100}});
    // Minolta: the thumbnail as a value and the preview after the block's structures.
    cases.push_back({"Minolta", "Minolta Co., Ltd.",
        [](const NotePlace& p) {
            return MakeIfd(false, p.noteAt,
                {{0x0081, kUndefined, Size(kPreview), kPreview},
                    {0x0088, kLong, 1, Bytes32(false, uint32_t(p.trailerAt))},
                    {0x0089, kLong, 1, Bytes32(false, Size(kOther))}, {kKeepTag, kAscii, 8, kKeepMe}});
        },
        kOther, true,
        [](const NotePlace& p) {
            return NoteIfd {0, p.noteAt, true};
        },
        {0x0081, 0x0088, 0x0089}});
    // Pentax: big-endian in a little-endian block; the preview after the structures.
    cases.push_back({"Pentax", "PENTAX Corporation",
        [](const NotePlace& p) {
            return Join({Text(std::string("AOC\0MM", 6)),
                MakeIfd(true, p.noteAt + 6,
                    {{0x0003, kLong, 1, Bytes32(true, Size(kPreview))},
                        {0x0004, kLong, 1, Bytes32(true, uint32_t(p.trailerAt))}, {kKeepTag, kAscii, 8, kKeepMe}})});
        },
        kPreview, true,
        [](const NotePlace& p) {
            return NoteIfd {0, p.noteAt + 6, false};
        },
        {0x0003, 0x0004}});
    // Casio: one picture inside the note, referred to twice.
    cases.push_back({"Casio", "CASIO COMPUTER CO.,LTD.",
        [](const NotePlace& p) {
            const size_t at = p.noteAt + 6;
            const size_t pictureAt = at + 2 + 4 * 12 + 4 + kKeepMe.size();
            return Join({Text(std::string("QVC\0\0\0", 6)),
                MakeIfd(false, at,
                    {{0x0003, kLong, 1, Bytes32(false, Size(kPreview))},
                        {0x0004, kLong, 1, Bytes32(false, uint32_t(pictureAt))}, {kKeepTag, kAscii, 8, kKeepMe},
                        {0x2000, kUndefined, Size(kPreview), kPreview}})});
        },
        {}, true,
        [](const NotePlace& p) {
            return NoteIfd {0, p.noteAt + 6, true};
        },
        {0x0003, 0x0004, 0x2000}});
    // Sony: its preview behind a header of its own, the JPEG's first byte 0.
    cases.push_back({"Sony", "SONY",
        [](const NotePlace& p) {
            std::vector<uint8_t> preview(32, 0x11);
            preview.insert(preview.end(), kPreview.begin(), kPreview.end());
            preview[32] = 0;
            return Join({Text(std::string("SONY DSC \0\0\0", 12)),
                MakeIfd(false, p.noteAt + 12,
                    {{kKeepTag, kAscii, 8, kKeepMe}, {0x2001, kUndefined, Size(preview), preview}})});
        },
        {}, true,
        [](const NotePlace& p) {
            return NoteIfd {0, p.noteAt + 12, true};
        },
        {0x2001}});
    // Sony writes the preview's offset into the file's MPF picture, after the block.
    cases.push_back({"Sony, preview outside the block", "SONY",
        [](const NotePlace& p) {
            std::vector<uint8_t> note = Join({Text(std::string("SONY DSC \0\0\0", 12)),
                MakeIfd(false, p.noteAt + 12,
                    {{kKeepTag, kAscii, 8, kKeepMe}, {0x2001, kUndefined, 60000, Bytes32(false, 0)}})});
            const auto outside = Bytes32(false, 0x100000);
            std::copy(outside.begin(), outside.end(), note.begin() + 12 + 2 + 12 + 8);
            return note;
        },
        {}, true,
        [](const NotePlace& p) {
            return NoteIfd {0, p.noteAt + 12, true};
        },
        {0x2001}});
    // Fujifilm: no preview of its own; kept as it is.
    cases.push_back({"Fujifilm", "FUJIFILM",
        [](const NotePlace&) {
            return Join({Text(std::string("FUJIFILM\x0C\0\0\0", 12)),
                MakeIfd(false, 12,
                    {{kKeepTag, kAscii, 8, kKeepMe}, {0x1000, kAscii, 8, Text(std::string("NORMAL \0", 8))}})});
        },
        {}, true,
        [](const NotePlace& p) {
            return NoteIfd {p.noteAt, 12, true};
        },
        {}});
    // A known kind with a picture under a tag it is not known for: the note goes.
    cases.push_back({"Panasonic, picture under another tag", "Panasonic",
        [](const NotePlace& p) {
            return Join({Text(std::string("Panasonic\0\0\0", 12)),
                MakeIfd(false, p.noteAt + 12,
                    {{kKeepTag, kAscii, 8, kKeepMe}, {0x7777, kUndefined, Size(kPreview), kPreview}})});
        },
        {}, false, nullptr, {}});
    // Notes of no known kind stay unless a picture is in them, or one only they could point to.
    cases.push_back({"unknown kind", "Vellumark",
        [](const NotePlace&) {
            return Join({Text("VMNote"), kKeepMe});
        },
        {}, true, nullptr, {}});
    cases.push_back({"unknown kind holding a picture", "Vellumark",
        [](const NotePlace&) {
            return Join({Text("VMNote"), kKeepMe, kPreview});
        },
        {}, false, nullptr, {}});
    cases.push_back({"unknown kind and a picture after the structures", "Vellumark",
        [](const NotePlace& p) {
            return Join({Text("VMNote"), kKeepMe, Bytes32(false, uint32_t(p.trailerAt))});
        },
        kPreview, false, nullptr, {}});
    return cases;
}

std::optional<Ifd> ExifIfdOf(const std::vector<uint8_t>& app1)
{
    const std::optional<TiffReader> tiff = TiffReader::FromExif(app1.data(), app1.size());
    const std::optional<Ifd> ifd0 = ReadIfd(*tiff, tiff->FirstIfd());
    const IfdEntry* link = ifd0->Find(0x8769);
    return link ? ReadIfd(*tiff, *link->Number(*tiff)) : std::nullopt;
}

} // namespace

TEST(MakerNoteEditing, PreviewsGoAndTheRestOfTheNoteStays)
{
    for (const NoteCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        ExifFixture f;
        f.orientation = 1;
        f.make = c.make;
        f.makerNote = c.note;
        f.trailer = c.trailer;
        const ExifBlock source = MakeExif(f);
        ASSERT_NE(FindJpegStream(source.app1.data(), source.app1.size()), std::string::npos);

        const std::vector<uint8_t> out = ExifForOutput(source.app1.data(), source.app1.size(), false);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(FindJpegStream(out.data(), out.size()), std::string::npos);
        for (const auto& picture : {source.thumbnail, kPreview, kOther})
            EXPECT_EQ(Find(out, Tail(picture)), std::string::npos);
        // The date taken and the note's own data stay where they were.
        EXPECT_EQ(Find(out, source.values[1].second), source.values[1].first + kExifId);
        const std::optional<Ifd> exif = ExifIfdOf(out);
        ASSERT_TRUE(exif);
        EXPECT_EQ(exif->Find(0x927C) != nullptr, c.kept);
        EXPECT_EQ(Find(out, kKeepMe) != std::string::npos, c.kept);
        if (!c.ifd)
            continue;
        const NoteIfd where = c.ifd(source.note);
        const TiffReader view(out.data() + kExifId + where.base, out.size() - kExifId - where.base, where.little);
        const std::optional<Ifd> ifd = ReadIfd(view, where.at);
        ASSERT_TRUE(ifd && ifd->complete);
        EXPECT_NE(ifd->Find(kKeepTag), nullptr);
        for (uint16_t tag : c.gone)
            EXPECT_EQ(ifd->Find(tag), nullptr) << std::hex << tag;
        // No entry left that points past the block.
        for (const IfdEntry& e : ifd->entries)
            EXPECT_TRUE(e.Inline() || view.Has(e.ValueOffset(view), size_t(e.ValueBytes()))) << std::hex << e.tag;
    }
}

TEST(MakerNoteEditing, OlympusSettingsLoseOnlyThePreview)
{
    ExifFixture f;
    f.orientation = 1;
    f.make = "OLYMPUS CORPORATION";
    f.makerNote = Cases()[2].note;
    f.trailer = kOther;
    const ExifBlock source = MakeExif(f);
    const std::vector<uint8_t> out = ExifForOutput(source.app1.data(), source.app1.size(), false);
    const TiffReader view(out.data() + kExifId + source.note.noteAt, out.size() - kExifId - source.note.noteAt, true);
    const std::optional<Ifd> main = ReadIfd(view, 12);
    ASSERT_TRUE(main);
    const IfdEntry* settings = main->Find(0x2020);
    ASSERT_NE(settings, nullptr);
    const std::optional<Ifd> sub = ReadIfd(view, *settings->Number(view));
    ASSERT_TRUE(sub && sub->complete);
    ASSERT_EQ(sub->entries.size(), 1u);
    EXPECT_EQ(sub->entries[0].tag, 0x0200);
    EXPECT_EQ(sub->entries[0].Number(view), 2u);
}

// The note describes the picture as the camera took it, and may say where.
TEST(MakerNoteEditing, TurnedPicturesAndDroppedLocationsTakeTheNoteWithThem)
{
    for (int orientation : {1, 3, 6, 8}) {
        for (bool dropLocation : {false, true}) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << (dropLocation ? ", no location" : ""));
            ExifFixture f;
            f.orientation = orientation;
            f.make = "FUJIFILM";
            f.makerNote = Cases()[8].note;
            const ExifBlock source = MakeExif(f);
            const std::vector<uint8_t> out = ExifForOutput(source.app1.data(), source.app1.size(), dropLocation);
            const bool kept = orientation == 1 && !dropLocation;
            EXPECT_EQ(ExifIfdOf(out)->Find(0x927C) != nullptr, kept);
            EXPECT_EQ(Find(out, kKeepMe) != std::string::npos, kept);
        }
    }
}

TEST(MakerNoteEditing, CanonDecisionDataMovesWithTheBlock)
{
    // Canon's decision data: an offset from the file's start to FF FF FF FF
    // and what follows, here at the note's end.
    const std::vector<uint8_t> decision = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'O', 'D', 'D', '!'};
    const size_t sourceAt = 40; // the payload's offset in the source file
    auto note = [&](const NotePlace& p) {
        const size_t ifdSize = 2 + 3 * 12 + 4 + kKeepMe.size();
        const uint32_t dataAt = uint32_t(sourceAt + kExifId + p.noteAt + ifdSize);
        return Join({MakeIfd(false, p.noteAt,
                         {{kKeepTag, kAscii, 8, kKeepMe}, {0x0083, kLong, 1, Bytes32(false, dataAt)},
                             {0x00d0, kLong, 1, Bytes32(false, 0x123456)}}),
            decision});
    };
    ExifFixture f;
    f.orientation = 1;
    f.make = "Canon";
    f.makerNote = note;
    const ExifBlock source = MakeExif(f);
    const std::vector<uint8_t> out = ExifForOutput(source.app1.data(), source.app1.size(), false, {sourceAt, 24});
    const TiffReader view(out.data() + kExifId, out.size() - kExifId, true);
    const std::optional<Ifd> ifd = ReadIfd(view, source.note.noteAt);
    ASSERT_TRUE(ifd);
    const uint32_t moved = *ifd->Find(0x0083)->Number(view);
    // In the output the block's TIFF begins at 24 + 6.
    ASSERT_GE(moved, 30u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + (moved - 24), out.begin() + (moved - 24) + ptrdiff_t(decision.size())),
        decision);
    // The recipe data lies in a trailer of the file, which no output has.
    EXPECT_EQ(*ifd->Find(0x00d0)->Number(view), 0u);
    // Without knowing where the block lay, the offset cannot be kept right: it goes to 0.
    const std::vector<uint8_t> unknown = ExifForOutput(source.app1.data(), source.app1.size(), false);
    const TiffReader unknownView(unknown.data() + kExifId, unknown.size() - kExifId, true);
    EXPECT_EQ(*ReadIfd(unknownView, source.note.noteAt)->Find(0x0083)->Number(unknownView), 0u);
}

// Every cut length and flipped byte of each kind's note: the edit stays
// inside the block and never lets a picture through.
TEST(MakerNoteEditing, DamagedNotesNeverLetAPictureThrough)
{
    for (const NoteCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        ExifFixture f;
        f.orientation = 1;
        f.make = c.make;
        f.makerNote = c.note;
        f.trailer = c.trailer;
        const ExifBlock source = MakeExif(f);
        const size_t noteAt = kExifId + source.note.noteAt;
        for (size_t at = noteAt; at < std::min(source.app1.size(), noteAt + 120); ++at) {
            for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
                std::vector<uint8_t> damaged = source.app1;
                damaged[at] ^= flip;
                const std::vector<uint8_t> out = ExifForOutput(damaged.data(), damaged.size(), false);
                ASSERT_LE(out.size(), damaged.size());
                ASSERT_EQ(FindJpegStream(out.data(), out.size()), std::string::npos) << at;
            }
        }
    }
}

// A known note's value after the block's other structures is the note's
// too: it stays, so that its entry points where it did.
TEST(MakerNoteEditing, ValuesOfAKnownNoteOutsideItselfStay)
{
    ExifFixture f;
    f.orientation = 1;
    f.make = "PENTAX Corporation";
    f.trailer = kKeepMe;
    f.makerNote = [](const NotePlace& p) {
        return Join({Text(std::string("AOC\0II", 6)),
            MakeIfd(false, p.noteAt + 6, {{kKeepTag, kAscii, 8, Bytes32(false, uint32_t(p.trailerAt))}})});
    };
    const ExifBlock source = MakeExif(f);
    const std::vector<uint8_t> out = ExifForOutput(source.app1.data(), source.app1.size(), false);
    EXPECT_EQ(Find(out, kKeepMe), source.note.trailerAt + kExifId);
}
