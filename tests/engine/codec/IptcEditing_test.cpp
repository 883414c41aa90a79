#include "engine/codec/IptcEditing.h"

#include "tests/support/MetadataFixtures.h"

#include <gtest/gtest.h>

using namespace vellumark;
using namespace vellumark::test;

namespace {

std::vector<uint8_t> Edit(const std::vector<uint8_t>& app13) { return IptcForOutput(app13.data(), app13.size()); }

} // namespace

TEST(IptcEditing, OnlyTheIptcRecordAndItsDigestGoOn)
{
    const std::vector<uint8_t> record = PhotoshopResource(0x0404, IptcRecord("Sunset over the pier"));
    const std::vector<uint8_t> oddRecord = PhotoshopResource(0x0404, IptcRecord("Piers"));
    const std::vector<uint8_t> digest = PhotoshopResource(0x0425, std::vector<uint8_t>(16, 0xAB));
    const std::vector<uint8_t> thumbnail = PhotoshopResource(0x040C, std::vector<uint8_t>(301, 0xD8));
    const std::vector<uint8_t> resolution = PhotoshopResource(0x03ED, std::vector<uint8_t>(16, 1));
    // A resource with a name: its length byte and three letters, even already.
    std::vector<uint8_t> named = record;
    named[6] = 3;
    named[7] = 'c';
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
        EXPECT_EQ(out, c.kept.empty() ? std::vector<uint8_t> {} : MakePhotoshopBlock(c.kept));
    }
}

TEST(IptcEditing, DamagedResourcesEndTheReading)
{
    const std::vector<uint8_t> record = PhotoshopResource(0x0404, IptcRecord("Piers"));
    std::vector<uint8_t> tooLong = PhotoshopResource(0x040C, std::vector<uint8_t>(20, 0));
    tooLong[11] = 0x7F; // a size beyond the block
    std::vector<uint8_t> unsigned8bim = record;
    unsigned8bim[0] = 'X';

    EXPECT_EQ(Edit(MakePhotoshopBlock({record, tooLong})), MakePhotoshopBlock({record}));
    EXPECT_EQ(Edit(MakePhotoshopBlock({tooLong, record})), std::vector<uint8_t> {});
    EXPECT_EQ(Edit(MakePhotoshopBlock({unsigned8bim})), std::vector<uint8_t> {});

    // The last resource's padding may be missing.
    std::vector<uint8_t> unpadded = MakePhotoshopBlock({record});
    unpadded.pop_back();
    ASSERT_EQ(IptcRecord("Piers").size() % 2, 1u);
    EXPECT_EQ(Edit(unpadded), unpadded);

    // Every cut-off length stays inside the block.
    const std::vector<uint8_t> block = MakePhotoshopBlock({record, PhotoshopResource(0x0425, {1, 2, 3})});
    for (size_t size = 0; size <= block.size(); ++size) {
        const std::vector<uint8_t> cut(block.begin(), block.begin() + ptrdiff_t(size));
        EXPECT_LE(Edit(cut).size(), size);
    }
    EXPECT_EQ(Edit({'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p'}), std::vector<uint8_t> {});
}

TEST(IptcEditing, WithoutTheLocationThePlaceDatasetsAndTheStaleDigestGo)
{
    auto dataSet = [](uint8_t number, const std::string& text) {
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
    record.insert(record.end(), extended.begin(), extended.end());
    const std::vector<uint8_t> digest = PhotoshopResource(0x0425, std::vector<uint8_t>(16, 0xAB));
    const std::vector<uint8_t> block = MakePhotoshopBlock({PhotoshopResource(0x0404, record), digest});

    EXPECT_EQ(IptcForOutput(block.data(), block.size(), false), block);
    EXPECT_EQ(IptcForOutput(block.data(), block.size(), true), MakePhotoshopBlock({PhotoshopResource(0x0404, kept)}));
    // Nothing to drop: the record and its digest stay as they are.
    const std::vector<uint8_t> plain = MakePhotoshopBlock({digest, PhotoshopResource(0x0404, kept)});
    EXPECT_EQ(IptcForOutput(plain.data(), plain.size(), true), plain);
    // A record that does not read to its end may name the place anywhere.
    std::vector<uint8_t> broken = kept;
    broken.push_back(0x1C);
    const std::vector<uint8_t> damaged = MakePhotoshopBlock({PhotoshopResource(0x0404, broken), digest});
    EXPECT_EQ(IptcForOutput(damaged.data(), damaged.size(), true), std::vector<uint8_t> {});
    EXPECT_EQ(IptcForOutput(damaged.data(), damaged.size(), false), damaged);
}
