// What the stamp plan draws for the Options dialog's choices in a run: read
// once at its start, then applied to every file: the corner, the size relative
// to each picture, the fields of the text, the outline, shadow and box
// opacity; and stamping each photo once.

#include "engine/run/RunWorkers.h"
#include "tests/engine/StampEngineFixture.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

using Strings = std::vector<std::string>;

// Runs the engine on small photos and keeps, for each caption, the working picture at its first
// and at its latest event pass. A test then either draws the expected text on the first picture
// with TextRenderer and compares pixel by pixel, or measures which pixels changed between the two.
// Both pictures are taken from the engine's memory, so the fixture never has to decode a saved
// file.
class StampExtrasTest : public StampEngineTest {
protected:
    StampExtrasTest()
    {
        // Each file's picture as loaded (the first event pass of its own) and
        // as stamped (the last, after its save).
        host.onProcessEvents = [this] {
            // One branch is a temporary and the other an lvalue, so the conditional yields a new
            // string that the reference keeps alive: a copy, not a reference into host.captions.
            // Before any caption the key is the empty string.
            const std::string& file = host.captions.empty() ? std::string() : host.captions.back();
            // A name met in an earlier run of the same test keeps its first picture. Later runs
            // therefore compare correctly only while the photo behind that name stays the same.
            if (!loaded_.count(file))
                loaded_[file] = Engine().WorkingImage();
            // Overwritten on every pass, so a file stamped twice in one run leaves the picture of
            // its second stamping.
            stamped_[file] = Engine().WorkingImage();
        };
    }

    // An all-files run over the folder.
    void RunAll()
    {
        List();
        options.selectedFiles = false;
        options.allFiles = true;
        Engine().StampRun();
    }

    // A run that stamps the one listed file of that name.
    void RunOne(const std::string& name)
    {
        // Listed first, so that the index found below belongs to the current names. Outputs of
        // earlier runs may be among them, hence the search by name instead of a fixed index.
        List();
        for (int i = 0; i < Engine().Listing().Count(); ++i)
            if (Engine().Listing().Name(i) == name)
                Engine().Listing().SetFocusIndex(i);
        options.selectedFiles = true;
        options.allFiles = false;
        Engine().StampRun();
        // The loop leaves the focus alone when no name matches, so this checks that the wanted
        // file was the last one stamped. A failing ASSERT leaves this helper only; the calling
        // test goes on.
        ASSERT_EQ(host.captions.back(), name);
    }

    // The file's picture as loaded with the text drawn on it by the renderer.
    Bitmap Expected(
        const std::string& file, const TextAttributes& attributes, int32_t x, int32_t y, const std::string& text)
    {
        // at() throws for a file that never had an event pass, which fails the test instead of
        // comparing with an empty picture.
        Bitmap b = loaded_.at(file);
        TextRenderer().Draw(b, attributes, x, y, text);
        return b;
    }

    const Bitmap& Stamped(const std::string& file) { return stamped_.at(file); }
    const Bitmap& Loaded(const std::string& file) { return loaded_.at(file); }

    // The attributes the run sets from the fake options' defaults.
    static TextAttributes RunAttributes(int32_t pixelHeight)
    {
        // Whatever a test changes through its options, such as Opaque, TextColor or Effects, keeps
        // its default here and has to be set by that test as well.
        TextAttributes a;
        a.FontName = "DejaVu Sans";
        a.PixelHeight = pixelHeight;
        a.Clipped = true;
        return a;
    }

private:
    std::map<std::string, Bitmap> loaded_, stamped_;
};

bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    // Size and layout are compared first, so memcmp runs only on pictures of the same shape. It
    // covers whole rows of Stride bytes, any padding included.
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Layout() == b.Layout() &&
        std::memcmp(a.Bits(), b.Bits(), a.Stride() * static_cast<size_t>(a.Height())) == 0;
}

struct Cell {
    // Starts inside out, so the first changed pixel sets all four edges through min and max. If
    // nothing changed, left stays at 1 << 30 and right at -1, and no expected edge matches.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right and bottom exclusive
};

// The pixels that differ between two pictures: with an opaque box, the text's cell.
Cell Changed(const Bitmap& before, const Bitmap& after)
{
    Cell c;
    // Walks the size of the later picture, so the earlier one must be at least as large.
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x)
            if (before.PixelColor(x, y) != after.PixelColor(x, y)) {
                c.left = std::min(c.left, x), c.top = std::min(c.top, y);
                // One past the pixel: a cell whose last changed column is 387 has its right edge
                // at 388.
                c.right = std::max(c.right, x + 1), c.bottom = std::max(c.bottom, y + 1);
            }
    return c;
}

} // namespace

TEST_F(StampExtrasTest, ReadOnceAfterTheRunsAttributesAndKeptForTheRun)
{
    for (const char* name : {"a.jpg", "b.jpg"})
        WriteJpeg(name, WhitePhoto(200, 100));
    options.opaqueBackground = true;
    options.backgroundColor = 0x00FF00;
    // In pixels from the top left corner, the offsets are the cell's left and top edges
    // themselves, whatever the text's length.
    options.offsetUnit = OffsetUnitKind::Pixels;
    options.offsetX = 10;
    options.offsetY = 20;
    options.extras.corner = StampCorner::TopLeft;
    // A change while the run goes on waits for the next run.
    options.onRead = [this](const std::string& name) {
        // Were the extras read again after this, the bottom corner would put the cell's top at 100
        // - 20 = 80 instead of 20.
        if (name == "StampText")
            options.extras.corner = StampCorner::BottomRight;
    };
    RunAll();
    // One reading serves both files of the run.
    ASSERT_EQ(options.extrasReadAt.size(), 1u);
    const size_t at = options.extrasReadAt[0];
    // Stops the test before at - 1 could wrap around below zero.
    ASSERT_GT(at, 0u);
    EXPECT_EQ(options.reads[at - 1], "OpaqueBackground");
    EXPECT_EQ(options.reads[at], "FileScopeSelectedFiles");
    for (const char* name : {"a.jpg", "b.jpg"}) {
        EXPECT_EQ(Changed(Loaded(name), Stamped(name)).left, 10) << name;
        EXPECT_EQ(Changed(Loaded(name), Stamped(name)).top, 20) << name;
    }
}

TEST_F(StampExtrasTest, EachCornerHoldsACaptionOfAnyLength)
{
    const int W = 400, H = 300;
    WriteJpeg("p.jpg", WhitePhoto(W, H));
    options.opaqueBackground = true;
    options.backgroundColor = 0x00FF00;
    options.fontSizeText = "15"; // a 20-pixel em
    const struct {
        StampCorner corner;
        OffsetUnitKind unit;
        int32_t x, y;
        // Where the cell's edges go; -1 where the corner fixes nothing.
        int left, right, top;
        double centreX, centreY;
    } cases[] = {
        {StampCorner::BottomLeft, OffsetUnitKind::Pixels, 12, 40, 12, -1, 260, 0, 0},
        {StampCorner::BottomRight, OffsetUnitKind::Pixels, 12, 40, -1, 388, 260, 0, 0},
        {StampCorner::TopLeft, OffsetUnitKind::Pixels, 12, 40, 12, -1, 40, 0, 0},
        {StampCorner::TopRight, OffsetUnitKind::Pixels, 12, 40, -1, 388, 40, 0, 0},
        {StampCorner::TopRight, OffsetUnitKind::Percent, 5, 5, -1, 380, 15, 0, 0},
        {StampCorner::Center, OffsetUnitKind::Pixels, 0, 0, -1, -1, -1, 200, 150},
        {StampCorner::Center, OffsetUnitKind::Pixels, 30, 20, -1, -1, -1, 230, 130},
    };
    // The short and the long caption must meet the same edges: at the right corners the text grows
    // to the left, from 400 - 12 = 388, and at the centre to both sides.
    for (const auto& c : cases)
        for (const char* text : {"HH", "HHHHHHHHHHHHHHHHHH"}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.corner) << " " << text);
            options.extras.corner = c.corner;
            options.offsetUnit = c.unit;
            options.offsetX = c.x;
            options.offsetY = c.y;
            options.stampText = text;
            // Each round stamps the same photo again, so from the second one on its output is
            // already there.
            options.overwriteExisting = true;
            RunOne("p.jpg");
            const Cell cell = Changed(Loaded("p.jpg"), Stamped("p.jpg"));
            if (c.left >= 0) {
                EXPECT_EQ(cell.left, c.left);
            }
            if (c.right >= 0) {
                EXPECT_EQ(cell.right, c.right);
            }
            if (c.top >= 0) {
                EXPECT_EQ(cell.top, c.top);
            }
            if (c.corner == StampCorner::Center) {
                // Half a pixel of play, because an odd amount of room around the cell cannot be
                // split evenly.
                EXPECT_NEAR((cell.left + cell.right) / 2.0, c.centreX, 0.5);
                EXPECT_NEAR((cell.top + cell.bottom) / 2.0, c.centreY, 0.5);
            }
        }
}

TEST_F(StampExtrasTest, RelativeSizeIsAShareOfEachPicturesShorterSide)
{
    const struct {
        const char* name;
        int width, height;
        const char* size;
        int32_t pixelHeight; // 0: nothing drawn
    } cases[] = {
        {"landscape.jpg", 400, 200, "10", 20},
        {"portrait.jpg", 200, 400, "10", 20},
        {"small.jpg", 120, 90, "15", 14}, // 13.5 goes up
        {"cell.jpg", 300, 200, "-12", -24},
        {"none.jpg", 300, 200, "0", 0},
    };
    options.extras.relativeSize = true;
    options.opaqueBackground = true;
    options.offsetY = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, since RunAll stamps every listed file and would otherwise take
        // the photos and outputs of earlier cases too.
        TempDir folder;
        fs::current_path(folder.Path());
        Engine().Listing().SetFolder(folder.Path().string());
        WriteJpeg(c.name, WhitePhoto(c.width, c.height));
        options.fontSizeText = c.size;
        RunAll();
        // The X offset keeps its default of 5 %. For landscape.jpg the anchor is 5 % of 400 = 20
        // across and 200 - 100 = 100 down.
        const TextAnchorPoint at = ComputeTextAnchor(OffsetUnitKind::Percent, 5, 50, c.width, c.height);
        TextAttributes a = RunAttributes(c.pixelHeight);
        a.Opaque = true;
        // The box is switched on in every case, so equal pictures show that size 0 drops the box
        // along with the text.
        if (c.pixelHeight == 0)
            EXPECT_TRUE(SamePixels(Stamped(c.name), Loaded(c.name)));
        else
            EXPECT_TRUE(SamePixels(Stamped(c.name), Expected(c.name, a, at.X, at.Y, "Vellumark")));
        // Leaves the folder before its TempDir goes out of scope at the end of this round.
        fs::current_path(dir.Path());
        Engine().Listing().SetFolder(dir.Path().string());
    }
}

TEST_F(StampExtrasTest, FieldsAreExpandedPerFileFromItsTagsOrItsTime)
{
    JpegFixture tagged = WhitePhoto(400, 100);
    tagged.markers.push_back({JPEG_APP0 + 1, MakeCameraExif({"Canon", "Canon EOS R5", "2023:07:14 18:42:07"})});
    WriteJpeg("a.jpg", tagged);
    WriteJpeg("b.jpg", WhitePhoto(400, 100));
    const time_t modified = 1700000000;
    // The first entry is the access time, the second the modification time.
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "b.jpg", times, 0), 0);
    std::tm local {};
    // Converted in the machine's own time zone, so the expected text holds wherever the test runs.
    localtime_r(&modified, &local);
    char fileTime[32];
    std::strftime(fileTime, sizeof fileTime, "%Y-%m-%d %H:%M", &local);

    options.stampText = "{n}. {name} {camera} {date} {time} {{n}}";
    options.offsetY = 60;
    options.extras.textFields = true;
    // The selected-files pass and the all-files pass count on together.
    options.selectedFiles = true;
    options.allFiles = true;
    List();
    // Selects b.jpg, which the first pass numbers 1. The all-files pass then gives a.jpg 2 and
    // b.jpg 3, and the picture kept for b.jpg is the later one.
    Engine().Listing().SetFocusIndex(1);
    Engine().StampRun();
    EXPECT_EQ(host.captions, (Strings {"b.jpg", "a.jpg", "b.jpg"}));
    const TextAnchorPoint at = ComputeTextAnchor(OffsetUnitKind::Percent, 5, 60, 400, 100);
    EXPECT_TRUE(SamePixels(
        Stamped("a.jpg"), Expected("a.jpg", RunAttributes(16), at.X, at.Y, "2. a Canon EOS R5 2023-07-14 18:42 {n}")));
    // Without camera tags {camera} becomes empty, which leaves the two spaces after the name. The
    // doubled braces come out as a literal {n}.
    EXPECT_TRUE(SamePixels(
        Stamped("b.jpg"), Expected("b.jpg", RunAttributes(16), at.X, at.Y, "3. b  " + std::string(fileTime) + " {n}")));

    // Off, the braces are drawn as typed.
    options.extras.textFields = false;
    options.selectedFiles = false;
    options.overwriteExisting = true;
    RunAll();
    EXPECT_TRUE(SamePixels(Stamped("a.jpg"), Expected("a.jpg", RunAttributes(16), at.X, at.Y, options.stampText)));
}

TEST_F(StampExtrasTest, EffectsAndBoxOpacityInTheRunsColours)
{
    WriteJpeg("p.jpg", WhitePhoto(300, 100));
    options.offsetY = 60;
    options.fontSizeText = "24";
    options.textColor = 0x00FFFF;
    options.opaqueBackground = true;
    options.backgroundColor = 0x000080;
    options.overwriteExisting = true;
    // Only index 8 gives the expected colour; a wrongly decoded index gives grey and fails the
    // shadow case.
    host.systemColor = [](int index) { return index == 8 ? 0x102030u : 0x808080u; };
    const TextAnchorPoint at = ComputeTextAnchor(OffsetUnitKind::Percent, 5, 60, 300, 100);
    const struct {
        TextEffect effect;
        int32_t color, width, opacity;
        TextEffects drawn;
    } cases[] = {
        {TextEffect::Outline, 0x0000FF, 3, 100, {TextEffect::Outline, 0x0000FF, 3, 100}},
        // A system colour, by its lowest byte.
        {TextEffect::Shadow, static_cast<int32_t>(0x80000008u), 5, 100, {TextEffect::Shadow, 0x102030, 5, 100}},
        {TextEffect::None, 0x0000FF, 3, 40, {TextEffect::None, 0x0000FF, 3, 40}},
        {TextEffect::Shadow, 0, 4, 0, {TextEffect::Shadow, 0, 4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.effect) << " " << c.width << " " << c.opacity);
        options.extras.effect = c.effect;
        options.extras.effectColor = c.color;
        options.extras.effectWidth = c.width;
        options.extras.boxOpacity = c.opacity;
        RunOne("p.jpg");
        TextAttributes a = RunAttributes(32);
        a.TextColor = 0x00FFFF;
        a.BoxColor = 0x000080;
        a.Opaque = true;
        // Drawn before a.Effects is set, so it shows the same text and box without the case's
        // effect and opacity.
        const Bitmap plain = Expected("p.jpg", a, at.X, at.Y, "Vellumark");
        a.Effects = c.drawn;
        EXPECT_TRUE(SamePixels(Stamped("p.jpg"), Expected("p.jpg", a, at.X, at.Y, "Vellumark")));
        // Both sides of the check above use the same renderer, so it would also pass if the
        // effects changed nothing. This one proves that they show.
        EXPECT_FALSE(SamePixels(Stamped("p.jpg"), plain));
    }
}

TEST_F(StampExtrasTest, StampOncePassesOverOwnOutputsInTheAllFilesPassOnly)
{
    for (const char* name : {"a.jpg", "a_New.jpg", "b_new.jpg", "c_New.JPG"})
        WriteJpeg(name, Photo());
    options.overwriteExisting = true;
    options.extras.stampOnce = true;
    RunAll();
    // All four files hold the same photo, so the name decides. The ending _New counts in exactly
    // this case, while the extension may be in capitals: b_new.jpg is stamped, c_New.JPG is not.
    EXPECT_EQ(host.captions, (Strings {"a.jpg", "b_new.jpg"}));
    EXPECT_FALSE(Exists("a_New_New.jpg"));
    EXPECT_FALSE(Exists("c_New_New.JPG"));
    EXPECT_TRUE(Exists("b_new_New.jpg"));

    // What the user selects is stamped, own output or not.
    host.captions.clear();
    options.selectedFiles = true;
    options.allFiles = false;
    List();
    Engine().Listing().SetFocusIndex(1); // a_New.jpg
    Engine().StampRun();
    EXPECT_EQ(host.captions, (Strings {"a_New.jpg"}));
    EXPECT_TRUE(Exists("a_New_New.jpg"));

    // Off: every listed file, outputs included.
    host.captions.clear();
    options.extras.stampOnce = false;
    RunAll();
    // The four photos written at the start, plus b_new_New.jpg and a_New_New.jpg from the two runs
    // before.
    EXPECT_EQ(host.captions.size(), 6u);
}

// The tree's photos go into their own subfolders, and "once" holds in each,
// on the window's thread and in a parallel run.
TEST_F(StampExtrasTest, SubfoldersAreStampedIntoTheirOwnFoldersEachOnce)
{
    // The parent comes first, as create_directory makes one level only.
    for (const char* folder : {"Trip", "Trip/Day 1"})
        std::filesystem::create_directory(dir.File(folder));
    options.overwriteExisting = true;
    options.extras.stampOnce = true;
    Engine().Listing().SetIncludeSubfolders(true);
    for (const RunWorkers workers : {RunWorkers {1, uint64_t {1} << 30}, RunWorkers {3, uint64_t {1} << 30}}) {
        SCOPED_TRACE(workers.count);
        // Clears what the first round left, so both rounds start from the same files. In the first
        // round nothing is there, and remove then just returns false.
        for (const char* name : {"Trip/b_New_New.jpg", "Trip/Day 1/c_New.jpg", "a_New.jpg"})
            std::filesystem::remove(dir.File(name));
        for (const char* name : {"a.jpg", "Trip/b.jpg", "Trip/b_New.jpg", "Trip/Day 1/c.jpg"})
            WriteJpeg(name, Photo());
        host.captions.clear();
        Engine().SetRunWorkers(workers);
        RunAll();
        // The parallel run must report its captions in the same order as the single worker.
        // Trip/b_New.jpg is passed over as an output.
        EXPECT_EQ(host.captions, (Strings {"a.jpg", "Trip/b.jpg", "Trip/Day 1/c.jpg"}));
        for (const char* output : {"a_New.jpg", "Trip/b_New.jpg", "Trip/Day 1/c_New.jpg"})
            EXPECT_TRUE(Exists(output)) << output;
        EXPECT_FALSE(Exists("Trip/b_New_New.jpg"));
        // An output written to the top folder instead of beside its photo would show up here.
        EXPECT_FALSE(Exists("b_New.jpg"));
        // The run's re-read lists the tree with its outputs.
        EXPECT_EQ(Engine().Listing().Count(), 6);
        // Three photos and three outputs, each output right after its photo, so the deepest one
        // comes last.
        EXPECT_EQ(Engine().Listing().Name(5), "Trip/Day 1/c_New.jpg");
    }
}
