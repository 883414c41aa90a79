// The preview's stamp layer against the run: for each case the layer is
// rendered for the previewed picture, then a real run stamps the same file,
// and the layer's pixels must be exactly the pixels the run changed.

#include "engine/run/StampPreview.h"
#include "tests/engine/StampEngineFixture.h"

#include <cstring>
#include <fstream>
#include <functional>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// The layer's word at a picture pixel; clear outside its rectangle.
uint32_t LayerAt(const StampOverlay& overlay, int x, int y)
{
    // The bounds are half-open, so a layer of zero width or height answers 0 for every pixel and
    // the index below is never reached with an empty vector.
    if (x < overlay.left || y < overlay.top || x >= overlay.left + overlay.width || y >= overlay.top + overlay.height)
        return 0;
    // The words lie row after row with no padding, so the row length is the layer's width and not
    // the picture's. The row is widened to size_t before it is multiplied.
    return overlay.pixels[static_cast<size_t>(y - overlay.top) * overlay.width + (x - overlay.left)];
}

// Turns a picture colour into the layer's word: alpha in the top byte, then red, green and blue
// down to the lowest. Pure red becomes 0xFFFF0000.
uint32_t Opaque(uint32_t colorValue)
{
    return 0xFF000000u | (Red(colorValue) << 16) | (Green(colorValue) << 8) | Blue(colorValue);
}

bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    // Size and layout must agree before the bytes are compared, because memcmp below takes its
    // length from the first bitmap alone and reads both for that length.
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Layout() != b.Layout())
        return false;
    // Whole strides are compared, so the match is to the bit with no tolerance, and any bytes a
    // row carries beyond its pixels count too.
    return std::memcmp(a.Bits(), b.Bits(), a.Stride() * static_cast<size_t>(a.Height())) == 0;
}

// One row of the table below. The flag with a default stands last, so a row can leave it out.
struct OverlayCase {
    const char* name;
    int width, height;
    int components; // 1: a grayscale source
    int bitsPerPixel; // the display's, at start-up
    // Called after the working directory has moved to the case's own folder, so it may also write
    // the files its stamps name, by relative path.
    std::function<void(FakeOptions&)> choose; // the user's choices
    // When false, the test asks for two things: the run changes no pixel, and the layer is empty.
    bool inked; // whether any pixel of the picture changes
    // Lifts only the limit on the layer's area; the pixels are still compared one by one.
    bool wholePicture = false; // the layer may cover it all
};

// A 40 x 20 logo: a red disc fading out, on a clear ground.
void WriteLogo(const std::string& path)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // The vertical distance counts fourfold once squared, so the shape reaches 20 columns
            // to the side but 10 rows up and down, which fills the 40 x 20 image. Alpha is 255 at
            // the centre (20, 10), 255 - 63 = 192 at (30, 10), and 0 from d2 = 400 on, as at (0,
            // 10).
            const int d2 = (x - 20) * (x - 20) + (y - 10) * (y - 10) * 4;
            const int alpha = d2 < 400 ? 255 - d2 * 255 / 400 : 0;
            // Green climbs by 6 a column, up to 234 at column 39, so it stays within a byte and
            // the left and right halves differ; a mirrored logo would not match.
            rgba.insert(rgba.end(), {255, static_cast<uint8_t>(x * 6), 0, static_cast<uint8_t>(alpha)});
        }
    WritePng(path, 40, 20, rgba);
}

// Gives a text stamp 18 pixels in size and leaves every other field at its default, so a case
// states only what it is about.
AddedStamp AddedText(const char* text)
{
    AddedStamp stamp;
    stamp.text = text;
    stamp.sizeUnit = StampSizeUnit::Pixels;
    stamp.size = 18;
    return stamp;
}

} // namespace

using StampPreviewTest = StampEngineTest;

// The comparison works in both directions: a pixel the run changed must be in the layer with its
// final colour, and a pixel the run left alone must be clear in the layer.
TEST_F(StampPreviewTest, LayerHoldsExactlyThePixelsTheNextRunChanges)
{
    const OverlayCase cases[] = {
        {"the defaults", 640, 480, 3, 24, [](FakeOptions&) {}, true},
        {"pixels, large, wholly inside", 600, 200, 3, 24,
            [](FakeOptions& o) {
                o.offsetUnit = OffsetUnitKind::Pixels;
                o.offsetX = 20;
                o.offsetY = 150;
                o.fontSizeText = "36";
                o.stampText = "Lake Geneva, AVA";
            },
            true},
        {"opaque box in colours", 400, 200, 3, 24,
            [](FakeOptions& o) {
                o.fontSizeText = "-20";
                o.textColor = 255;
                // This is 0xFF0000, the full channel at the opposite end of the word from the
                // text's 255, so red and blue swapped in the layer would show up as wrong pixels.
                o.backgroundColor = 16711680;
                o.opaqueBackground = true;
                o.offsetX = 10;
                o.offsetY = 50;
            },
            true},
        {"partly off the left edge", 300, 200, 3, 24,
            [](FakeOptions& o) {
                o.offsetX = -10;
                o.offsetY = 60;
                o.fontSizeText = "24";
            },
            true},
        {"marks stacked above the cell", 300, 200, 3, 24,
            [](FakeOptions& o) {
                o.offsetY = 50;
                o.fontSizeText = "20";
                // An e followed by four combining acute accents (U+0301, the UTF-8 bytes CC 81),
                // which pile up over one letter. The space after the last escape also ends it: f
                // is a hex digit and would otherwise be read as part of the escape.
                o.stampText = "e\xcc\x81\xcc\x81\xcc\x81\xcc\x81 fj";
            },
            true},
        {"grayscale source in red", 300, 200, 1, 24,
            [](FakeOptions& o) {
                o.textColor = 255;
                o.offsetY = 50;
                o.fontSizeText = "24";
            },
            true},
        {"eight-bit display, system colour box", 300, 200, 3, 8,
            [](FakeOptions& o) {
                o.backgroundColor = -5;
                o.opaqueBackground = true;
                o.offsetY = 50;
            },
            true},
        {"opaque box without text", 300, 200, 3, 24,
            [](FakeOptions& o) {
                // With no text there is nothing for a box to surround, so even with the opaque
                // background switched on the run must change nothing.
                o.stampText = "";
                o.opaqueBackground = true;
                o.offsetY = 50;
            },
            false},
        {"wholly below the picture", 300, 200, 3, 24, [](FakeOptions& o) { o.offsetY = -50; }, false},
        // The Options dialog's choices.
        {"top-right corner, opaque box", 400, 200, 3, 24,
            [](FakeOptions& o) {
                o.extras.corner = StampCorner::TopRight;
                o.opaqueBackground = true;
                o.backgroundColor = 0x00FF00;
                o.stampText = "A longer caption";
            },
            true},
        {"centre, moved by the offsets", 400, 200, 3, 24,
            [](FakeOptions& o) {
                o.extras.corner = StampCorner::Center;
                o.offsetUnit = OffsetUnitKind::Pixels;
                o.offsetX = -30;
                o.offsetY = 15;
            },
            true},
        {"size relative to a portrait picture", 150, 300, 3, 24,
            [](FakeOptions& o) {
                // The picture is twice as high as it is wide, so a size reckoned from one side in
                // the layer and from the other in the run would be off by a factor of two.
                o.extras.relativeSize = true;
                o.fontSizeText = "12";
                o.offsetY = 50;
            },
            true},
        {"relative size of no pixel", 300, 200, 3, 24,
            [](FakeOptions& o) {
                o.extras.relativeSize = true;
                // A size that comes to nothing must behave like an empty text: no letters, and no
                // box although one is asked for.
                o.fontSizeText = "0";
                o.opaqueBackground = true;
                o.offsetY = 50;
            },
            false},
        {"fields of the previewed file, as the first of the run", 400, 200, 3, 24,
            [](FakeOptions& o) {
                o.extras.textFields = true;
                // The folder's only JPEG is the previewed one, so the run stamps it as its first
                // file, and the preview has to fill in the same number, name and date before any
                // run has begun.
                o.stampText = "#{n} {name} {date} {{x}}";
                o.offsetY = 50;
            },
            true},
        {"outline in a system colour", 300, 200, 3, 24,
            [](FakeOptions& o) {
                o.extras.effect = TextEffect::Outline;
                // The set high bit makes the value negative as an int32_t, -2147483643. Its low
                // byte is 5, the index for which the fake host below returns a colour of its own.
                o.extras.effectColor = static_cast<int32_t>(0x80000005u);
                o.extras.effectWidth = 3;
                o.fontSizeText = "24";
                o.offsetY = 50;
            },
            true},
        {"shadow across the bottom edge, half-opaque box", 300, 200, 3, 24,
            [](FakeOptions& o) {
                o.extras.effect = TextEffect::Shadow;
                o.extras.effectColor = 0x404040;
                o.extras.effectWidth = 6;
                o.extras.boxOpacity = 45;
                o.opaqueBackground = true;
                o.backgroundColor = 0x0000FF;
                o.fontSizeText = "24";
                o.offsetY = 12;
            },
            true},
        {"outline and bottom-right corner on a grayscale source", 300, 200, 1, 24,
            [](FakeOptions& o) {
                o.extras.effect = TextEffect::Outline;
                o.extras.effectColor = 255;
                o.extras.corner = StampCorner::BottomRight;
                o.offsetY = 40;
            },
            true},
        {"shadow on an eight-bit display", 300, 200, 3, 8,
            [](FakeOptions& o) {
                o.extras.effect = TextEffect::Shadow;
                o.extras.effectWidth = 4;
                o.textColor = 0xFFFFFF;
                o.fontSizeText = "20";
                o.offsetY = 50;
            },
            true},
        // Added stamps, after the window's text.
        {"several lines centred, turned, half-opaque, outlined, in a faint box", 400, 300, 3, 24,
            [](FakeOptions& o) {
                AddedStamp stamp = AddedText("First line\nsecond\n\u00a9 third, longer");
                stamp.alignment = LineAlignment::Center;
                stamp.place = StampCorner::TopRight;
                stamp.offsetsInPixels = true;
                stamp.offsetX = 10;
                stamp.offsetY = 10;
                stamp.rotation = 30;
                stamp.opacity = 60;
                stamp.opaque = true;
                stamp.boxColor = 0x00FF00;
                stamp.boxOpacity = 50;
                stamp.effect = TextEffect::Outline;
                stamp.effectColor = 0x0000FF;
                stamp.textColor = -5; // a system colour
                o.extras.stamps.push_back(stamp);
                o.offsetY = 50;
            },
            true, true},
        {"a turned, repeated proof mark over the whole picture", 300, 200, 3, 24,
            [](FakeOptions& o) {
                AddedStamp stamp = AddedText("PROOF");
                stamp.sizeUnit = StampSizeUnit::PercentOfShorterSide;
                stamp.size = 12;
                stamp.rotation = 45;
                stamp.tiled = true;
                stamp.spacing = 40;
                stamp.opacity = 35;
                o.extras.stamps.push_back(stamp);
                // The window's text is emptied so that every changed pixel comes from the added
                // stamp.
                o.stampText = "";
            },
            true, true},
        {"a right-aligned text in points with fields and a shadow", 300, 200, 3, 24,
            [](FakeOptions& o) {
                AddedStamp stamp = AddedText("{name}\n#{n:1:3} {width}x{height}");
                stamp.alignment = LineAlignment::Right;
                stamp.sizeUnit = StampSizeUnit::Points;
                stamp.size = 11;
                stamp.place = StampCorner::BottomLeft;
                stamp.effect = TextEffect::Shadow;
                stamp.effectWidth = 3;
                stamp.textColor = 0xFFFF00;
                o.extras.textFields = true;
                o.extras.stamps.push_back(stamp);
                o.stampText = "";
            },
            true},
        {"a PNG logo by width, turned, over the text on a grayscale source", 300, 200, 1, 24,
            [](FakeOptions& o) {
                // The relative name lands in the case's temporary folder, which is already the
                // working directory when this runs.
                WriteLogo("logo.png");
                AddedStamp logo;
                logo.kind = AddedStampKind::Image;
                logo.imagePath = "logo.png";
                logo.sizeUnit = StampSizeUnit::PercentOfWidth;
                logo.size = 20;
                logo.place = StampCorner::BottomRight;
                logo.rotation = -12;
                logo.opacity = 80;
                o.extras.stamps.push_back(logo);
                o.offsetY = 50;
            },
            true, true},
        {"an SVG logo and a PNG one enlarged, two stamps in order", 300, 200, 3, 8,
            [](FakeOptions& o) {
                WriteLogo("logo.png");
                // The stream is a temporary, so it is flushed and closed at the end of this
                // statement and the file is complete before the preview or the run opens it.
                std::ofstream("mark.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
                                             "<circle cx='15' cy='15' r='12' fill='#2040ff' opacity='0.7'/></svg>";
                AddedStamp svg;
                svg.kind = AddedStampKind::Image;
                svg.imagePath = "mark.svg";
                svg.sizeUnit = StampSizeUnit::Pixels;
                svg.size = 64;
                svg.place = StampCorner::TopLeft;
                o.extras.stamps.push_back(svg);
                // Copied from the SVG stamp to keep its kind, unit and corner; only the file, size
                // and offsets are set anew. Shifted by 30 and 20 pixels from the same corner, it
                // overlaps the 64-pixel SVG, so drawing the two in the wrong order would change
                // pixels.
                AddedStamp png = svg;
                png.imagePath = "logo.png";
                png.size = 50;
                png.offsetsInPixels = true;
                png.offsetX = 30;
                png.offsetY = 20;
                o.extras.stamps.push_back(png);
                o.stampText = "";
            },
            true},
        {"an added text of no opacity draws nothing", 300, 200, 3, 24,
            [](FakeOptions& o) {
                AddedStamp stamp = AddedText("hidden");
                // The stamp is present and has text, yet must leave no pixel changed and the layer
                // empty.
                stamp.opacity = 0;
                o.extras.stamps.push_back(stamp);
                o.stampText = "";
            },
            false},
    };
    // Each case builds its own folder, options, host, engine and preview, so neither files nor
    // kept state carry over from one case to the next.
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        // Must come before the case's choices are applied and the photo is written, as both use
        // relative names.
        std::filesystem::current_path(folder.Path());
        FakeOptions caseOptions;
        c.choose(caseOptions);
        FakeHost caseHost;
        // Set before the engine is built, because the display's depth is the one found at
        // start-up.
        caseHost.bitsPerPixel = c.bitsPerPixel;
        // Index 5 gets a colour that no other index gets, so a layer and a run that disagree on
        // whether to ask for it cannot match.
        caseHost.systemColor = [](int index) { return index == 5 ? 0x00C0FFu : 0x808080u; };
        StampEngine engine(caseOptions, caseHost);
        JpegFixture photo = Photo(c.width, c.height);
        photo.components = c.components;
        WriteJpeg("photo.jpg", photo);
        engine.LoadWorkingImage("photo.jpg");
        // A copy, not a reference: the run later stamps the working image, and this has to stay
        // the picture as it was before.
        const Bitmap picture = engine.WorkingImage();
        // Kept only to compare the address after rendering, which shows that the preview did not
        // swap the engine's JPEG for another.
        const TJPEGImage* jpeg = engine.WorkingJpeg();

        StampPreview preview;
        const StampOverlay overlay = preview.Render(caseOptions, caseHost, engine);
        // A layer for the display only.
        EXPECT_TRUE(SamePixels(engine.WorkingImage(), picture));
        EXPECT_EQ(engine.WorkingJpeg(), jpeg);
        // The engine's own typeface must be untouched by a preview. An empty typeface in the
        // options falls back on it, so a preview that wrote here would alter later runs.
        EXPECT_EQ(engine.Attributes().FontName, "MS Sans Serif");
        // Asserted rather than expected, since LayerAt trusts these sizes when it indexes. The max
        // keeps a negative height from turning into a huge size_t.
        ASSERT_EQ(overlay.pixels.size(), static_cast<size_t>(overlay.width) * std::max(overlay.height, 0));
        EXPECT_GE(overlay.left, 0);
        EXPECT_GE(overlay.top, 0);
        EXPECT_LE(overlay.left + overlay.width, c.width);
        EXPECT_LE(overlay.top + overlay.height, c.height);

        // The mask keeps the logo files some cases write out of the run, and the list is read
        // again only after the mask is set and the photo exists.
        engine.Listing().SetMask("*.jpg");
        engine.Listing().Reread();
        engine.StampRun();
        // Taken after the run, when the working image holds the stamped picture; the size is
        // checked before its pixels are read.
        const Bitmap& stamped = engine.WorkingImage();
        ASSERT_EQ(stamped.Width(), c.width);
        int changed = 0, wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t after = stamped.PixelColor(x, y);
                const bool differs = after != picture.PixelColor(x, y);
                changed += differs ? 1 : 0;
                // The layer carries finished colours, not ink to be blended: a half-opaque stamp
                // is already mixed with the picture, so the word is fully opaque. Where the ink
                // happens to equal the picture's colour nothing differs, and the layer must be
                // clear there too.
                const uint32_t expected = differs ? Opaque(after) : 0u;
                // The count goes up only on a mismatch and goes on past five, so the total below
                // is complete while the log shows just the first five places.
                if (LayerAt(overlay, x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": layer " << std::hex << LayerAt(overlay, x, y)
                                  << ", run " << expected;
            }
        EXPECT_EQ(wrong, 0);
        // Guards against a case that passes because neither side drew anything, and equally
        // against one that inks a picture it should leave alone.
        EXPECT_EQ(changed > 0, c.inked) << changed << " pixels changed";
        // Only the text's box is drawn, never the whole picture; stamps far
        // apart or repeated reach further.
        if (!c.inked) {
            EXPECT_TRUE(overlay.Empty());
        } else if (!c.wholePicture) {
            // For the 640 x 480 case the limit is 307200 / 4 = 76800 pixels. The products are
            // formed in 64 bits.
            EXPECT_LT(static_cast<int64_t>(overlay.width) * overlay.height, int64_t {c.width} * c.height / 4);
        }
    }
}

TEST_F(StampPreviewTest, DefaultOffsetsShowALargeTextCutAtTheBottomEdge)
{
    options.fontSizeText = "36"; // a cell taller than 5 % of 480 pixels
    WriteJpeg("photo.jpg", WhitePhoto(640, 480));
    Engine().LoadWorkingImage("photo.jpg");
    StampPreview preview;
    const StampOverlay overlay = preview.Render(options, host, Engine());
    ASSERT_FALSE(overlay.Empty());
    // Equality, not just a limit: the layer's rectangle is clipped exactly at the picture's last
    // row.
    ASSERT_EQ(overlay.top + overlay.height, 480);
    // The ink starts at the anchor (32, 456) or right of and below it, and
    // reaches the last row: the rest of the text is cut off.
    int inkLeft = 640, inkTop = 480, inkBottom = 0;
    // The search starts from bounds that are inside out, so the first inked pixel sets them all. A
    // word of 0 is clear, and anything else counts as ink.
    for (int y = 0; y < overlay.height; ++y)
        for (int x = 0; x < overlay.width; ++x)
            if (overlay.pixels[static_cast<size_t>(y) * overlay.width + x] != 0) {
                inkLeft = std::min(inkLeft, overlay.left + x);
                inkTop = std::min(inkTop, overlay.top + y);
                // One past the last inked row, so ink in row 479 gives 480, the picture's height.
                inkBottom = std::max(inkBottom, overlay.top + y + 1);
            }
    // The anchor is 5 % of 640, which is 32, from the left, and 5 % of 480, which is 24, up from
    // the bottom edge: 480 - 24 = 456.
    EXPECT_GE(inkLeft, 32);
    EXPECT_GE(inkTop, 456);
    EXPECT_EQ(inkBottom, 480);
    // The layer says how far the ink goes on below the edge, and only there.
    EXPECT_EQ(overlay.pictureWidth, 640);
    EXPECT_EQ(overlay.pictureHeight, 480);
    // Unlike the rectangle, the reported ink bounds are not clipped to the picture; here more than
    // 8 rows must lie below the edge.
    EXPECT_GT(overlay.inkBottom, 480 + 8);
    EXPECT_LE(overlay.inkTop, inkTop);
    EXPECT_GE(overlay.inkLeft, 0);
    EXPECT_LE(overlay.inkRight, 640);

    // Wholly below the picture: no layer, yet the ink's place is known.
    options.offsetY = -50;
    const StampOverlay below = preview.Render(options, host, Engine());
    EXPECT_TRUE(below.Empty());
    // An offset of -50 % puts the anchor 240 rows below the edge; the test asks only that the ink
    // begin at least 24 rows below it.
    EXPECT_GE(below.inkTop, 480 + 24);
    EXPECT_GT(below.inkBottom, below.inkTop);
}

TEST_F(StampPreviewTest, EmptyTypefaceKeepsTheLastRunsFaceAsTheNextRunDoes)
{
    options.fontName = "DejaVu Serif";
    options.fontSizeText = "30";
    options.offsetY = 60;
    options.overwriteExisting = true;
    WriteJpeg("photo.jpg", WhitePhoto(300, 200));
    List();
    // This run leaves the serif face behind in the engine, which is what the empty typeface
    // further down has to fall back on.
    Engine().StampRun();
    // Copied now, because loading the photo again replaces the working image.
    const Bitmap serifRun = Engine().WorkingImage();

    options.fontName = "";
    // Puts the unstamped picture back, so that the layer is made for, and laid over, the same
    // ground as the run had.
    Engine().LoadWorkingImage("photo.jpg");
    StampPreview preview;
    const StampOverlay overlay = preview.Render(options, host, Engine());
    // Laid over the unstamped picture, the layer gives the serif run's picture.
    Bitmap shown = Engine().WorkingImage();
    ASSERT_FALSE(overlay.Empty());
    for (int y = 0; y < overlay.height; ++y)
        for (int x = 0; x < overlay.width; ++x) {
            const uint32_t word = overlay.pixels[static_cast<size_t>(y) * overlay.width + x];
            // Clear words are skipped; copying their zeros would paint the picture black around
            // the letters.
            if (word >> 24 == 0)
                continue;
            // The bitmap has three bytes a pixel with red first, whereas the word has red in bits
            // 16 to 23, hence the shifts.
            uint8_t* p = shown.Row(overlay.top + y) + 3 * (overlay.left + x);
            p[0] = (word >> 16) & 0xFF;
            p[1] = (word >> 8) & 0xFF;
            p[2] = word & 0xFF;
        }
    EXPECT_TRUE(SamePixels(shown, serifRun));
    options.fontName = "DejaVu Sans";
    // The counter-check: another face must give other pixels, or the match above would hold
    // whatever typeface was used.
    EXPECT_NE(preview.Render(options, host, Engine()).pixels, overlay.pixels);
}

TEST_F(StampPreviewTest, NothingWithoutAPictureDuringARunOrForABadSize)
{
    StampPreview preview;
    // No picture has been loaded into the engine yet.
    EXPECT_TRUE(preview.Render(options, host, Engine()).Empty());

    WriteJpeg("photo.jpg", WhitePhoto(300, 200));
    Engine().LoadWorkingImage("photo.jpg");
    options.offsetY = 50;
    // Shows that these options do give a layer, so that each empty one that follows is due to the
    // single thing changed.
    EXPECT_FALSE(preview.Render(options, host, Engine()).Empty());

    // Not a number; the preview must answer with an empty layer.
    options.fontSizeText = "1 2";
    EXPECT_TRUE(preview.Render(options, host, Engine()).Empty());

    // A valid size again, so that only the run itself can be the cause of the empty layer below.
    options.fontSizeText = "12";
    List();
    bool renderedDuringRun = false;
    // The run calls this hook while it is under way, which lets the test ask for a preview in the
    // middle of it.
    host.onProcessEvents = [&] {
        renderedDuringRun = true;
        EXPECT_TRUE(preview.Render(options, host, Engine()).Empty());
    };
    Engine().StampRun();
    // Without this the test would pass even if the hook were never called and the expectation
    // inside it never checked.
    EXPECT_TRUE(renderedDuringRun);
}

namespace {

// The picture averaged over cells of cellWidth x cellHeight pixels, as red,
// green and blue per cell.
std::vector<double> Shrunk(const Bitmap& picture, int cellWidth, int cellHeight)
{
    // Whole cells only: a remainder at the right or bottom edge is left out of the average, and
    // the loops stop short of it.
    const int columns = picture.Width() / cellWidth, rows = picture.Height() / cellHeight;
    std::vector<double> cells(static_cast<size_t>(columns) * rows * 3, 0.0);
    for (int y = 0; y < rows * cellHeight; ++y)
        for (int x = 0; x < columns * cellWidth; ++x) {
            const uint32_t c = picture.PixelColor(x, y);
            // Cells lie row by row with three values each. With 4 x 4 cells and 150 columns, the
            // pixel (9, 5) falls in cell (2, 1), whose red is at (1 * 150 + 2) * 3 = 456.
            double* cell = &cells[(static_cast<size_t>(y / cellHeight) * columns + x / cellWidth) * 3];
            cell[0] += Red(c), cell[1] += Green(c), cell[2] += Blue(c);
        }
    for (double& v : cells)
        v /= cellWidth * cellHeight;
    return cells;
}

} // namespace

// Shown smaller than its own size, the layer is made at the display's scale:
// laid over the picture as the display shrinks it, it shows the run's output
// shrunk alike, each stamp in its place, size and look within a cell.
TEST_F(StampPreviewTest, LayerAtTheDisplaysScaleShowsTheRunShrunk)
{
    // The cell's width and height are separate so that a case can shrink the two axes by different
    // factors.
    struct ScaledCase {
        const char* name;
        int cellWidth, cellHeight; // picture pixels per display pixel
        std::function<void(FakeOptions&)> choose;
    };
    const ScaledCase cases[] = {
        {"the window's text in a box", 4, 4,
            [](FakeOptions& o) {
                o.fontSizeText = "40";
                o.opaqueBackground = true;
                o.backgroundColor = 0x2060C0;
                o.textColor = 0xFFFF00;
                o.offsetY = 40;
            }},
        {"a turned proof mark repeated over the text", 5, 4,
            [](FakeOptions& o) {
                AddedStamp proof = AddedText("PROOF");
                proof.sizeUnit = StampSizeUnit::PercentOfShorterSide;
                proof.size = 12;
                proof.rotation = 30;
                proof.tiled = true;
                proof.opacity = 40;
                proof.textColor = 0xFF2000;
                o.extras.stamps.push_back(proof);
                o.fontSizeText = "30";
                o.offsetY = 30;
            }},
        {"a logo by width and several lines, turned and faded", 3, 3,
            [](FakeOptions& o) {
                WriteLogo("logo.png");
                AddedStamp logo;
                logo.kind = AddedStampKind::Image;
                logo.imagePath = "logo.png";
                logo.sizeUnit = StampSizeUnit::PercentOfWidth;
                logo.size = 20;
                logo.place = StampCorner::BottomRight;
                logo.rotation = -12;
                o.extras.stamps.push_back(logo);
                AddedStamp lines = AddedText("First line\nsecond, longer");
                lines.sizeUnit = StampSizeUnit::Pixels;
                lines.size = 40;
                lines.place = StampCorner::TopLeft;
                lines.rotation = 20;
                lines.opacity = 70;
                lines.opaque = true;
                lines.boxColor = 0x00FF00;
                lines.boxOpacity = 50;
                lines.effect = TextEffect::Outline;
                o.extras.stamps.push_back(lines);
                o.stampText = "";
            }},
    };
    // Both sides divide evenly by every cell size in the table, so no pixels are dropped when the
    // pictures are shrunk.
    constexpr int kWidth = 600, kHeight = 480;
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        std::filesystem::current_path(folder.Path());
        FakeOptions caseOptions;
        c.choose(caseOptions);
        FakeHost caseHost;
        StampEngine engine(caseOptions, caseHost);
        WriteJpeg("photo.jpg", Photo(kWidth, kHeight));
        engine.LoadWorkingImage("photo.jpg");
        const Bitmap picture = engine.WorkingImage();
        // The grid handed to the preview: 150 x 120 for cells of 4 x 4, and 120 x 120 for cells of
        // 5 x 4, where the picture's proportions are not kept.
        const int columns = kWidth / c.cellWidth, rows = kHeight / c.cellHeight;

        StampPreview preview;
        // Rendered before the run, while the working image is still unstamped. With a grid given,
        // the layer's place and size count display pixels, so the limits below are columns and
        // rows.
        const StampOverlay overlay = preview.Render(caseOptions, caseHost, engine, columns, rows);
        ASSERT_TRUE(overlay.OnGrid());
        EXPECT_EQ(overlay.gridWidth, columns);
        EXPECT_EQ(overlay.gridHeight, rows);
        ASSERT_FALSE(overlay.Empty());
        ASSERT_EQ(overlay.pixels.size(), static_cast<size_t>(overlay.width) * overlay.height);
        EXPECT_GE(overlay.left, 0);
        EXPECT_GE(overlay.top, 0);
        EXPECT_LE(overlay.left + overlay.width, columns);
        EXPECT_LE(overlay.top + overlay.height, rows);

        engine.Listing().SetMask("*.jpg");
        engine.Listing().Reread();
        engine.StampRun();
        const std::vector<double> before = Shrunk(picture, c.cellWidth, c.cellHeight);
        const std::vector<double> after = Shrunk(engine.WorkingImage(), c.cellWidth, c.cellHeight);
        double total = 0, largest = 0, stamped = 0;
        int far = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const uint32_t word = LayerAt(overlay, x, y);
                // Here alpha may take any value, and the colours are already multiplied by it, so
                // the picture shows through with the rest. For the word 0x80400000 over a red of
                // 200, keep is 1 - 128 / 255 = 0.498, and the red shown is 64 + 99.6 = 163.6.
                const double keep = 1.0 - (word >> 24) / 255.0;
                const size_t at = (static_cast<size_t>(y) * columns + x) * 3;
                for (int i = 0; i < 3; ++i) {
                    // The shift runs 16, 8, 0 for red, green and blue, in the order in which
                    // Shrunk stores them.
                    const double shown = ((word >> (16 - 8 * i)) & 0xFF) + keep * before[at + i];
                    const double d = std::abs(shown - after[at + i]);
                    total += d;
                    largest = std::max(largest, d);
                    far += d > 24 ? 1 : 0;
                    // Sums what the run itself changed, the yardstick for the layer's error: a
                    // stamp too faint to notice would make a small error meaningless.
                    stamped += std::abs(after[at + i] - before[at + i]);
                }
            }
        const double samples = 3.0 * columns * rows;
        // The stamp changes the shrunk picture by far more than the layer
        // misses it: on average by half a level at most, and only a few
        // samples at the stamp's smoothed edges by more than a tenth of the
        // range. A stamp a cell off misses by several levels on average.
        EXPECT_GT(stamped / samples, 2.0);
        EXPECT_LT(total / samples, 0.5) << "largest " << largest;
        // With a 150 x 120 grid there are 54000 samples, so fewer than 27 may be off by more than
        // 24 levels.
        EXPECT_LT(far, samples / 2000) << "largest " << largest;
    }
}

// The preview keeps an added text's layer between keystrokes; any change to
// the stamp draws it anew, as a fresh preview would.
TEST_F(StampPreviewTest, KeptLayersFollowEveryChangeOfAnAddedText)
{
    WriteJpeg("photo.jpg", Photo(300, 200));
    Engine().LoadWorkingImage("photo.jpg");
    options.extras.stamps.push_back(AddedText("First"));
    // One preview serves the whole test, since what is under test is what it keeps from one
    // rendering to the next.
    StampPreview preview;
    std::vector<uint32_t> before = preview.Render(options, host, Engine()).pixels;
    // The changes add up, as each acts on the same stamp: by the last one the text, colour, size
    // and turn have changed as well as the place.
    const std::function<void(AddedStamp&)> changes[] = {
        [](AddedStamp& s) { s.text = "Second"; },
        [](AddedStamp& s) { s.textColor = 0x0000FF; },
        [](AddedStamp& s) { s.size = 30; },
        [](AddedStamp& s) { s.rotation = 15; },
        [](AddedStamp& s) { s.place = StampCorner::TopLeft; },
    };
    for (const auto& change : changes) {
        change(options.extras.stamps.front());
        const std::vector<uint32_t> kept = preview.Render(options, host, Engine()).pixels;
        // A new preview has nothing kept, so its layer is what the stamp looks like when drawn
        // from scratch.
        StampPreview fresh;
        EXPECT_EQ(kept, fresh.Render(options, host, Engine()).pixels);
        // A change that left the pixels alike would prove nothing, as a stale layer would then
        // equal the fresh one too.
        EXPECT_NE(kept, before);
        before = kept;
    }
}
