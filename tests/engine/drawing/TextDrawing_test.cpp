/*
 * Draws text with TextRenderer into small in-memory bitmaps and compares the pixels with what
 * Measure and CellMetricsFor report. The helpers build attributes, paint backgrounds and reduce a
 * picture to the box of its changed pixels or the count of one colour, so a test states where ink
 * may lie instead of comparing with stored images. Draw and Measure must get the same attributes
 * and text for these checks to hold. The expected figures rest on DejaVu Sans being the face
 * found.
 */
#include "engine/drawing/TextDrawing.h"

#include "engine/drawing/FontMetrics.h"
#include "engine/drawing/FontResolver.h"
#include "engine/drawing/GlyphPainter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace vellumark {
namespace {

// DejaVu Sans: 2048 units per em, Windows ascent 1901, descent 483, capital
// letters 1493 high.
constexpr DesignMetrics kDejaVuSans {2048, 1901, 483};
constexpr double kDejaVuCapHeight = 1493.0 / 2048.0;

// Colours hold red in the low byte, green in the middle and blue in the high one, so 0x0000FF is
// red and 0xFF0000 would be blue.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

// A positive height is the em in pixels, a negative one the whole cell from ascent to descent. For
// DejaVu Sans 16 gives an em of 16, while -16 gives 16 * 2048 / (1901 + 483) = 13.7, about 14.
TextAttributes Attributes(int32_t pixelHeight, uint32_t textColor = kBlack)
{
    TextAttributes a;
    a.FontName = "DejaVu Sans";
    a.PixelHeight = pixelHeight;
    a.TextColor = textColor;
    return a;
}

std::vector<uint8_t> Pixels(const Bitmap& b)
{
    return std::vector<uint8_t>(b.Bits(), b.Bits() + b.Stride() * b.Height());
}

void Fill(Bitmap& b, uint32_t color)
{
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            uint8_t* p = b.Row(y) + x * 3;
            p[0] = color & 0xFF;
            p[1] = (color >> 8) & 0xFF;
            p[2] = (color >> 16) & 0xFF;
        }
}

struct InkBox {
    // The sides start inverted, so the first pixel added sets all four. When no pixel differs they
    // keep these values, and a count of 0 is what marks the box as empty.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1; // inclusive
    int count = 0;
};

// Pixels that differ from the background colour.
InkBox InkedBox(const Bitmap& b, uint32_t background)
{
    InkBox box;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.PixelColor(x, y) != background) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

int CountColor(const Bitmap& b, uint32_t color)
{
    int count = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            count += b.PixelColor(x, y) == color;
    return count;
}

// A picture indexed into 236 gray levels, as a grayscale source decodes.
Bitmap GrayIndexed(int width, int height, uint8_t fillIndex)
{
    Bitmap b;
    b.Reset(width, height, PixelLayout::Indexed8);
    std::vector<PaletteEntry> palette;
    for (int i = 0; i < 236; ++i) {
        // Spreads 236 indices over 0 to 255; adding 117, about half of 235, rounds to nearest.
        // Index 0 gives 0, index 78 gives 20007 / 235 = 85 and index 235 gives 60042 / 235 = 255.
        const uint8_t g = static_cast<uint8_t>((i * 255 + 117) / 235);
        palette.push_back({g, g, g});
    }
    b.SetPalette(palette);
    for (int y = 0; y < height; ++y)
        std::memset(b.Row(y), fillIndex, width);
    return b;
}

// --- Pixel heights and the cell ---

TEST(PixelHeightForPoints, PointsTimesResolutionOver72HalvesAwayFromZero)
{
    // The result is points * ppi / 72: 10 at 96 is 13.33 and gives 13, 8 at 96 is 10.67 and gives
    // 11. At 108 odd sizes land on halves, so 1 is 1.5 and gives 2, and -5 is -7.5 and gives -8.
    // The two extreme sizes no longer fit 32 bits once scaled and come back as the limit itself.
    struct Case {
        int32_t points;
        int ppi;
        int32_t pixels;
    } cases[] = {
        {12, 96, 16},
        {10, 96, 13},
        {-12, 96, -16},
        {-10, 96, -13},
        {8, 96, 11},
        {0, 96, 0},
        {12, 72, 12},
        {12, 120, 20},
        {10, 120, 17},
        {9, 144, 18},
        {1, 108, 2},
        {-1, 108, -2},
        {5, 108, 8},
        {-5, 108, -8}, // exact halves
        {7, 96, 9},
        {INT32_MAX, 96, INT32_MAX},
        {INT32_MIN, 96, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelHeightForPoints(c.points, c.ppi), c.pixels) << c.points << " pt at " << c.ppi;
}

TEST(TextRendererMeasure, CellOfTheInstalledFace)
{
    TextRenderer renderer;
    // CellMetricsFor works from the design figures passed to it, so comparing it with Measure ties
    // the installed font file to kDejaVuSans for both signs and for zero.
    for (int32_t height : {-12, -16, -40, 16, 13, 0}) {
        const TextExtent e = renderer.Measure(Attributes(height), "Vellumark");
        const CellMetrics expected = CellMetricsFor(height, kDejaVuSans);
        EXPECT_EQ(e.ascent, expected.ascent) << height;
        EXPECT_EQ(e.descent, expected.descent) << height;
        EXPECT_GT(e.advanceWidth, 0);
        if (height < 0) {
            EXPECT_EQ(e.ascent + e.descent, -height);
        }
    }
    const TextExtent empty = renderer.Measure(Attributes(16), "");
    EXPECT_EQ(empty.advanceWidth, 0);
    // Empty text has no width but keeps the font's cell: 16 * 1901 / 2048 = 14.8, rounded to 15.
    EXPECT_EQ(empty.ascent, 15);
}

// --- Placement ---

TEST(TextRendererDraw, CapitalSitsOnTheBaselineAtCapHeight)
{
    struct Case {
        int32_t pixelHeight;
        double em;
    } cases[] = {{16, 16}, {32, 32}, {-16, 14}, {150, 150}};
    for (const Case& c : cases) {
        Bitmap b;
        b.ResetWhite(300, 260);
        TextRenderer renderer;
        const int x = 10, y = 20;
        renderer.Draw(b, Attributes(c.pixelHeight), x, y, "H");
        const int ascent = renderer.Measure(Attributes(c.pixelHeight), "H").ascent;
        // The baseline is the row just under the letter, hence the - 1 for the last inked row. For
        // height 32 the ascent is 30, the baseline row 50 and the cap height 23.3, so the top is
        // expected near 26.7.
        const int baseline = y + ascent;
        const InkBox ink = InkedBox(b, kWhite);
        ASSERT_GT(ink.count, 0) << c.pixelHeight;
        EXPECT_EQ(ink.bottom, baseline - 1) << c.pixelHeight;
        EXPECT_NEAR(ink.top, baseline - kDejaVuCapHeight * c.em, 1.0) << c.pixelHeight;
        // H has a small left side bearing: ink starts just right of the anchor.
        EXPECT_GE(ink.left, x) << c.pixelHeight;
        EXPECT_LE(ink.left, x + c.em * 0.15 + 1) << c.pixelHeight;
        // Stems wider than a pixel hold pixels of the text colour itself.
        if (c.em >= 16) {
            EXPECT_GT(CountColor(b, kBlack), 0) << c.pixelHeight;
        }
    }
}

TEST(TextRendererDraw, ControlCharactersStayOnOneLine)
{
    Bitmap b;
    b.ResetWhite(300, 100);
    TextRenderer renderer;
    renderer.Draw(b, Attributes(20), 5, 10, "A\nB\tC\r\nD");
    const TextExtent e = renderer.Measure(Attributes(20), "A\nB\tC\r\nD");
    const InkBox ink = InkedBox(b, kWhite);
    EXPECT_GE(ink.top, 10);
    EXPECT_LT(ink.bottom, 10 + e.ascent + e.descent);
    // Text cut at the first control character would show just the A, which ends well before half
    // the width of ABCD.
    EXPECT_GT(ink.right, 5 + renderer.Measure(Attributes(20), "ABCD").advanceWidth / 2);
}

TEST(TextRendererDraw, InvalidUtf8IsDrawnNotRefused)
{
    Bitmap b;
    b.ResetWhite(200, 40);
    TextRenderer renderer;
    // The bytes ff and fe occur nowhere in UTF-8, c3 lacks its continuation byte because (
    // follows, and e2 82 is a three-byte sequence cut short by the space.
    const std::string bad = "ab\xff\xfe\xc3(\xe2\x82 end";
    EXPECT_NO_THROW(renderer.Draw(b, Attributes(16), 2, 2, bad));
    EXPECT_GT(InkedBox(b, kWhite).count, 0);
    EXPECT_GT(
        renderer.Measure(Attributes(16), bad).advanceWidth, renderer.Measure(Attributes(16), "ab end").advanceWidth);
}

// --- Box modes ---

TEST(TextRendererDraw, OpaqueBoxCoversTheCellExactly)
{
    for (int32_t height : {16, -16, -31}) {
        Bitmap b;
        b.ResetWhite(200, 80);
        TextRenderer renderer;
        TextAttributes a = Attributes(height);
        a.Opaque = true;
        a.BoxColor = kGreen;
        const int x = 7, y = 9;
        renderer.Draw(b, a, x, y, "Hi, g");
        const TextExtent e = renderer.Measure(a, "Hi, g");
        const InkBox changed = InkedBox(b, kWhite);
        EXPECT_EQ(changed.left, x) << height;
        EXPECT_EQ(changed.top, y) << height;
        EXPECT_EQ(changed.right, x + e.advanceWidth - 1) << height;
        EXPECT_EQ(changed.bottom, y + e.ascent + e.descent - 1) << height;
        // The count equals the area of the rectangle, so no pixel inside stayed white; the four
        // sides alone would not show a hole.
        EXPECT_EQ(changed.count, e.advanceWidth * (e.ascent + e.descent)) << height;
        EXPECT_EQ(b.PixelColor(x, y), kGreen);
        EXPECT_EQ(b.PixelColor(x + e.advanceWidth - 1, y + e.ascent + e.descent - 1), kGreen);
    }
}

TEST(TextRendererDraw, TransparentModeKeepsThePictureBetweenGlyphs)
{
    Bitmap b;
    b.ResetWhite(200, 60);
    const uint32_t background = 0x336699;
    Fill(b, background);
    TextRenderer renderer;
    TextAttributes a = Attributes(24, kRed);
    renderer.Draw(b, a, 4, 4, "I I");
    const TextExtent e = renderer.Measure(a, "I I");
    const InkBox ink = InkedBox(b, background);
    ASSERT_GT(ink.count, 0);
    // Two stems with a gap: most of the cell keeps the picture.
    EXPECT_LT(ink.count, e.advanceWidth * (e.ascent + e.descent) / 3);
    EXPECT_EQ(b.PixelColor(4, 4), background);
    EXPECT_EQ(b.PixelColor(4 + e.advanceWidth / 2, 4 + e.ascent - 5), background);
    // Edge pixels mix the text colour with the picture.
    std::set<uint32_t> colors;
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x)
            colors.insert(b.PixelColor(x, y));
    EXPECT_TRUE(colors.count(kRed));
    // The ink box takes in background pixels too, so background and pure red make two colours; a
    // third has to be a blend.
    EXPECT_GT(colors.size(), 2u);
}

TEST(TextRendererDraw, EmptyTextChangesNothingEvenWithABox)
{
    Bitmap b;
    b.ResetWhite(50, 30);
    const auto before = Pixels(b);
    TextRenderer renderer;
    TextAttributes a = Attributes(16);
    a.Opaque = true;
    renderer.Draw(b, a, 5, 5, "");
    EXPECT_EQ(Pixels(b), before);

    Bitmap none;
    EXPECT_NO_THROW(renderer.Draw(none, a, 0, 0, "text"));
    EXPECT_TRUE(none.Empty());
}

// --- Edges ---

TEST(TextRendererDraw, TextWhollyOffThePictureIsNoError)
{
    // Anchors at the 32-bit limits overflow when the text's width or height is added in 32 bits.
    // 64 and 48 are the first column and row outside the 64 by 48 picture, and -2000 lies further
    // out than the text is long or high.
    const std::pair<int32_t, int32_t> anchors[] = {
        {INT32_MIN, INT32_MIN},
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, 10},
        {INT32_MAX, 10},
        {10, INT32_MIN},
        {10, INT32_MAX},
        {-2000, 10},
        {64, 10},
        {10, -2000},
        {10, 48},
        {INT32_MAX - 5, 0},
        {INT32_MIN + 5, 0},
    };
    TextRenderer renderer;
    TextAttributes a = Attributes(-40);
    a.Opaque = true;
    a.BoxColor = kGreen;
    for (auto [x, y] : anchors) {
        Bitmap b;
        b.ResetWhite(64, 48);
        const auto before = Pixels(b);
        renderer.Draw(b, a, x, y, "Off the edge");
        EXPECT_EQ(Pixels(b), before) << x << "," << y;
    }
}

TEST(TextRendererDraw, TextAcrossAnEdgeIsCut)
{
    TextRenderer renderer;
    TextAttributes a = Attributes(-40);
    a.Opaque = true;
    a.BoxColor = kGreen;
    const TextExtent e = renderer.Measure(a, "Cut");
    // The last two cases leave one column and one row of the cell in view: an anchor of 1 -
    // advanceWidth puts the cell's last column at x = 0.
    struct Case {
        int32_t x, y;
        int px, py; // a pixel inside the visible part of the box
    } cases[] = {
        {-5, -5, 0, 0},
        {60, 40, 63, 47},
        {-e.advanceWidth + 1, 0, 0, 20},
        {0, -(e.ascent + e.descent) + 1, 20, 0},
    };
    for (const Case& c : cases) {
        Bitmap b;
        b.ResetWhite(64, 48);
        renderer.Draw(b, a, c.x, c.y, "Cut");
        EXPECT_NE(b.PixelColor(c.px, c.py), kWhite) << c.x << "," << c.y;
    }
}

TEST(TextRendererDraw, HugeHeightsDrawOnlyWhatShows)
{
    TextRenderer renderer;
    // INT32_MIN has no positive counterpart in 32 bits, so it cannot simply be negated. One
    // anchor, taken from kLargestEmPixels, serves all four heights, so each must come out at an em
    // close enough to that limit for the stem to cover the picture.
    for (int32_t height : {INT32_MAX, INT32_MIN, 40000, -40000}) {
        Bitmap b;
        b.ResetWhite(64, 48);
        TextAttributes a = Attributes(height);
        // The anchor puts the middle of the huge H's left stem (0.10 to 0.20
        // em from the origin) over the picture, the baseline far below it.
        renderer.Draw(b, a, -kLargestEmPixels * 147 / 1000, -renderer.Measure(a, "H").ascent + 10000, "H");
        EXPECT_NO_THROW(renderer.Measure(a, "H"));
        // The anchor's y plus the ascent is 10000, so the 48 rows shown lie far up the stem. Black
        // in opposite corners means the stem spans the picture.
        EXPECT_EQ(b.PixelColor(0, 0), kBlack) << height;
        EXPECT_EQ(b.PixelColor(63, 47), kBlack) << height;
    }
}

// --- Indexed pictures ---

TEST(TextRendererDraw, RedOnAGrayPaletteComesOutGray)
{
    Bitmap b = GrayIndexed(200, 60, 235);
    TextRenderer renderer;
    TextAttributes a = Attributes(30, kRed);
    a.Opaque = false;
    renderer.Draw(b, a, 5, 5, "Red text");
    std::set<int> used;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            used.insert(b.Row(y)[x]);
    EXPECT_GT(used.size(), 2u); // solid, edges and background
    for (int index : used) {
        ASSERT_LT(index, 236);
        const PaletteEntry& e = b.Palette()[index];
        EXPECT_TRUE(e.red == e.green && e.green == e.blue);
    }
    // Pure red is nearest to the gray of 85.
    EXPECT_TRUE(used.count(NearestPaletteIndex(b.Palette(), kRed)));
    // By squared distance the nearest gray g makes (255 - g)^2 + 2 * g^2 smallest, which happens
    // at 255 / 3 = 85; GrayIndexed puts that gray at index 78.
    EXPECT_EQ(b.Palette()[NearestPaletteIndex(b.Palette(), kRed)].red, 85);
}

TEST(TextRendererDraw, IndexedBoxAndTextTakeNearestEntries)
{
    Bitmap b;
    b.Reset(120, 50, PixelLayout::Indexed8);
    // Index 1 is white and fills the picture. The text's red of 255 is nearest to the red 200 at
    // index 2, and the box's blue of 240 to the blue 200 at index 3.
    b.SetPalette({{0, 0, 0}, {255, 255, 255}, {200, 0, 0}, {0, 0, 200}});
    for (int y = 0; y < b.Height(); ++y)
        std::memset(b.Row(y), 1, b.Width());
    TextRenderer renderer;
    TextAttributes a = Attributes(-30, kRed);
    a.Opaque = true;
    a.BoxColor = 0xF00000; // a blue
    renderer.Draw(b, a, 2, 2, "HH");
    std::set<int> inCell;
    const TextExtent e = renderer.Measure(a, "HH");
    for (int y = 2; y < 2 + e.ascent + e.descent; ++y)
        for (int x = 2; x < 2 + e.advanceWidth; ++x)
            inCell.insert(b.Row(y)[x]);
    EXPECT_TRUE(inCell.count(2));
    EXPECT_TRUE(inCell.count(3));
    EXPECT_FALSE(inCell.count(1));
    EXPECT_EQ(b.Row(2)[2], 3);
    EXPECT_EQ(b.Row(0)[0], 1);
}

// --- Shaping ---

TEST(TextRendererMeasure, KerningAndContextualShapingApply)
{
    TextRenderer renderer;
    const TextAttributes a = Attributes(40);
    const auto width = [&](const char* s) { return renderer.Measure(a, s).advanceWidth; };
    EXPECT_LT(width("AV"), width("A") + width("V"));
    // Arabic letters join: the connected forms differ from the isolated ones.
    const char* salaam = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"; // سلام
    // Measured one at a time, the letters take their isolated forms. The check asks for a
    // difference and not a direction, since joined forms may be narrower or wider.
    const int isolated = width("\xd8\xb3") + width("\xd9\x84") + width("\xd8\xa7") + width("\xd9\x85");
    EXPECT_NE(width(salaam), isolated);
}

TEST(TextRendererDraw, KerningMovesTheSecondGlyph)
{
    TextRenderer renderer;
    const TextAttributes a = Attributes(40);
    Bitmap kerned, apart;
    kerned.ResetWhite(200, 60);
    apart.ResetWhite(200, 60);
    renderer.Draw(kerned, a, 0, 0, "AV");
    renderer.Draw(apart, a, 0, 0, "A");
    renderer.Draw(apart, a, renderer.Measure(a, "A").advanceWidth, 0, "V");
    EXPECT_LT(InkedBox(kerned, kWhite).right, InkedBox(apart, kWhite).right);
}

// --- Faces ---

TEST(TextRendererDraw, UnknownFamiliesStillDraw)
{
    TextRenderer renderer;
    for (const char* name : {"MS Sans Serif", "No Such Font"}) {
        Bitmap b;
        b.ResetWhite(100, 30);
        TextAttributes a = Attributes(16);
        a.FontName = name;
        renderer.Draw(b, a, 2, 2, "Text");
        EXPECT_GT(InkedBox(b, kWhite).count, 20) << name;
    }
}

TEST(TextRendererDraw, FamiliesDiffer)
{
    TextRenderer renderer;
    TextAttributes sans = Attributes(20), mono = Attributes(20);
    mono.FontName = "DejaVu Sans Mono";
    EXPECT_NE(renderer.Measure(sans, "iiii").advanceWidth, renderer.Measure(mono, "iiii").advanceWidth);
    EXPECT_EQ(renderer.Measure(mono, "iiii").advanceWidth, renderer.Measure(mono, "WWWW").advanceWidth);
}

TEST(TextRendererDraw, CachedSizesGiveTheSamePixelsAsAFreshRenderer)
{
    TextRenderer reused;
    Bitmap scratch;
    scratch.ResetWhite(200, 80);
    TextAttributes serif = Attributes(40);
    serif.FontName = "DejaVu Serif";
    // Size 16 comes first, then another size, then another family at that size. A cache keyed
    // without the size or the family would hand back the wrong glyphs when size 16 is drawn again
    // below.
    reused.Draw(scratch, Attributes(16), 0, 0, "Stamp");
    reused.Draw(scratch, Attributes(40), 0, 0, "Stamp");
    reused.Draw(scratch, serif, 0, 0, "Stamp");

    Bitmap again, fresh;
    again.ResetWhite(200, 80);
    fresh.ResetWhite(200, 80);
    reused.Draw(again, Attributes(16), 3, 3, "Stamp");
    TextRenderer().Draw(fresh, Attributes(16), 3, 3, "Stamp");
    EXPECT_EQ(Pixels(again), Pixels(fresh));
}

} // namespace
} // namespace vellumark

namespace vellumark {
namespace {

// --- Fallback faces ---

TEST(TextRendererDraw, ArabicInASerifFaceIsDrawnFromAFallback)
{
    TextRenderer renderer;
    TextAttributes serif = Attributes(30);
    serif.FontName = "DejaVu Serif";
    const char* word = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"; // مرحبا
    TextAttributes fallback = serif;
    // U+0645 is the first letter of the word. The arrow needs a face to be found, so a font with
    // Arabic letters has to be installed.
    fallback.FontName = ResolveFontForCharacter("DejaVu Serif", 0x0645)->family;
    Bitmap a, b;
    a.ResetWhite(150, 50);
    b.ResetWhite(150, 50);
    renderer.Draw(a, serif, 2, 2, word);
    renderer.Draw(b, fallback, 2, 2, word);
    EXPECT_GT(InkedBox(a, kWhite).count, 50);
    EXPECT_EQ(Pixels(a), Pixels(b));
}

} // namespace
} // namespace vellumark
