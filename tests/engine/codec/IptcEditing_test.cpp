/*
 * Feeds small hand-built Photoshop resource blocks to the IPTC filter and compares the result byte
 * for byte, or by size where the input is cut short. Fixture helpers wrap an IPTC record in a
 * resource and resources in a block, so the expected output is built by the same helpers as the
 * input. The tests move from choosing resources, through damaged input and removal of place names,
 * to inserting credits. One rule runs through them: the digest resource survives only beside a
 * record that was not changed.
 */
#include "engine/codec/IptcEditing.h"

#include "tests/support/MetadataFixtures.h"

#include <gtest/gtest.h>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// Passes only the block, so location removal and credits stay at the function's defaults.
std::vector<uint8_t> Edit(const std::vector<uint8_t>& app13) { return IptcForOutput(app13.data(), app13.size()); }

} // namespace

TEST(IptcEditing, OnlyTheIptcRecordAndItsDigestGoOn)
{
    // The two captions give records of even and odd size; the odd one needs a padding byte after
    // its data, which must come out again.
    const std::vector<uint8_t> record = PhotoshopResource(0x0404, IptcRecord("Sunset over the pier"));
    const std::vector<uint8_t> oddRecord = PhotoshopResource(0x0404, IptcRecord("Piers"));
    const std::vector<uint8_t> digest = PhotoshopResource(0x0425, std::vector<uint8_t>(16, 0xAB));
    const std::vector<uint8_t> thumbnail = PhotoshopResource(0x040C, std::vector<uint8_t>(301, 0xD8));
    const std::vector<uint8_t> resolution = PhotoshopResource(0x03ED, std::vector<uint8_t>(16, 1));
    // A resource with a name: its length byte and three letters, even already.
    std::vector<uint8_t> named = record;
    named[6] = 3;
    named[7] = 'c';
    // Bytes 6 and 7 held the empty name and its padding. The 'c' has taken the padding's place, so
    // inserting two letters moves the size field and data back by two.
    named.insert(named.begin() + 8, {'a', 'p'});

    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> resources;
        std::vector<std::vector<uint8_t>> kept; // empty: no block at all
    };
    const Case cases[] = {
        {"record alone", {record}, {record}},
        {"record of odd size", {oddRecord}, {oddRecord}},
        {"named record", {named}, {named}},
        {"Photoshop's own resources", {resolution, record, thumbnail, digest}, {record, digest}},
        {"no record", {resolution, thumbnail, digest}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> out = Edit(MakePhotoshopBlock(c.resources));
        // A digest without a record is dropped too, and the result is then an empty vector, not a
        // bare block header.
        EXPECT_EQ(out, c.kept.empty() ? std::vector<uint8_t> {} : MakePhotoshopBlock(c.kept));
    }
}

TEST(IptcEditing, DamagedResourcesEndTheReading)
{
    const std::vector<uint8_t> record = PhotoshopResource(0x0404, IptcRecord("Piers"));
    std::vector<uint8_t> tooLong = PhotoshopResource(0x040C, std::vector<uint8_t>(20, 0));
    // The size is big-endian in bytes 8 to 11, after the signature, the id and the empty name.
    // Changing its last byte turns 20 into 127.
    tooLong[11] = 0x7F; // a size beyond the block
    std::vector<uint8_t> unsigned8bim = record;
    unsigned8bim[0] = 'X';

    // What was read before the damage is kept. With the damaged resource first, the good record
    // behind it is not reached.
    EXPECT_EQ(Edit(MakePhotoshopBlock({record, tooLong})), MakePhotoshopBlock({record}));
    EXPECT_EQ(Edit(MakePhotoshopBlock({tooLong, record})), std::vector<uint8_t> {});
    EXPECT_EQ(Edit(MakePhotoshopBlock({unsigned8bim})), std::vector<uint8_t> {});

    // The last resource's padding may be missing.
    std::vector<uint8_t> unpadded = MakePhotoshopBlock({record});
    unpadded.pop_back();
    // Guards the fixture: with an even record, pop_back would have removed data instead of
    // padding.
    ASSERT_EQ(IptcRecord("Piers").size() % 2, 1u);
    // The output has no padding added, so it equals the shortened input.
    EXPECT_EQ(Edit(unpadded), unpadded);

    // Every cut-off length stays inside the block.
    const std::vector<uint8_t> block = MakePhotoshopBlock({record, PhotoshopResource(0x0425, {1, 2, 3})});
    for (size_t size = 0; size <= block.size(); ++size) {
        const std::vector<uint8_t> cut(block.begin(), block.begin() + ptrdiff_t(size));
        EXPECT_LE(Edit(cut).size(), size);
    }
    // The block's signature itself is cut short here.
    EXPECT_EQ(Edit({'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p'}), std::vector<uint8_t> {});
}

TEST(IptcEditing, WithoutTheLocationThePlaceDatasetsAndTheStaleDigestGo)
{
    auto dataSet = [](uint8_t number, const std::string& text) {
        // Tag marker, record 2, dataset number, then a big-endian length. This form holds lengths
        // up to 32767, since the high bit marks the extended form.
        std::vector<uint8_t> d = {0x1C, 0x02, number, uint8_t(text.size() >> 8), uint8_t(text.size())};
        for (char c : text)
            d.push_back(uint8_t(c));
        return d;
    };
    std::vector<uint8_t> record = IptcRecord("Pier at dusk");
    const std::vector<uint8_t> kept = record;
    for (const auto& [number, text] : std::vector<std::pair<uint8_t, std::string>> {{90, "Brighton"}, {92, "West Pier"},
             {95, "East Sussex"}, {100, "GBR"}, {101, "United Kingdom"}, {26, "GB-BNH"}, {27, "Seafront"}})
        for (uint8_t b : dataSet(number, text))
            record.push_back(b);
    // The extended length form: the high bit, then two length bytes.
    const std::vector<uint8_t> extended = {0x1C, 0x02, 90, 0x80, 0x02, 0x00, 0x03, 'H', 'o', 'v'};
    // Read as a plain length, 0x8002 would be 32770 and run past the record's end; read as the
    // extended form, it announces two length bytes that give 3.
    record.insert(record.end(), extended.begin(), extended.end());
    const std::vector<uint8_t> digest = PhotoshopResource(0x0425, std::vector<uint8_t>(16, 0xAB));
    const std::vector<uint8_t> block = MakePhotoshopBlock({PhotoshopResource(0x0404, record), digest});

    EXPECT_EQ(IptcForOutput(block.data(), block.size(), false), block);
    // Removing datasets changes the record, so a digest computed over the old bytes would no
    // longer match and is left out.
    EXPECT_EQ(IptcForOutput(block.data(), block.size(), true), MakePhotoshopBlock({PhotoshopResource(0x0404, kept)}));
    // Nothing to drop: the record and its digest stay as they are.
    const std::vector<uint8_t> plain = MakePhotoshopBlock({digest, PhotoshopResource(0x0404, kept)});
    // The digest stands before the record here, so this also checks that the resources keep their
    // order.
    EXPECT_EQ(IptcForOutput(plain.data(), plain.size(), true), plain);
    // A record that does not read to its end may name the place anywhere.
    std::vector<uint8_t> broken = kept;
    // A lone tag marker, with no record number, dataset number or length after it.
    broken.push_back(0x1C);
    const std::vector<uint8_t> damaged = MakePhotoshopBlock({PhotoshopResource(0x0404, broken), digest});
    // When the location must go, an unreadable record is dropped whole and its digest with it;
    // otherwise the same bytes pass through unchanged.
    EXPECT_EQ(IptcForOutput(damaged.data(), damaged.size(), true), std::vector<uint8_t> {});
    EXPECT_EQ(IptcForOutput(damaged.data(), damaged.size(), false), damaged);
}

namespace {

// Unlike the lambda above, this takes the record number too, because the character set belongs to
// record 1.
std::vector<uint8_t> Dataset(uint8_t record, uint8_t number, const std::string& text)
{
    const std::string header = {'\x1C', char(record), char(number), char(text.size() >> 8), char(text.size())};
    const std::string whole = header + text;
    return std::vector<uint8_t>(whole.begin(), whole.end());
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

TEST(IptcEditing, CreditsGoInOrderWithTheCharacterSetTheyNeed)
{
    // The explicit length is needed because the text starts with a zero byte, which would end a
    // plain C string.
    const std::vector<uint8_t> version = Dataset(2, 0, std::string("\0\x04", 2));
    const std::vector<uint8_t> caption = Dataset(2, 120, "Pier");
    // ESC % G is the ISO 2022 sequence that announces UTF-8.
    const std::vector<uint8_t> utf8 = Dataset(1, 90, "\x1B%G");
    const std::vector<uint8_t> digest = PhotoshopResource(0x0425, std::vector<uint8_t>(16, 0xAB));
    const std::string ann = "Ann";
    const std::string notice = "\xC2\xA9 Ann";
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        PhotoCredits credits;
        std::vector<uint8_t> expected; // the record as the output has it
    };
    // New datasets go in by number: 80 and 116 land between 0 and 120, and the character set of
    // record 1 precedes record 2. In the last case 31 letters and a two-byte sign make 33 bytes
    // against a limit of 32. Cutting at 32 would split the sign, so 31 letters remain, and being
    // ASCII they need no character set.
    const Case cases[] = {
        {"ASCII needs no character set", Joined({version, caption}), {ann, "", false},
            Joined({version, Dataset(2, 80, ann), caption})},
        {"UTF-8 is said so", Joined({version, caption}), {"", notice, false},
            Joined({utf8, version, Dataset(2, 116, notice), caption})},
        {"own by-line kept", Joined({version, Dataset(2, 80, "Bob"), caption}), {ann, "", false},
            Joined({version, Dataset(2, 80, "Bob"), caption})},
        {"every own by-line replaced", Joined({version, Dataset(2, 80, "Bob"), Dataset(2, 80, "Cy"), caption}),
            {ann, "", true}, Joined({version, Dataset(2, 80, ann), caption})},
        {"blank by-line counts as none", Joined({version, Dataset(2, 80, "  "), caption}), {ann, "", false},
            Joined({version, Dataset(2, 80, ann), caption})},
        // Latin-1 text: a UTF-8 character set would misname it, so the new
        // text that needs one stays out; ASCII still goes in.
        {"another character set's text", Joined({version, Dataset(2, 120, "Caf\xE9")}), {ann, notice, false},
            Joined({version, Dataset(2, 80, ann), Dataset(2, 120, "Caf\xE9")})},
        {"cut to the standard's length at a character's end", version, {std::string(31, 'a') + "\xC2\xA9", "", false},
            Joined({version, Dataset(2, 80, std::string(31, 'a'))})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> block = MakePhotoshopBlock({PhotoshopResource(0x0404, c.record), digest});
        const std::vector<uint8_t> out = IptcForOutput(block.data(), block.size(), false, c.credits);
        // Only the kept by-line leaves the record as it was, and there the digest must stay as
        // well.
        const bool changed = c.expected != c.record;
        EXPECT_EQ(out, changed ? MakePhotoshopBlock({PhotoshopResource(0x0404, c.expected)}) : block);
    }

    // With no source block, the version datasets of both records are written along with the
    // credits.
    const std::vector<uint8_t> own = CreditsOnlyIptc({ann, notice, false});
    EXPECT_EQ(own,
        MakePhotoshopBlock({PhotoshopResource(0x0404,
            Joined({Dataset(1, 0, std::string("\0\x04", 2)), utf8, version, Dataset(2, 80, ann),
                Dataset(2, 116, notice)}))}));
    // A block without a record gets one.
    const std::vector<uint8_t> noRecord = MakePhotoshopBlock({digest});
    // The old digest does not go on beside the new record, so the result equals the block made
    // from credits alone.
    EXPECT_EQ(IptcForOutput(noRecord.data(), noRecord.size(), false, {ann, notice, false}), own);
    EXPECT_TRUE(CreditsOnlyIptc({}).empty());
}
