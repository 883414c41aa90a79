#include "engine/codec/HeifDeclaredSizes.h"

#include "engine/codec/PhotoReading.h"
#include "tests/support/ExpectThrowMessage.h"

#include <gtest/gtest.h>

#include <string>

using namespace vellumark;

namespace {

using Bytes = std::string;

Bytes Be(uint64_t value, int count)
{
    Bytes out;
    // Bytes beyond the value's eight are zero (a shift by 64 or more is undefined).
    for (int i = count - 1; i >= 0; --i)
        out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
    return out;
}

Bytes Box(const char* type, const Bytes& payload) { return Be(8 + payload.size(), 4) + type + payload; }
Bytes FullBox(const char* type, int version, uint32_t flags, const Bytes& payload)
{
    return Box(type, Be(version, 1) + Be(flags, 3) + payload);
}

// How the made file stores its canvas item.
struct Layout {
    const char* type = "grid"; // or "iovl"
    bool wideFields = false; // 32-bit output sizes
    bool inIdat = true; // construction method 1, else a file offset
    bool split = false; // the data in two extents
    bool wideAssociations = false;
    bool pastIdat = false; // in idat, its first byte the box's last, the rest after the meta box
};

Bytes CanvasData(const Layout& layout, uint32_t width, uint32_t height)
{
    const int field = layout.wideFields ? 4 : 2;
    Bytes data = Be(0, 1) + Be(layout.wideFields ? 1 : 0, 1);
    data += std::string(layout.type) == "iovl" ? Be(0xFFFF, 2) + Be(0, 2) + Be(0, 2) + Be(0xFFFF, 2) : Be(0, 2);
    return data + Be(width, field) + Be(height, field);
}

// A HEIF whose primary item is a grid or overlay of one 64 x 64 tile,
// declaring a canvas of width x height.
Bytes MadeHeif(const Layout& layout, uint32_t width, uint32_t height)
{
    const Bytes ftyp = Box("ftyp", Bytes("heic") + Be(0, 4) + "mif1heic");
    const Bytes canvas = CanvasData(layout, width, height);
    const Bytes hdlr = FullBox("hdlr", 0, 0, Be(0, 4) + "pict" + Be(0, 12) + Bytes(1, '\0'));
    const Bytes pitm = FullBox("pitm", 0, 0, Be(1, 2));
    const Bytes infe1 = FullBox("infe", 2, 0, Be(1, 2) + Be(0, 2) + layout.type + Bytes(1, '\0'));
    const Bytes infe2 = FullBox("infe", 2, 0, Be(2, 2) + Be(0, 2) + "hvc1" + Bytes(1, '\0'));
    const Bytes iinf = FullBox("iinf", 0, 0, Be(2, 2) + infe1 + infe2);
    const Bytes iref = FullBox("iref", 0, 0, Box("dimg", Be(1, 2) + Be(1, 2) + Be(2, 2)));
    const Bytes ispe = FullBox("ispe", 0, 0, Be(64, 4) + Be(64, 4));
    // An HEVC configuration with no parameter sets: enough for libheif to
    // read the file, not to decode the tile.
    const Bytes hvcC = Box("hvcC", Be(1, 1) + Bytes(21, '\0') + Be(0, 1));
    const auto index = [&](int property) {
        return layout.wideAssociations ? Be(0x8000 | property, 2) : Be(0x80 | property, 1);
    };
    const Bytes ipma = FullBox("ipma", 0, layout.wideAssociations ? 1 : 0,
        Be(2, 4) + Be(1, 2) + Be(1, 1) + index(1) + Be(2, 2) + Be(2, 1) + index(1) + index(2));
    const Bytes iprp = Box("iprp", Box("ipco", ispe + hvcC) + ipma);
    // The tile's few bytes follow the canvas data in idat, or come first
    // when the canvas data runs on past the box.
    const Bytes idat =
        Box("idat", layout.pastIdat ? "tile" + canvas.substr(0, 1) : (layout.inIdat ? canvas : Bytes()) + "tile");
    const uint64_t tileAt = layout.inIdat && !layout.pastIdat ? canvas.size() : 0;
    const uint64_t canvasAt = layout.pastIdat ? 4 : 0;
    // The iloc's fields have a fixed width, so the file offset of the data
    // after the meta box is known before it is written.
    const auto iloc = [&](uint64_t offset) {
        const Bytes extents = layout.split
            ? Be(2, 2) + Be(offset, 4) + Be(3, 4) + Be(offset + 3, 4) + Be(canvas.size() - 3, 4)
            : Be(1, 2) + Be(offset, 4) + Be(canvas.size(), 4);
        return FullBox("iloc", 1, 0,
            Be(0x44, 1) + Be(0, 1) + Be(2, 2) + Be(1, 2) + Be(layout.inIdat ? 1 : 0, 2) + Be(0, 2) + extents +
                Be(2, 2) + Be(1, 2) + Be(0, 2) + Be(1, 2) + Be(tileAt, 4) + Be(4, 4));
    };
    const auto meta = [&](uint64_t offset) {
        return FullBox("meta", 0, 0, hdlr + pitm + iinf + iref + iprp + iloc(offset) + idat);
    };
    if (layout.pastIdat)
        return ftyp + meta(canvasAt) + canvas.substr(1);
    if (layout.inIdat)
        return ftyp + meta(0);
    const uint64_t mdatData = ftyp.size() + meta(0).size() + 8;
    return ftyp + meta(mdatData) + Box("mdat", canvas);
}

std::vector<HeifDeclaredSize> SizesOf(const Bytes& file)
{
    return HeifDeclaredSizes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

} // namespace

TEST(HeifDeclaredSizes, EveryCanvasAndTileSizeIsFound)
{
    struct Case {
        const char* name;
        Layout layout;
    };
    for (const Case& c :
        {Case {"grid in idat", {}}, Case {"grid, 32-bit sizes", {"grid", true}}, Case {"overlay", {"iovl"}},
            Case {"overlay, 32-bit sizes", {"iovl", true}}, Case {"grid at a file offset", {"grid", false, false}},
            Case {"grid in two extents", {"grid", false, true, true}},
            Case {"16-bit property associations", {"grid", false, true, false, true}},
            // libheif reads an idat extent on past the box, up to the file's end.
            Case {"grid data past the idat box", {"grid", false, true, false, false, true}}}) {
        SCOPED_TRACE(c.name);
        const std::vector<HeifDeclaredSize> sizes = SizesOf(MadeHeif(c.layout, 20000, 30000));
        ASSERT_EQ(sizes.size(), 3u);
        // Both items' ispe, then the canvas.
        EXPECT_EQ(sizes[0].width, 64u);
        EXPECT_EQ(sizes[1].height, 64u);
        EXPECT_EQ(sizes[2].width, 20000u);
        EXPECT_EQ(sizes[2].height, 30000u);
    }
}

TEST(HeifDeclaredSizes, BoxesThatDoNotReadWholeArePassedOver)
{
    const Bytes whole = MadeHeif({}, 20000, 30000);
    for (size_t keep = 0; keep < whole.size(); ++keep) {
        // Every cut leaves at most what was declared, and never reads past it.
        const Bytes cut = whole.substr(0, keep);
        EXPECT_LE(SizesOf(cut).size(), 3u);
    }
    EXPECT_TRUE(SizesOf("not a HEIF at all").empty());
}

TEST(HeifDeclaredSizes, AGridLargerThanItsIspeIsRefusedBeforeDecoding)
{
    const Bytes file = MadeHeif({}, 20000, 20000);
    EXPECT_THROW_MESSAGE((void)ReadHeifPhoto(reinterpret_cast<const uint8_t*>(file.data()), file.size()), EPhotoFile,
        "HEIF error: the picture is too large: 20000 x 20000 pixels (the limit is 268 megapixels)");
}
