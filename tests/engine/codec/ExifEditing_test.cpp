/*
 * Checks what ExifForOutput, CreditsOnlyExif and SetExifPictureSize make of an APP1 block: what is
 * dropped, what is rewritten and which bytes must stay put. Most tests build a block with
 * MakeExif, whose result also records where its parts lie, edit it, and read the output back
 * through Ifd0Of, NextLink and Holds. Those recorded places count from the TIFF header, so they
 * are shifted by kExifId before they index the block. The size tests at the end edit their block
 * in place and read it back through its directories.
 */
#include "engine/codec/ExifEditing.h"

#include "engine/codec/ExifOrientation.h"
#include "engine/codec/TiffReader.h"
#include "tests/support/MetadataFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// The TIFF header follows the six bytes "Exif", NUL, NUL, and offsets inside the block count from
// that header: TIFF offset 8 is byte 14 of the vector.
constexpr size_t kExifId = 6;

// Passes no credits, so nothing has to be added to the block. That is why the tests can demand a
// result no longer than the source.
std::vector<uint8_t> Edit(const std::vector<uint8_t>& app1, bool dropLocation)
{
    return ExifForOutput(app1.data(), app1.size(), dropLocation);
}

// Throws instead of returning an empty directory: GoogleTest reports the exception as a failure of
// the running test, and callers can use the result unchecked. A directory that was read only in
// part is refused as well.
Ifd Ifd0Of(const std::vector<uint8_t>& app1)
{
    const std::optional<TiffReader> tiff = TiffReader::FromExif(app1.data(), app1.size());
    if (!tiff)
        throw std::runtime_error("not EXIF");
    const std::optional<Ifd> ifd0 = ReadIfd(*tiff, tiff->FirstIfd());
    if (!ifd0 || !ifd0->complete)
        throw std::runtime_error("IFD0 unreadable");
    return *ifd0;
}

// The link is the four bytes after IFD0's last entry. It leads to IFD1, which describes the
// thumbnail; 0 means that no directory follows.
uint32_t NextLink(const std::vector<uint8_t>& app1)
{
    const Ifd ifd0 = Ifd0Of(app1);
    // Dereferenced without a check because Ifd0Of has already thrown if the block does not parse.
    return TiffReader::FromExif(app1.data(), app1.size())->U32(ifd0.NextLinkAt());
}

// A range that no longer lies inside the block counts as not held, so a value that was cut off and
// one that was cleared give the same answer.
bool Holds(const std::vector<uint8_t>& app1, size_t tiffOffset, const std::vector<uint8_t>& bytes)
{
    // The length test has to come first: && then keeps memcmp from reading past the end of a
    // shortened block.
    return kExifId + tiffOffset + bytes.size() <= app1.size() &&
        std::memcmp(app1.data() + kExifId + tiffOffset, bytes.data(), bytes.size()) == 0;
}

} // namespace

TEST(ExifEditing, UprightNoThumbnailAndTheLocationOnlyWhenWanted)
{
    // Runs all eight combinations, because the byte order decides how each number is read and
    // written, and the place of the thumbnail decides whether its bytes can be cut or must be
    // cleared.
    for (bool bigEndian : {false, true}) {
        for (bool thumbnailFirst : {false, true}) {
            for (bool dropLocation : {false, true}) {
                SCOPED_TRACE(testing::Message()
                    << (bigEndian ? "MM" : "II") << (thumbnailFirst ? " thumbnail first" : "")
                    << (dropLocation ? " without location" : ""));
                ExifFixture f;
                f.bigEndian = bigEndian;
                f.thumbnailFirst = thumbnailFirst;
                const ExifBlock source = MakeExif(f);
                // The source must really be turned and hold a thumbnail. Otherwise the checks
                // below would also pass for an edit that did nothing.
                ASSERT_EQ(ExifOrientation(source.app1.data(), source.app1.size()), 6);
                ASSERT_NE(Find(source.app1, source.thumbnail), std::string::npos);

                const std::vector<uint8_t> out = Edit(source.app1, dropLocation);
                ASSERT_FALSE(out.empty());
                EXPECT_EQ(ExifOrientation(out.data(), out.size()), 1);
                EXPECT_EQ(NextLink(out), 0u);
                // No trace of the thumbnail: neither its bytes nor any JPEG start.
                EXPECT_EQ(Find(out, {0xFF, 0xD8, 0xFF}), std::string::npos);
                // Cut off where it ends the block, cleared where kept data follows it.
                EXPECT_EQ(out.size() < source.app1.size(), !thumbnailFirst || dropLocation);
                if (thumbnailFirst) {
                    EXPECT_TRUE(Holds(out, source.thumbnailAt, std::vector<uint8_t>(source.thumbnail.size(), 0)));
                }
                // Everything else stays where its offsets say. The maker note
                // goes with the turn (MakerNoteEditing_test.cpp).
                for (const auto& [at, bytes] : source.values)
                    EXPECT_EQ(Holds(out, at, bytes), at != source.note.noteAt) << at;

                // Bytes left in place are of no use unless an entry still leads to them, so the
                // directory is read again and its entries are looked up.
                const Ifd ifd0 = Ifd0Of(out);
                EXPECT_NE(ifd0.Find(0x010F), nullptr);
                EXPECT_NE(ifd0.Find(0x8769), nullptr);
                EXPECT_EQ(ifd0.Find(0x8825) != nullptr, !dropLocation);
                // Looks at the place where the latitude was; the next check searches the whole
                // block, since a copy moved elsewhere would get past this one.
                EXPECT_EQ(Holds(out, source.latitudeAt, source.latitude), !dropLocation);
                EXPECT_EQ(Find(out, source.latitude) != std::string::npos, !dropLocation);
            }
        }
    }
}

// With nothing to remove or to turn, the result must equal the source byte for byte, its length
// included. The maker note stays too, as long as the location is kept.
TEST(ExifEditing, BlocksWithoutThumbnailLocationOrOrientationLoseNothingElse)
{
    ExifFixture f;
    f.thumbnail = false;
    f.gps = false;
    f.orientation = 0;
    const ExifBlock source = MakeExif(f);
    EXPECT_EQ(Edit(source.app1, false), source.app1);

    // An orientation of 1 is already upright, so a block that has the entry must come through as
    // unchanged as one without it.
    f.orientation = 1;
    const ExifBlock upright = MakeExif(f);
    EXPECT_EQ(Edit(upright.app1, false), upright.app1);
    // Without the location, the maker note goes (it may say where too) and
    // nothing else: its entry, its bytes cleared and the block cut after the
    // last value still kept.
    const std::vector<uint8_t> out = Edit(upright.app1, true);
    // All bytes ahead of the Exif IFD, IFD0 among them, must be untouched. exifIfd counts from the
    // TIFF header, hence the added kExifId.
    const std::vector<uint8_t> head(upright.app1.begin(), upright.app1.begin() + ptrdiff_t(kExifId + upright.exifIfd));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + ptrdiff_t(head.size())), head);
    // The indices rely on the order in which the fixture records its values: number 2 is the maker
    // note, which goes, and number 1 is a value that stays.
    EXPECT_EQ(Find(out, upright.values[2].second), std::string::npos);
    EXPECT_TRUE(Holds(out, upright.values[1].first, upright.values[1].second));
}

TEST(ExifEditing, BlocksThatAreNotExifAreLeftOut)
{
    // Each block fails at a later step than a mere length check would catch, apart from the first
    // two, which end before the eight-byte TIFF header does. The last one has its IFD0 at offset
    // 2, where the header itself still lies.
    const std::vector<std::vector<uint8_t>> blocks = {
        {}, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 43, 0, 8, 0, 0, 0}, // not 42
        {'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 42, 0, 8, 0, 0, 0}, // no byte order
        {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xFF, 0, 0, 0}, // IFD0 past the end
        {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 5, 0}, // five entries promised, none there
        {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 2, 0, 0, 0, 0, 0}, // IFD0 inside the header
    };
    // An empty result is the sign that the block is to be left out; nothing is thrown.
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(Edit(blocks[i], false).empty()) << i;
}

// Offsets and counts from a hostile file: each edit must stay inside the
// block, end, and keep IFD0 readable (the sanitizer builds check the reads).
TEST(ExifEditing, HostileOffsetsAndLinksStayInsideTheBlock)
{
    // One well-formed block serves every case: each takes a fresh copy and overwrites a single
    // four-byte field, so a failure points to that field alone.
    const ExifBlock base = MakeExif({});
    const std::optional<TiffReader> tiff = TiffReader::FromExif(base.app1.data(), base.app1.size());
    ASSERT_TRUE(tiff);
    const Ifd ifd0 = Ifd0Of(base.app1);
    // An entry takes 12 bytes: tag (2), type (2), count (4), value or offset (4). So entry + 4 is
    // its count and entry + 8 its value, as used in the table below.
    const size_t gpsEntry = ifd0.Find(0x8825)->at;
    const size_t exifEntry = ifd0.Find(0x8769)->at;

    // Writes the low byte first, which is right only while the default fixture is little-endian.
    // The position counts from the TIFF header.
    auto put32 = [](std::vector<uint8_t>& b, size_t tiffAt, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[kExifId + tiffAt + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // leftOut allows an empty result but does not demand one. A result that is not empty goes
    // through all the checks, whichever case it comes from.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        // Left out with the location kept: the thumbnail would stay, or the
        // Exif IFD, which loses its maker note, cannot be written again
        // without breaking IFD0.
        bool leftOut = false;
    };
    // Fields in the other directories are found by counting: 2 bytes for the number of entries,
    // then 12 for each entry skipped. The thumbnail length is the third entry of IFD1, so its
    // value is at ifd1 + 2 + 24 + 8 = ifd1 + 34. This depends on the order in which the fixture
    // writes its entries.
    const Case cases[] = {
        {"IFD1 is IFD0", ifd0.NextLinkAt(), uint32_t(base.ifd0)},
        {"IFD1 far away", ifd0.NextLinkAt(), 0xFFFFFFF0u},
        {"Exif IFD is IFD0", exifEntry + 8, uint32_t(base.ifd0)},
        {"Exif IFD far away", exifEntry + 8, 0x7FFFFFFFu},
        {"GPS IFD is IFD0", gpsEntry + 8, uint32_t(base.ifd0)},
        {"GPS IFD is the Exif IFD", gpsEntry + 8, uint32_t(base.exifIfd)},
        {"thumbnail length huge", base.ifd1 + 2 + 2 * 12 + 8, 0xFFFFFFFFu},
        {"thumbnail offset huge", base.ifd1 + 2 + 1 * 12 + 8, 0xFFFFFFFFu},
        {"thumbnail over IFD0", base.ifd1 + 2 + 1 * 12 + 8, uint32_t(base.ifd0)},
        {"latitude count huge", base.gpsIfd + 2 + 2 * 12 + 4, 0xFFFFFFFFu, true},
        {"Exif IFD overlapping IFD0", exifEntry + 8, uint32_t(base.ifd0 + 2), true},
        {"maker note count huge", base.exifIfd + 2 + 1 * 12 + 4, 0x40000000u},
    };
    for (bool dropLocation : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (dropLocation ? " without location" : ""));
            std::vector<uint8_t> block = base.app1;
            put32(block, c.at, c.value);
            const std::vector<uint8_t> out = Edit(block, dropLocation);
            // An empty result has no directory to read, and Ifd0Of would throw on it, so the case
            // ends here.
            if (out.empty()) {
                EXPECT_TRUE(c.leftOut);
                continue;
            }
            ASSERT_FALSE(out.empty());
            ASSERT_LE(out.size(), block.size());
            EXPECT_EQ(Find(out, {0xFF, 0xD8, 0xFF}), std::string::npos);
            // The source is turned, so a 1 here shows that the orientation was still rewritten in
            // spite of the bad field.
            EXPECT_EQ(ExifOrientation(out.data(), out.size()), 1);
            EXPECT_EQ(NextLink(out), 0u);
            // IFD0 itself is never cleared, whatever else points at it.
            EXPECT_TRUE(Holds(out, base.values[0].first, base.values[0].second));
        }
    }

    // Every cut-off length and every flipped byte of a real block.
    for (size_t size = 0; size <= base.app1.size(); ++size) {
        // The copy has exactly the cut length, so a read past it leaves the vector's own elements
        // and does not land in the rest of the block.
        const std::vector<uint8_t> cut(base.app1.begin(), base.app1.begin() + ptrdiff_t(size));
        // The location is dropped for even lengths and kept for odd ones, which exercises both
        // ways without running every length twice.
        const std::vector<uint8_t> out = Edit(cut, size % 2 == 0);
        EXPECT_LE(out.size(), size);
        EXPECT_EQ(Find(out, {0xFF, 0xD8, 0xFF}), std::string::npos);
    }
    // Starts behind the identifier, so each change hits the TIFF data. An empty result is fine
    // here; what counts is that the output never grows and never shows the start of a JPEG.
    for (size_t at = kExifId; at < base.app1.size(); ++at) {
        std::vector<uint8_t> flipped = base.app1;
        flipped[at] ^= 0xA5;
        const std::vector<uint8_t> out = Edit(flipped, at % 2 == 0);
        EXPECT_LE(out.size(), flipped.size());
        EXPECT_EQ(Find(out, {0xFF, 0xD8, 0xFF}), std::string::npos);
    }
}

// XMP, IPTC and Photoshop's resources copied into IFD0 would carry, unedited,
// what their own blocks lose.
TEST(ExifEditing, CopiesOfOtherBlocksInIfd0Go)
{
    const std::vector<uint8_t> xmp = MakeXmp(" exif:GPSLatitude=\"51,30N\"");
    const std::vector<uint8_t> resources =
        MakePhotoshopBlock({PhotoshopResource(0x040C, PreviewJpeg(3)), PhotoshopResource(0x0404, IptcRecord("x"))});
    ExifFixture f;
    // Each extra entry is a tag and a type, then its bytes: type 1 is BYTE and 7 is UNDEFINED.
    f.ifd0Extra = {{{0x02BC, 1}, xmp}, {{0x8649, 7}, resources}, {{0x83BB, 7}, IptcRecord("Pier")}};
    const ExifBlock source = MakeExif(f);
    // These copies go even when the location is kept, since they are removed whole and not
    // searched for places.
    for (bool dropLocation : {false, true}) {
        const std::vector<uint8_t> out = Edit(source.app1, dropLocation);
        const Ifd ifd0 = Ifd0Of(out);
        for (uint16_t tag : {0x02BC, 0x8649, 0x83BB})
            EXPECT_EQ(ifd0.Find(tag), nullptr) << tag;
        EXPECT_NE(ifd0.Find(0x010F), nullptr);
        // Searching the whole block catches an edit that removes the entry but leaves the bytes it
        // pointed to.
        EXPECT_EQ(Find(out, {'G', 'P', 'S', 'L', 'a', 't'}), std::string::npos);
        EXPECT_EQ(Find(out, {0xFF, 0xD8, 0xFF}), std::string::npos);
        EXPECT_EQ(Find(out, {'P', 'i', 'e', 'r'}), std::string::npos);
    }
}

TEST(ExifEditing, CreditsMoveIfd0AndLeaveEveryOtherByteInItsPlace)
{
    // The length 10 takes in the closing NUL (9 characters + 1), as a TIFF ASCII count does.
    const std::string bob("Bob Jones", 10);
    for (bool bigEndian : {false, true}) {
        for (bool replace : {false, true}) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "MM" : "II") << (replace ? " replacing" : ""));
            ExifFixture f;
            f.bigEndian = bigEndian;
            f.orientation = 1;
            f.ifd0Extra = {{{0x013B, 2}, std::vector<uint8_t>(bob.begin(), bob.end())}};
            const ExifBlock source = MakeExif(f);
            const PhotoCredits credits {"Ann", "\xC2\xA9 Ann Smith", replace};
            // The same edit without credits is the yardstick: its length tells where the added
            // data may begin.
            const std::vector<uint8_t> without = ExifForOutput(source.app1.data(), source.app1.size(), false);
            const std::vector<uint8_t> out = ExifForOutput(source.app1.data(), source.app1.size(), false, {}, credits);
            ASSERT_GT(out.size(), without.size());

            const std::optional<TiffReader> tiff = TiffReader::FromExif(out.data(), out.size());
            ASSERT_TRUE(tiff);
            const Ifd ifd0 = Ifd0Of(out);
            // The larger directory does not fit in its old place, so it must start at or after the
            // end of the block as it would be without credits.
            EXPECT_GE(ifd0.at, without.size() - kExifId);
            // TIFF wants directories on even offsets.
            EXPECT_EQ(ifd0.at % 2, 0u);
            EXPECT_EQ(NextLink(out), 0u);
            // The old IFD0 is cleared; everything else is where its offsets say.
            EXPECT_TRUE(Holds(out, source.ifd0, std::vector<uint8_t>(2, 0)));
            for (const auto& [at, bytes] : source.values) {
                if (at != source.note.noteAt) {
                    EXPECT_TRUE(Holds(out, at, bytes)) << at;
                }
            }
            for (uint16_t tag : {0x010F, 0x8769, 0x8825})
                EXPECT_NE(ifd0.Find(tag), nullptr) << tag;
            // A new entry goes in the order of the tags (the fixture's own Artist is out of it).
            for (size_t i = 1; i + 1 < ifd0.entries.size(); ++i) {
                // The loop leaves out the first and the last entry, so both neighbours exist here.
                if (ifd0.entries[i].tag == 0x8298) {
                    EXPECT_LT(ifd0.entries[i - 1].tag, 0x8298);
                    EXPECT_GT(ifd0.entries[i + 1].tag, 0x8298);
                }
            }
            // Gives the text with its NUL, or "(none)" if the entry is missing, is not ASCII (type
            // 2) or points outside the block, so that a bad entry fails the comparison and is not
            // read.
            const auto text = [&](uint16_t tag) {
                const IfdEntry* e = ifd0.Find(tag);
                if (!e || e->type != 2 || !tiff->Has(e->ValueOffset(*tiff), e->count))
                    return std::string("(none)");
                return std::string(reinterpret_cast<const char*>(tiff->Data() + e->ValueOffset(*tiff)), e->count);
            };
            // "Ann" and its NUL fit in the entry itself.
            EXPECT_EQ(text(0x013B), replace ? std::string("Ann", 4) : bob);
            // The count is in bytes: 2 for the sign in UTF-8, 1 for the space, 9 for the name and
            // 1 for the NUL make 13. The source has no such entry, so it is added with or without
            // replacing.
            EXPECT_EQ(text(0x8298), std::string("\xC2\xA9 Ann Smith", 13));
            // A replaced text leaves no trace.
            const std::vector<uint8_t> bobBytes(bob.begin(), bob.end() - 1);
            // The search leaves out the NUL, so the letters alone are enough to give away a
            // leftover.
            EXPECT_EQ(Find(out, bobBytes) != std::string::npos, !replace);
        }
    }
}

TEST(ExifEditing, CreditsTheBlockHoldsAlreadyChangeNothing)
{
    const std::string bob("Bob", 4);
    ExifFixture f;
    f.ifd0Extra = {{{0x013B, 2}, std::vector<uint8_t>(bob.begin(), bob.end())}};
    const ExifBlock source = MakeExif(f);
    // Compared with the edit without credits and not with the source, because the thumbnail and
    // the turn are dealt with either way.
    EXPECT_EQ(ExifForOutput(source.app1.data(), source.app1.size(), false, {}, {"Ann", "", false}),
        ExifForOutput(source.app1.data(), source.app1.size(), false));

    // An empty text makes no entry, so the directory holds the artist alone; with both texts empty
    // there is no block at all.
    const std::vector<uint8_t> own = CreditsOnlyExif({"Ann Smith", "", false});
    const Ifd ifd0 = Ifd0Of(own);
    ASSERT_EQ(ifd0.entries.size(), 1u);
    EXPECT_EQ(ifd0.entries[0].tag, 0x013B);
    EXPECT_TRUE(CreditsOnlyExif({}).empty());
}

namespace {

// The picture's size as a block states it twice: in IFD0 (0x0100, 0x0101) and in the Exif IFD
// (0xA002, 0xA003). The type is kept as well, because a size may need a wider one.
struct StatedSize {
    uint32_t imageWidth, imageLength, pixelX, pixelY;
    uint16_t pixelXType;
};

// Dereferences every lookup unchecked, so it suits only blocks that hold both directories and all
// four entries. The block cut short below is therefore read by hand.
StatedSize SizeStated(const std::vector<uint8_t>& app1)
{
    const TiffReader tiff = *TiffReader::FromExif(app1.data(), app1.size());
    const Ifd ifd0 = *ReadIfd(tiff, tiff.FirstIfd());
    const Ifd exif = *ReadIfd(tiff, *ifd0.Find(tiff_tag::kExifIfd)->Number(tiff));
    return {*ifd0.Find(0x0100)->Number(tiff), *ifd0.Find(0x0101)->Number(tiff), *exif.Find(0xA002)->Number(tiff),
        *exif.Find(0xA003)->Number(tiff), exif.Find(0xA002)->type};
}

} // namespace

TEST(SetExifPictureSize, StatesTheNewSizeInBothDirectoriesInEitherByteOrder)
{
    for (const bool bigEndian : {false, true}) {
        std::vector<uint8_t> app1 = MakeSizedExif(bigEndian, 6000, 4000);
        const size_t size = app1.size();
        SetExifPictureSize(app1, 2048, 1365);
        const StatedSize stated = SizeStated(app1);
        EXPECT_EQ(stated.imageWidth, 2048u);
        EXPECT_EQ(stated.imageLength, 1365u);
        EXPECT_EQ(stated.pixelX, 2048u);
        EXPECT_EQ(stated.pixelY, 1365u);
        // 2048 fits in 16 bits, so the entry keeps its short type, and the block is edited without
        // changing its length.
        EXPECT_EQ(stated.pixelXType, tiff_type::kShort);
        EXPECT_EQ(app1.size(), size);
        EXPECT_EQ(ExifOrientation(app1.data(), app1.size()), 1);
    }
}

TEST(SetExifPictureSize, AShortTooSmallBecomesALongAndOtherBlocksStayAsTheyAre)
{
    std::vector<uint8_t> app1 = MakeSizedExif(false, 6000, 4000);
    // 70000 is above 65535, the most a short can hold. A long takes four bytes, which still fit in
    // the entry's own value field, so nothing has to move.
    SetExifPictureSize(app1, 70000, 9);
    const StatedSize stated = SizeStated(app1);
    EXPECT_EQ(stated.pixelX, 70000u);
    EXPECT_EQ(stated.pixelXType, tiff_type::kLong);
    EXPECT_EQ(stated.pixelY, 9u);

    std::vector<uint8_t> notExif = {'X', 'M', 'P', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<uint8_t> before = notExif;
    SetExifPictureSize(notExif, 10, 10);
    EXPECT_EQ(notExif, before);
    // A block cut short inside its Exif IFD: what lies inside is edited, nothing past it.
    std::vector<uint8_t> cut = MakeSizedExif(false, 6000, 4000);
    cut.resize(cut.size() - 10);
    SetExifPictureSize(cut, 10, 20);
    const TiffReader tiff = *TiffReader::FromExif(cut.data(), cut.size());
    // Read with ReadIfd directly, since an incomplete directory is expected here and its surviving
    // entries are wanted. The cut leaves 0xA002 whole and takes 0xA003 away.
    const Ifd exif = *ReadIfd(tiff, *Ifd0Of(cut).Find(tiff_tag::kExifIfd)->Number(tiff));
    EXPECT_EQ(*Ifd0Of(cut).Find(0x0100)->Number(tiff), 10u);
    EXPECT_EQ(*exif.Find(0xA002)->Number(tiff), 10u);
    EXPECT_EQ(exif.Find(0xA003), nullptr);
}
